// The program as a process in the middle of a call: killed, the file holds
// a valid header up to its last update and the next start enters it in the
// catalogue with its caller; closed by the closer, it ends at once with the
// call catalogued; killed while the phone still rings, the next start
// records the call with the caller ID that came before the kill.

#include "RecorderFixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

using namespace qvr;
using namespace qvr::test;

namespace {

class InterruptedRecording : public RecorderFixture {
protected:
    ~InterruptedRecording() override
    {
        for (QProcess* p : {&qvr_, &modemsim_}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        }
    }
    // The simulated line with a call that is taken and goes on talking, at
    // the real byte rate, and the program on it, headless.
    void StartCallAndProgram(
        const QByteArray& call = "wait 1s\ncall rings=2 cadence=2s number=555 voice=noise:0.5\nwait 600s\n")
    {
        WriteProfile(PlaybackPcmBlock());
        QFile script(File("call.script"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(call);
        script.close();
        modemsim_.start(QStringLiteral(QVR_BIN_DIR "/modemsim"),
                        {"-p", "demo", "-l", File("modem"), "-s", File("call.script"), "--time-scale", "0.25", "-q"});
        ASSERT_TRUE(modemsim_.waitForReadyRead(10000));
        qvr_.setProcessEnvironment(Env());
        qvr_.start(QStringLiteral(QVR_BIN_DIR "/qvr"), {"--home", home.path()});
        ASSERT_TRUE(qvr_.waitForStarted());
    }
    QProcessEnvironment Env() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtime_.path());  // the user's instance, for this test alone
        return env;
    }

    QTemporaryDir runtime_;
    QProcess qvr_;
    QProcess modemsim_;
};

std::uint32_t Le32(const QByteArray& b, int at)
{
    return std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8 | std::uint8_t(b[at + 2]) << 16 |
           std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

TEST_F(InterruptedRecording, AKilledProgramLeavesAValidFileThatTheNextStartEnters)
{
    StartCallAndProgram();

    const QString recorded = File("wav/Recorded.wav");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(recorded).size() > 44 + 8000 * 3; }, 30000));
    QTest::qWait(1200);  // at least one header update after 3 s of audio
    ::kill(static_cast<pid_t>(qvr_.processId()), SIGKILL);
    ASSERT_TRUE(qvr_.waitForFinished(5000));

    QFile cut(recorded);
    ASSERT_TRUE(cut.open(QIODevice::ReadOnly));
    const QByteArray bytes = cut.readAll();
    cut.close();
    const std::uint32_t dataSize = Le32(bytes, 40);
    EXPECT_GE(dataSize, 8000u * 3) << "the header was brought up to date while recording";
    EXPECT_LE(dataSize, std::uint32_t(bytes.size() - 44));
    EXPECT_EQ(Le32(bytes, 4), dataSize + 36);
    const qint64 seconds = qRound64((bytes.size() - 44) / 8000.0);

    modemsim_.kill();
    modemsim_.waitForFinished();
    StartSim(QString());
    StartProgram();
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Catalogue->Recordings().FieldText("Comment"), "555") << "the caller, kept beside the recording";
    EXPECT_EQ(Catalogue->Recordings().FieldText("Duration"), QStringLiteral("00:%1").arg(seconds, 2, 10, QLatin1Char('0')));
    EXPECT_FALSE(QFile::exists(recorded));
    const QString file = StorageDir() + Catalogue->RecordingFileName() + ".wav";
    QProcess sox;
    sox.start("sox", {"--i", "-s", file});
    sox.waitForFinished();
    EXPECT_EQ(sox.readAllStandardOutput().trimmed().toLongLong(), bytes.size() - 44) << "all the audio on the disk";
}

TEST_F(InterruptedRecording, TheCloserDuringARecordingEndsTheProgramWithTheCallCatalogued)
{
    StartCallAndProgram();
    const QString recorded = File("wav/Recorded.wav");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(recorded).size() > 44 + 8000 * 2; }, 30000));
    // Nobody is there to answer a question: the closer returns at once and
    // the program ends as at the end of a session.
    QProcess closer;
    closer.setProcessEnvironment(Env());
    QElapsedTimer clock;
    clock.start();
    closer.start(QStringLiteral(QVR_BIN_DIR "/qvrClose"), {});
    ASSERT_TRUE(closer.waitForFinished(10000));
    EXPECT_EQ(closer.exitCode(), 0);
    ASSERT_TRUE(qvr_.waitForFinished(std::max<qint64>(0, 10000 - clock.elapsed())));
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(qvr_.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(recorded));

    modemsim_.kill();
    modemsim_.waitForFinished();
    StartSim(QString());
    StartProgram();
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Catalogue->Recordings().FieldText("Comment"), "555");
    EXPECT_GE(Catalogue->Recordings().FieldText("Duration"), "00:02");
    const QString file = StorageDir() + Catalogue->RecordingFileName() + ".wav";
    QProcess sox;
    sox.start("sox", {"--i", "-s", file});
    sox.waitForFinished();
    EXPECT_GE(sox.readAllStandardOutput().trimmed().toLongLong(), 8000 * 2);
}

TEST_F(InterruptedRecording, KilledWhileThePhoneRingsTheCallIsRecordedWithItsCallerAfterTheRestart)
{
    // Six rings a second apart, the caller ID half a second after the first;
    // the run after the kill hears too few of them to reject the call.
    StartCallAndProgram("wait 1s\ncall rings=6 cadence=4s number=5551234 name=\"JANE DOE\" "
                        "voice=noise:0.5@2s,silence\nwait 600s\n");
    const QString kept = File("wav/Recorded.caller");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile f(kept);
            return f.open(QIODevice::ReadOnly) && f.readAll() == "5551234 JANE DOE";
        },
        30000))
        << "the caller ID is on the disk as it arrives";
    ::kill(static_cast<pid_t>(qvr_.processId()), SIGKILL);
    ASSERT_TRUE(qvr_.waitForFinished(5000));

    // Started again while the call rings on.
    StartProgram();
    ASSERT_TRUE(IdleUntil([&] { return RowCount() == 1; }, 40000)) << Log().join('\n').toStdString();
    EXPECT_EQ(Catalogue->Recordings().FieldText("Comment"), "5551234 JANE DOE");
    EXPECT_TRUE(Log().contains("Caller ID kept from the last run: 5551234 JANE DOE"));
}

}  // namespace
