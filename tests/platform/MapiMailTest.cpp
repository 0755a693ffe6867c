// TMAPIMail hands its message to xdg-email: a stand-in on PATH records what
// it was given and exits as the test says; the real xdg-email hands it on to
// a stand-in mail program.

#include "platform/MailHandOff.h"
#include "platform/MapiMail.h"
#include "support/StandInMail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qvr;

namespace {

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Sets an environment variable while it lives (unsets it with a null value).
class TEnv {
public:
    // Records whether the variable was set and what it held before changing it, so that the
    // destructor can restore either state.
    TEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        // A null QByteArray, as opposed to an empty one, unsets the variable.
        if (value.isNull()) qunsetenv(name);
        else qputenv(name, value);
    }
    ~TEnv()
    {
        // A variable that was set but empty comes back set and empty, not unset.
        if (had_) qputenv(name_, old_);
        else qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

}  // namespace

TEST(MapiMail, TheMessageGoesToXdgEmailAndSuccessIsCodeZero)
{
    test::TStandInMail xdgEmail;
    QTemporaryDir dir;
    WriteBytes(dir.filePath("a.wav"), "a");
    TMAPIMail mail;
    mail.Recipients = {"support@varnel.example.com", "cc:boss@example.com"};
    mail.Subject = QStringLiteral("QVR v1.8.3 support");
    mail.Body = QStringLiteral("It hangs.\n");
    mail.Attachments = {dir.filePath("a.wav")};
    EXPECT_TRUE(mail.Send());
    EXPECT_EQ(mail.LastError(), 0);
    EXPECT_EQ(mail.LastErrorCause(), "");
    ASSERT_EQ(xdgEmail.Calls().size(), 1);
    // The attachment reaches xdg-email as its canonical path, and the 'cc:' recipient arrives as a
    // --cc value.
    const QString attached = QFileInfo(dir.filePath("a.wav")).canonicalFilePath();
    EXPECT_EQ(xdgEmail.Calls()[0], (QStringList{"--utf8", "--to", "support@varnel.example.com", "--cc",
                                                "boss@example.com", "--subject", "QVR v1.8.3 support", "--body",
                                                "It hangs.\n", "--attach", attached}));
}

TEST(MapiMail, EachFailureIsAResultCodeWithItsTextAndCause)
{
    const struct {
        int exit;
        int code;
        const char* message;
    } cases[] = {
        {3, 1, "Mail interface not present\nNo mail program is set up on this desktop"},
        {2, 11, "MAPI Error 11: Attachment not found\nAn attached file does not exist."},
        {4, 2, "MAPI Error 2: General MAPI failure\nThe mail program could not be started."},
        {5, 12, "MAPI Error 12: Failed to open attachment\n"},
        {9, 2, "MAPI Error 2: General MAPI failure\nxdg-email ended with exit code 9."},
    };
    for (const auto& c : cases) {
        test::TStandInMail xdgEmail({c.exit});
        TMAPIMail mail;
        EXPECT_FALSE(mail.Send()) << c.exit;
        EXPECT_EQ(mail.LastError(), c.code) << c.exit;
        EXPECT_TRUE(mail.LastErrorMessage().startsWith(QString::fromUtf8(c.message)))
            << mail.LastErrorMessage().toStdString();
        EXPECT_EQ(xdgEmail.Calls().size(), 1);
    }
}

TEST(MapiMail, WithoutXdgEmailTheMailInterfaceIsNotPresent)
{
    // The QTemporaryDir is destroyed at the end of this statement, so PATH names a folder that no
    // longer exists and no xdg-email can be found.
    TEnv path("PATH", QTemporaryDir().path().toLocal8Bit());
    TMAPIMail mail;
    EXPECT_FALSE(mail.Send());
    EXPECT_EQ(mail.LastError(), TMAPIMail::kNotPresent);
    // Not a cancel by the user: what is missing, and how to get it.
    EXPECT_EQ(mail.LastErrorMessage(),
              "Mail interface not present\n"
              "xdg-email was not found: install xdg-utils (sudo apt install xdg-utils), then send again.");
}

TEST(MapiMail, ATextTooLongForTheMailProgramIsNotHandedOver)
{
    test::TStandInMail xdgEmail;
    TMAPIMail mail;
    // 60000 blanks far exceed kMaxMailtoLength, so Send fails with 18, Text too large, before
    // xdg-email is ever run.
    mail.Body = QString(60000, QLatin1Char(' '));
    EXPECT_FALSE(mail.Send());
    EXPECT_EQ(mail.LastError(), 18);
    EXPECT_EQ(xdgEmail.Calls().size(), 0);
}

TEST(MapiMail, AHandOffHeldByTheMailProgramsFirstWindowCountsAsDone)
{
    test::TStandInMail xdgEmail({-1});
    TMAPIMail mail;
    mail.HandOffWaitMs = 100;  // however far xdg-email got by then
    EXPECT_TRUE(mail.Send());
    EXPECT_EQ(mail.LastError(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return xdgEmail.Calls().size() == 1; }, 10000)) << "it runs on";
}

