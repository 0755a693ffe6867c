/*
 * Checks reading contact cards, each a name with its numbers, from vCard and CSV text, and the
 * reason given when a file is refused. It also checks importing those files into a TPhoneBook.
 * Import merges contacts whose names differ only in case and numbers that differ only in
 * punctuation or a leading country code 1. It counts only new contacts and new numbers and saves
 * the book file. A bad or missing file makes the whole import change neither the book in memory
 * nor its file.
 */
#include "contacts/ContactImport.h"
#include "contacts/CsvContacts.h"
#include "contacts/PhoneBook.h"
#include "contacts/VCardReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvr {
namespace {

QList<TContactCard> VCards(const char* text)
{
    return ReadVCards(QByteArray(text));
}

// The name comes from FN, or is built from N's prefix, given, middle, family and suffix parts.
// Quoted-printable soft line breaks and folded lines (newline then a space) are joined, and
// escaped commas are unescaped. A tel: URI loses its scheme and ;ext part. CRLF and LF line ends
// are both read.
TEST(VCardReader, ReadsEachVersionsNamesAndEveryNumber)
{
    // 2.1 with a quoted-printable UTF-8 name over a soft line break, 3.0 with
    // a folded line and escapes, 4.0 with tel: URIs and only N.
    const QList<TContactCard> cards = VCards(
        "BEGIN:VCARD\r\nVERSION:2.1\r\n"
        "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=\r\n=BCrgen\r\n"
        "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BC=\r\nller\r\n"
        "TEL;HOME;VOICE:+49 30 1234567\r\nTEL;CELL:0171 555 0199\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\nVERSION:3.0\nFN:Smith\\, Jane (wo\n rk)\nitem1.TEL;TYPE=WORK,VOICE:+1 (555) 12\n 3-4567\n"
        "TEL;TYPE=HOME:555-0100\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:4.0\nN:Doe;John;Q.;Dr.;Jr.\nTEL;VALUE=uri;TYPE=\"voice,home\":tel:+1-407-555-1212;ext=5\n"
        "END:VCARD\n");
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[0].Name, QStringLiteral("J\u00fcrgen M\u00fcller"));
    EXPECT_EQ(cards[0].Numbers, (QStringList{"+49 30 1234567", "0171 555 0199"}));
    EXPECT_EQ(cards[1].Name, QStringLiteral("Smith, Jane (work)"));
    EXPECT_EQ(cards[1].Numbers, (QStringList{"+1 (555) 123-4567", "555-0100"}));
    EXPECT_EQ(cards[2].Name, QStringLiteral("Dr. John Q. Doe Jr."));
    EXPECT_EQ(cards[2].Numbers, (QStringList{"+1-407-555-1212"}));
}

// Bytes that are not UTF-8 are read as Latin-1. A card without TEL is dropped, and a card without
// a name takes its number as the name.
TEST(VCardReader, Latin1NamesAndCardsWithoutNumbers)
{
    const QList<TContactCard> cards = ReadVCards(QByteArray("BEGIN:VCARD\nFN:Ren\xe9\nTEL:123 4567\nEND:VCARD\n"
                                                            "BEGIN:VCARD\nFN:No number\nEMAIL:a@b.c\nEND:VCARD\n"
                                                            "BEGIN:VCARD\nTEL:5550100\nEND:VCARD\n"));
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0].Name, QStringLiteral("Ren\u00e9"));
    EXPECT_EQ(cards[1].Name, QStringLiteral("5550100"));  // no name: the number stands for it
}

