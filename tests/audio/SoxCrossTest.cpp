// sox as an independent reader and decoder: what we write, sox reads with
// the right coding and length and decodes to what we decode; what sox
// writes, we read and decode alike; our IMA ADPCM coder keeps speech at
// least as close as sox's does. The material is made with sox (and with
// espeak-ng when it is installed) in a temporary folder.

#include "AudioTestSupport.h"

#include "audio/RiffAudioReader.h"
#include "audio/RiffAudioWriter.h"
#include "audio/acm/AcmTypes.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace qvr;
using test::Sox;

namespace {

// Every test is skipped when sox is missing. Each test gets its own temporary folder, so file
// names reused within one test overwrite each other.
class SoxCrossTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::HaveSox()) GTEST_SKIP() << "sox is not installed";
        ASSERT_TRUE(dir_.isValid());
    }

    QString File(const QString& name) const { return dir_.filePath(name); }

    // Speech-like material: a gliding buzz with syllable-rate loudness.
    QString SynthSpeech(double seconds = 6)
    {
        // sox makes the file from nothing (-n): 8000 Hz, mono, 16-bit. The source is a sawtooth
        // gliding from 100 to 190 Hz, with 3.3 Hz tremolo at depth 90, lowpassed at 3400 Hz and
        // halved in volume.
        const QString f = File(QStringLiteral("synth.wav"));
        EXPECT_TRUE(Sox({"-n", "-r", "8000", "-c", "1", "-b", "16", f, "synth", QString::number(seconds), "sawtooth",
                         "100-190", "tremolo", "3.3", "90", "lowpass", "3400", "vol", "0.5"}));
        return f;
    }

    // Real speech when espeak-ng is there, else empty.
    QString SpokenSpeech()
    {
        // Returns empty when espeak-ng is absent, fails, or runs past 60 seconds. Otherwise sox
        // converts its output to 8000 Hz mono 16-bit.
        if (QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty()) return QString();
        const QString raw = File(QStringLiteral("spoken22k.wav"));
        QProcess espeak;
        espeak.start(QStringLiteral("espeak-ng"),
                     {"-w", raw, "Please call me back this afternoon. The number is five five five, one two three "
                                 "four. Thank you, and have a nice day."});
        if (!espeak.waitForFinished(60000) || espeak.exitCode() != 0) return QString();
        const QString f = File(QStringLiteral("spoken.wav"));
        return Sox({raw, "-r", "8000", "-c", "1", "-b", "16", f}) ? f : QString();
    }

    // The 16-bit samples of a 16-bit PCM WAV file read by our reader.
    static std::vector<std::int16_t> Samples16(const QString& file, TdeWaveFormat* format = nullptr)
    {
        // Reads segment 0 with our reader. Anything other than 16-bit PCM is converted to 16-bit
        // PCM at the same rate and channel count, so channels stay interleaved. An odd trailing
        // byte is dropped by the size / 2.
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        TdeRIFFAudioReader reader(f);
        if (format) *format = reader.Format();
        std::vector<std::uint8_t> bytes(reader.SegmentSize(0));
        bytes.resize(static_cast<std::size_t>(reader.ReadSegment(0, bytes.data(), static_cast<std::int64_t>(bytes.size()))));
        if (reader.Format().FormatTag() != acm::TagPcm || reader.Format().BitsPerSample() != 16)
            bytes = test::ConvertAll(reader.Format(), PcmBlock(reader.Format().SamplesPerSec(), 16, reader.Format().Channels()), bytes);
        std::vector<std::int16_t> s(bytes.size() / 2);
        std::memcpy(s.data(), bytes.data(), s.size() * 2);
        return s;
    }

    // What sox decodes a file to, as raw 16-bit samples.
    std::vector<std::int16_t> SoxDecode(const QString& file)
    {
        // sox decodes to headerless signed 16-bit samples in the channel order of the file. Every
        // call reuses decoded.raw.
        const QString raw = File(QStringLiteral("decoded.raw"));
        EXPECT_TRUE(Sox({file, "-t", "raw", "-e", "signed", "-b", "16", raw}));
        const auto bytes = test::ReadFileBytes(raw);
        std::vector<std::int16_t> s(bytes.size() / 2);
        std::memcpy(s.data(), bytes.data(), s.size() * 2);
        return s;
    }

    // The writer's destructor runs at the end of this block, before the QFile closes, so the
    // header is updated there.
    void WriteFile(const QString& name, const TdeWaveFormat& format, const std::vector<std::uint8_t>& audio)
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        TdeRIFFAudioWriter writer(f);
        writer.SetFormat(format);
        writer.Write(audio);
    }

    // Copies the samples' bytes in host byte order, the order Samples16 and SoxDecode read them
    // in.
    static std::vector<std::uint8_t> AsBytes(const std::vector<std::int16_t>& s)
    {
        std::vector<std::uint8_t> b(s.size() * 2);
        std::memcpy(b.data(), s.data(), b.size());
        return b;
    }

    // 10·log10(signal energy / error energy) over the shorter length. For example, signal 1000 and
    // error 10 give 20 dB. Identical inputs make the error 0 and the result infinite.
    static double Snr(const std::vector<std::int16_t>& x, const std::vector<std::int16_t>& y)
    {
        double signal = 0, error = 0;
        for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
            signal += double(x[i]) * x[i];
            error += double(x[i] - y[i]) * (x[i] - y[i]);
        }
        return 10 * std::log10(signal / error);
    }

    QTemporaryDir dir_;
};

