// Choosing the coding to record with, and the codec format that plays it.

#include "setup/CapabilityReplies.h"
#include "setup/CodingChoice.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace qvr;

namespace {

// Only Name, bps and vsr are set; the choice and format lookup below read no other field of the
// record.
TCompressionRec Row(const char* name, const char* bps, const char* vsr = "8000")
{
    TCompressionRec r;
    r.Name = QLatin1String(name);
    r.bps = QLatin1String(bps);
    r.vsr = QLatin1String(vsr);
    return r;
}

// Each case gives the rows and the index expected back. The cases pin the order between codings.
// UNSIGNED PCM beats SIGNED PCM at 8 bits, and ULAW beats ALAW. SIGNED PCM 16 beats UNSIGNED PCM
// 16, which still beats IMA ADPCM. An empty list gives -1, and of two equal rows the first wins.
TEST(CodingChoice, PreferenceOrderThenRowZero)
{
    struct TCase {
        std::vector<TCompressionRec> rows;
        int chosen;
    };
    const TCase cases[] = {
        {{Row("SIGNED PCM", "8"), Row("UNSIGNED PCM", "8")}, 1},
        {{Row("ALAW", "8"), Row("ULAW", "8")}, 1},
        {{Row("IMA ADPCM", "4"), Row("ULAW", "8")}, 1},
        {{Row("IMA ADPCM", "4"), Row("SIGNED PCM", "16")}, 1},
        {{Row("UNSIGNED PCM", "16"), Row("SIGNED PCM", "16")}, 1},
        {{Row("UNSIGNED PCM", "16"), Row("IMA ADPCM", "8")}, 0},
        {{Row("ULAW", "16"), Row("IMA ADPCM", "8")}, 1},  // IMA ADPCM of any width
        {{Row("ALAW", "16"), Row("ULAW", "16")}, 0},      // nothing preferred: row 0
        {{Row("SIGNED PCM", "8"), Row("SIGNED PCM", "8")}, 0},
        {{}, -1},
    };
    // Streaming the pointer difference prints the case's index, so a failure names the case.
    for (const TCase& c : cases) EXPECT_EQ(ChooseCodingRow(c.rows), c.chosen) << &c - cases;
}

// An 8-bit linear coding at 7200 and 8000 and a 16-bit one: the 8-bit row,
// its command at 8000.
TEST(CodingChoice, TheEightBitLinearRowOfAUsrModem)
{
    // Rows are built by parsing real reply lines and storing the built command in VsmCommand, so
    // the chosen row carries the command that would be sent.
    std::vector<TCompressionRec> rows;
    TVsmLineParser p;
    for (const char* line : {R"(129,"16-BIT LINEAR",(7200,8000,11025))", R"(128,"8-BIT LINEAR",(7200,8000,11025))"}) {
        // The parser is reused, and each ParseVsmLine overwrites Current; push_back stores a copy
        // before the next line is parsed.
        ASSERT_TRUE(p.ParseVsmLine(line));
        p.Current.VsmCommand = p.BuildVsmCommand();
        rows.push_back(p.Current);
    }
    const int chosen = ChooseCodingRow(rows);
    // The 8-bit row is second in the list yet chosen.
    ASSERT_EQ(chosen, 1);
    // The rate list starts at 7200, but for an 8-bit width the command carries 8000.
    EXPECT_EQ(rows[1].VsmCommand.Text(), "at+vsm=128,8000");
}

// These are the header fields in byte order: tag, channels, rate, average bytes a second, block
// align and bits. With the two-byte extra size they come to 18 bytes.
struct TFormat {
    std::uint16_t tag, channels;
    std::uint32_t rate, avg;
    std::uint16_t align, bits;
};

void ExpectFormat(const std::optional<TdeWaveFormat>& f, const TFormat& want)
{
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->FormatTag(), want.tag);
    EXPECT_EQ(f->Channels(), want.channels);
    EXPECT_EQ(f->SamplesPerSec(), want.rate);
    EXPECT_EQ(f->AvgBytesPerSec(), want.avg);
    EXPECT_EQ(f->BlockAlign(), want.align);
    EXPECT_EQ(f->BitsPerSample(), want.bits);
    // The header ends at byte 18, which is why the byte check below starts there.
    EXPECT_EQ(f->ExtraSize(), 0);
    // Only the header is taken from the codec's format.
    for (int i = 18; i < TdeWaveFormat::kSize; ++i) ASSERT_EQ(f->Bytes()[i], 0) << i;
}

