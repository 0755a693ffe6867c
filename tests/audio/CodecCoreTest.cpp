// The codec cores against references written here from the definitions of
// the codings, over every input where that is cheap.

#include "audio/codecs/ALaw.h"
#include "audio/codecs/ImaAdpcm.h"
#include "audio/codecs/MuLaw.h"
#include "audio/codecs/Pcm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace qvr::codec;

namespace {

// G.711 expansion from the segment/step definition: mu-law magnitude in
// 14-bit units ((2m + 33) * 2^e - 33), A-law in 13-bit units (2m + 1 in
// segment 0, (2m + 33) * 2^(e-1) above), shifted to 16 bits.
int MuLawReference(int code)
{
    // Mu-law codes are stored complemented, so 255 - code flips every bit. Bit 7 of u then marks a
    // negative sample, bits 4-6 the segment and bits 0-3 the step. Example: code 0x80 gives u =
    // 127, e = 7, m = 15, so ((30 + 33) * 128 - 33) * 4 = 32124.
    const int u = 255 - code;
    const int e = (u >> 4) & 7;
    const int m = u & 15;
    const int magnitude = ((2 * m + 33) * (1 << e) - 33) * 4;
    return (u & 0x80) ? -magnitude : magnitude;
}

int ALawReference(int code)
{
    // A-law codes have their even bits inverted, and the XOR with 0x55 undoes that. Here a set bit
    // 7 means positive. Example: 0xAA gives a = 0xFF, e = 7, m = 15, so 63 * 64 * 8 = 32256. 0x55
    // gives a = 0, segment 0, 1 * 8, which the sign turns into -8.
    const int a = code ^ 0x55;
    const int e = (a >> 4) & 7;
    const int m = a & 15;
    const int magnitude = (e == 0 ? 2 * m + 1 : (2 * m + 33) * (1 << (e - 1))) * 8;
    return (a & 0x80) ? magnitude : -magnitude;
}

// The encoder's decision intervals, searched: mu-law codes the 14-bit
// magnitude v (clipped at 8159) into the (e, m) whose interval
// [(16 + m) * 2^(e+1), (17 + m) * 2^(e+1)) holds v + 33.
int MuLawEncodeReference(int sample)
{
    // The shift floors, so -1 stays -1 and becomes magnitude 1, not 0. The bias of 33 keeps every
    // value at least 33, inside segment 0's first interval [32, 34).
    int v = sample >> 2;
    const bool negative = v < 0;
    if (negative) v = -v;
    v = std::min(v, 8159) + 33;
    for (int e = 0; e < 8; ++e) {
        for (int m = 0; m < 16; ++m) {
            // The intervals run without gaps from 32 up to 8192, so at most one (e, m) matches.
            // The code is then complemented, which leaves bit 7 set for positive samples.
            if (v >= (16 + m) << (e + 1) && v < (17 + m) << (e + 1)) {
                const int code = (e << 4) | m;
                return negative ? (0x7F ^ code) : (0xFF ^ code);
            }
        }
    }
    // The last interval (e = 7, m = 15) ends at 32 * 256 = 8192, so the clipped maximum falls past
    // it. 0x7F complemented gives 0x80 for positive samples and 0x00 for negative ones.
    return negative ? 0x00 : 0x80;  // v + 33 = 8192: the top code
}

// A-law codes the 13-bit magnitude (negative values shifted by one) into the
// (e, m) whose interval holds it: [2m, 2m + 2) in segment 0, else
// [(16 + m) * 2^e, (17 + m) * 2^e).
int ALawEncodeReference(int sample)
{
    // The arithmetic shift floors to 13 bits, and negatives are folded by -v - 1. So -8 (v = -1)
    // lands at magnitude 0, the counterpart of +0, and -32768 maps to 4095, not 4096.
    int v = sample >> 3;
    const bool negative = v < 0;
    if (negative) v = -v - 1;
    for (int e = 0; e < 8; ++e) {
        for (int m = 0; m < 16; ++m) {
            // Segment 0 covers 0-31 in steps of 2, and each segment e above covers 16 * 2^e up to
            // 32 * 2^e. Together they tile 0-4095 exactly.
            const int lo = e == 0 ? 2 * m : (16 + m) << e;
            const int hi = e == 0 ? 2 * m + 2 : (17 + m) << e;
            // 0xD5 is 0x55 with bit 7 added, so the XOR both inverts the even bits and marks
            // positive samples.
            if (v >= lo && v < hi) return ((e << 4) | m) ^ (negative ? 0x55 : 0xD5);
        }
    }
    // For 16-bit input v is at most 4095, which is inside [3968, 4096). This top code is returned
    // only for larger magnitudes.
    return 0x7F ^ (negative ? 0x55 : 0xD5);
}

}  // namespace

