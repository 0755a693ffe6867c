// The phone book in the main window: the list's Caller column and search,
// "Add caller to phone book..." and the phone book window, with every
// dialog answered by the scripted prompts.

#include "../library/LibraryFixture.h"

#include "app/phonebook/ContactForm.h"
#include "app/phonebook/PhoneBookDialog.h"
#include "app/phonebook/PhoneBookWiring.h"
#include "contacts/CallRules.h"
#include "contacts/PhoneBook.h"
#include "library/list/FindDialog.h"
#include "library/list/ListHeader.h"
#include "library/list/RecordingsModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace qvr;
using namespace qvr::test;

namespace {

// Fixture that wires a phone book onto the fixture's main window and library; StartBook must run
// before Book(), CallerAt or any book_ member is used.
class PhoneBookWiring : public LibraryFixture {
protected:
    // Drops the wiring while the window and library it was built on still exist.
    ~PhoneBookWiring() override { book_.reset(); }
    void StartBook()
    {
        Start();
        book_ = std::make_unique<TPhoneBookWiring>(*window_, *library_);
    }
    TPhoneBook& Book() { return book_->Book(); }
    // Text of the Caller column at a model row, whether or not the column is visible.
    QString CallerAt(int row) { return Grid().model()->index(row, TRecordingsModel::kCaller).data().toString(); }
    QStringList HeaderCaptions()
    {
        QStringList captions;
        // Captions of the list header's sections in order; they change when the Caller column is
        // shown or hidden.
        for (int i = 0; i < List().Header().count(); ++i)
            captions << List().Header().model()->headerData(i, Qt::Horizontal).toString();
        return captions;
    }

