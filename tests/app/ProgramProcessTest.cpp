// The programs themselves: qvr and qvrClose started as processes on a
// fresh program folder, headless.

#include "platform/InstanceIdentity.h"
#include "settings/config/IniFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

using namespace qvr;

namespace {

// Both executables are found through QVR_BIN_DIR, which is fixed when the tests are built.
const QString kQvr = QStringLiteral(QVR_BIN_DIR "/qvr");
const QString kCloser = QStringLiteral(QVR_BIN_DIR "/qvrClose");

// Fixture: every test gets its own home and runtime folders and up to two qvr processes, which
// TearDown kills if they are still running.
class ProgramProcess : public testing::Test {
protected:
    // The offscreen platform lets the programs run headless, and a private XDG_RUNTIME_DIR keeps
    // the single-instance channel of this test from meeting a real user's program.
    QProcessEnvironment Env() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QVR_HOME", home_.path());
        env.insert("XDG_RUNTIME_DIR", runtime_.path());  // the user's instance, for this test alone
        return env;
    }
    // Every start uses Env, so the program's home is the fixture home unless the arguments give
    // --home.
    void Start(QProcess& p, const QStringList& args = {})
    {
        p.setProcessEnvironment(Env());
        p.start(kQvr, args);
        ASSERT_TRUE(p.waitForStarted());
    }
    // Waits until the instance answers on its channel.
    bool Listening() const
    {
        // Each poll uses a fresh socket and waits up to 100 ms to connect; qWaitFor repeats it for
        // up to 20 s, so true means the instance's channel in this runtime folder accepts
        // connections.
        const QString path = instance::ChannelPathIn(runtime_.path());
        return QTest::qWaitFor(
            [&] {
                QLocalSocket s;
                s.connectToServer(path);
                return s.waitForConnected(100);
            },
            20000);
    }
    // Returns the closer's exit code, or -1 when it did not exit normally; when ms is given it
    // receives the time from start to finish.
    int RunCloser(qint64* ms = nullptr)
    {
        QProcess closer;
        closer.setProcessEnvironment(Env());
        QElapsedTimer t;
        t.start();
        closer.start(kCloser, {});
        closer.waitForFinished(30000);
        if (ms) *ms = t.elapsed();
        // A crash shows up as -1, so it never compares equal to a clean 0.
        return closer.exitStatus() == QProcess::NormalExit ? closer.exitCode() : -1;
    }
    QByteArray Read(const char* name) const
    {
        QFile f(home_.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void TearDown() override
    {
        // Processes still running are killed so a failed test leaves no instance holding the
        // channel or the home for the next test.
        for (QProcess* p : {&first_, &second_}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        }
    }

    QTemporaryDir home_;
    QTemporaryDir runtime_;
    QProcess first_;
    QProcess second_;
};

TEST_F(ProgramProcess, HelpVersionAndUnknownOptionsTouchNoFile)
{
    struct Case {
        QStringList args;
        int exit;
        const char* out;  // in standard output
        const char* err;  // in standard error
    };
    // QVR_HOME and XDG_DATA_HOME both point at this absent folder, so any file the program wrote
    // would create it and fail the final check.
    const QString folder = home_.filePath("not-made");
    for (const Case& c : {Case{{"--help"}, 0, "--setup-modem [COMn]", ""}, Case{{"--version"}, 0, "Quorvel 1.8.3", ""},
                          Case{{"--bogus"}, 2, "", "unknown option '--bogus'"}}) {
        QProcess p;
        QProcessEnvironment env = Env();
        // With no platform plugin and no DISPLAY, the options must be handled before anything
        // needs a display.
        env.remove("QT_QPA_PLATFORM");  // and no display: nothing may need one
        env.remove("DISPLAY");
        env.insert("QVR_HOME", folder);
        env.insert("XDG_DATA_HOME", folder);
        p.setProcessEnvironment(env);
        p.start(kQvr, c.args);
        ASSERT_TRUE(p.waitForFinished(10000));
        const std::string at = c.args.join(' ').toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << at;
        EXPECT_EQ(p.exitCode(), c.exit) << at;
        EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardOutput()).contains(c.out)) << at;
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_TRUE(err.contains(c.err)) << at;
        // An unknown option exits with code 2 and also prints the usage text on standard error.
        if (c.exit == 2) {
            EXPECT_TRUE(err.contains("Usage: qvr")) << at;
        }
        EXPECT_FALSE(QFileInfo::exists(folder)) << at << ": the program folder was made";
    }
}

