// The wave output on the virtual device: hold-back, the order and meaning
// of the finished-buffer reports, the pool, the format mapper and the
// device descriptions.

#include "audio/AcmErrors.h"
#include "audio/AudioConvertor.h"
#include "audio/output/AudioDevices.h"
#include "audio/output/AudioOut.h"
#include "audio/output/AudioPool.h"
#include "audio/output/VirtualWaveOut.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace qvr;

namespace {

// 100 ms of playback PCM, every byte `value`.
std::vector<std::uint8_t> Buffer(std::uint8_t value, std::size_t size = 800)
{
    return std::vector<std::uint8_t>(size, value);
}

// Records what one OnAudioPlayed call saw. First identifies the buffer, since each test fills a
// whole buffer with one value. Outstanding and CapturedThen hold the output's and the device's
// state at that moment.
struct TReport {
    std::uint8_t First;
    std::uint32_t Size;
    std::uint32_t Outstanding;
    qsizetype CapturedThen;
};

class AudioOutTest : public testing::Test {
protected:
    // Every test starts on a virtual device with volume control and capture. The hold-back test
    // takes this speed to mean that a 150 ms wait covers 1.2 s of audio.
    void SetUp() override { Use({.Volume = true, .Speed = 8, .Capture = true}); }
    // Uninstalls the virtual device so that nothing after the fixture finds it still installed.
    void TearDown() override { SetWaveOutSystem(nullptr); }

    void Use(TVirtualWaveOutOptions options)
    {
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        auto system = std::make_unique<TVirtualWaveOutSystem>(options);
        device_ = system.get();
        SetWaveOutSystem(std::move(system));
        out_ = std::make_unique<TdeAudioOut>();
        out_->SetFormat(PlaybackPcmBlock());
        out_->OnAudioPlayed = [this](QObject*, std::uint8_t* data, std::uint32_t size) {
            // Outstanding and Captured are read inside the report, not after a wait, so each
            // record shows the state at the instant that buffer was reported.
            reports_.push_back({data[0], size, out_->Outstanding(), device_->Captured().size()});
            if (onPlayed_) onPlayed_();
        };
    }
    void Queue(std::uint8_t value, std::size_t size = 800)
    {
        const auto b = Buffer(value, size);
        out_->QueueAudio(b.data(), static_cast<std::uint32_t>(b.size()));
    }
    // qWaitFor processes events while it waits, and that lets the device's reports arrive. False
    // means fewer than n came within 5 s.
    bool WaitReports(std::size_t n) { return QTest::qWaitFor([&] { return reports_.size() >= n; }, 5000); }
    std::vector<std::uint8_t> FirstBytes() const
    {
        std::vector<std::uint8_t> v;
        for (const TReport& r : reports_) v.push_back(r.First);
        return v;
    }

