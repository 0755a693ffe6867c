// The playback engine: recordings into PCM and back, and PCM played from
// memory on the virtual device.

#include "TestWav.h"
#include "audio/AcmErrors.h"
#include "audio/AudioTestSupport.h"
#include "audio/acm/AcmTypes.h"
#include "audio/output/VirtualWaveOut.h"
#include "audio/playback/PlaybackEngine.h"
#include "support/ScriptedPrompts.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace qvr;
using namespace qvr::test;

namespace {

// A PCM stream that notes every read and fails after `failAfter` bytes.
class TTracedStream final : public QBuffer {
public:
    // The buffer is opened Unbuffered so that QIODevice adds no read buffer of its own; each
    // readData call is then one read made by the caller, and Reads records its size.
    explicit TTracedStream(const QByteArray& data, qint64 failAfter = -1) : failAfter_(failAfter)
    {
        setData(data);
        open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    }
    std::vector<qint64> Reads;

protected:
    qint64 readData(char* data, qint64 size) override
    {
        // Once the position reaches failAfter_, reads return -1, QIODevice's error value; a failed
        // read is not recorded. A negative failAfter_ never fails.
        if (failAfter_ >= 0 && pos() >= failAfter_) return -1;
        Reads.push_back(size);
        return QBuffer::readData(data, size);
    }

private:
    // The byte position from which reads fail; -1 turns failing off.
    qint64 failAfter_;
};

// Like the media player fixture, but with pcm_, an in-memory PCM stream opened read-write in SetUp
// so LoadPcm can write into it, and prompts_, which records the messages and dialogs shown.
class PlaybackEngine : public testing::Test {
protected:
    void SetUp() override
    {
        auto system = std::make_unique<TVirtualWaveOutSystem>(TVirtualWaveOutOptions{.Speed = 4, .Capture = true});
        device_ = system.get();
        SetWaveOutSystem(std::move(system));
        pcm_.open(QIODevice::ReadWrite);
    }
    void TearDown() override { SetWaveOutSystem(nullptr); }

    QString File(const QString& name) const { return dir_.filePath(name); }
    // Waits up to 10 s for the output to stop being active; false if it never does.
    bool PlayedToTheEnd() { return QTest::qWaitFor([&] { return !audio_.AudioOut.Active(); }, 10000); }

