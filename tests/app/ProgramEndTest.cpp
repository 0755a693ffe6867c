// Nothing waits for a click: what a start has to say does not keep the modem
// closed, and a stop (the closer, SIGTERM, SIGINT) ends the program whatever
// dialog is open, the call being recorded catalogued first; the closer
// returns once the program has ended.

#include "RecorderFixture.h"

#include "platform/InstanceChannel.h"
#include "platform/InstanceIdentity.h"

#include <QFile>
#include <QLocalSocket>
#include <QProcess>

#include <csignal>

using namespace qvr;
using namespace qvr::test;

namespace {

// Ended: no such process, or a zombie not yet collected.
bool ProcessEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype name = line.lastIndexOf(')');
    return name >= 0 && name + 2 < line.size() && (line[name + 2] == 'Z' || line[name + 2] == 'X');
}

class ProgramEnd : public RecorderFixture {
protected:
    ~ProgramEnd() override
    {
        for (QProcess* p : {&qvr_, &modemsim_}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        }
    }
    QProcessEnvironment Env() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtime_.path());  // the user's instance, for this test alone
        return env;
    }
    // The simulated modem as a program, on the profile's COM1.
    void StartModemSim(const QByteArray& script)
    {
        QFile f(File("call.script"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        modemsim_.start(QStringLiteral(QVR_BIN_DIR "/modemsim"),
                        {"-p", "demo", "-l", File("modem"), "-s", File("call.script"), "--time-scale", "0.25", "-q"});
        ASSERT_TRUE(modemsim_.waitForReadyRead(10000));
    }
    void StartQvr(const QProcessEnvironment& env)
    {
        qvr_.setProcessEnvironment(env);
        qvr_.start(QStringLiteral(QVR_BIN_DIR "/qvr"), {"--home", home.path()});
        ASSERT_TRUE(qvr_.waitForStarted());
    }
    QByteArray EventsLog() const
    {
        QFile f(File("Events.log"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool Logged(const QByteArray& text, int ms = 30000)
    {
        return QTest::qWaitFor([&] { return EventsLog().contains(text); }, ms);
    }
    // The closer's exit code; whether the program had ended when it returned.
    std::pair<int, bool> RunCloser()
    {
        QProcess closer;
        closer.setProcessEnvironment(Env());
        closer.start(QStringLiteral(QVR_BIN_DIR "/qvrClose"), {});
        closer.waitForFinished(90000);
        const bool ended = ProcessEnded(qvr_.processId());
        return {closer.exitStatus() == QProcess::NormalExit ? closer.exitCode() : -1, ended};
    }

    QTemporaryDir runtime_;
    QProcess qvr_;
    QProcess modemsim_;
};

TEST_F(ProgramEnd, AStopWhileTheExitQuestionIsOpenEndsTheProgramWithTheCallCatalogued)
{
    WriteProfile(PlaybackPcmBlock());
    StartSim("wait 2s\ncall rings=2 cadence=2s number=555 voice=noise:0.5\nwait 600s\n");
    StartProgram();
    ASSERT_TRUE(IdleUntil([&] { return fmModem->Receiving; }, 30000)) << Log().join('\n').toStdString();

    // The program's channel, on a runtime folder of this test's own.
    qputenv("QVR_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    auto channel = std::make_unique<TInstanceChannel>();
    ASSERT_TRUE(channel->ClaimOrRestoreOther());
    QObject::connect(channel.get(), &TInstanceChannel::CloseRequested, &Window(), &TfmQvr::EndSession);
    QLocalSocket closer;
    prompts.WhileAsked = [&](const QString&) {
        // The user leaves the question open; the closer comes meanwhile.
        closer.connectToServer(instance::ChannelPath());
        ASSERT_TRUE(closer.waitForConnected(2000));
        closer.write(instance::kClose);
        closer.flush();
        EXPECT_TRUE(QTest::qWaitFor([&] { return Window().CloseGranted(); }, 20000));
    };
    Window().close();  // the close box
    qunsetenv("QVR_RUNTIME_DIR");

    EXPECT_TRUE(prompts.Shown.contains("confirm: Exit while recording?"));
    ASSERT_TRUE(Window().CloseGranted());
    EXPECT_TRUE(Window().Closing) << "the close steps ran";
    EXPECT_FALSE(fmModem->Receiving);
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Catalogue->Recordings().FieldText("Comment"), "555");
    EXPECT_FALSE(QFile::exists(StorageDir() + "Recorded.wav"));
    // The closer hears nothing until the program is gone.
    QTest::qWait(0);
    EXPECT_EQ(closer.state(), QLocalSocket::ConnectedState);
    EXPECT_EQ(closer.bytesAvailable(), 0);
    program.reset();
    channel.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return closer.state() == QLocalSocket::UnconnectedState; }, 5000));
}

TEST_F(ProgramEnd, WithoutASoundServerAndWithADamagedCatalogueTheCallIsStillRecorded)
{
    WriteProfile(PlaybackPcmBlock());
    {
        QFile damaged(File("Recordings.d"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(4096, 'x'));
    }
    StartModemSim("wait 2s\ncall rings=2 cadence=2s number=555 voice=wav:clip.wav,silence\nwait 600s\n");
    QProcessEnvironment env = Env();
    env.remove("QVR_AUDIO_OUTPUT");
    env.insert("PULSE_SERVER", "unix:" + runtime_.filePath("no-sound-server"));
    StartQvr(env);

    // Nobody is there to answer the messages: the call is recorded meanwhile.
    ASSERT_TRUE(Logged("Message shown: Your system has no sound card or")) << EventsLog().toStdString();
    EXPECT_TRUE(EventsLog().contains("Error shown: ")) << "the catalogue set aside";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QByteArray log = EventsLog();
            const qsizetype stopped = log.indexOf("-- Recording stopped");
            return stopped >= 0 && log.indexOf("Enabling autoRecord mode", stopped) > stopped;
        },
        60000))
        << EventsLog().toStdString();

    const auto [code, ended] = RunCloser();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(ended) << "the closer returned before the program had ended";
    ASSERT_TRUE(qvr_.waitForFinished(5000));
    EXPECT_EQ(qvr_.exitCode(), 0);

    modemsim_.kill();
    modemsim_.waitForFinished();
    StartSim(QString());
    StartProgram();
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Catalogue->Recordings().FieldText("Comment"), "555");
}