TEST_F(ProgramProcess, EachSessionAddsItsLineToEventsLog)
{
    // Each start without a modem profile also logs its search for a modem.
    const QByteArray line = "------------ New session ------------\r\n";
    // Two runs on one home: each adds exactly one session line, so the count reads 1, then 2, and
    // the log still begins with the first session's line.
    for (const int sessions : {1, 2}) {
        Start(first_, {"--home", home_.path()});
        ASSERT_TRUE(Listening());
        EXPECT_EQ(RunCloser(), 0);
        ASSERT_TRUE(first_.waitForFinished(20000));
        EXPECT_EQ(first_.exitCode(), 0);
        EXPECT_TRUE(Read("Events.log").startsWith(line));
        EXPECT_EQ(Read("Events.log").count(line), sessions);
    }
}

TEST_F(ProgramProcess, TermAndIntCloseTheProgramAsTheEndOfASessionDoes)
{
    for (const int number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(number);
        // qvr.ini is removed before each signal, so a MainTop key afterwards can only come from
        // this run's close steps.
        QFile::remove(home_.filePath("qvr.ini"));
        Start(first_);
        ASSERT_TRUE(Listening());
        ASSERT_EQ(::kill(static_cast<pid_t>(first_.processId()), number), 0);
        ASSERT_TRUE(first_.waitForFinished(20000));
        EXPECT_EQ(first_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(first_.exitCode(), 0);
        const TIniFile ini(home_.filePath("qvr.ini"));
        EXPECT_TRUE(ini.ValueExists("Params", "MainTop")) << "the close steps ran";
        // The log line names the signal number, for example 15 for SIGTERM on Linux.
        EXPECT_TRUE(Read("Events.log").contains("Stop requested by signal " + QByteArray::number(number) + "\r\n"));
    }
}

TEST_F(ProgramProcess, AKilledProgramLeavesEveryLineItLogged)
{
    Start(first_);
    ASSERT_TRUE(Listening());
    // Written as logged: a kill leaves nothing to write at exit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Read("Events.log").contains("New session"); }, 20000));
    // QProcess::kill sends SIGKILL, so the session line must already be on disk, since no exit
    // code runs.
    first_.kill();
    ASSERT_TRUE(first_.waitForFinished(20000));
    EXPECT_TRUE(Read("Events.log").startsWith("------------ New session ------------\r\n"));
}

TEST_F(ProgramProcess, ASecondStartWithTheSameHomeExitsAtOnce)
{
    Start(first_);
    ASSERT_TRUE(Listening());
    // Same runtime folder: the second start finds the first through its channel, exits 0 and
    // writes no second session line.
    Start(second_);
    ASSERT_TRUE(second_.waitForFinished(15000));
    EXPECT_EQ(second_.exitCode(), 0);
    EXPECT_EQ(first_.state(), QProcess::Running);
    EXPECT_EQ(RunCloser(), 0);
    ASSERT_TRUE(first_.waitForFinished(20000));
    EXPECT_EQ(Read("Events.log").count("New session"), 1) << "the second start created nothing";
}

TEST_F(ProgramProcess, OneInstanceAUserWhateverItsHome)
{
    // Started on a folder of its own, the program is still the one the
    // closer and a second start find.
    QTemporaryDir own;
    QTemporaryDir other;
    // The homes differ but the runtime folder is the same, so the instance is still found through
    // the one channel.
    Start(first_, {"--home", own.path()});
    ASSERT_TRUE(Listening());
    Start(second_, {"--home", other.path()});
    ASSERT_TRUE(second_.waitForFinished(15000));
    EXPECT_EQ(second_.exitCode(), 0);
    EXPECT_EQ(first_.state(), QProcess::Running);
    EXPECT_FALSE(QFile::exists(other.filePath("Events.log"))) << "the second start created nothing";
    qint64 ms = 0;
    EXPECT_EQ(RunCloser(&ms), 0);
    // The closer runs on the fixture home, not on own, yet still closes the program.
    ASSERT_TRUE(first_.waitForFinished(20000)) << "the closer (on the default home) closed it";
    EXPECT_EQ(first_.exitCode(), 0);
    // The first program's qvr.ini shows that its close steps ran in the folder it was started on.
    EXPECT_TRUE(QFile::exists(own.filePath("qvr.ini")));
}

TEST_F(ProgramProcess, ASecondProgramOnTheSameFolderSaysWhoHoldsItAndEnds)
{
    // Another runtime folder: the instance channel does not find the first.
    Start(first_);
    ASSERT_TRUE(Listening());
    // Its first line is logged once it holds the folder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Read("Events.log").contains("New session"); }, 20000));
    QTemporaryDir otherRuntime;
    QProcessEnvironment env = Env();
    // A different runtime folder hides the first instance's channel, so only the shared home
    // folder can stop the second program, which then exits nonzero and names the holder's process
    // id on standard error.
    env.insert("XDG_RUNTIME_DIR", otherRuntime.path());
    second_.setProcessEnvironment(env);
    second_.start(kQvr, {});
    ASSERT_TRUE(second_.waitForFinished(15000));
    EXPECT_NE(second_.exitCode(), 0);
    const QString said = QString::fromLocal8Bit(second_.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("process %1 ").arg(first_.processId()))) << said.toStdString();
    EXPECT_EQ(first_.state(), QProcess::Running);
    EXPECT_EQ(Read("Events.log").count("New session"), 1) << "the second program wrote nothing";

    // A lock left by a killed program is no obstacle.
    first_.kill();
    ASSERT_TRUE(first_.waitForFinished(20000));
    Start(second_);
    ASSERT_TRUE(Listening());
    EXPECT_EQ(RunCloser(), 0);
    ASSERT_TRUE(second_.waitForFinished(20000));
    EXPECT_EQ(Read("Events.log").count("New session"), 2);
}

