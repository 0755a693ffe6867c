#pragma once
// IMA ADPCM: 4-bit codes that step a predictor through 89 step sizes.
//
// Two layouts exist. WAV files hold blocks: per channel a 4-byte header (the
// first sample as 16 bits, the step index, a zero byte), then the codes in
// 4-byte words per channel, low nibble first. Voice modems send a
// headerless stream: two codes a byte, low nibble first, the predictor
// carried from the first byte of the call on.
//
// Decoding uses the shift-add form of the reference decoder, so it agrees
// sample for sample with the common tools.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qvr::codec::ima {

constexpr int kMaxIndex = 88;

inline constexpr std::array<std::int32_t, kMaxIndex + 1> kStepSizes = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Frames in one WAV block: the header sample and eight per word and channel.
// 0 when blockAlign is not a whole number of words per channel beyond the
// headers.
constexpr int SamplesPerBlock(int blockAlign, int channels)
{
    if (channels < 1 || blockAlign <= 4 * channels || blockAlign % (4 * channels) != 0) return 0;
    return (blockAlign / channels - 4) * 2 + 1;
}

// The block size that holds `samplesPerBlock` frames exactly, or 0.
constexpr int BlockAlignFor(int samplesPerBlock, int channels)
{
    if (channels < 1 || samplesPerBlock < 9 || (samplesPerBlock - 1) % 8 != 0) return 0;
    return ((samplesPerBlock - 1) / 2 + 4) * channels;
}

// Decodes whole WAV blocks (src.size() a multiple of blockAlign) into
// interleaved frames, 16-bit or 8-bit unsigned PCM.
void DecodeBlocks(std::span<const std::uint8_t> src, int blockAlign, int channels, std::int16_t* dst);
void DecodeBlocks(std::span<const std::uint8_t> src, int blockAlign, int channels, std::uint8_t* dst);

// The headerless modem stream, mono: two samples for each byte.
struct TStreamState {
    int Predictor = 0;
    int Index = 0;
};
void DecodeStream(TStreamState& state, std::span<const std::uint8_t> src, std::int16_t* dst);
void DecodeStream(TStreamState& state, std::span<const std::uint8_t> src, std::uint8_t* dst);

// Lanes coded together: one block and channel each.
inline constexpr int kGroupLanes = 32;

// Encodes PCM into WAV blocks. Each code is chosen with two samples of
// look-ahead among the nearest level and its neighbours, which keeps the
// step size closer to the signal than the greedy reference coder does. A
// block starts from the step index the coder reaches over the 32 samples
// before it, so blocks do not depend on each other and are coded several at
// a time; the result does not depend on how the input is cut into calls.
class TBlockEncoder {
public:
    TBlockEncoder(int blockAlign, int channels);

    int BlockAlign() const { return blockAlign_; }
    int SamplesPerBlock() const { return samplesPerBlock_; }

    // Encodes `blocks` blocks from interleaved PCM frames of `bits` 8
    // (unsigned) or 16 (signed little-endian).
    void Encode(const std::uint8_t* pcm, int bits, std::size_t blocks, std::uint8_t* dst);
    // Forgets the samples before the next block (a new stream starts).
    void Reset();

    static constexpr int kWarmUp = 32;

private:
    int Sample(const std::uint8_t* pcm, int bits, std::ptrdiff_t frame, int channel) const;
    void FillLanes(const std::uint8_t* pcm, int bits, std::size_t firstBlock, int blocks);
    void PackBlock(int block, std::uint8_t* dst) const;

    int blockAlign_;
    int channels_;
    int samplesPerBlock_;
    int rows_;                          // warm-up rows and the block's samples
    std::vector<std::int16_t> history_; // the last kWarmUp samples of each channel
    std::vector<std::int16_t> historyNext_;
    bool haveHistory_ = false;
    std::vector<std::int32_t> lanes_;   // rows_ x kGroupLanes samples
    std::vector<std::uint8_t> codes_;   // rows_ x kGroupLanes codes
    std::array<std::int32_t, kGroupLanes> headerIndex_{};
};

// The coding kernel over lanes of rows: row `warm` is each lane's first
// block sample (kept exactly in the header), the rows before it warm the
// coder up; writes the codes of the rows after it and the step index for
// the header. The plain form runs anywhere; the vector forms return false
// when the processor lacks their instructions. All give the same codes.
void EncodeLanesPlain(const std::int32_t* rows, int rowCount, int warm, int lanes, std::uint8_t* codes,
                      std::int32_t* headerIndex);
bool EncodeLanesAvx2(const std::int32_t* rows, int rowCount, int warm, int lanes, std::uint8_t* codes,
                     std::int32_t* headerIndex);
bool EncodeLanesAvx512(const std::int32_t* rows, int rowCount, int warm, int lanes, std::uint8_t* codes,
                       std::int32_t* headerIndex);

// Which kernel TBlockEncoder runs: the fastest the processor has, unless
// one is forced (so that tests and benchmarks reach each of them).
enum class TImaKernelChoice { Fastest, Plain, Avx2, Avx512 };
bool ImaKernelAvailable(TImaKernelChoice kernel);
// False, and nothing changes, when the processor cannot run `kernel`.
bool ForceImaKernel(TImaKernelChoice kernel);
// The kernel the last block encoding ran.
TImaKernelChoice LastImaKernel();

}  // namespace qvr::codec::ima
