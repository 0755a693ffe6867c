// qvr --export-calls FILE: the call log written by the program itself.

#include "library/CatalogueFixture.h"

#include <QProcess>

namespace qvr::test {
namespace {

class CallLogCommand : public CatalogueFixture {
protected:
    // Code stays -1 when the process did not exit normally, so a crash can never pass as exit code
    // 0 or 2.
    struct TRun {
        int Code = -1;
        QByteArray Out;
        QByteArray Err;
    };
    // The program on this program folder; `limit` (KB) caps what it may write.
    TRun Export(const QString& target, int limitKb = 0)
    {
        QProcess qvr;
        const QString program = QStringLiteral(QVR_BIN_DIR "/qvr");
        const QStringList args{"--home", home_.Path(), "--export-calls", target};
        // bash ignores SIGXFSZ, so writing past the limit fails with an error instead of killing
        // the process. ulimit -f counts in 1024-byte blocks. exec then runs the program, passed as
        // $0, with the rest of the arguments.
        if (limitKb > 0) qvr.start("bash", QStringList{"-c", QStringLiteral("trap '' XFSZ; ulimit -f %1; exec \"$0\" \"$@\"").arg(limitKb), program} + args);
        else qvr.start(program, args);
        EXPECT_TRUE(qvr.waitForFinished(60000));
        return {qvr.exitStatus() == QProcess::NormalExit ? qvr.exitCode() : -1, qvr.readAllStandardOutput(),
                qvr.readAllStandardError()};
    }
    // Adds `count` calls in one committed batch, numbered from 5550000 with a caller name
    // containing a comma. It then releases the catalogue before the program opens it.
    void Calls(int count)
    {
        Open();
        {
            TCatalogueBatch batch(Cat().Recordings());
            for (int i = 0; i < count; ++i) Add(QStringLiteral("%1 CALLER, NUMBER %1").arg(5550000 + i));
            batch.Commit();
        }
        catalogue_.reset();
    }
};

TEST_F(CallLogCommand, WritesTheFileOrStandardOutputAlike)
{
    Calls(3);
    const TRun toFile = Export(home_.File("calls.csv"));
    ASSERT_EQ(toFile.Code, 0) << toFile.Err.toStdString();
    const QByteArray file = home_.Read("calls.csv");
    // Three calls plus the header line give four CRLF line ends.
    EXPECT_EQ(file.count("\r\n"), 4);
    // The caller name holds a comma, so it is quoted. The phone book name is empty, and the folder
    // is General.
    EXPECT_TRUE(file.contains(",5550002,\"CALLER, NUMBER 5550002\",,General,"));
    const TRun toStdout = Export("-");
    ASSERT_EQ(toStdout.Code, 0) << toStdout.Err.toStdString();
    // Writing to "-" gives the same bytes on standard output as the file, and nothing on standard
    // error.
    EXPECT_EQ(toStdout.Out, file);
    EXPECT_TRUE(toStdout.Err.isEmpty()) << toStdout.Err.toStdString();
}

TEST_F(CallLogCommand, ATargetThatCanNotBeWrittenGivesTwoAndLeavesNothing)
{
    // Enough calls that the log outgrows the 64 KB write limit used below.
    Calls(1000);
    const TRun missing = Export(home_.File("no such folder/calls.csv"));
    EXPECT_EQ(missing.Code, 2);
    EXPECT_TRUE(missing.Err.startsWith("qvr: Unable to write ")) << missing.Err.toStdString();
    // A missing parent folder is not created.
    EXPECT_FALSE(QFileInfo::exists(home_.File("no such folder")));

    // The disk takes 64 KB of it, no more (reading the catalogue needs
    // 32 KB): the log there before stays whole.
    home_.Write("calls.csv", "the old log\r\n");
    const TRun full = Export(home_.File("calls.csv"), 64);
    EXPECT_EQ(full.Code, 2);
    EXPECT_TRUE(full.Err.startsWith("qvr: Unable to write " + home_.File("calls.csv").toUtf8() + ": "))
        << full.Err.toStdString();
    EXPECT_EQ(home_.Read("calls.csv"), "the old log\r\n");
    // No leftover file beside the log, hidden ones included.
    EXPECT_EQ(QDir(home_.Path()).entryList({"calls.csv*"}, QDir::Files | QDir::Hidden), QStringList{"calls.csv"});
}

TEST_F(CallLogCommand, AProgramFolderWithoutCallsGivesTheHeaderAndMakesNothing)
{
    // This folder does not exist before the run, and the export must not create it.
    const QString empty = home_.File("fresh");
    QProcess qvr;
    qvr.start(QStringLiteral(QVR_BIN_DIR "/qvr"), {"--home", empty, "--export-calls", "-"});
    ASSERT_TRUE(qvr.waitForFinished(60000));
    EXPECT_EQ(qvr.exitCode(), 0);
    EXPECT_EQ(qvr.readAllStandardOutput(), "Date,Time,Duration,Number,Caller ID name,Phone book name,Folder,File\r\n");
    EXPECT_FALSE(QFileInfo::exists(empty));
}

}  // namespace
}  // namespace qvr::test
