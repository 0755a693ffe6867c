/*
 * Tests TPhoneBook on a file in a fresh temporary directory: adding, updating and removing
 * contacts, finding names and rules by number, filtered listing, and the two users of the book,
 * TCallRules and CallerOfComment. Each test builds the book on Path() and calls Load() before
 * anything else. Changes are checked through the live lookups and again by reading the file back
 * with a second book on the same path.
 */
#include "contacts/CallRules.h"
#include "contacts/CallerComment.h"
#include "contacts/PhoneBook.h"
#include "settings/config/IniFile.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvr {
namespace {

class PhoneBook : public ::testing::Test {
protected:
    // Each test gets its own QTemporaryDir, so the file named TPhoneBook::kFileName starts absent
    // and goes away with the fixture.
    QString Path() const { return dir_.filePath(TPhoneBook::kFileName); }
    QTemporaryDir dir_;
};

TEST_F(PhoneBook, NoFileUntilTheFirstContact)
{
    TPhoneBook book(Path());
    book.Load();
    EXPECT_TRUE(book.IsEmpty());
    EXPECT_EQ(book.NameOf(QStringLiteral("5551234567")), QString());
    // Loading a missing file leaves it missing: the file is created only by the first Add.
    EXPECT_FALSE(QFile::exists(Path()));
    // The name is trimmed and its inner runs of spaces become one, and the empty number is
    // dropped, as the checks below show.
    book.Add(TContact{0, QStringLiteral("  Jane   Roe "), {QStringLiteral("555 123 4567"), QStringLiteral("")}, {}});
    EXPECT_TRUE(QFile::exists(Path()));
    const TContact jane = book.Contacts().front();
    EXPECT_EQ(jane.Name, QStringLiteral("Jane Roe"));
    EXPECT_EQ(jane.Numbers, QStringList{QStringLiteral("555 123 4567")});
}

TEST_F(PhoneBook, ChangesReachTheFileAndTheLookup)
{
    TPhoneBook book(Path());
    book.Load();
    QSignalSpy changed(&book, &TPhoneBook::Changed);
    const qint64 jane = book.Add(TContact{0, QStringLiteral("Jane"), {QStringLiteral("+1 (555) 123-4567")}, TCallRule::Always});
    const qint64 john = book.Add(TContact{0, QStringLiteral("John"), {QStringLiteral("407-555-1212")}, {}});
    EXPECT_EQ(book.RuleOf(QStringLiteral("15551234567")), TCallRule::Always);

    // A renamed contact is found under its new name by its numbers, the old
    // number is gone.
    book.Update(TContact{jane, QStringLiteral("Jane Roe"), {QStringLiteral("555 0100 999")}, TCallRule::Never});
    // Update replaces the whole number list, so the old number no longer finds her.
    EXPECT_EQ(book.NameOf(QStringLiteral("5551234567")), QString());
    EXPECT_EQ(book.NameOf(QStringLiteral("5550100999")), QStringLiteral("Jane Roe"));
    book.Remove(john);
    EXPECT_EQ(book.NameOf(QStringLiteral("4075551212")), QString());
    // Two adds, one update and one remove each emit Changed once: four in all.
    EXPECT_EQ(changed.count(), 4);

    // A second book on the same path shows the changes were written to the file, and that jane's
    // id still finds her after reloading.
    TPhoneBook reread(Path());
    reread.Load();
    ASSERT_EQ(reread.Count(), 1);
    const TContact stored = *reread.Contact(jane);
    EXPECT_EQ(stored.Name, QStringLiteral("Jane Roe"));
    EXPECT_EQ(stored.Numbers, QStringList{QStringLiteral("555 0100 999")});
    EXPECT_EQ(stored.Rule, TCallRule::Never);
}

TEST_F(PhoneBook, TheSameDigitsWinOverALongerMatch)
{
    TPhoneBook book(Path());
    book.Load();
    book.Add(TContact{0, QStringLiteral("Local"), {QStringLiteral("123-4567")}, {}});
    book.Add(TContact{0, QStringLiteral("Area 555"), {QStringLiteral("(555) 123-4567")}, {}});
    book.Add(TContact{0, QStringLiteral("Area 212"), {QStringLiteral("(212) 123-4567")}, {}});
    // 5551234567 also ends with Local's digits 1234567, but the contact with exactly the same
    // digits wins.
    EXPECT_EQ(book.NameOf(QStringLiteral("5551234567")), QStringLiteral("Area 555"));
    EXPECT_EQ(book.NameOf(QStringLiteral("+1 212 123 4567")), QStringLiteral("Area 212"));
    EXPECT_EQ(book.NameOf(QStringLiteral("1234567")), QStringLiteral("Local"));
    // 4151234567 matches neither ten-digit number, so the seven-digit local number is the one that
    // matches.
    EXPECT_EQ(book.NameOf(QStringLiteral("4151234567")), QStringLiteral("Local"));
    EXPECT_EQ(book.NameOf(QStringLiteral("P")), QString());
}

TEST_F(PhoneBook, SearchFindsNamesAndNumbersHoweverWritten)
{
    TPhoneBook book(Path());
    book.Load();
    book.Add(TContact{0, QStringLiteral("Zoe"), {QStringLiteral("+1 (555) 123-4567")}, {}});
    book.Add(TContact{0, QStringLiteral("adam"), {QStringLiteral("407 555 1212")}, {}});
    const auto names = [&book](const QString& filter) {
        QStringList n;
        for (const TContact& c : book.Contacts(filter)) n << c.Name;
        return n;
    };
    // An empty filter lists every contact, ordered without regard to case: adam before Zoe.
    EXPECT_EQ(names(QString()), (QStringList{"adam", "Zoe"}));
    EXPECT_EQ(names(QStringLiteral("ZO")), QStringList{"Zoe"});
    // The filter's digits are matched whatever the punctuation, and "555" also finds adam through
    // 407 555 1212.
    EXPECT_EQ(names(QStringLiteral("555-123")), QStringList{"Zoe"});
    EXPECT_EQ(names(QStringLiteral("555")), (QStringList{"adam", "Zoe"}));
    EXPECT_EQ(names(QStringLiteral("nobody")), QStringList());
}

TEST_F(PhoneBook, AFileThatIsNoDatabaseIsRefused)
{
    QFile f(Path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Four kilobytes of 'x' are no database: Load must throw EPhoneBookError rather than start an
    // empty book.
    f.write(QByteArray(4096, 'x'));
    f.close();
    TPhoneBook book(Path());
    EXPECT_THROW(book.Load(), EPhoneBookError);
}

TEST_F(PhoneBook, RulesOfContactsAndOfTheWithheldNumber)
{
    TPhoneBook book(Path());
    book.Load();
    TIniFile ini(dir_.filePath(QStringLiteral("qvr.ini")));
    TCallRules rules(book, ini);
    book.Add(TContact{0, QStringLiteral("Boss"), {QStringLiteral("5551234567")}, TCallRule::Always});
    book.Add(TContact{0, QStringLiteral("Spam"), {QStringLiteral("5550000111")}, TCallRule::Never});
    EXPECT_EQ(rules.RuleFor(QStringLiteral("1-555-123-4567")), TCallRule::Always);
    EXPECT_EQ(rules.RuleFor(QStringLiteral("5550000111")), TCallRule::Never);
    EXPECT_EQ(rules.RuleFor(QStringLiteral("4075551212")), TCallRule::None);
    // Before a withheld rule is set, a withheld number gets None.
    EXPECT_EQ(rules.RuleFor(QStringLiteral("P")), TCallRule::None);
    rules.SetWithheldRule(TCallRule::Never);
    for (const char* w : {"P", "O", "PRIVATE", "ANONYMOUS"})
        EXPECT_EQ(rules.RuleFor(QString::fromLatin1(w)), TCallRule::Never) << w;
    // A new TCallRules on the same ini file reads the withheld rule back, so SetWithheldRule
    // stores it there.
    EXPECT_EQ(TCallRules(book, ini).WithheldRule(), TCallRule::Never);
    rules.SetWithheldRule(TCallRule::Always);
    EXPECT_EQ(rules.RuleFor(QStringLiteral("anonymous")), TCallRule::Always);
}

TEST_F(PhoneBook, CallerColumnTakesTheBookNameElseTheCallerIdName)
{
    TPhoneBook book(Path());
    book.Load();
    const qint64 id = book.Add(TContact{0, QStringLiteral("Jane Roe"), {QStringLiteral("+1 407 555 1212")}, {}});
    // A number found in the book gives the book's name, not the caller-ID name that follows it in
    // the comment.
    EXPECT_EQ(CallerOfComment(book, QStringLiteral("4075551212 ROE JANE")), QStringLiteral("Jane Roe"));
    // An unknown number falls back to the caller-ID name.
    EXPECT_EQ(CallerOfComment(book, QStringLiteral("5550100 ACME")), QStringLiteral("ACME"));
    EXPECT_EQ(CallerOfComment(book, QStringLiteral(" ")), QString());
    book.Update(TContact{id, QStringLiteral("Mum"), {QStringLiteral("+1 407 555 1212")}, {}});
    // The rename shows at once: the lookup reads the current book each time.
    EXPECT_EQ(CallerOfComment(book, QStringLiteral("4075551212 ROE JANE")), QStringLiteral("Mum"));
}

}  // namespace
}  // namespace qvr