TEST_F(ProgramEnd, AStopEndsTheProgramWhileTheModemWizardWaitsForTheUser)
{
    for (const int stop : {0, SIGTERM, SIGINT}) {
        SCOPED_TRACE(stop);
        for (const char* name : {"qvr.ini", "Events.log"}) QFile::remove(File(name));
        // A first start with a modem on COM1 and nothing elsewhere: the wizard waits for OK.
        TIniFile ini(File("qvr.ini"));
        ini.WriteString("Ports", "COM1", File("modem"));
        for (int n = 2; n <= 8; ++n) ini.WriteString("Ports", QStringLiteral("COM%1").arg(n), File("none"));
        StartModemSim("wait 600s\n");
        StartQvr(Env());
        ASSERT_TRUE(Logged("----- finding modems finished -----")) << EventsLog().toStdString();

        if (stop == 0) {
            const auto [code, ended] = RunCloser();
            EXPECT_EQ(code, 0);
            EXPECT_TRUE(ended) << "the closer returned before the program had ended";
        } else {
            ASSERT_EQ(::kill(static_cast<pid_t>(qvr_.processId()), stop), 0);
        }
        ASSERT_TRUE(qvr_.waitForFinished(20000));
        EXPECT_EQ(qvr_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(qvr_.exitCode(), 0);
        EXPECT_TRUE(TIniFile(File("qvr.ini")).ValueExists("Params", "MainTop")) << "the close steps ran";
        modemsim_.kill();
        modemsim_.waitForFinished();
    }
}

}  // namespace