// A BEGIN inside an open card is reported as the outer card not being closed.
TEST(VCardReader, BadFilesAreRefusedWithTheReason)
{
    struct {
        const char* text;
        const char* reason;
    } const cases[] = {
        {"", "no vCard"},
        {"name,number\nJane,555\n", "no vCard"},
        {"BEGIN:VCARD\nFN:Cut\nTEL:5550100\n", "the card begun on line 1 is not closed"},
        {"BEGIN:VCARD\nFN:A\nBEGIN:VCARD\nFN:B\nEND:VCARD\n", "the card begun on line 1 is not closed"},
        {"END:VCARD\n", "line 1 ends a card that was not begun"},
    };
    for (const auto& c : cases) {
        try {
            VCards(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const EContactFileError& e) {
            EXPECT_TRUE(e.Reason().contains(QString::fromLatin1(c.reason))) << e.what();
        }
    }
}

// The byte-order mark and the Name,Number heading are skipped, and blank lines are skipped.
// Doubled quotes become one, and a newline in a quoted name becomes a space. Extra columns are
// further numbers. A line with semicolons is split on them.
TEST(CsvContacts, ReadsQuotedFieldsHeadingsAndSemicolons)
{
    const QList<TContactCard> comma = ReadContactsCsv(QByteArray(
        "\xef\xbb\xbfName,Number\r\n\"Doe, John\",\"+1 (407) 555-1212\"\r\n\"Say \"\"Hi\"\"\",5550100,5550101\r\n\r\n"
        "\"Two\nlines\",030 1234567\n"));
    ASSERT_EQ(comma.size(), 3);
    EXPECT_EQ(comma[0].Name, QStringLiteral("Doe, John"));
    EXPECT_EQ(comma[0].Numbers, QStringList{"+1 (407) 555-1212"});
    EXPECT_EQ(comma[1].Name, QStringLiteral("Say \"Hi\""));
    EXPECT_EQ(comma[1].Numbers, (QStringList{"5550100", "5550101"}));
    EXPECT_EQ(comma[2].Name, QStringLiteral("Two lines"));

    const QList<TContactCard> semi = ReadContactsCsv(QByteArray("M\xc3\xbcller;+49 30 1234567\n"));
    ASSERT_EQ(semi.size(), 1);
    EXPECT_EQ(semi[0].Name, QStringLiteral("M\u00fcller"));
}

TEST(CsvContacts, BadFilesAreRefusedWithTheReason)
{
    struct {
        const char* text;
        const char* reason;
    } const cases[] = {
        {"Jane,\"555 0100\nJohn,5550101\n", "the quote opened on line 1 is never closed"},
        {"name,number\nJane,5550100\nJohn\n", "line 3 has no number"},
        {"Jane,5550100\nJohn,\n", "line 2 has no number"},
        {"Ren\xe9,5550100\n", "not UTF-8"},
    };
    for (const auto& c : cases) {
        try {
            ReadContactsCsv(QByteArray(c.text));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const EContactFileError& e) {
            EXPECT_TRUE(e.Reason().contains(QString::fromLatin1(c.reason))) << e.what();
        }
    }
}

class ContactImport : public ::testing::Test {
protected:
    // Writes the bytes into the fixture's temporary folder and returns the full path for
    // ImportContactFiles.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir_.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QTemporaryDir dir_;
};

// "Jane Roe" and "jane roe" are one contact, and +1 555 123 4567, 1-555-123-4567 and (555)
// 123-4567 are one number. So the first run adds Jane with 2 numbers and John with 1: 2 contacts
// and 3 numbers. Importing the same files in the other order adds nothing.
TEST_F(ContactImport, DuplicatesAreMergedAcrossFilesAndRuns)
{
    TPhoneBook book(dir_.filePath(TPhoneBook::kFileName));
    book.Load();
    const QString vcf = Write("a.vcf", "BEGIN:VCARD\nFN:Jane Roe\nTEL:+1 555 123 4567\nEND:VCARD\n"
                                       "BEGIN:VCARD\nFN:jane roe\nTEL:1-555-123-4567\nTEL:555 0100\nEND:VCARD\n");
    const QString csv = Write("b.csv", "Jane Roe,(555) 123-4567\nJohn Doe,407 555 1212\n");
    const TImportCount first = ImportContactFiles(book, {vcf, csv});
    EXPECT_EQ(first.Contacts, 2);
    EXPECT_EQ(first.Numbers, 3);
    const TImportCount again = ImportContactFiles(book, {csv, vcf});
    EXPECT_EQ(again.Contacts, 0);
    EXPECT_EQ(again.Numbers, 0);
    // A contact the book has gains a number it did not have.
    const TImportCount more = ImportContactFiles(book, {Write("c.csv", "john doe,030 1234567\n")});
    EXPECT_EQ(more.Contacts, 0);
    EXPECT_EQ(more.Numbers, 1);
    EXPECT_EQ(ImportSummary(first), "Added 2 contacts and 3 numbers to the phone book");
    EXPECT_EQ(ImportSummary(TImportCount{1, 1}), "Added 1 contact and 1 number to the phone book");

    // What was imported is in the file.
    TPhoneBook reread(dir_.filePath(TPhoneBook::kFileName));
    reread.Load();
    ASSERT_EQ(reread.Count(), 2);
    EXPECT_EQ(reread.NameOf(QStringLiteral("5551234567")), QStringLiteral("Jane Roe"));
    EXPECT_EQ(reread.NameOf(QStringLiteral("555-0100")), QStringLiteral("Jane Roe"));
    EXPECT_EQ(reread.NameOf(QStringLiteral("+1 407 555 1212")), QStringLiteral("John Doe"));
    EXPECT_EQ(reread.NameOf(QStringLiteral("0301234567")), QStringLiteral("John Doe"));
}

// The first file is good and the second either has an unclosed card or does not exist. Either way
// the error's reason starts with the failing file's path. Neither the book file nor the book in
// memory gains Jane.
TEST_F(ContactImport, OneBadFileImportsNothing)
{
    const QString path = dir_.filePath(TPhoneBook::kFileName);
    TPhoneBook book(path);
    book.Load();
    book.Add(TContact{0, QStringLiteral("Kept"), {QStringLiteral("5550199")}, TCallRule::Never});
    const QString good = Write("good.csv", "Jane Roe,5551234567\n");
    const QString bad = Write("bad.vcf", "BEGIN:VCARD\nFN:Cut off\nTEL:5550100\n");
    for (const QStringList& files : {QStringList{good, bad}, QStringList{good, dir_.filePath("missing.vcf")}}) {
        try {
            ImportContactFiles(book, files);
            ADD_FAILURE() << "a bad file was imported";
        } catch (const EContactFileError& e) {
            EXPECT_TRUE(e.Reason().startsWith(files[1])) << e.what();
        }
    }
    TPhoneBook reread(path);
    reread.Load();
    ASSERT_EQ(reread.Count(), 1);
    EXPECT_EQ(reread.Contacts().front().Name, QStringLiteral("Kept"));
    EXPECT_EQ(book.Count(), 1);
}

}  // namespace
}  // namespace qvr
