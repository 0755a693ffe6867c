// The wave output on the sound server (QAudioSink on a PipeWire null sink):
// the same order of events as on the virtual device, in real time.

#include "SoundServer.h"
#include "audio/output/AudioDevices.h"
#include "audio/output/AudioOut.h"

#include <QElapsedTimer>
#include <QMediaDevices>

#include <cmath>
#include <numbers>

using namespace qvr;
using namespace qvr::test;

namespace {

class SinkWaveOut : public testing::Test {
protected:
    void SetUp() override
    {
        QVR_REQUIRE_SOUND_SERVER();
        // The sink system is installed before the output is created, and TearDown undoes this in
        // reverse order.
        SetWaveOutSystem(std::make_unique<TSinkWaveOutSystem>());
        out_ = std::make_unique<TdeAudioOut>();
        out_->SetFormat(PlaybackPcmBlock());
        // Each report records the buffer's first byte, its tag from Queue, and how many buffers
        // are still outstanding at that moment. clock_ gives the time of the first and the last
        // report, counted from when the test starts it.
        out_->OnAudioPlayed = [this](QObject*, std::uint8_t* data, std::uint32_t) {
            reports_.push_back(data[0]);
            outstanding_.push_back(out_->Outstanding());
            if (reports_.size() == 1) firstMs_ = clock_.elapsed();
            lastMs_ = clock_.elapsed();
        };
    }
    void TearDown() override
    {
        out_.reset();
        SetWaveOutSystem(nullptr);
    }
    // 256 ms of playback PCM: a tone whose first byte is `tag`.
    void Queue(std::uint8_t tag)
    {
        // 2048 one-byte samples at the 8000 per second of the sine formula give the 256 ms. An
        // amplitude of 40 around 128 keeps every sample inside 0..255.
        std::vector<std::uint8_t> b(2048);
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = std::uint8_t(128 + 40 * std::sin(2 * std::numbers::pi * 400 * double(i) / 8000));
        // The tag overwrites only the first sample, so a report identifies its buffer. With tag
        // 128, as in the volume test, the tone is left almost unbroken.
        b[0] = tag;
        out_->QueueAudio(b.data(), 2048);
    }
    // Runs the event loop for up to 8 s until n reports have arrived, and returns false on
    // timeout.
    bool WaitReports(std::size_t n) { return QTest::qWaitFor([&] { return reports_.size() >= n; }, 8000); }

    std::unique_ptr<TdeAudioOut> out_;
    std::vector<std::uint8_t> reports_;
    std::vector<std::uint32_t> outstanding_;
    QElapsedTimer clock_;
    qint64 firstMs_ = 0;
    qint64 lastMs_ = 0;
};

TEST_F(SinkWaveOut, TheDefaultDeviceComesFirstWithVolumeControl)
{
    ASSERT_GE(OutputDeviceCount(), 1);
    // The device name is the default output's description cut to 31 characters.
    EXPECT_EQ(OutputDevice(0).DeviceName(), QMediaDevices::defaultAudioOutput().description().left(31));
    EXPECT_TRUE(OutputDevice(0).DeviceName().contains("nullsink"));
    EXPECT_TRUE(OutputDevice(0).Supports(TdeAudioOutDevice::Volume));
    OutputDevice(0).SetVolume(4095);
    std::uint32_t volume = 0;
    ASSERT_EQ(WaveOutSystem().GetVolume(0, volume), acm::Ok);
    // Setting 4095 reads back as 0x0FFF0FFF, the same value in the low and high 16 bits.
    EXPECT_EQ(volume, 0x0FFF0FFFu);
}

TEST_F(SinkWaveOut, FourAreHeldBackTheFifthStartsAllAndEachIsReportedWhenPlayed)
{
    out_->SetBufferCount(4);
    out_->Open();
    for (std::uint8_t tag = 1; tag <= 4; ++tag) Queue(tag);
    // 400 ms is longer than a buffer's 256 ms, so a report would already have come if the four had
    // started playing.
    QTest::qWait(400);
    EXPECT_TRUE(reports_.empty());
    clock_.start();
    Queue(5);
    EXPECT_EQ(out_->Outstanding(), 5u);
    ASSERT_TRUE(WaitReports(5));
    EXPECT_EQ(reports_, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(outstanding_.back(), 0u);
    // 1.28 s of audio: the last report comes when it has been heard, the
    // first not before its 256 ms have been.
    EXPECT_GE(lastMs_, 1100);
    // 200 ms leaves slack below the first buffer's 256 ms, and 1100 ms leaves slack below the 1280
    // ms of all five.
    EXPECT_GE(firstMs_, 200);
    EXPECT_LT(lastMs_, 4000);
    EXPECT_GE(out_->PlayedMs(), 1200);
}

TEST_F(SinkWaveOut, ACloseSilencesWhatIsInTheDeviceAcrossTheNextOpen)
{
    out_->Open();
    for (std::uint8_t tag = 1; tag <= 3; ++tag) Queue(tag);
    QTest::qWait(100);
    // Three buffers are still queued at the close, and only tag 9 may be reported after reopening.
    // The 300 ms wait gives any stale report time to show up.
    out_->Close();
    out_->Open();
    Queue(9);
    ASSERT_TRUE(WaitReports(1));
    QTest::qWait(300);
    EXPECT_EQ(reports_, std::vector<std::uint8_t>{9});
}

TEST_F(SinkWaveOut, PausedNothingIsReported)
{
    out_->Open();
    Queue(1);
    Queue(2);
    out_->SetPaused(true);
    // 700 ms is longer than the 512 ms queued, so any report while paused would have appeared.
    QTest::qWait(700);
    EXPECT_TRUE(reports_.empty());
    out_->SetPaused(false);
    ASSERT_TRUE(WaitReports(2));
    EXPECT_EQ(reports_, (std::vector<std::uint8_t>{1, 2}));
}

TEST_F(SinkWaveOut, TheDeviceVolumeIsTheStreamVolume)
{
    if (QStandardPaths::findExecutable("parec").isEmpty()) GTEST_SKIP() << "parec is not installed";
    const auto loudness = [&](std::uint16_t volume) {
        OutputDevice(0).SetVolume(volume);
        reports_.clear();
        TMonitorCapture capture;
        out_->Open();
        // Each buffer gets tag 128, the midpoint sample, so the capture is the tone alone and its
        // peak is the tone's.
        for (std::uint8_t tag = 1; tag <= 4; ++tag) Queue(128);
        EXPECT_TRUE(WaitReports(4));
        out_->Close();
        // Lets the tail reach the monitor before the capture stops.
        QTest::qWait(200);
        // The peak: a capture that starts or ends late still holds it.
        int peak = 0;
        for (char c : capture.Stop()) peak = std::max(peak, std::abs(std::uint8_t(c) - 128));
        return double(peak);
    };
    const double full = loudness(65535);
    const double quarter = loudness(16383);
    ASSERT_GT(full, 0);
    // 16383 is about a quarter of 65535, so the peak should fall to about 0.25 of the full one.
    EXPECT_NEAR(quarter / full, 0.25, 0.05);
}

}  // namespace