TEST(G711, EveryCodeExpandsAsTheSegmentFormulaSays)
{
    // All 256 codes of both laws are compared, so a single wrong entry in either decoder fails
    // here.
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(mulaw::Decode(static_cast<std::uint8_t>(c)), MuLawReference(c)) << "mu-law " << c;
        EXPECT_EQ(alaw::Decode(static_cast<std::uint8_t>(c)), ALawReference(c)) << "A-law " << c;
    }
    // Spot values at the extremes, traced through the reference formulas above, pin full scale and
    // the smallest A-law step even if both reference and decoder drift together.
    EXPECT_EQ(mulaw::Decode(0x00), -32124);
    EXPECT_EQ(mulaw::Decode(0x80), 32124);
    EXPECT_EQ(alaw::Decode(0xAA), 32256);
    EXPECT_EQ(alaw::Decode(0x55), -8);
}

TEST(G711, EverySixteenBitSampleGetsTheCodeOfItsInterval)
{
    // All 65536 samples are checked. ASSERT stops at the first mismatch, so a broken encoder
    // reports one sample instead of tens of thousands.
    for (int x = -32768; x <= 32767; ++x) {
        ASSERT_EQ(mulaw::Encode(x), MuLawEncodeReference(x)) << "mu-law " << x;
        ASSERT_EQ(alaw::Encode(x), ALawEncodeReference(x)) << "A-law " << x;
    }
}

TEST(G711, DecodingAndEncodingAgainGivesTheSameCode)
{
    for (int c = 0; c < 256; ++c) {
        if (c != 0x7F) {  // 0x7F and 0xFF both decode to 0
            EXPECT_EQ(mulaw::Encode(mulaw::Decode(static_cast<std::uint8_t>(c))), c);
        }
        // A-law has no duplicate zero, because every code decodes to a distinct nonzero multiple
        // of 8 with its own sign. So all 256 codes must come back unchanged.
        EXPECT_EQ(alaw::Encode(alaw::Decode(static_cast<std::uint8_t>(c))), c);
    }
}

TEST(G711, BufferFormsMatchTheSampleForms)
{
    std::vector<std::uint8_t> codes(256);
    for (int c = 0; c < 256; ++c) codes[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
    // s16 holds two bytes per code and is read back with LoadS16; u8 and back hold one byte per
    // sample.
    std::vector<std::uint8_t> s16(512), u8(256), back(256);
    // The bits argument chooses the output width. With 16 the buffer must hold the expanded
    // samples; with 8 it must hold each of them passed through S16ToU8.
    mulaw::DecodeToPcm(codes, 16, s16.data());
    mulaw::DecodeToPcm(codes, 8, u8.data());
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(LoadS16(&s16[2 * static_cast<std::size_t>(c)]), mulaw::Decode(static_cast<std::uint8_t>(c)));
        EXPECT_EQ(u8[static_cast<std::size_t>(c)], S16ToU8(mulaw::Decode(static_cast<std::uint8_t>(c))));
    }
    std::vector<std::uint8_t> pcm8(256);
    for (int u = 0; u < 256; ++u) pcm8[static_cast<std::size_t>(u)] = static_cast<std::uint8_t>(u);
    // The 8-bit path must match widening each unsigned byte with U8ToS16 and then encoding that
    // sample.
    alaw::EncodeFromPcm(pcm8.data(), 8, back);
    for (int u = 0; u < 256; ++u) EXPECT_EQ(back[static_cast<std::size_t>(u)], alaw::Encode(U8ToS16(static_cast<std::uint8_t>(u))));
}

