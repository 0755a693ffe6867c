// Recordings saved as Opus, MP3, FLAC and 16-bit WAV: what we write, sox
// reads back with the recording's rate and length (Debian's sox reads no
// Opus: those files are read back through libsndfile and their Ogg header
// checked); lossless ones hold exactly the recording's samples; failures
// leave no half file.

#include "AudioTestSupport.h"
#include "audio/export/AudioExport.h"
#include "support/TestHome.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

namespace qvr {
void PrintTo(TExportFormat f, std::ostream* os)
{
    *os << ExportFormatInfo(f).Name.toStdString();
}
}  // namespace qvr

using namespace qvr;
using namespace qvr::test;

namespace {

// `seconds` of a voice-like tone at 8000 Hz, 16-bit mono.
std::vector<std::uint8_t> Tone(double seconds)
{
    std::vector<std::uint8_t> pcm;
    const int n = static_cast<int>(seconds * 8000);
    for (int i = 0; i < n; ++i) {
        const double t = i / 8000.0;
        const auto s = static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * 440 * t) + 3000 * std::sin(2 * M_PI * 1210 * t));
        pcm.push_back(static_cast<std::uint8_t>(s & 0xFF));
        pcm.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    }
    return pcm;
}

// A recording of `seconds` in `format` (PCM 16-bit input converted to it).
QString Recording(TTestHome& home, const QString& name, const TdeWaveFormat& format, double seconds)
{
    const std::vector<std::uint8_t> pcm = Tone(seconds);
    const std::vector<std::uint8_t> coded = ConvertAll(PcmBlock(8000, 16, 1), format, pcm);
    const QString path = home.File(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(WavBytes(format, coded));
    return path;
}

struct SfInfo {
    bool Ok = false;
    int Rate = 0;
    int Channels = 0;
    sf_count_t Frames = 0;
};

SfInfo ReadBack(const QString& file)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(file).constData(), SFM_READ, &info);
    if (!f) return {};
    sf_close(f);
    return {true, info.samplerate, info.channels, info.frames};
}

TEST(AudioExport, EveryFormatIsWrittenHereAndOpusIsTheDefault)
{
    for (const TExportFormatInfo& f : ExportFormats()) EXPECT_TRUE(CanWrite(f.Format)) << f.Name.toStdString();
    EXPECT_EQ(ExportFormats().front().Format, TExportFormat::Opus);
    EXPECT_EQ(TExportChoice().Format, TExportFormat::Opus);
    EXPECT_EQ(TExportChoice().Kbps, 16);
}

TEST(AudioExport, RatesAreTheRecordingsWhereTheFormatTakesThem)
{
    EXPECT_EQ(ExportRate(TExportFormat::Opus, 8000), 8000);
    EXPECT_EQ(ExportRate(TExportFormat::Opus, 7200), 8000);
    EXPECT_EQ(ExportRate(TExportFormat::Opus, 11025), 12000);
    EXPECT_EQ(ExportRate(TExportFormat::Mp3, 11025), 11025);
    EXPECT_EQ(ExportRate(TExportFormat::Mp3, 7200), 8000);
    EXPECT_EQ(ExportRate(TExportFormat::Flac, 7200), 7200);
    EXPECT_EQ(ExportRate(TExportFormat::Opus, 96000), 48000);
}

class AudioExportFormats : public testing::TestWithParam<TExportFormat> {};

