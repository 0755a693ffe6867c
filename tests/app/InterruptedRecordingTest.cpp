// A recording cut off by a crash: the program is killed in the middle of a
// call; the file holds a valid header up to its last update and the next
// start enters it in the catalogue.

#include "RecorderFixture.h"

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
    WriteProfile(PlaybackPcmBlock());
    // A call that is taken and goes on talking, at the real byte rate.
    QFile script(File("call.script"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("wait 1s\ncall rings=2 cadence=2s number=555 voice=noise:0.5\nwait 600s\n");
    script.close();
    modemsim_.start(QStringLiteral(QVR_BIN_DIR "/modemsim"),
                    {"-p", "demo", "-l", File("modem"), "-s", File("call.script"), "--time-scale", "0.25", "-q"});
    ASSERT_TRUE(modemsim_.waitForReadyRead(10000));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    qvr_.setProcessEnvironment(env);
    qvr_.start(QStringLiteral(QVR_BIN_DIR "/qvr"), {"--home", home.path()});
    ASSERT_TRUE(qvr_.waitForStarted());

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
    EXPECT_EQ(Catalogue->Recordings().FieldText("Comment"), "Interrupted recording");
    EXPECT_EQ(Catalogue->Recordings().FieldText("Duration"), QStringLiteral("00:%1").arg(seconds, 2, 10, QLatin1Char('0')));
    EXPECT_FALSE(QFile::exists(recorded));
    const QString file = StorageDir() + Catalogue->RecordingFileName() + ".wav";
    QProcess sox;
    sox.start("sox", {"--i", "-s", file});
    sox.waitForFinished();
    EXPECT_EQ(sox.readAllStandardOutput().trimmed().toLongLong(), bytes.size() - 44) << "all the audio on the disk";
}

}  // namespace