TEST(Pcm, SixteenToEightBitsRoundsToNearestHalvesUpAndClips)
{
    for (int x = -32768; x <= 32767; ++x) {
        // Reference: divide by 256, round halves toward plus infinity through floor(x + 0.5), clip
        // to signed 8 bits and add 128. Examples: 128 gives floor(1.0) = 1, so 129; -128 gives
        // floor(0.0) = 0, so 128.
        const double v = std::clamp(std::floor(x / 256.0 + 0.5), -128.0, 127.0);
        ASSERT_EQ(S16ToU8(x), static_cast<int>(v) + 128) << x;
    }
    EXPECT_EQ(S16ToU8(127), 128);
    EXPECT_EQ(S16ToU8(128), 129);
    // -129 / 256 + 0.5 is just below zero and floors to -1, giving 127. 32767 would round to 128
    // and is clipped to 127, giving 255.
    EXPECT_EQ(S16ToU8(-129), 127);
    EXPECT_EQ(S16ToU8(-128), 128);
    EXPECT_EQ(S16ToU8(32767), 255);
}

TEST(Pcm, FramesChangeChannelsAndSize)
{
    // Each case gives raw bytes in one layout (Bits, Channels) and the exact bytes expected in the
    // other. 16-bit samples are little-endian.
    struct Case {
        TPcmLayout In, Out;
        std::vector<std::uint8_t> Src, Expected;
    };
    // Widening 0xFF gives 127 << 8 = 0x7F00, stored as 00 7F. In 16 bits the mean of -32768 and
    // 32767 is expected as -1 (FF FF), and the mean of 16 and 32 as 24. The 16-bit values 127, 128
    // and -1 narrow to 128, 129 and 128.
    const std::vector<Case> cases = {
        {{8, 2}, {8, 1}, {10, 20, 255, 0}, {15, 128}},  // means of (10, 20) and (255, 0), halves up
        {{8, 1}, {16, 2}, {0x80, 0xFF}, {0, 0, 0, 0, 0x00, 0x7F, 0x00, 0x7F}},
        {{16, 2}, {16, 1}, {0x00, 0x80, 0xFF, 0x7F, 0x10, 0x00, 0x20, 0x00}, {0xFF, 0xFF, 0x18, 0x00}},
        {{16, 1}, {8, 1}, {0x7F, 0x00, 0x80, 0x00, 0xFF, 0xFF}, {128, 129, 128}},
    };
    for (const Case& c : cases) {
        // The frame count comes from the source size, so each case's source must hold whole
        // frames.
        const std::size_t frames = c.Src.size() / static_cast<std::size_t>(c.In.FrameBytes());
        std::vector<std::uint8_t> out(frames * static_cast<std::size_t>(c.Out.FrameBytes()));
        ConvertPcmFrames(c.In, c.Src.data(), c.Out, out.data(), frames);
        EXPECT_EQ(out, c.Expected) << c.In.Bits << "/" << c.In.Channels << " -> " << c.Out.Bits << "/" << c.Out.Channels;
    }
}

namespace {

// The IMA ADPCM decoder written out from the reference description, one
// sample at a time with its own tables.
struct TReferenceIma {
    // Both fields start at 0. The block test replaces them from a header; the stream test keeps
    // these defaults.
    int Predictor = 0;
    int Index = 0;

