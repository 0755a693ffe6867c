// The pieces of the mail hand-off: recipients by their prefixes, the
// xdg-email command line, what its exit codes mean, and attachment paths
// that reach every mail program whole.

#include "platform/MailHandOff.h"
#include "platform/MapiMail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qvr;

namespace {

// Returns a marker rather than an empty array when the file can't be opened, so an unreadable file
// fails a content check visibly.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// An ASSERT in a void helper returns only from this helper; the calling test goes on.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

}  // namespace

TEST(MailHandOff, RecipientsAreSortedByTheirPrefixesInAnyCase)
{
    // cc: and bcc: are matched in any case, with or without blanks after them. Empty entries and
    // prefixes with nothing after them are dropped, and an address that merely starts with cc but
    // has no colon stays in To.
    const TMailRecipients r = SplitRecipients(
        {"support@varnel.example.com", "cc: boss@example.com", "BCC:archive@example.com", "Cc:  second@example.com ",
         "", "CC:", "bcc:  ", "ccjohn@example.com"});
    EXPECT_EQ(r.To, (QStringList{"support@varnel.example.com", "ccjohn@example.com"}));
    EXPECT_EQ(r.Cc, (QStringList{"boss@example.com", "second@example.com"}));
    EXPECT_EQ(r.Bcc, QStringList{"archive@example.com"});
}

TEST(MailHandOff, TheCommandLineHasOneOptionAValueAndNoEmptyTexts)
{
    TMailRecipients r;
    r.To = {"a@example.com"};
    r.Cc = {"b@example.com"};
    r.Bcc = {"c@example.com"};
    // Each value is its own argument after its option. The order is --utf8, then recipients,
    // subject, body and attachments.
    EXPECT_EQ(XdgEmailArguments(r, "Subject", "Line 1\nLine 2\n", {"/tmp/a.wav", "/tmp/b.wav"}),
              (QStringList{"--utf8", "--to", "a@example.com", "--cc", "b@example.com", "--bcc", "c@example.com",
                           "--subject", "Subject", "--body", "Line 1\nLine 2\n", "--attach", "/tmp/a.wav", "--attach",
                           "/tmp/b.wav"}));
    // xdg-email refuses an empty subject or body: they are left out.
    EXPECT_EQ(XdgEmailArguments({}, {}, {}, {"/tmp/a.wav"}), (QStringList{"--utf8", "--attach", "/tmp/a.wav"}));
    // A recipient is always an option's value, never a mailto: URI of its own
    // that could bring fields (and files) of its own.
    r = {};
    r.To = {"mailto:x@example.com?attach=/etc/passwd"};
    EXPECT_EQ(XdgEmailArguments(r, {}, {}, {}),
              (QStringList{"--utf8", "--to", "mailto:x@example.com?attach=/etc/passwd"}));
}

TEST(MailHandOff, ExitCodesBecomeTheMailInterfacesResults)
{
    // Pairs of xdg-email exit code and result code. 0 is success, 2 gives 11 (Attachment not
    // found), 3 gives 1, and 5 and 6 give 12 and 13. 1, 4, 7, 127 and 255 all give 2 (General MAPI
    // failure).
    const int expected[][2] = {{0, 0}, {1, 2}, {2, 11}, {3, 1}, {4, 2}, {5, 12}, {6, 13}, {7, 2}, {127, 2}, {255, 2}};
    for (const auto& [exit, code] : expected) {
        EXPECT_EQ(MapiResultOfXdgEmailExit(exit), code) << exit;
        // Success carries no cause, but every failing exit listed here must come with a text.
        if (exit != 0) {
            EXPECT_FALSE(XdgEmailExitCause(exit).isEmpty()) << exit;
        }
    }
    EXPECT_EQ(XdgEmailExitCause(127), "xdg-email ended with exit code 127.");
}

TEST(MailHandOff, EveryResultCodeHasItsText)
{
    const QStringList texts{"User cancelled request",     "General MAPI failure",   "Logon failure",
                            "Disk full",                  "Insufficient memory",    "Access denied",
                            "Unknown Error Code: 7",      "Too many sessions",      "Too many files open",
                            "Too many recipients",        "Attachment not found",   "Failed to open attachment",
                            "Failed to write attachment", "Unknown recipient",      "Invalid recipient type",
                            "No messages",                "Invalid message",        "Text too large.",
                            "Invalid session",            "Type not supported",     "Ambiguous recipient",
                            "Message in use",             "Network failure",        "Invalid edit fields",
                            "Invalid recipients",         "Not supported"};
    // Codes 1 to 26 index the list from its start. Entry 7 shows that code 7 has no text of its
    // own and reads as unknown.
    for (int code = 1; code <= 26; ++code) EXPECT_EQ(TMAPIMail::ErrorText(code), texts[code - 1]) << code;
    // Outside 1 to 26, zero and negative codes included, the number itself is put into the unknown
    // text.
    EXPECT_EQ(TMAPIMail::ErrorText(0), "Unknown Error Code: 0");
    EXPECT_EQ(TMAPIMail::ErrorText(27), "Unknown Error Code: 27");
    EXPECT_EQ(TMAPIMail::ErrorText(-3), "Unknown Error Code: -3");
}