TEST_P(AudioExportFormats, OurRecordingsInEveryCodingAreReadBackWithTheirRateAndLength)
{
    if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
    TTestHome home(false);
    const TExportFormat format = GetParam();
    const TExportFormatInfo& info = ExportFormatInfo(format);
    const std::pair<const char*, TdeWaveFormat> codings[] = {
        {"pcm16", PcmBlock(8000, 16, 1)}, {"mulaw", G711(7, 8000, 1)}, {"ima", ImaAdpcmBlock()}};
    for (const auto& [coding, block] : codings) {
        SCOPED_TRACE(coding);
        const QString wav = Recording(home, QString("%1.wav").arg(coding), block, 3.0);
        const QString out = home.File(QString("%1-out.%2").arg(coding, info.Extension));
        // The recording's own length as sox reads it (ADPCM holds whole blocks only).
        const double length = SoxInfo("-D", wav).toDouble();
        ASSERT_NEAR(length, 3.0, 0.07);
        ASSERT_NO_THROW(ExportRecording(wav, out, {format, info.DefaultKbps}));
        EXPECT_FALSE(QFile::exists(out + ".part"));
        if (format == TExportFormat::Opus) {
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray head = f.read(64);
            EXPECT_TRUE(head.startsWith("OggS"));
            EXPECT_TRUE(head.contains("OpusHead"));
            const SfInfo back = ReadBack(out);
            ASSERT_TRUE(back.Ok);
            EXPECT_EQ(back.Channels, 1);
            EXPECT_NEAR(back.Frames / double(back.Rate), length, 0.01);
            // 16 kbit/s: about 6 kB for 3 s, with the Ogg pages' overhead.
            EXPECT_LT(f.size(), 9000);
            EXPECT_GT(f.size(), 3000);
        } else {
            EXPECT_EQ(SoxInfo("-r", out), "8000");
            EXPECT_EQ(SoxInfo("-c", out), "1");
            // MP3 adds its encoder's delay and pads its last frame (72 ms at
            // 8 kHz); the others hold the samples exactly.
            const double seconds = SoxInfo("-D", out).toDouble();
            EXPECT_NEAR(seconds, length, format == TExportFormat::Mp3 ? 0.25 : 0.001);
            if (format == TExportFormat::Mp3) {
                EXPECT_LT(QFile(out).size(), 3 * 32000 / 8 + 2000);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioExportFormats,
                         testing::Values(TExportFormat::Opus, TExportFormat::Mp3, TExportFormat::Flac,
                                         TExportFormat::Wav16),
                         [](const auto& p) { return ExportFormatInfo(p.param).Extension.toStdString(); });

TEST(AudioExport, LosslessFormatsHoldExactlyTheRecordingsSamples)
{
    if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
    TTestHome home(false);
    const QString wav = Recording(home, "in.wav", PcmBlock(8000, 16, 1), 1.0);
    QByteArray original;
    ASSERT_TRUE(Sox({wav, "-t", "raw", "-e", "signed", "-b", "16", "-"}, &original));
    ASSERT_EQ(original.size(), 16000);
    for (const TExportFormat format : {TExportFormat::Flac, TExportFormat::Wav16}) {
        const QString out = home.File("out." + ExportFormatInfo(format).Extension);
        ExportRecording(wav, out, {format, 0});
        QByteArray back;
        ASSERT_TRUE(Sox({out, "-t", "raw", "-e", "signed", "-b", "16", "-"}, &back));
        EXPECT_EQ(back, original) << ExportFormatInfo(format).Name.toStdString();
    }
}

TEST(AudioExport, AFailureLeavesNoHalfFileAndTheOlderFileAsItWas)
{
    TTestHome home(false);
    const QString wav = Recording(home, "in.wav", PcmBlock(8000, 16, 1), 0.5);
    // Not a recording: the file that was there stays.
    home.Write("not.wav", "not a wave file");
    home.Write("kept.opus", "older export");
    EXPECT_THROW(ExportRecording(home.File("not.wav"), home.File("kept.opus"), {}), EExportError);
    EXPECT_EQ(home.Read("kept.opus"), "older export");
    EXPECT_FALSE(QFile::exists(home.File("kept.opus.part")));
    EXPECT_THROW(ExportRecording(home.File("missing.wav"), home.File("x.opus"), {}), EExportError);
    EXPECT_FALSE(QFile::exists(home.File("x.opus")));
    // A folder that does not exist.
    try {
        ExportRecording(wav, home.File("no/such/folder/x.flac"), {TExportFormat::Flac, 0});
        ADD_FAILURE() << "no error";
    } catch (const EExportError& e) {
        EXPECT_TRUE(QString(e.what()).startsWith("Cannot write ")) << e.what();
    }
}

}  // namespace