    std::unique_ptr<TPhoneBookWiring> book_;
};

// Recordings come first and the contact later, so the column must appear and refill the rows when
// the book changes.
TEST_F(PhoneBookWiring, TheCallerColumnShowsOnceTheBookHasAContactAndFollowsItsNames)
{
    StartBook();
    for (const char* comment : {"4075551212 ROE JANE", "5550100 ACME LTD", "P", "Call about the car"}) Add(comment);
    EXPECT_FALSE(List().CallerColumnShown()) << "a user without a phone book sees the list as it was";
    EXPECT_EQ(HeaderCaptions(), (QStringList{"Date", "Time", "Duration", "Memo"}));
    // The contacts file is not created until something is added.
    EXPECT_FALSE(QFile::exists(home_.File("Contacts.d")));

    // Add returns the contact's id, which Update and Remove below take.
    const qint64 jane = Book().Add(TContact{0, "Jane Roe", {"+1 (407) 555-1212"}, {}});
    EXPECT_TRUE(List().CallerColumnShown());
    EXPECT_EQ(HeaderCaptions(), (QStringList{"Date", "Time", "Duration", "Caller", "Memo"}));
    // The caller stands before the comment, under its own section.
    const QHeaderView* columns = Grid().horizontalHeader();
    EXPECT_EQ(columns->visualIndex(TRecordingsModel::kCaller) + 1, columns->visualIndex(TRecordingsModel::kComment));
    // Section 3 of the list header is "Caller" in the captions above; widening it must widen the
    // grid's kCaller column, so the two stay in step.
    List().Header().resizeSection(3, 210);
    EXPECT_EQ(Grid().columnWidth(TRecordingsModel::kCaller), 210);
    // Row by row: a matched number shows the contact, an unmatched "number name" shows its
    // caller-ID name, "P" shows nothing, and a comment with no leading number shows whole.
    EXPECT_EQ((QStringList{CallerAt(0), CallerAt(1), CallerAt(2), CallerAt(3)}),
              (QStringList{"Jane Roe", "ACME LTD", "", "Call about the car"}));

    // A renamed contact renames her past calls; the last one gone hides the column.
    Book().Update(TContact{jane, "Mum", {"+1 (407) 555-1212"}, {}});
    EXPECT_EQ(CallerAt(0), "Mum");
    Book().Remove(jane);
    EXPECT_FALSE(List().CallerColumnShown());
    EXPECT_EQ(HeaderCaptions(), (QStringList{"Date", "Time", "Duration", "Memo"}));
}

// Two lookups: CallerIdLookup takes a comment or a caller-ID line, NameLookup a number however it
// is written.
TEST_F(PhoneBookWiring, TheCallerIdWindowFindsNumbersAsTheLineAndTheLastRunGiveThem)
{
    StartBook();
    Book().Add(TContact{0, "Jane Roe", {"+1 (407) 555-1212"}, {}});
    Book().Add(TContact{0, "Desk", {"407 555 0100"}, {}});
    const auto contactOf = book_->CallerIdLookup();
    EXPECT_EQ(contactOf("4075551212"), "Jane Roe");
    // Only the leading number counts; the caller-ID name after it is ignored.
    EXPECT_EQ(contactOf("4075551212 ROE JANE"), "Jane Roe") << "a caller kept from the last run: number and name";
    // Unlike the case above, a blank between digit groups does not cut the number short.
    EXPECT_EQ(contactOf("407 555 0100"), "Desk") << "a number written with blanks stays whole";
    EXPECT_EQ(contactOf("P"), "");
    EXPECT_EQ(book_->NameLookup()("+1 407 555 1212"), "Jane Roe");
}

TEST_F(PhoneBookWiring, TheSearchFindsCallsByTheContactsName)
{
    StartBook();
    // Rows 0 to 2 in this order; row 2 has no name in its comment and is found only through the
    // contact "Grandpa Joe" whose number is written with a blank.
    for (const char* comment : {"5550100", "4075551212 ROE JANE", "5550101"}) Add(comment);
    Book().Add(TContact{0, "Jane Roe", {"4075551212"}, {}});
    Book().Add(TContact{0, "Grandpa Joe", {"555 0101"}, {}});
    QStringList rows;
    prompts_.DialogHandlers["FindDialog"] = [&](QDialog& d) {
        auto& find = static_cast<TFindDialog&>(d);
        for (const char* text : {"grandpa", "jane"}) {
            find.edFindText->setText(text);
            // Cleared before each click so Messages() holds only what that click showed; a message
            // means the search ran out, so the row is recorded as "end".
            prompts_.Shown.clear();
            find.btnFindNext->click();
            rows << (prompts_.Messages().isEmpty() ? QString::number(Cat().Recordings().CurrentRow()) : "end");
        }
        // Rejected closes the dialog after both searches.
        return QDialog::Rejected;
    };
    Actions().Search1->trigger();
    // "jane" is searched on below the row "grandpa" found: none there.
    EXPECT_EQ(rows, (QStringList{"2", "end"}));
    rows.clear();
    // Starting again from the first row, "Roe" is next found at row 1, the row whose number is
    // Jane Roe's.
    Cat().Recordings().First();
    prompts_.DialogHandlers["FindDialog"] = [&](QDialog& d) {
        auto& find = static_cast<TFindDialog&>(d);
        find.edFindText->setText("Roe");
        find.btnFindNext->click();
        rows << QString::number(Cat().Recordings().CurrentRow());
        return QDialog::Rejected;
    };
    Actions().Search1->trigger();
    EXPECT_EQ(rows, QStringList{"1"});
}

// Rows: 0 has a number and a caller-ID name, 1 is withheld ("P"); the handler records what the
// form shows and fills it in only when it came prefilled.
TEST_F(PhoneBookWiring, AddCallerIsPrefilledWithTheRowsNumberAndCallerIdName)
{
    StartBook();
    Add("4075551212 ROE JANE");
    Add("P");
    Cat().Recordings().First();
    // The action is in the list's pop-up menu.
    EXPECT_TRUE(List().PopupMenu()->actions().contains(book_->AddCaller1));
    QStringList seen;
    prompts_.DialogHandlers["fmContact"] = [&](QDialog& d) {
        auto& form = static_cast<TContactForm&>(d);
        seen << form.edName->text() + "|" + form.edNumbers->toPlainText();
        if (form.edName->text().isEmpty()) return QDialog::Rejected;
        form.edName->setText("Jane Roe");
        // The combo's index is the TCallRule value cast to int, so the combo's order has to match
        // the enum.
        form.cbRule->setCurrentIndex(static_cast<int>(TCallRule::Always));
        return QDialog::Accepted;
    };
    book_->AddCaller1->trigger();
    ASSERT_EQ(Book().Count(), 1);
    const TContact jane = Book().Contacts().front();
    EXPECT_EQ(jane.Name, "Jane Roe");
    EXPECT_EQ(jane.Numbers, QStringList{"4075551212"});
    EXPECT_EQ(jane.Rule, TCallRule::Always);
    // The same number again opens its contact, not a second one.
    book_->AddCaller1->trigger();
    EXPECT_EQ(Book().Count(), 1);
    // A withheld number is no number to keep.
    Cat().Recordings().Last();
    book_->AddCaller1->trigger();
    EXPECT_EQ(seen, (QStringList{"ROE JANE|4075551212", "Jane Roe|4075551212", "|"}));
    EXPECT_EQ(Book().Count(), 1);
}

TEST_F(PhoneBookWiring, ThePhoneBookWindowAddsEditsDeletesImportsAndSetsTheWithheldRule)
{
    StartBook();
    // Built directly on the wiring's book and rules; every dialog it opens is answered by
    // prompts_.
    TPhoneBookDialog dialog(Book(), book_->Rules(), window_.get());
    prompts_.DialogHandlers["fmContact"] = [](QDialog& d) {
        auto& form = static_cast<TContactForm&>(d);
        form.edName->setText("Bob");
        form.edNumbers->setPlainText("no digits here");
        // OK stays disabled until every number has a digit.
        EXPECT_FALSE(form.Buttons->button(QDialogButtonBox::Ok)->isEnabled()) << "a number needs digits";
        // The blank line is dropped: two numbers are kept and listed joined by ", ".
        form.edNumbers->setPlainText("555 0100\n\n+1 555 0100 999\n");
        EXPECT_TRUE(form.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
        return QDialog::Accepted;
    };
    dialog.btnAdd->click();
    ASSERT_EQ(dialog.lvContacts->rowCount(), 1);
    EXPECT_EQ(dialog.lvContacts->item(0, 1)->text(), "555 0100, +1 555 0100 999");

    const QString csv = home_.File("more.csv");
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Alice,5550199\nBob,5550100\n");
    f.close();
    // TextAnswers answers the file-name prompt that Import shows.
    prompts_.TextAnswers = {csv};
    dialog.btnImport->click();
    // Alice is new; Bob already exists, so the counts tell what the import added.
    EXPECT_EQ(prompts_.Messages().last(), "Added 1 contact and 1 number to the phone book");
    EXPECT_EQ(dialog.lvContacts->rowCount(), 2);

    // Search as you type: by name or by number, however written.
    dialog.edSearch->setText("alic");
    ASSERT_EQ(dialog.lvContacts->rowCount(), 1);
    EXPECT_EQ(dialog.lvContacts->item(0, 0)->text(), "Alice");
    // Found although written with a dash, and the match is on number, not name.
    dialog.edSearch->setText("555-0100");
    ASSERT_EQ(dialog.lvContacts->rowCount(), 1);
    EXPECT_EQ(dialog.lvContacts->item(0, 0)->text(), "Bob");

    // Row 0 of the filtered list is Bob, so Edit and Delete act on him.
    dialog.lvContacts->selectRow(0);
    prompts_.DialogHandlers["fmContact"] = [](QDialog& d) {
        auto& form = static_cast<TContactForm&>(d);
        EXPECT_EQ(form.edName->text(), "Bob");
        form.cbRule->setCurrentIndex(static_cast<int>(TCallRule::Never));
        return QDialog::Accepted;
    };
    dialog.btnEdit->click();
    // Column 2 shows the rule by its caption.
    EXPECT_EQ(dialog.lvContacts->item(0, 2)->text(), "Never record");
    // The answer to the delete confirmation.
    prompts_.ConfirmAnswers = {true};
    dialog.btnDelete->click();
    EXPECT_EQ(Book().Count(), 1);
    // Deleting Bob removes his number too, so NameOf finds nothing.
    EXPECT_EQ(Book().NameOf(u"5550100"), QString());

    // A bad file changes nothing and says why.
    f.setFileName(home_.File("bad.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Carol,5550111\nDave\n");
    f.close();
    prompts_.TextAnswers = {home_.File("bad.csv")};
    dialog.btnImport->click();
    // One line without a number rejects the whole file: the message starts with "Nothing was
    // imported" and ends naming the line, and the count is unchanged.
    EXPECT_TRUE(prompts_.Messages().last().startsWith("Nothing was imported\n")) << prompts_.Messages().last().toStdString();
    EXPECT_TRUE(prompts_.Messages().last().endsWith("line 2 has no number"));
    EXPECT_EQ(Book().Count(), 1);

    // The withheld rule is not written until it is changed.
    EXPECT_FALSE(home_.Ini().ValueExists("Phone book", "WithheldRule"));
    // The change is saved at once, with no OK: the ini holds "never" and the rules return Never
    // for a "PRIVATE" caller.
    dialog.cbWithheld->setCurrentIndex(static_cast<int>(TCallRule::Never));
    EXPECT_EQ(home_.Ini().ReadString("Phone book", "WithheldRule", ""), "never");
    EXPECT_EQ(book_->Rules().RuleFor("PRIVATE"), TCallRule::Never);
}

}  // namespace