    int Decode(int code)
    {
        // The index is clamped to 0-88 below, so it always addresses one of these 89 steps.
        static const int steps[89] = {
            7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
            31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
            130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
            544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
            2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
            9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
        // A magnitude (bits 0-2) under 4 lowers the index by one, and larger magnitudes raise it
        // by 2, 4, 6 or 8. The sign bit has no effect.
        static const int adjust[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
        const int step = steps[Index];
        // The difference is built from step/8 plus step/4, step/2 and step for the set bits, each
        // shifted on its own. Example: index 0 (step 7) with code 7 gives 0 + 1 + 3 + 7 = 11, so
        // the predictor becomes 11 and the index 8.
        int diff = step >> 3;
        if (code & 1) diff += step >> 2;
        if (code & 2) diff += step >> 1;
        if (code & 4) diff += step;
        Predictor += (code & 8) ? -diff : diff;
        // The clamp keeps the predictor a valid 16-bit sample even after many large steps in one
        // direction.
        if (Predictor > 32767) Predictor = 32767;
        if (Predictor < -32768) Predictor = -32768;
        Index += adjust[code];
        if (Index < 0) Index = 0;
        if (Index > 88) Index = 88;
        return Predictor;
    }
};

std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed)
{
    // mt19937 with a fixed seed gives the same sequence everywhere, so a failure reproduces. Only
    // the low 8 bits of each draw are kept.
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>(rng());
    return v;
}

}  // namespace

TEST(ImaAdpcm, BlockSizesFollowTheWavLayout)
{
    // A block holds a 4-byte header per channel with the first sample, then 4-byte words of eight
    // 4-bit codes. Mono 256 gives (256 - 4) * 2 + 1 = 505. Stereo 512 gives (512 - 8) / 2 = 252
    // bytes per channel, so 505. Mono 8 gives 4 * 2 + 1 = 9.
    EXPECT_EQ(ima::SamplesPerBlock(256, 1), 505);
    EXPECT_EQ(ima::SamplesPerBlock(512, 2), 505);
    EXPECT_EQ(ima::SamplesPerBlock(1024, 1), 2041);
    EXPECT_EQ(ima::SamplesPerBlock(8, 1), 9);
    EXPECT_EQ(ima::SamplesPerBlock(258, 1), 0);  // not whole words
    EXPECT_EQ(ima::SamplesPerBlock(4, 1), 0);    // header only
    // BlockAlignFor inverts the count: 505 samples need 4 + 504 / 2 = 256 bytes per channel.
    EXPECT_EQ(ima::BlockAlignFor(505, 1), 256);
    EXPECT_EQ(ima::BlockAlignFor(505, 2), 512);
}

TEST(ImaAdpcm, BlocksDecodeAsTheReferenceDecoderWithHeadersInEveryLayout)
{
    // The layouts include a small 36-byte block (65 samples) and a 2048-byte stereo one (2041 per
    // channel). Each layout gets three random blocks seeded by its size.
    for (const auto& [blockAlign, channels] : std::vector<std::pair<int, int>>{{256, 1}, {512, 2}, {36, 1}, {2048, 2}}) {
        auto blocks = RandomBytes(static_cast<std::size_t>(blockAlign) * 3, static_cast<unsigned>(blockAlign));
        // Valid headers: any predictor, index 0-88.
        for (int b = 0; b < 3; ++b)
            for (int c = 0; c < channels; ++c) blocks[static_cast<std::size_t>(b * blockAlign + 4 * c + 2)] %= 89;
        const int spb = ima::SamplesPerBlock(blockAlign, channels);
        std::vector<std::int16_t> out(static_cast<std::size_t>(3 * spb * channels));
        // The byte buffer holds one 8-bit sample per decoded sample. DecodeBlocks with a uint8
        // destination must give S16ToU8 of each 16-bit result.
        std::vector<std::uint8_t> out8(out.size());
        ima::DecodeBlocks(blocks, blockAlign, channels, out.data());
        ima::DecodeBlocks(blocks, blockAlign, channels, out8.data());
        for (int b = 0; b < 3; ++b) {
            for (int c = 0; c < channels; ++c) {
                const std::uint8_t* h = &blocks[static_cast<std::size_t>(b * blockAlign + 4 * c)];
                // The header holds the first sample as little-endian signed 16 bits and the step
                // index in byte 2. Byte 3 is left random, so the decoder's output must not depend
                // on it.
                TReferenceIma ref{static_cast<std::int16_t>(h[0] | (h[1] << 8)), h[2]};
                // Output is interleaved by frame: sample k of channel c in block b sits at (b *
                // spb + k) * channels + c.
                auto at = [&](int k) { return static_cast<std::size_t>((b * spb + k) * channels + c); };
                ASSERT_EQ(out[at(0)], ref.Predictor);
                for (int k = 1; k < spb; ++k) {
                    // word w of the channel holds samples 8w+1 .. 8w+8, low nibble first
                    const int w = (k - 1) / 8, p = (k - 1) % 8;
                    // After the headers, 4-byte words alternate between the channels. Example:
                    // stereo 512 and k = 10 give w = 1 and p = 1, so byte b * 512 + 8 + 8 + 4c,
                    // high nibble.
                    const std::uint8_t byte = blocks[static_cast<std::size_t>(b * blockAlign + 4 * channels + w * 4 * channels + 4 * c + p / 2)];
                    ASSERT_EQ(out[at(k)], ref.Decode(p % 2 ? byte >> 4 : byte & 15)) << blockAlign << " block " << b << " sample " << k;
                    ASSERT_EQ(out8[at(k)], S16ToU8(out[at(k)]));
                }
            }
        }
    }
}

TEST(ImaAdpcm, TheModemStreamCarriesItsStateAcrossCalls)
{
    const auto bytes = RandomBytes(1000, 7);
    TReferenceIma ref;
    ima::TStreamState state;
    std::vector<std::int16_t> out(2000);
    // 333 bytes hold 666 samples, two per byte, so the second call writes from out + 666. Its
    // output matches only if state carried the predictor and index over.
    ima::DecodeStream(state, std::span(bytes).first(333), out.data());
    ima::DecodeStream(state, std::span(bytes).subspan(333), out.data() + 666);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The stream has no headers. It starts from the reference's defaults, predictor 0 and
        // index 0, and takes the low nibble first.
        ASSERT_EQ(out[2 * i], ref.Decode(bytes[i] & 15)) << i;
        ASSERT_EQ(out[2 * i + 1], ref.Decode(bytes[i] >> 4)) << i;
    }
}

