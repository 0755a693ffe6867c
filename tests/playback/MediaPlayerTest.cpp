// The media player on the virtual device: a WAV file in its own coding,
// position and length in milliseconds, pause, resume, seek and errors.

#include "TestWav.h"
#include "audio/output/VirtualWaveOut.h"
#include "audio/player/MediaPlayer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qvr;
using namespace qvr::test;

namespace {

// Each test gets a fresh virtual wave-out device that captures what is played, so the bytes that
// reach the device can be compared with the source PCM; TearDown clears the device again.
class MediaPlayer : public testing::Test {
protected:
    void SetUp() override
    {
        auto system = std::make_unique<TVirtualWaveOutSystem>(TVirtualWaveOutOptions{.Speed = 4, .Capture = true});
        device_ = system.get();
        // Ownership moves into SetWaveOutSystem, so the fixture keeps only the raw pointer taken
        // just before, and uses it until TearDown.
        SetWaveOutSystem(std::move(system));
    }
    void TearDown() override { SetWaveOutSystem(nullptr); }

    QString File(const QString& name) const { return dir_.filePath(name); }
    // 16-bit samples of the device, as 8-bit unsigned.
    QByteArray Played8() const
    {
        // The captured bytes are read as native 16-bit samples; the high byte plus 128 gives
        // unsigned 8-bit, so 0x7FFF becomes 127 + 128 = 255 and -256 becomes -1 + 128 = 127. An
        // odd trailing byte is dropped by the halved size.
        const QByteArray& c = device_->Captured();
        QByteArray out(c.size() / 2, 0);
        for (qsizetype i = 0; i < out.size(); ++i)
            out[i] = static_cast<char>((reinterpret_cast<const std::int16_t*>(c.constData())[i] >> 8) + 128);
        return out;
    }

    QTemporaryDir dir_;
    TVirtualWaveOutSystem* device_ = nullptr;
    TMediaPlayer player_;
};

TEST_F(MediaPlayer, PlaysAFileInItsOwnCodingToTheEnd)
{
    // 2 * 8080 = 16160 samples, exactly 32 IMA ADPCM blocks of 505, so no partial block is lost on
    // decoding.
    const QByteArray voice = VoicePcm(2 * 8080);
    ASSERT_TRUE(WriteWav(File("call.wav"), ImaAdpcmBlock(), voice));
    EXPECT_EQ(player_.Mode(), TMPModes::NotReady);
    player_.FileName = File("call.wav");
    player_.Open();
    EXPECT_EQ(player_.Mode(), TMPModes::Stopped);
    // 32 * 505 = 16160 samples at 8000 Hz; in integer arithmetic 16160000 / 8000 = 2020 ms.
    EXPECT_EQ(player_.Length(), 32 * 505 * 1000 / 8000);  // 32 whole blocks
    EXPECT_EQ(player_.Position(), 0);
    QSignalSpy finished(&player_, &TMediaPlayer::Finished);
    player_.Play();
    EXPECT_EQ(player_.Mode(), TMPModes::Playing);
    // The position is first seen to move past 500 ms, and only then does the test wait for
    // Finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player_.Position() > 500; }, 5000));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(player_.Mode(), TMPModes::Stopped);
    EXPECT_EQ(player_.Position(), player_.Length());
    // The device got every sample of the file, decoded.
    const QByteArray played = Played8();
    // One byte per decoded sample: 16160 in all.
    ASSERT_EQ(played.size(), 32 * 505);
    int far = 0;
    for (qsizetype i = 0; i < played.size(); ++i)
        far += std::abs(std::uint8_t(played[i]) - std::uint8_t(voice[i])) > 12;
    EXPECT_LT(far, played.size() / 50);
    EXPECT_EQ(player_.Error(), TMediaPlayer::kNoError);
}

TEST_F(MediaPlayer, PauseHoldsThePositionAndResumeGoesOn)
{
    ASSERT_TRUE(WriteWav(File("call.wav"), PlaybackPcmBlock(), VoicePcm(3 * 8000)));
    player_.FileName = File("call.wav");
    player_.Open();
    // 3 * 8000 = 24000 samples at 8 kHz is 3000 ms.
    EXPECT_EQ(player_.Length(), 3000);
    player_.Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player_.Position() >= 400; }, 5000));
    player_.Pause();
    EXPECT_EQ(player_.Mode(), TMPModes::Paused);
    const std::int64_t at = player_.Position();
    // For 120 ms while paused the position must stay exactly where it was.
    QTest::qWait(120);
    EXPECT_EQ(player_.Position(), at);
    player_.Resume();
    EXPECT_EQ(player_.Mode(), TMPModes::Playing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player_.Position() > at + 200; }, 5000));
}

TEST_F(MediaPlayer, SeeksKeepTheModeAndRefuseWhatLiesOutside)
{
    const QByteArray voice = VoicePcm(3 * 8000);
    ASSERT_TRUE(WriteWav(File("call.wav"), PlaybackPcmBlock(), voice));
    player_.FileName = File("call.wav");
    player_.Open();
    // -1 lies before the start and 3001 past the 3000 ms length, so both seeks are refused and the
    // position stays at 0.
    player_.SetPosition(-1);
    player_.SetPosition(3001);
    EXPECT_EQ(player_.Position(), 0);
    player_.SetPosition(2000);
    EXPECT_EQ(player_.Position(), 2000);
    EXPECT_EQ(player_.Mode(), TMPModes::Stopped);

    player_.Play();
    player_.Pause();
    // A seek made while paused leaves the player paused.
    player_.SetPosition(2500);
    EXPECT_EQ(player_.Mode(), TMPModes::Paused);
    EXPECT_EQ(player_.Position(), 2500);
    // Clearing the capture leaves only what plays after Resume for the comparison below.
    device_->ClearCaptured();
    player_.Resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player_.Mode() == TMPModes::Stopped; }, 5000));
    // From 2.5 s to the end, nothing else.
    EXPECT_EQ(device_->Captured(), voice.mid(20000));
}

TEST_F(MediaPlayer, FilesThatCannotBePlayedSayWhy)
{
    player_.FileName = File("missing.wav");
    // A missing file throws, names the file in the message and leaves the player NotReady, so Play
    // then throws with kErrNotOpen.
    EXPECT_THROW(player_.Open(), EMediaPlayerError);
    EXPECT_EQ(player_.Error(), TMediaPlayer::kErrFileNotFound);
    EXPECT_TRUE(player_.ErrorMessage().contains("missing.wav"));
    EXPECT_EQ(player_.Mode(), TMPModes::NotReady);
    EXPECT_THROW(player_.Play(), EMediaPlayerError);
    EXPECT_EQ(player_.Error(), TMediaPlayer::kErrNotOpen);

    QFile text(File("notes.wav"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The text begins with "RIFF" but has no valid header after it, which must give
    // kErrInvalidFile rather than kErrFileNotFound.
    text.write("RIFF but not really");
    text.close();
    player_.FileName = File("notes.wav");
    EXPECT_THROW(player_.Open(), EMediaPlayerError);
    EXPECT_EQ(player_.Error(), TMediaPlayer::kErrInvalidFile);
}

}  // namespace