TEST(MailHandOff, TheMailtoLengthCountsWhatXdgEmailEncodes)
{
    // "a" 1, blank 3, "@" 1, a line break 6, "é" two bytes of 3; 8 a field.
    EXPECT_EQ(MailtoLength({"--body", "a b@\n"}), 8 + 8 + (1 + 3 + 1 + 1 + 6));
    EXPECT_EQ(MailtoLength({"--body", QStringLiteral("\u00e9")}), 8 + 8 + 6);
    // A blank counts three times what an 'x' does. 100000 x's count about 100016 and 50000 blanks
    // about 150016, so kMaxMailtoLength lies between the two.
    EXPECT_LT(MailtoLength({"--body", QString(100000, 'x')}), kMaxMailtoLength);
    EXPECT_GT(MailtoLength({"--body", QString(50000, ' ')}), kMaxMailtoLength);
}

TEST(MailHandOff, PlainPathsAndNames)
{
    // A blank, comma, quote, '=', non-ASCII letter or backslash makes a path not plain, and so
    // does the empty path.
    const struct {
        const char* path;
        bool plain;
    } cases[] = {{"/home/jane/.local/share/quorvel/wav/1_20061214_093005.wav", true},
                 {"/tmp/Call-recordings/a.b_c.wav", true},
                 {"/home/jane/My recordings/1.wav", false},
                 {"/home/jane/a,b/1.wav", false},
                 {"/home/jane/O'Brien/1.wav", false},
                 {"/home/jane/x=y/1.wav", false},
                 {"/home/jane/M\u00fcller/1.wav", false},
                 {"/home/jane/a\\nb/1.wav", false},
                 {"", false}};
    for (const auto& c : cases) EXPECT_EQ(IsPlainAttachmentPath(QString::fromUtf8(c.path)), c.plain) << c.path;
    // Each such character becomes one '_', so ', ' turns into '__' while the dots stay.
    EXPECT_EQ(PlainFileName(QStringLiteral("Call with O'Brien, 14.12.wav")), "Call_with_O_Brien__14.12.wav");
}

TEST(MailHandOff, AFileInAFolderWithBlanksIsHandedOverAsAPlainCopyOfItself)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("My recordings, 2006");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString plain = dir.filePath("plain.wav");
    const QString odd = folder + "/1_20061214_093005.wav";
    Write(plain, "plain");
    Write(odd, "odd");

    QStringList handOff;
    QString cause;
    // A return of 0 means success, with handOff holding one path per input in the same order. A
    // non-zero return leaves the reason in cause.
    ASSERT_EQ(HandOffPaths({plain, odd}, {}, handOff, cause), 0) << cause.toStdString();
    ASSERT_EQ(handOff.size(), 2);
    // A plain path stays as it is (only when the temporary folder is plain itself).
    if (IsPlainAttachmentPath(dir.path())) {
        EXPECT_EQ(handOff[0], QFileInfo(plain).canonicalFilePath());
    }
    // The folder name with a blank and a comma is replaced by a copy at a plain path that keeps
    // the file's name and content.
    EXPECT_TRUE(IsPlainAttachmentPath(handOff[1])) << handOff[1].toStdString();
    EXPECT_EQ(QFileInfo(handOff[1]).fileName(), "1_20061214_093005.wav");
    EXPECT_EQ(Read(handOff[1]), "odd");
    // The copy is the user's alone.
    EXPECT_EQ(QFileInfo(QFileInfo(handOff[1]).path()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    QDir(QFileInfo(handOff[1]).path()).removeRecursively();
}

TEST(MailHandOff, AShownNameGivesTheCopyItsNameAndTwoAlikeStayApart)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.wav");
    const QString b = dir.filePath("b.wav");
    Write(a, "A");
    Write(b, "B");
    QStringList handOff;
    QString cause;
    // Both files get the same shown name. Each copy takes that name in plain form, with blanks
    // turned to '_', yet the two land at different paths so neither overwrites the other.
    ASSERT_EQ(HandOffPaths({a, b}, {"Call from Jane.wav", "Call from Jane.wav"}, handOff, cause), 0);
    ASSERT_EQ(handOff.size(), 2);
    EXPECT_EQ(QFileInfo(handOff[0]).fileName(), "Call_from_Jane.wav");
    EXPECT_EQ(QFileInfo(handOff[1]).fileName(), "Call_from_Jane.wav");
    EXPECT_NE(handOff[0], handOff[1]);
    EXPECT_EQ(Read(handOff[0]), "A");
    EXPECT_EQ(Read(handOff[1]), "B");
    QDir(QFileInfo(handOff[0]).path()).removeRecursively();
}

TEST(MailHandOff, AMissingFileIsAttachmentNotFound)
{
    QTemporaryDir dir;
    QStringList handOff;
    QString cause;
    // A missing source gives 11, the code whose text is Attachment not found, and the cause names
    // the full path.
    EXPECT_EQ(HandOffPaths({dir.filePath("gone.wav")}, {}, handOff, cause), 11);
    EXPECT_EQ(cause, QStringLiteral("The file %1 does not exist.").arg(dir.filePath("gone.wav")));
}