// SoxEncoding is the text soxi -e prints, SoxWrite is the name sox -e takes, and Bits is bits per
// sample, with 4 marking IMA ADPCM.
struct TCoding {
    const char* Name;
    TdeWaveFormat Format;
    const char* SoxEncoding;  // soxi -e
    const char* SoxWrite;     // sox -e for writing it
    int Bits;
};

std::vector<TCoding> Codings()
{
    return {
        {"8-bit PCM", PlaybackPcmBlock(), "Unsigned Integer PCM", "unsigned-integer", 8},
        {"16-bit PCM", PcmBlock(8000, 16, 1), "Signed Integer PCM", "signed-integer", 16},
        {"mu-law", test::G711(acm::TagMuLaw, 8000, 1), "u-law", "mu-law", 8},
        {"A-law", test::G711(acm::TagALaw, 8000, 1), "A-law", "a-law", 8},
        {"IMA ADPCM", ImaAdpcmBlock(), "IMA ADPCM", "ima-adpcm", 4},
    };
}

}  // namespace

// Each coding is made by our converter in 2048-byte pieces. sox must then report its encoding,
// rate, channels and sample count, and decode it to exactly the samples our reader gives.
TEST_F(SoxCrossTest, EveryCodingWeWriteIsReadBySoxWithItsFormatLengthAndSamples)
{
    const auto x = Samples16(SynthSpeech());
    for (const TCoding& c : Codings()) {
        const auto coded = test::ConvertAll(PcmBlock(8000, 16, 1), c.Format, AsBytes(x), 2048);
        const QString file = File(QString::fromLatin1(c.Name) + ".wav");
        WriteFile(file, c.Format, coded);
        EXPECT_EQ(test::SoxInfo("-e", file), c.SoxEncoding) << c.Name;
        EXPECT_EQ(test::SoxInfo("-r", file), "8000") << c.Name;
        EXPECT_EQ(test::SoxInfo("-c", file), "1") << c.Name;
        // IMA ADPCM packs 505 samples into each 256-byte block, so 512 bytes are 1010 frames.
        // Other codings give bytes × 8 / bits, so 1000 bytes of 16-bit PCM are 500 frames.
        const std::size_t frames = c.Bits == 4 ? coded.size() / 256 * 505 : coded.size() * 8 / static_cast<std::size_t>(c.Bits);
        EXPECT_EQ(test::SoxInfo("-s", file), QString::number(frames)) << c.Name;
        EXPECT_EQ(SoxDecode(file), Samples16(file)) << c.Name << ": sox and we decode it differently";
    }
}

// -b is passed only for fixed-width codings, since IMA ADPCM sets its own 4 bits. -D turns
// dithering off, so sox's output does not vary between runs.
TEST_F(SoxCrossTest, FilesSoxWritesAreReadAndDecodedAsSoxDecodesThem)
{
    const QString source = SynthSpeech();
    for (const TCoding& c : Codings()) {
        for (const char* channels : {"1", "2"}) {
            const QString file = File(QStringLiteral("sox-%1-%2.wav").arg(c.Name, channels));
            QStringList args = {source, "-c", channels, "-e", c.SoxWrite};
            if (c.Bits != 4) args << "-b" << QString::number(c.Bits);
            ASSERT_TRUE(Sox(args << "-D" << file)) << c.Name;
            TdeWaveFormat format;
            const auto ours = Samples16(file, &format);
            EXPECT_EQ(format.Channels(), QString(channels).toInt()) << c.Name;
            const auto theirs = SoxDecode(file);
            ASSERT_EQ(ours.size(), theirs.size()) << c.Name << " " << channels;
            EXPECT_EQ(ours, theirs) << c.Name << " " << channels;
        }
    }
}