TEST_F(ProgramProcess, TheCloserWithoutAProgramExitsAtOnce)
{
    qint64 ms = 0;
    // With no program listening, the closer returns 0 in under five seconds.
    EXPECT_EQ(RunCloser(&ms), 0);
    EXPECT_LT(ms, 5000);
}

TEST_F(ProgramProcess, TheCloserEndsAnIdleProgramWhichSavesItsPlacement)
{
    Start(first_);
    ASSERT_TRUE(Listening());
    EXPECT_EQ(RunCloser(), 0);
    ASSERT_TRUE(first_.waitForFinished(20000));
    const TIniFile ini(home_.filePath("qvr.ini"));
    // All four placement keys must be saved in Params when the closer ends an idle program.
    for (const char* key : {"MainTop", "MainLeft", "MainWid", "MainHeight"}) {
        EXPECT_TRUE(ini.ValueExists("Params", key)) << key;
    }
}

TEST_F(ProgramProcess, WithRunAtLogOnTheCloserStillEndsIt)
{
    // The closer is run to replace or remove the program's files: hiding in
    // the notification area would leave it running.
    TIniFile(home_.filePath("qvr.ini")).WriteBool("Params", "StartUp", true);
    Start(first_, {"STARTUP"});
    ASSERT_TRUE(Listening());
    EXPECT_EQ(RunCloser(), 0);
    ASSERT_TRUE(first_.waitForFinished(20000));
    EXPECT_EQ(first_.exitCode(), 0);
    EXPECT_TRUE(TIniFile(home_.filePath("qvr.ini")).ValueExists("Params", "MainTop"));
}

}  // namespace
