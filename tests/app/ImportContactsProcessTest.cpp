// qvr --import-contacts as a process: what it prints, its exit status, and
// that a file it cannot read leaves the phone book as it was.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TImportRun {
    int exit = -1;
    QString out;
    QString err;
};

class ImportContactsProcess : public testing::Test {
protected:
    // Run from the folder of the files, which are named relative to it.
    TImportRun Import(const QStringList& files)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.insert("QVR_HOME", dir_.filePath("home"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir_.path());
        p.start(QStringLiteral(QVR_BIN_DIR "/qvr"), QStringList{"--import-contacts"} + files);
        EXPECT_TRUE(p.waitForFinished(30000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
    }
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir_;
};

TEST_F(ImportContactsProcess, AddsWhatIsNewAndRefusesABadFileWhole)
{
    Write("friends.vcf", "BEGIN:VCARD\nVERSION:3.0\nFN:Jane Roe\nTEL:+1 (407) 555-1212\nTEL:555 0100\nEND:VCARD\n");
    Write("work.csv", "name,number\nJohn Doe,212 555 0199\nJane Roe,1-407-555-1212\n");
    const TImportRun first = Import({"friends.vcf", "work.csv"});
    EXPECT_EQ(first.exit, 0) << first.err.toStdString();
    EXPECT_EQ(first.out, "Added 2 contacts and 3 numbers to the phone book\n");
    EXPECT_TRUE(QFile::exists(dir_.filePath("home/Contacts.d")));

    const TImportRun again = Import({"work.csv"});
    EXPECT_EQ(again.exit, 0);
    EXPECT_EQ(again.out, "Added 0 contacts and 0 numbers to the phone book\n");

    // A cut vCard after a good file: nothing of either goes in.
    Write("new.csv", "Alice,555 0111\n");
    Write("cut.vcf", "BEGIN:VCARD\nFN:Bob\nTEL:555 0122\n");
    for (const QStringList& files : {QStringList{"new.csv", "cut.vcf"}, QStringList{"new.csv", "missing.csv"}}) {
        const TImportRun bad = Import(files);
        EXPECT_EQ(bad.exit, 2) << files.join(' ').toStdString();
        EXPECT_EQ(bad.out, "");
        EXPECT_TRUE(bad.err.contains(QDir(dir_.path()).filePath(files[1]))) << bad.err.toStdString();
        EXPECT_TRUE(bad.err.contains("Nothing was imported.")) << bad.err.toStdString();
    }
    const TImportRun after = Import({"new.csv"});
    EXPECT_EQ(after.out, "Added 1 contact and 1 number to the phone book\n") << "Alice was not in the book before";
}

}  // namespace
