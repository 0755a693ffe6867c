// End to end on the real sound path: a call recorded from the simulated
// line is played with the main window's Play on the null sink, and the
// sink's monitor holds the call's audio; a saved volume is heard from the
// first playback on.

#include "SoundServer.h"
#include "app/PlayerControls.h"
#include "app/RecorderFixture.h"
#include "playback/TestWav.h"

#include <QAction>
#include <QProcess>
#include <QSlider>
#include <QToolButton>

using namespace qvr;
using namespace qvr::test;

namespace {

// The recording decoded by sox to 8 kHz 8-bit unsigned mono.
QByteArray SoxDecode(const QString& file)
{
    QProcess sox;
    sox.start("sox", {"-D", file, "-t", "raw", "-e", "unsigned-integer", "-b", "8", "-c", "1", "-r", "8000", "-"});
    sox.waitForFinished(30000);
    return sox.exitCode() == 0 ? sox.readAllStandardOutput() : QByteArray();
}

class PlayOnSoundServer : public RecorderFixture {};

TEST_F(PlayOnSoundServer, ARecordedCallIsHeardOnTheSoundCard)
{
    QVR_REQUIRE_SOUND_SERVER();
    if (QStandardPaths::findExecutable("parec").isEmpty()) GTEST_SKIP() << "parec is not installed";
    SetWaveOutSystem(std::make_unique<TSinkWaveOutSystem>());

    // A call of about 2.5 s of speech, recorded in IMA ADPCM.
    WriteProfile(ImaAdpcmBlock());
    StartSim(QString(), "wav:clip.wav,silence");
    StartProgram();
    ASSERT_TRUE(program->Player().VolumeDevice) << "the sound server's default device has volume control";
    Window().Actions.Record1->trigger();
    ASSERT_TRUE(fmModem->Receiving);
    ASSERT_TRUE(WaitFor([] { return WavWriter && WavWriter->BytesWritten() >= 4055 * 5 / 2; }));
    Window().Actions.Stop1->trigger();
    ASSERT_EQ(RowCount(), 1);
    const QString file = StorageDir() + Catalogue->RecordingFileName() + ".wav";
    const QByteArray call = SoxDecode(file);
    ASSERT_GT(call.size(), 8000 * 2);

    Window().TrackBar2->setValue(16);
    TMonitorCapture capture;
    ASSERT_TRUE(capture.Started());
    Window().Playsb1->click();
    ASSERT_EQ(program->Player().Mplayer1.Mode(), TMPModes::Playing);
    ASSERT_TRUE(IdleUntil([&] { return !Window().TrackBar1->isEnabled() && !Window().Playsb1->isChecked(); }, 20000));
    Idle(300);
    const QByteArray heard = capture.Stop();
    ASSERT_GT(heard.size(), call.size()) << "the monitor captured " << heard.size() << " bytes";

    const TMatch match = FindIn(heard, call);
    // Above 0.9 is the goal; a stretch of 100 ms played wrong at the start
    // still reaches 0.92, so ask for what a sound path without faults gives.
    EXPECT_GT(match.Correlation, 0.98) << "at " << match.Offset;
    const qsizetype callLength = SoundEnd(call);
    const qsizetype heardLength = SoundEnd(heard, match.Offset) - match.Offset;
    EXPECT_NEAR(double(heardLength) / double(callLength), 1.0, 0.05)
        << "heard " << heardLength << " samples of sound, the call has " << callLength;
    // Nothing louder than the call: no clicks or buzz where the stream starts or ends.
    const auto peak = [](const QByteArray& a) {
        int p = 0;
        for (char c : a) p = std::max(p, std::abs(std::uint8_t(c) - 128));
        return p;
    };
    EXPECT_LE(peak(heard), peak(call) + 4);
    std::printf("correlation %.3f at %lld; sound for %lld of %lld samples\n", match.Correlation,
                static_cast<long long>(match.Offset), static_cast<long long>(heardLength),
                static_cast<long long>(callLength));
    EXPECT_TRUE(prompts.Shown.isEmpty()) << prompts.Shown.join('\n').toStdString();
}

// The level the volume slider shows, saved when the program last closed, is
// the level of the first playback after a start, before the slider is
// touched (the slider's own default among them).
TEST_F(PlayOnSoundServer, TheSavedVolumeIsHeardFromTheFirstPlayback)
{
    QVR_REQUIRE_SOUND_SERVER();
    if (QStandardPaths::findExecutable("parec").isEmpty()) GTEST_SKIP() << "parec is not installed";
    SetWaveOutSystem(std::make_unique<TSinkWaveOutSystem>());
    WriteProfile(PlaybackPcmBlock());
    StartSim(QString());
    // A steady tone, 80 steps from the middle.
    QByteArray tone(8000, 0);
    for (qsizetype i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<char>(128 + std::lround(80 * std::sin(2 * std::numbers::pi * 400 * double(i) / 8000)));
    const auto peak = [](const QByteArray& a) {
        int p = 0;
        for (char c : a) p = std::max(p, std::abs(std::uint8_t(c) - 128));
        return p;
    };

    for (const int saved : {8, 4}) {
        program.reset();
        TIniFile(File("qvr.ini")).WriteInteger("Params", "Volume", saved);
        StartProgram();
        ASSERT_EQ(Window().TrackBar2->value(), saved);
        Catalogue->AddRecording(QDateTime::currentDateTime().addSecs(-100 * saved), 1, QString());
        QDir().mkpath(StorageDir());
        ASSERT_TRUE(WriteWav(StorageDir() + Catalogue->CurrentFileName + ".wav", PlaybackPcmBlock(), tone));

        TMonitorCapture capture;
        ASSERT_TRUE(capture.Started());
        Window().Playsb1->click();
        ASSERT_EQ(program->Player().Mplayer1.Mode(), TMPModes::Playing);
        ASSERT_TRUE(IdleUntil([&] { return !Window().TrackBar1->isEnabled(); }, 10000));
        Idle(300);
        const double heard = peak(capture.Stop());
        EXPECT_NEAR(heard / peak(tone), saved / 16.0, 0.04) << "saved volume " << saved;
    }
    EXPECT_TRUE(prompts.Messages().isEmpty()) << prompts.Messages().join('\n').toStdString();
}

}  // namespace