    QTemporaryDir dir_;
    TScriptedPrompts prompts_;
    TVirtualWaveOutSystem* device_ = nullptr;
    TfmAudio audio_;
    QBuffer pcm_;
};

TEST_F(PlaybackEngine, TenSecondsOfImaAdpcmLoadIntoAbout80000Bytes)
{
    // 80000 samples is ten seconds at 8 kHz.
    ASSERT_TRUE(WriteWav(File("ten.wav"), ImaAdpcmBlock(), VoicePcm(80000)));
    ASSERT_NO_THROW(audio_.LoadPcm(File("ten.wav"), pcm_));
    // Whole blocks of 505 samples: the last part of a block is not stored.
    EXPECT_EQ(pcm_.size(), 80000 / 505 * 505);
    // The load leaves the stream positioned at its end, which is why a later reuse seeks back to
    // 0.
    EXPECT_EQ(pcm_.pos(), pcm_.size());
    EXPECT_EQ(audio_.pcmConverter1.FormatIn().FormatTag(), acm::TagImaAdpcm);
    EXPECT_FALSE(audio_.pcmConverter1.Active());
    // Against the source, the decoded speech must keep a signal-to-noise ratio above 15 dB.
    EXPECT_GT(SnrDb(VoicePcm(80000), pcm_.data()), 15.0);
    // A successful load shows no prompt.
    EXPECT_TRUE(prompts_.Shown.isEmpty());
}

TEST_F(PlaybackEngine, AFileThatIsNotWavFailsAndTheNextLoadWorks)
{
    QFile text(File("notes.wav"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("These are not the sounds you are looking for.\n");
    text.close();
    // A text file and a missing file must both throw EACMConversionError with the same message,
    // and each must leave the converter inactive.
    for (const char* name : {"notes.wav", "missing.wav"}) {
        try {
            audio_.LoadPcm(File(name), pcm_);
            ADD_FAILURE() << name << " loaded";
        } catch (const EACMConversionError& e) {
            EXPECT_EQ(e.Message(), "Error was created during pcm conversion") << name;
        }
        EXPECT_FALSE(audio_.pcmConverter1.Active()) << name;
    }
    EXPECT_TRUE(prompts_.Shown.isEmpty()) << "the caller shows it";

    // A good load right after the failures shows they left nothing behind; playback PCM is stored
    // as it is, so the bytes come back unchanged.
    ASSERT_TRUE(WriteWav(File("good.wav"), PlaybackPcmBlock(), VoicePcm(4000)));
    QBuffer pcm;
    pcm.open(QIODevice::ReadWrite);
    EXPECT_NO_THROW(audio_.LoadPcm(File("good.wav"), pcm));
    EXPECT_EQ(pcm.data(), VoicePcm(4000));
}

TEST_F(PlaybackEngine, AHeaderClaimingMoreThanTheFileHoldsLoadsWhatIsThere)
{
    ASSERT_TRUE(WriteWav(File("cut.wav"), PlaybackPcmBlock(), VoicePcm(4000)));
    QFile f(File("cut.wav"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Offset 40 is the data chunk's size field in a 44-byte PCM header (12 for RIFF, 24 for fmt, 4
    // for "data"); little-endian 00 00 00 7F is 0x7F000000, 2130706432 bytes.
    f.seek(40);  // the data chunk's size: as if 2 GB had been recorded
    const char huge[4] = {0, 0, 0, char(0x7F)};
    f.write(huge, 4);
    f.close();
    ASSERT_NO_THROW(audio_.LoadPcm(File("cut.wav"), pcm_));
    // Loading stops where the file ends, so the result is just the 4000 samples that are really
    // there.
    EXPECT_EQ(pcm_.data(), VoicePcm(4000));
}

TEST_F(PlaybackEngine, SavePcmConvertsInChunksOf2048)
{
    ASSERT_TRUE(WriteWav(File("rec.wav"), PlaybackPcmBlock(), VoicePcm(5000)));
    ASSERT_NO_THROW(audio_.LoadPcm(File("rec.wav"), pcm_));
    // The loaded PCM is 5000 bytes, read as 2048 + 2048 + 904.
    TTracedStream stream(pcm_.data());
    ASSERT_TRUE(audio_.SavePcm(File("rec.wav"), stream));
    EXPECT_EQ(stream.Reads, (std::vector<qint64>{2048, 2048, 904}));
    // The converter is closed again once the save is done.
    EXPECT_FALSE(audio_.Converter.Active());
}

// One recording coding: the format the file is written in, the encoding name sox must report for
// it, and the least signal-to-noise ratio in dB allowed after the save.
struct TCoding {
    const char* Name;
    TdeWaveFormat Format;
    const char* SoxEncoding;
    double MinSnr;  // against the PCM the file was made of; 99: exact
};

class SaveRoundTrip : public PlaybackEngine, public testing::WithParamInterface<TCoding> {};

TEST_P(SaveRoundTrip, ASavedRecordingKeepsItsCodingAndItsSound)
{
    // Without sox the test is skipped, not failed.
    if (!HaveSox()) GTEST_SKIP() << "sox is not installed (scripts/setup.sh installs it)";
    const TCoding& c = GetParam();
    // 3 * 8080 = 24240 samples, exactly 48 ADPCM blocks of 505.
    const QByteArray voice = VoicePcm(3 * 8080);
    ASSERT_TRUE(WriteWav(File("rec.wav"), c.Format, voice));
    ASSERT_NO_THROW(audio_.LoadPcm(File("rec.wav"), pcm_));
    // Half as loud, as a post-processing dialog might make it.
    QByteArray quieter = pcm_.data();
    // Halves each sample's distance from 128, truncating toward zero: 200 becomes 128 + 36 = 164,
    // and 50 becomes 128 - 39 = 89. This makes the saved audio differ from what was loaded.
    for (char& s : quieter) s = static_cast<char>(128 + (std::uint8_t(s) - 128) / 2);
    QBuffer stream(&quieter);
    stream.open(QIODevice::ReadOnly);
    // The save goes back over the file it was loaded from, which must keep its own coding and
    // rate.
    ASSERT_TRUE(audio_.SavePcm(File("rec.wav"), stream));

    EXPECT_EQ(SoxInfo("-e", File("rec.wav")), c.SoxEncoding);
    EXPECT_EQ(SoxInfo("-r", File("rec.wav")), "8000");
    QByteArray decoded;
    // Sox decodes the saved file to raw unsigned 8-bit mono, the form of quieter.
    const QStringList toU8 = {"-D", File("rec.wav"), "-t", "raw", "-e", "unsigned-integer", "-b", "8", "-c", "1", "-"};
    ASSERT_TRUE(Sox(toU8, &decoded));
    // Block codings may drop a trailing partial block, so only the common prefix is compared, and
    // at most one 505-sample block may be missing.
    const qsizetype stored = std::min(decoded.size(), quieter.size());
    EXPECT_GE(stored, quieter.size() - 505);
    const double snr = SnrDb(quieter.left(stored), decoded.left(stored));
    // MinSnr 99 marks the lossless codings, whose samples must come back exactly.
    if (c.MinSnr >= 99) EXPECT_EQ(decoded.left(stored), quieter.left(stored));
    else EXPECT_GT(snr, c.MinSnr);
}

// Each parameter's Name becomes its test's name suffix.
INSTANTIATE_TEST_SUITE_P(
    EachRecordingCoding, SaveRoundTrip,
    testing::Values(TCoding{"Pcm8", PlaybackPcmBlock(), "Unsigned Integer PCM", 99},
                    TCoding{"Pcm16", PcmBlock(8000, 16, 1), "Signed Integer PCM", 99},
                    TCoding{"MuLaw", G711(acm::TagMuLaw, 8000, 1), "u-law", 25},
                    TCoding{"ALaw", G711(acm::TagALaw, 8000, 1), "A-law", 25},
                    TCoding{"ImaAdpcm", ImaAdpcmBlock(), "IMA ADPCM", 12}),
    [](const testing::TestParamInfo<TCoding>& info) { return info.param.Name; });

TEST_F(PlaybackEngine, ASaveThatFailsHalfWayLeavesTheRecordingAsItWas)
{
    // 16000 samples decode to 31 whole blocks, 15655 bytes; reads of 2048 fail from byte 6144, so
    // the fourth read fails with data still left.
    ASSERT_TRUE(WriteWav(File("rec.wav"), ImaAdpcmBlock(), VoicePcm(16000)));
    QFile f(File("rec.wav"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    ASSERT_NO_THROW(audio_.LoadPcm(File("rec.wav"), pcm_));

    TTracedStream failing(pcm_.data(), 3 * 2048);
    EXPECT_FALSE(audio_.SavePcm(File("rec.wav"), failing));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The recording must still hold its old bytes, and no other file may be left in the folder.
    EXPECT_EQ(f.readAll(), before);
    f.close();
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"rec.wav"}) << "nothing left beside it";
    EXPECT_FALSE(audio_.Converter.Active());
    EXPECT_TRUE(prompts_.Shown.isEmpty()) << "the callers report a failed save";

    // The next save opens the converter again and goes through.
    pcm_.seek(0);
    EXPECT_TRUE(audio_.SavePcm(File("rec.wav"), pcm_));
}

TEST_F(PlaybackEngine, APlaybackQueuesFiveBuffersThenOneForEachReportAndClosesAfterTheLast)
{
    // 20480 bytes is ten buffers of 2048; byte i is 1 + i / 2048, so buffer n is filled with the
    // value n, from 1 to 10.
    QByteArray pcm(20480, 0);
    for (qsizetype i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<char>(1 + i / 2048);  // buffer n is all n
    QBuffer stream(&pcm);
    stream.open(QIODevice::ReadOnly);
    // Counts the output's reports and records how many buffers are still outstanding at each one.
    struct TCounter : IdeAudioObserver {
        int Reports = 0;
        std::vector<std::uint32_t> Outstanding;
        TdeAudioOut* Out = nullptr;
        void AudioReceived(IdeAudioSubject*, std::span<const std::uint8_t>) override
        {
            ++Reports;
            Outstanding.push_back(Out->Outstanding());
        }
    } counter;
    counter.Out = &audio_.AudioOut;
    audio_.AudioOut.AudioSubject()->Attach(&counter);

    audio_.StartPlay(stream);
    // StartPlay reads five 2048-byte buffers before returning, so the stream is at 10240.
    EXPECT_EQ(audio_.AudioOut.Outstanding(), 5u) << "the fifth buffer starts the device with all five";
    EXPECT_EQ(stream.pos(), 5 * 2048);
    ASSERT_TRUE(PlayedToTheEnd());
    // Ten reports, one per buffer, and none left outstanding at the last.
    EXPECT_EQ(counter.Reports, 10);
    EXPECT_EQ(counter.Outstanding.back(), 0u);
    // The device got all ten buffers, in order and complete.
    EXPECT_EQ(device_->Captured(), pcm);
    audio_.AudioOut.AudioSubject()->Detach(&counter);
}

TEST_F(PlaybackEngine, BeyondTheEndOfTheStreamTheLastBuffersPlaySilence)
{
    // 5000 bytes fill less than three buffers, yet five are played: after the stream's 5000 bytes
    // come 10240 - 5000 = 5240 bytes of 128, unsigned 8-bit silence.
    const QByteArray pcm = VoicePcm(5000);
    QBuffer stream;
    stream.setData(pcm);
    stream.open(QIODevice::ReadOnly);
    audio_.StartPlay(stream);
    ASSERT_TRUE(PlayedToTheEnd());
    // Five whole buffers are played: the stream, then nothing but silence.
    const QByteArray& played = device_->Captured();
    ASSERT_EQ(played.size(), 5 * 2048);
    EXPECT_EQ(played.left(5000), pcm);
    EXPECT_EQ(played.mid(5000), QByteArray(5 * 2048 - 5000, char(128)));
}

TEST_F(PlaybackEngine, PlayWhilePlayingQueuesBehindAndStopPlayEndsIt)
{
    // StopPlay gives false both here, with nothing playing, and below, where it ends a playback.
    EXPECT_FALSE(audio_.StopPlay());  // idle: nothing happens
    // Four buffers of value 200; the second StartPlay reads the same stream from its end, so its
    // five buffers are past the data.
    QByteArray pcm(4 * 2048, char(200));
    QBuffer stream(&pcm);
    stream.open(QIODevice::ReadOnly);
    audio_.StartPlay(stream);
    audio_.StartPlay(stream);  // the output stays open; five more behind
    EXPECT_EQ(audio_.AudioOut.Outstanding(), 10u);
    // The stop comes once at least one buffer has reached the device.
    ASSERT_TRUE(QTest::qWaitFor([&] { return device_->Captured().size() >= 2048; }, 5000));
    EXPECT_FALSE(audio_.StopPlay());
    EXPECT_FALSE(audio_.AudioOut.Active());
    const qsizetype heard = device_->Captured().size();
    // After 100 ms no further byte may have reached the device.
    QTest::qWait(100);
    EXPECT_EQ(device_->Captured().size(), heard);
}

}  // namespace