TEST(MapiMail, ASecondSendWhileTheFirstWaitsIsRefused)
{
    test::TStandInMail xdgEmail;
    TMAPIMail mail;
    bool second = true;
    int secondCode = -1;
    // Runs from the first send's wait for xdg-email, the first event it handles.
    QTimer::singleShot(0, [&] {
        second = mail.Send();
        secondCode = mail.LastError();
    });
    EXPECT_TRUE(mail.Send());
    EXPECT_EQ(mail.LastError(), 0);
    EXPECT_FALSE(second);
    // 22 is the code whose text is Message in use, and only the first send reaches xdg-email.
    EXPECT_EQ(secondCode, 22);
    EXPECT_EQ(xdgEmail.Calls().size(), 1);
}

// The real xdg-email hands files to Thunderbird-like mail programs as one
// comma-separated list inside quotes: a "," in a folder's name would split
// the file in two there. The stand-in mail program records its command line.
TEST(MapiMail, ARecordingFolderWithBlanksAndACommaReachesTheMailProgramAsOneFile)
{
    // This test needs the real xdg-email, and without it the test fails rather than being skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty()) GTEST_FAIL() << "xdg-utils is missing";
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    const QString data = dir.filePath("data");
    const QString config = dir.filePath("config");
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(data + "/applications") && QDir().mkpath(config));
    const QString record = dir.filePath("compose");
    WriteBytes(bin + "/thunderbird", "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$QVR_COMPOSE\"\n");
    QFile::setPermissions(bin + "/thunderbird", QFile::ReadOwner | QFile::ExeOwner);
    WriteBytes(data + "/applications/thunderbird.desktop",
          "[Desktop Entry]\nType=Application\nName=Mail\nExec=thunderbird %u\nMimeType=x-scheme-handler/mailto;\n");
    // Together with XDG_DATA_HOME and XDG_CONFIG_HOME below, this makes the desktop entry above
    // the mailto handler that xdg-email finds.
    WriteBytes(config + "/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=thunderbird.desktop\n");
    TEnv path("PATH", bin.toLocal8Bit() + ':' + qgetenv("PATH"));
    TEnv dataHome("XDG_DATA_HOME", data.toLocal8Bit());
    TEnv configHome("XDG_CONFIG_HOME", config.toLocal8Bit());
    TEnv desktop("XDG_CURRENT_DESKTOP", "X-Generic");
    TEnv mailer("MAILER", QByteArray());
    TEnv compose("QVR_COMPOSE", record.toLocal8Bit());

    const QString folder = dir.filePath("Call recordings, 2006");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QStringList files{folder + "/1_20061214_093005.wav", folder + "/1_20061214_101500.wav"};
    WriteBytes(files[0], "first call");
    WriteBytes(files[1], "second call");
    TMAPIMail mail;
    mail.Attachments = files;
    mail.Body = QStringLiteral("Hello,\n\n\nRecorded with Quorvel\n");
    ASSERT_TRUE(mail.Send()) << mail.LastErrorMessage().toStdString();

    // Splitting on NUL gives back each argument the mail program received. The first is expected
    // to be -compose and the second to hold the fields.
    QStringList args = QString::fromUtf8(ReadBytes(record)).split(QLatin1Char('\0'));
    ASSERT_GE(args.size(), 2);
    EXPECT_EQ(args[0], "-compose");
    // attachment='<file>,<file>': split where the mail program splits it.
    const QString fields = args[1];
    const qsizetype at = fields.indexOf(QStringLiteral("attachment='"));
    ASSERT_GE(at, 0) << fields.toStdString();
    // 12 is the length of attachment=' itself, so start points at the first path.
    const qsizetype start = at + 12;
    // Splits on every comma, as the mail program does. Each piece must still name a whole file
    // with the original name and bytes, which holds only if the hand-off used plain paths.
    const QStringList received = fields.mid(start, fields.indexOf(QLatin1Char('\''), start) - start).split(',');
    ASSERT_EQ(received.size(), 2) << fields.toStdString();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(QFileInfo(received[i]).fileName(), QFileInfo(files[i]).fileName());
        EXPECT_EQ(ReadBytes(received[i]), ReadBytes(files[i]));
    }
    // Removes the folder that holds the hand-off copies.
    QDir(QFileInfo(received[0]).path()).removeRecursively();
}