TEST(CodecFormat, LinearAndLawCodingsFindTheirCodecFormat)
{
    // The average is rate times block align: 8000 × 1 = 8000 here, and 8000 × 2 = 16000 for the
    // 16-bit row. The tag is 1 for linear codings, 7 for ULAW and 6 for ALAW.
    ExpectFormat(FindCodecFormat(Row("UNSIGNED PCM", "8"), {}), {1, 1, 8000, 8000, 1, 8});
    ExpectFormat(FindCodecFormat(Row("SIGNED PCM", "16"), {}), {1, 1, 8000, 16000, 2, 16});
    ExpectFormat(FindCodecFormat(Row("ULAW", "8"), {}), {7, 1, 8000, 8000, 1, 8});
    ExpectFormat(FindCodecFormat(Row("ALAW", "8"), {}), {6, 1, 8000, 8000, 1, 8});
    // No codec lists 7200 samples a second: the 16-bit block is written out.
    ExpectFormat(FindCodecFormat(Row("UNSIGNED PCM", "16", "7200"), {}), {1, 1, 7200, 14400, 2, 16});
    // At 7200 a second with a 2-byte block the average is 7200 × 2 = 14400.
    ExpectFormat(FindCodecFormat(Row("SIGNED PCM", "16", "7200"), {}), {1, 1, 7200, 14400, 2, 16});
}

TEST(CodecFormat, ImaAdpcmTakesTheModemStreamBlock)
{
    // The same bytes must come from the shipped .cpn file and from the built-in block used when no
    // file is given.
    const QString file = QStringLiteral(QVR_SOURCE_DIR "/data/IMA_ADPCM_1.cpn");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray shipped = f.readAll();
    const std::optional<TdeWaveFormat> fromFile = FindCodecFormat(Row("IMA ADPCM", "4"), file);
    ASSERT_TRUE(fromFile.has_value());
    EXPECT_EQ(fromFile->ToBytes(), shipped);
    const std::optional<TdeWaveFormat> builtIn = FindCodecFormat(Row("IMA ADPCM", "4"), {});
    ASSERT_TRUE(builtIn.has_value());
    EXPECT_EQ(builtIn->ToBytes(), shipped);
}

TEST(CodecFormat, NoFormatFitsTheseRows)
{
    // "8x" and " 8" fail, so the width must be exactly digits. 8-bit linear at 7200, IMA ADPCM at
    // 7200 or at 8 bits, ULAW at 9600 or 16 bits, and an empty rate each fail too.
    const TCompressionRec rows[] = {
        Row("UNSIGNED PCM", "8", "7200"),  // 8-bit at 7200: no codec format, no written-out block
        Row("IMA ADPCM", "4", "7200"),
        Row("IMA ADPCM", "8"),
        Row("ULAW", "8", "9600"),
        Row("UNSIGNED PCM", "8", ""),  // no rate known
        Row("UNSIGNED PCM", "8x"),
        Row("UNSIGNED PCM", " 8"),
        Row("ULAW", "16"),
    };
    // The failure message names each row by name, width and rate.
    for (const TCompressionRec& r : rows)
        EXPECT_FALSE(FindCodecFormat(r, {}).has_value()) << r.Name.Text().toStdString() << " " << r.bps.Text().toStdString()
                                                        << " " << r.vsr.Text().toStdString();
}

}  // namespace