// All 65536 16-bit values go through sox without dither to unsigned 8-bit and through our
// converter. The two results must agree byte for byte.
TEST_F(SoxCrossTest, SixteenToEightBitsMatchesSoxWithoutDither)
{
    std::vector<std::int16_t> all(65536);
    for (int i = 0; i < 65536; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i - 32768);
    const QString in = File(QStringLiteral("all16.wav"));
    WriteFile(in, PcmBlock(8000, 16, 1), AsBytes(all));
    const QString out = File(QStringLiteral("all8.raw"));
    ASSERT_TRUE(Sox({in, "-D", "-t", "raw", "-e", "unsigned", "-b", "8", out}));
    const auto ours = test::ConvertAll(PcmBlock(8000, 16, 1), PlaybackPcmBlock(), AsBytes(all), 2048);
    EXPECT_EQ(ours, test::ReadFileBytes(out));
}

// The synthetic material is always tested; spoken material is added when espeak-ng worked. Both
// coders' files are decoded by sox, so only the coders differ in the comparison. The SNRs are
// recorded as a test property.
TEST_F(SoxCrossTest, OurImaAdpcmCoderKeepsSpeechAtLeastAsCloseAsSoxs)
{
    std::vector<QString> materials = {SynthSpeech(8)};
    if (const QString spoken = SpokenSpeech(); !spoken.isEmpty()) materials.push_back(spoken);
    for (const QString& material : materials) {
        const auto x = Samples16(material);
        const QString soxIma = File(QStringLiteral("sox-ima.wav"));
        ASSERT_TRUE(Sox({material, "-e", "ima-adpcm", soxIma}));
        const double soxSnr = Snr(x, SoxDecode(soxIma));

        const QString ourIma = File(QStringLiteral("our-ima.wav"));
        WriteFile(ourIma, ImaAdpcmBlock(), test::ConvertAll(PcmBlock(8000, 16, 1), ImaAdpcmBlock(), AsBytes(x), 2048));
        const double ourSnr = Snr(x, SoxDecode(ourIma));
        RecordProperty(QFileInfo(material).baseName().toStdString() + "_snr", QStringLiteral("ours %1 dB, sox %2 dB").arg(ourSnr, 0, 'f', 2).arg(soxSnr, 0, 'f', 2).toStdString());
        EXPECT_GE(ourSnr, soxSnr) << material.toStdString();
        EXPECT_GT(ourSnr, 8.0);  // the buzz is hard for any ADPCM coder
    }
}

// IMA ADPCM blocks of 256 bytes hold 505 samples each, so after 3, 5 and 6 blocks sox must see
// 1515, 2525 and 3030 samples. The last count relies on destroying the writer updating the header.
// The file is the 48-byte header plus 6 × 256.
TEST_F(SoxCrossTest, AFileWhoseHeaderWasUpdatedIsCompleteWhileStillBeingWritten)
{
    const QString name = File(QStringLiteral("growing.wav"));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    auto writer = std::make_unique<TdeRIFFAudioWriter>(f);
    writer->SetFormat(ImaAdpcmBlock());
    writer->Write(std::vector<std::uint8_t>(256 * 3, 0x12));
    writer->UpdateHeader();
    EXPECT_EQ(test::SoxInfo("-s", name), "1515");
    writer->Write(std::vector<std::uint8_t>(256 * 2, 0x34));
    writer->UpdateHeader();
    EXPECT_EQ(test::SoxInfo("-s", name), "2525");
    writer->Write(std::vector<std::uint8_t>(256, 0x56));  // written but not yet in the header
    writer.reset();
    f.close();
    EXPECT_EQ(test::SoxInfo("-s", name), "3030");
    EXPECT_EQ(QFileInfo(name).size(), 48 + 6 * 256);
}

// Stereo IMA ADPCM written by sox is decoded by sndfile-convert to 16-bit PCM. Our decoding of the
// same file must match it sample for sample.
TEST_F(SoxCrossTest, ImaAdpcmDecodesAsLibsndfileDecodesItWhenItsConverterIsInstalled)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sndfile-convert")).isEmpty())
        GTEST_SKIP() << "sndfile-convert is not installed";
    const QString file = File(QStringLiteral("sox-ima-stereo.wav"));
    ASSERT_TRUE(Sox({SynthSpeech(), "-c", "2", "-e", "ima-adpcm", file}));
    const QString decoded = File(QStringLiteral("sndfile.wav"));
    QProcess convert;
    convert.start(QStringLiteral("sndfile-convert"), {"-pcm16", file, decoded});
    ASSERT_TRUE(convert.waitForFinished(60000));
    ASSERT_EQ(convert.exitCode(), 0);
    const auto theirs = Samples16(decoded);
    const auto ours = Samples16(file);
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_EQ(ours, theirs);
}