    TVirtualWaveOutSystem* device_ = nullptr;
    std::unique_ptr<TdeAudioOut> out_;
    std::vector<TReport> reports_;
    std::function<void()> onPlayed_;
};

TEST_F(AudioOutTest, FourBuffersAreHeldBackAndTheFifthStartsAllFiveInOrder)
{
    // Queue(1) to Queue(4) leave Outstanding at 0 and the device silent. The fifth buffer makes
    // Outstanding 5 at once and starts all of them.
    out_->SetBufferCount(4);
    out_->Open();
    Queue(1);
    Queue(2);
    Queue(3);
    out_->QueueAudio(nullptr, 0);  // size 0: nothing, and it does not count
    Queue(4);
    QTest::qWait(150);  // 1.2 s of audio at this speed: nothing may play
    EXPECT_TRUE(reports_.empty());
    EXPECT_TRUE(device_->Captured().isEmpty());
    EXPECT_EQ(out_->Outstanding(), 0u);

    Queue(5);
    EXPECT_EQ(out_->Outstanding(), 5u);
    ASSERT_TRUE(WaitReports(5));
    EXPECT_EQ(FirstBytes(), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    // A report means the device consumed the buffer, not that it took a copy.
    for (std::size_t i = 0; i < reports_.size(); ++i) EXPECT_GE(reports_[i].CapturedThen, qsizetype(800 * (i + 1)));
    // The expected capture is buffers 1 to 5 of 800 bytes each, back to back: 4000 bytes with no
    // gap, repeat or reordering.
    QByteArray expected;
    for (char v = 1; v <= 5; ++v) expected += QByteArray(800, v);
    EXPECT_EQ(device_->Captured(), expected);
}

TEST_F(AudioOutTest, DuringTheLastReportNothingIsOutstanding)
{
    out_->Open();
    for (std::uint8_t v = 1; v <= 3; ++v) Queue(v);
    ASSERT_TRUE(WaitReports(3));
    // After the first of three reports two buffers remain, after the second one remains, and the
    // last sees zero. A handler can therefore test Outstanding() == 0 to know that playback has
    // drained.
    EXPECT_EQ(reports_[0].Outstanding, 2u);
    EXPECT_EQ(reports_[1].Outstanding, 1u);
    EXPECT_EQ(reports_[2].Outstanding, 0u);
    EXPECT_EQ(reports_[2].Size, 800u);
}

TEST_F(AudioOutTest, ACloseSilencesTheBuffersInTheDeviceEvenWhenTheirReportsComeAfterTheNextOpen)
{
    out_->Open();
    for (std::uint8_t v = 1; v <= 3; ++v) Queue(v);
    out_->Close();
    out_->Open();  // the reset's reports for 1 to 3 are still on their way
    Queue(9);
    ASSERT_TRUE(WaitReports(1));
    // The extra 100 ms lets any late report for buffers 1 to 3 arrive and show up in FirstBytes.
    QTest::qWait(100);
    EXPECT_EQ(FirstBytes(), std::vector<std::uint8_t>{9});
    EXPECT_EQ(device_->Captured(), QByteArray(800, 9));
}

TEST_F(AudioOutTest, AHandlerMayQueueAndCloseFromTheReport)
{
    out_->Open();
    int refills = 0;
    // The reports for 1, 2 and 10 each queue one more buffer: 10, 11 and 12. The report for 11
    // still sees 12 outstanding and does nothing. Only the report for 12 finds zero and closes the
    // output from inside its own handler.
    onPlayed_ = [&] {
        if (refills < 3) {
            Queue(static_cast<std::uint8_t>(10 + refills++));
        } else if (out_->Outstanding() == 0) {
            out_->Close();
        }
    };
    Queue(1);
    Queue(2);
    // Active() can only turn false through the Close in the handler, so this waits for the whole
    // refill chain.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !out_->Active(); }, 5000));
    EXPECT_EQ(FirstBytes(), (std::vector<std::uint8_t>{1, 2, 10, 11, 12}));
}

TEST_F(AudioOutTest, MaximumBuffersDropsWhatComesWhileTheDeviceIsFull)
{
    out_->SetMaximumBuffers(2);
    out_->Open();
    Queue(1);
    Queue(2);
    Queue(3);  // two outstanding: dropped without notice
    ASSERT_TRUE(WaitReports(2));
    // Leaves time for the dropped buffer 3 to surface, either as a report or as captured bytes. It
    // must do neither.
    QTest::qWait(150);
    EXPECT_EQ(FirstBytes(), (std::vector<std::uint8_t>{1, 2}));
    // A limit change while the output is open must throw EACMAudioIOError with the "while active"
    // text.
    try {
        out_->SetMaximumBuffers(0);
        FAIL() << "changed while active";
    } catch (const EACMAudioIOError& e) {
        EXPECT_STREQ(e.what(), "Cannot perform this action while active.");
    }
}

TEST_F(AudioOutTest, QueueingWhileClosedFails)
{
    out_->AutoOpen = false;
    // With AutoOpen off, Loaded leaves the output closed, so the queue below must throw.
    out_->Loaded();
    EXPECT_FALSE(out_->Active());
    try {
        Queue(1);
        FAIL() << "queued while closed";
    } catch (const EACMAudioIOError& e) {
        EXPECT_STREQ(e.what(), "Cannot perform this action while not active.");
    }
    out_->AutoOpen = true;
    out_->Loaded();  // the owner has set it up: it opens itself
    EXPECT_TRUE(out_->Active());
}

TEST_F(AudioOutTest, PausedTheDeviceConsumesNothing)
{
    out_->Open();
    // 8000 bytes is ten 100 ms buffers' worth, so one second of audio is still playing when the
    // pause comes.
    Queue(1, 8000);
    out_->SetPaused(true);
    EXPECT_TRUE(out_->Paused());
    const qsizetype at = device_->Captured().size();
    const std::int64_t played = out_->PlayedMs();
    QTest::qWait(100);
    EXPECT_EQ(device_->Captured().size(), at);
    EXPECT_EQ(out_->PlayedMs(), played);
    out_->SetPaused(false);
    ASSERT_TRUE(WaitReports(1));
    // Once the buffer finishes, exactly its second is counted. The time spent paused added nothing
    // to PlayedMs.
    EXPECT_EQ(out_->PlayedMs(), 1000);
}

TEST_F(AudioOutTest, FinishedBuffersGoToTheObserversBeforeTheHandler)
{
    struct TObserver : IdeAudioObserver {
        std::vector<std::uint8_t> Got;
        void AudioReceived(IdeAudioSubject*, std::span<const std::uint8_t> d) override { Got.push_back(d[0]); }
    } observer;
    out_->AudioSubject()->Attach(&observer);
    // Checked inside each handler call: reports_ already holds the current report, so the observer
    // must have seen exactly as many buffers, the current one included.
    onPlayed_ = [&] { EXPECT_EQ(observer.Got.size(), reports_.size()); };
    out_->Open();
    Queue(1);
    Queue(2);
    ASSERT_TRUE(WaitReports(2));
    EXPECT_EQ(observer.Got, (std::vector<std::uint8_t>{1, 2}));
    // Detaches before the local observer goes out of scope.
    out_->AudioSubject()->Detach(&observer);
}

TEST_F(AudioOutTest, AudioFromItsSourceIsQueuedWhileActiveAndIgnoredOtherwise)
{
    TdeAudioConvertor source;
    // 8 kHz 16-bit mono goes in and the playback format comes out. The 1600 bytes below are 800
    // samples, which become one 800-byte playback buffer.
    source.SetFormatIn(PcmBlock(8000, 16, 1));
    source.SetFormatOut(PlaybackPcmBlock());
    source.Open();
    out_->SetAudioSource(&source);
    const std::vector<std::int16_t> samples(800, 0x3000);  // 8-bit 0xB0
    source.Convert(samples.data(), 1600);  // closed: ignored
    out_->Open();
    source.Convert(samples.data(), 1600);
    ASSERT_TRUE(WaitReports(1));
    // Waits past the first report so that a second buffer, from the convert made while closed,
    // would show in Captured.
    QTest::qWait(100);
    EXPECT_EQ(device_->Captured(), QByteArray(800, char(0xB0)));
}

TEST_F(AudioOutTest, TheDefaultDeviceDecodesWhatIsNotPcm)
{
    // One second of a tone in IMA ADPCM, played as it is.
    TdeAudioConvertor encode;
    encode.SetFormatIn(PlaybackPcmBlock());
    encode.SetFormatOut(ImaAdpcmBlock());
    std::vector<std::uint8_t> ima;
    encode.OnAudioConverted = [&](TdeAudioConvertor&, std::span<const std::uint8_t> a) {
        ima.insert(ima.end(), a.begin(), a.end());
    };
    encode.Open();
    // 8080 = 16 × 505 samples, matching the 16 blocks of 256 bytes asserted below and the 16 × 505
    // samples read back.
    std::vector<std::uint8_t> pcm(8080);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = std::uint8_t(128 + 60 * std::sin(2 * std::numbers::pi * 440 * double(i) / 8000));
    encode.Convert(pcm);
    encode.Close();
    ASSERT_EQ(ima.size(), 16u * 256);

    out_->SetFormat(ImaAdpcmBlock());
    out_->Open();
    // The 16 blocks are queued as two buffers of eight 256-byte blocks each.
    out_->QueueAudio(ima.data(), 8 * 256);
    out_->QueueAudio(ima.data() + 8 * 256, 8 * 256);
    ASSERT_TRUE(WaitReports(2));
    // The device played 16-bit PCM: every sample of the 16 blocks, near the tone.
    const QByteArray& played = device_->Captured();
    ASSERT_EQ(played.size(), 16 * 505 * 2);
    double error = 0;
    for (int i = 0; i < 16 * 505; ++i) {
        // Re-centres the 8-bit sample on zero and scales it by 256 to 16 bits. For example, a peak
        // of 188 becomes 15360.
        const double want = (pcm[std::size_t(i)] - 128) * 256.0;
        error += std::abs(want - reinterpret_cast<const std::int16_t*>(played.constData())[i]);
    }
    // The mean absolute difference per sample must stay below 600, which leaves room for the lossy
    // ADPCM coding.
    EXPECT_LT(error / (16 * 505), 600.0);
}

TEST(AudioPool, TakesTheBestFitButNeverABlockOfTwiceTheRequest)
{
    struct TCase {
        std::vector<std::uint32_t> Free;
        std::uint32_t Request;
        int Taken;  // index into Free, or -1 for a new block
    };
    // Each case frees blocks of the listed sizes and then asks for 2048. Only a free block of at
    // least the request and under twice it is reused, and the smallest such block wins. So {3000,
    // 2500, 2049} yields the 2049 block, {4096} is refused, and {2500, 2500} yields the first of
    // the two equal fits.
    const TCase cases[] = {
        {{2048}, 2048, 0},
        {{4096, 3000}, 2048, 1},
        {{4096}, 2048, -1},
        {{3000, 2500, 2049}, 2048, 2},
        {{2500, 2500}, 2048, 0},
        {{1000}, 2048, -1},
        {{3000, 2048}, 2048, 1},
    };
    for (const TCase& c : cases) {
        TAudioPool pool;
        std::vector<std::uint8_t*> blocks;
        for (std::uint32_t size : c.Free) blocks.push_back(pool.Take(size));
        for (std::uint8_t* b : blocks) pool.Return(b);
        std::uint8_t* got = pool.Take(c.Request);
        if (c.Taken < 0) {
            // When a new block is made, every freed block stays on the free list and the new block
            // has exactly the requested size.
            EXPECT_EQ(pool.FreeCount(), c.Free.size());
            EXPECT_EQ(TAudioPool::BlockSize(got), c.Request);
        } else {
            EXPECT_EQ(got, blocks[std::size_t(c.Taken)]) << "request " << c.Request;
        }
    }
}

TEST(AudioPool, SteadyPlaybackReusesItsBlocks)
{
    SetWaveOutSystem(std::make_unique<TVirtualWaveOutSystem>(TVirtualWaveOutOptions{.Speed = 16}));
    TdeAudioOut out;
    out.SetFormat(PlaybackPcmBlock());
    out.SetBufferCount(2);
    int played = 0;
    std::size_t blocksAfterStart = 0;
    const auto b = Buffer(1, 2048);
    out.OnAudioPlayed = [&](QObject*, std::uint8_t*, std::uint32_t) {
        // The block count is sampled at the fifth report, once start-up is over, and must not have
        // grown by the end.
        if (++played == 5) blocksAfterStart = out.Pool().AllocatedCount();
        // Each report before the 40th queues one more 2048-byte buffer, which keeps playback
        // running steadily until the wait ends.
        if (played < 40) out.QueueAudio(b.data(), 2048);
    };
    out.Open();
    for (int i = 0; i < 3; ++i) out.QueueAudio(b.data(), 2048);
    ASSERT_TRUE(QTest::qWaitFor([&] { return played >= 40; }, 10000));
    EXPECT_GT(blocksAfterStart, 0u);
    EXPECT_EQ(out.Pool().AllocatedCount(), blocksAfterStart);
    SetWaveOutSystem(nullptr);
}

TEST(AudioDevices, VolumeGoesToBothChannelsWhereTheDeviceHasVolumeControl)
{
    auto system = std::make_unique<TVirtualWaveOutSystem>(TVirtualWaveOutOptions{.Volume = true});
    TVirtualWaveOutSystem& with = *system;
    SetWaveOutSystem(std::move(system));
    ASSERT_EQ(OutputDeviceCount(), 1);
    EXPECT_EQ(OutputDevice(0).DeviceName(), TVirtualWaveOutSystem::kDeviceName);
    EXPECT_TRUE(OutputDevice(0).Supports(TdeAudioOutDevice::Volume));
    // The level goes into both 16-bit halves of the device's volume word, one per channel: 4095
    // becomes 4095 | 4095 << 16.
    OutputDevice(0).SetVolume(4095);
    std::uint32_t volume = 0;
    ASSERT_EQ(with.GetVolume(0, volume), acm::Ok);
    EXPECT_EQ(volume, 4095u | (4095u << 16));

    // Replacing the system swaps in a device without volume control. Its one device must refuse
    // SetVolume with EACMDeviceOutError.
    SetWaveOutSystem(std::make_unique<TVirtualWaveOutSystem>(TVirtualWaveOutOptions{.Volume = false}));
    ASSERT_EQ(OutputDeviceCount(), 1);
    EXPECT_FALSE(OutputDevice(0).Supports(TdeAudioOutDevice::Volume));
    try {
        OutputDevice(0).SetVolume(100);
        FAIL() << "a device without volume control took a volume";
    } catch (const EACMDeviceOutError& e) {
        EXPECT_STREQ(e.what(), "This device does not support volume control.");
    }
    SetWaveOutSystem(nullptr);
}

}  // namespace