namespace {

std::vector<std::int16_t> Speechlike(std::size_t n, unsigned seed)
{
    // Bursts of a few harmonics with a moving pitch and loudness, and quiet
    // gaps: enough to drive the step size up and down.
    std::mt19937 rng(seed);
    // Noise with a standard deviation of 300 fills the gaps where the envelope is zero.
    std::normal_distribution<double> noise(0.0, 300.0);
    std::vector<std::int16_t> x(n);
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 8000.0;
        // The envelope is the positive half of a 1.7 Hz sine, so it is zero for half of each
        // cycle. It is scaled by a 0.3 Hz loudness swing between 0 and 1.
        const double envelope = std::max(0.0, std::sin(2 * M_PI * 1.7 * t)) * (0.5 + 0.5 * std::sin(2 * M_PI * 0.3 * t));
        // The phase is summed rather than computed from t, so the pitch can glide between 70 and
        // 150 Hz without jumps.
        phase += 2 * M_PI * (110 + 40 * std::sin(2 * M_PI * 2.1 * t)) / 8000.0;
        const double v = envelope * (9000 * std::sin(phase) + 4000 * std::sin(3 * phase) + 2000 * std::sin(7 * phase)) + noise(rng);
        // Peaks reach about 15000 plus noise; the clamp keeps the cast to int16_t in range.
        x[i] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
    }
    return x;
}

}  // namespace

namespace {

// Each kernel forced in turn, on every machine: only one the processor
// cannot run is skipped, and says so.
struct TKernelCase {
    const char* Name;
    ima::TImaKernelChoice Kernel;
    // Lanes lets every kernel be called directly through one signature. The plain kernel returns
    // nothing, hence PlainLanes.
    bool (*Lanes)(const std::int32_t*, int, int, int, std::uint8_t*, std::int32_t*);
};

// Wraps the void plain kernel in the bool-returning signature and reports success every time.
bool PlainLanes(const std::int32_t* rows, int rowCount, int warm, int lanes, std::uint8_t* codes, std::int32_t* index)
{
    ima::EncodeLanesPlain(rows, rowCount, warm, lanes, codes, index);
    return true;
}

// gtest finds this PrintTo by argument lookup, so failing cases are printed by kernel name instead
// of as raw bytes.
void PrintTo(const TKernelCase& c, std::ostream* os)
{
    *os << c.Name;
}

class ImaKernel : public testing::TestWithParam<TKernelCase> {
protected:
    void SetUp() override
    {
        if (!ima::ImaKernelAvailable(GetParam().Kernel))
            GTEST_SKIP() << "this processor cannot run " << GetParam().Name;
    }
    // TearDown also runs after a skip in SetUp. Resetting to Fastest keeps a kernel forced here
    // from staying in force for later tests.
    void TearDown() override { ima::ForceImaKernel(ima::TImaKernelChoice::Fastest); }
};

}  // namespace

TEST_P(ImaKernel, CodesExactlyAsThePlainKernelLaneByLane)
{
    // The input is row-major: row r holds S lanes, with element r * S + l. There are 32 leading
    // rows, then 505 more.
    constexpr int S = ima::kGroupLanes;
    const int rows = 32 + 505;
    std::vector<std::int32_t> lanes(static_cast<std::size_t>(rows) * S);
    const auto x = Speechlike(lanes.size(), 3);
    for (std::size_t i = 0; i < lanes.size(); ++i) lanes[i] = x[i];
    // full-scale swings too
    for (int r = 100; r < 140; ++r) lanes[static_cast<std::size_t>(r * S + 5)] = (r % 2) ? 32767 : -32768;
    // Besides a full group of S lanes, the first 5 and 20 lanes alone are coded.
    for (const int count : {5, 20, S}) {
        std::vector<std::uint8_t> plain(lanes.size()), kernel(lanes.size());
        std::vector<std::int32_t> plainIndex(S), kernelIndex(S);
        ima::EncodeLanesPlain(lanes.data(), rows, 32, count, plain.data(), plainIndex.data());
        ASSERT_TRUE(GetParam().Lanes(lanes.data(), rows, 32, count, kernel.data(), kernelIndex.data()));
        // Codes are compared from row 33 on, for the used lanes only, and each lane's final step
        // index must agree too.
        for (int r = 33; r < rows; ++r)
            for (int l = 0; l < count; ++l)
                ASSERT_EQ(plain[static_cast<std::size_t>(r * S + l)], kernel[static_cast<std::size_t>(r * S + l)])
                    << "row " << r << " lane " << l;
        for (int l = 0; l < count; ++l)
            EXPECT_EQ(plainIndex[static_cast<std::size_t>(l)], kernelIndex[static_cast<std::size_t>(l)]) << l;
    }
}

TEST_P(ImaKernel, TheBlockEncoderRunsItAndCodesAsThePlainKernel)
{
    for (const auto& [blockAlign, channels] : std::vector<std::pair<int, int>>{{256, 1}, {8, 1}, {16, 2}, {1024, 2}}) {
        const int spb = ima::SamplesPerBlock(blockAlign, channels);
        const std::size_t blocks = 70;  // more than one group of lanes
        const auto x = Speechlike(static_cast<std::size_t>(spb) * blocks * static_cast<std::size_t>(channels), 9);
        // The int16_t samples are passed as raw bytes with width 16, in the machine's byte order.
        const auto* pcm = reinterpret_cast<const std::uint8_t*>(x.data());
        std::vector<std::uint8_t> plain(blocks * static_cast<std::size_t>(blockAlign)), forced(plain.size());
        // Plain is forced first to get the reference bytes, and LastImaKernel confirms which
        // kernel the encoder actually ran.
        ASSERT_TRUE(ima::ForceImaKernel(ima::TImaKernelChoice::Plain));
        ima::TBlockEncoder(blockAlign, channels).Encode(pcm, 16, blocks, plain.data());
        EXPECT_EQ(ima::LastImaKernel(), ima::TImaKernelChoice::Plain);
        ASSERT_TRUE(ima::ForceImaKernel(GetParam().Kernel));
        ima::TBlockEncoder(blockAlign, channels).Encode(pcm, 16, blocks, forced.data());
        EXPECT_EQ(ima::LastImaKernel(), GetParam().Kernel) << "the forced kernel ran";
        EXPECT_EQ(forced, plain) << blockAlign << "/" << channels;
    }
}

using ima::TImaKernelChoice;
INSTANTIATE_TEST_SUITE_P(Kernels, ImaKernel,
                         testing::Values(TKernelCase{"the plain kernel", TImaKernelChoice::Plain, &PlainLanes},
                                         TKernelCase{"AVX2", TImaKernelChoice::Avx2, &ima::EncodeLanesAvx2},
                                         TKernelCase{"AVX-512", TImaKernelChoice::Avx512, &ima::EncodeLanesAvx512}),
                         [](const testing::TestParamInfo<TKernelCase>& i) {
                             // Test names must be plain identifiers, so each kernel maps to a
                             // short name instead of its descriptive Name.
                             return std::string(i.param.Kernel == ima::TImaKernelChoice::Plain  ? "Plain"
                                                : i.param.Kernel == ima::TImaKernelChoice::Avx2 ? "Avx2"
                                                                                          : "Avx512");
                         });

TEST(ImaAdpcm, EncodingDoesNotDependOnHowTheInputIsCut)
{
    for (const auto& [blockAlign, channels] : std::vector<std::pair<int, int>>{{256, 1}, {8, 1}, {16, 2}}) {
        const int spb = ima::SamplesPerBlock(blockAlign, channels);
        const std::size_t frameBytes = 2 * static_cast<std::size_t>(channels);
        const auto x = Speechlike(static_cast<std::size_t>(spb * 40 * channels), 5);
        const auto* pcm = reinterpret_cast<const std::uint8_t*>(x.data());
        ima::TBlockEncoder whole(blockAlign, channels), pieces(blockAlign, channels);
        std::vector<std::uint8_t> a(static_cast<std::size_t>(blockAlign * 40)), b(a.size());
        whole.Encode(pcm, 16, 40, a.data());
        // Pieces of 1 to 7 blocks repeat, and the last is clipped: 1-7 cover 28 blocks, 1-4 reach
        // 38, and 5 is cut to 2, ending at 40.
        for (int blocks = 0, n = 1; blocks < 40; blocks += n, n = n % 7 + 1) {
            n = std::min(n, 40 - blocks);
            // Each piece starts at frame blocks * spb and writes at the matching block offset, so
            // the result must equal the single call byte for byte.
            pieces.Encode(pcm + static_cast<std::size_t>(blocks * spb) * frameBytes, 16, static_cast<std::size_t>(n),
                          b.data() + blocks * blockAlign);
        }
        EXPECT_EQ(a, b) << blockAlign << "/" << channels;
    }
}

TEST(ImaAdpcm, EncodedBlocksDecodeCloseToTheInputAndKeepTheFirstSampleExact)
{
    for (const int channels : {1, 2}) {
        const int blockAlign = 256 * channels;
        const auto x = Speechlike(static_cast<std::size_t>(505 * 20 * channels), 11);
        ima::TBlockEncoder encoder(blockAlign, channels);
        std::vector<std::uint8_t> coded(static_cast<std::size_t>(blockAlign * 20));
        encoder.Encode(reinterpret_cast<const std::uint8_t*>(x.data()), 16, 20, coded.data());
        std::vector<std::int16_t> y(x.size());
        ima::DecodeBlocks(coded, blockAlign, channels, y.data());
        double signal = 0, error = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            signal += double(x[i]) * x[i];
            error += double(x[i] - y[i]) * (x[i] - y[i]);
        }
        // The signal-to-noise ratio of the decoded speech-like input must exceed 20 dB.
        EXPECT_GT(10 * std::log10(signal / error), 20.0) << channels;
        for (int b = 0; b < 20; ++b)
            for (int c = 0; c < channels; ++c) {
                const std::size_t first = static_cast<std::size_t>(b * 505 * channels + c);
                // The header stores each block's first sample as is, so that sample decodes
                // exactly.
                EXPECT_EQ(y[first], x[first]);
                // Byte 2 of each channel header is the step index and stays within the 89-entry
                // table; byte 3 is written as zero.
                EXPECT_LE(coded[static_cast<std::size_t>(b * blockAlign + 4 * c + 2)], 88);
                EXPECT_EQ(coded[static_cast<std::size_t>(b * blockAlign + 4 * c + 3)], 0);
            }
    }
}
