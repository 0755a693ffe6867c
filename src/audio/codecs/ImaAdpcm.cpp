/*
 * Decodes IMA ADPCM WAV blocks and headerless modem streams through one precomputed table of (step
 * index, code) transitions, and drives block encoding. Block decoding gathers channels of
 * successive blocks into groups of four lanes whose predictors advance side by side; stream
 * decoding carries predictor and index across calls in the caller's TStreamState. TBlockEncoder
 * copies up to kGroupLanes block-channels into a row-major lanes_ matrix, prefixed by kWarmUp
 * earlier samples, runs the kernel EncodeLanes picks, then packs headers and nibbles. After each
 * call it saves the last kWarmUp frames for the next call.
 */
#include "audio/codecs/ImaAdpcm.h"

#include "audio/codecs/Pcm.h"

#include <algorithm>
#include <cstring>

namespace qvr::codec::ima {

namespace {

// Each term is shifted on its own, so rounding follows the reference decoder rather than
// (2m+1)*step/8: step 7 with m = 7 gives 0+7+3+1 = 11, not 13.
int Difference(int m, int step)
{
    int dp = step >> 3;
    if (m & 4) dp += step;
    if (m & 2) dp += step >> 1;
    if (m & 1) dp += step >> 2;
    return dp;
}

int NextIndex(int index, int m)
{
    // Magnitudes 0–3 lower the index by one; 4–7 raise it by 2, 4, 6 or 8. E.g. index 87 with m =
    // 7 gives 95, clamped to 88.
    return std::clamp(index + (m < 4 ? -1 : 2 * m - 6), 0, kMaxIndex);
}

int Clamp16(int v)
{
    return std::clamp(v, -32768, 32767);
}

// One decoding step for every (step index, code): the signed change and the
// next index, so the decoder does one lookup a sample.
struct TDecodeStep {
    std::int32_t Change;  // up to 1.875 times the largest step
    std::int32_t Next;
};

// One entry per step index and 4-bit code, at index*16 + code; the code's low three bits give the
// magnitude, bit 3 the sign.
struct TDecodeTable {
    TDecodeStep Steps[(kMaxIndex + 1) * 16];

    TDecodeTable()
    {
        for (int index = 0; index <= kMaxIndex; ++index) {
            for (int code = 0; code < 16; ++code) {
                const int dp = Difference(code & 7, kStepSizes[index]);
                Steps[index * 16 + code] = {(code & 8) ? -dp : dp, NextIndex(index, code & 7)};
            }
        }
    }
};

const TDecodeTable kDecode;

inline void Put(std::int16_t* p, int v)
{
    *p = static_cast<std::int16_t>(v);
}

inline void Put(std::uint8_t* p, int v)
{
    *p = S16ToU8(v);
}

// Decodes one code, updating predictor and index.
inline int Step(int& predictor, int& index, int code)
{
    // index must already be 0–88 and code 0–15 for this lookup to stay inside the table; Next
    // keeps the index in that range for later steps.
    const TDecodeStep s = kDecode.Steps[index * 16 + code];
    // Saturating at every step keeps the predictor in the 16-bit range however many large codes
    // follow.
    predictor = Clamp16(predictor + s.Change);
    index = s.Next;
    return predictor;
}

// One channel of one block.
template <typename Out>
struct TLane {
    int Predictor;
    int Index;
    const std::uint8_t* Word;  // its first word of codes
    Out* Out_;                 // its second sample
};

// N lanes word by word: their predictors are independent, so the
// processor works on all of them at once.
template <int N, typename Out>
void DecodeLanes(TLane<Out>* lanes, int words, int channels)
{
    for (int w = 0; w < words; ++w) {
        for (int b = 0; b < 4; ++b) {
            for (int l = 0; l < N; ++l) {
                TLane<Out>& lane = lanes[l];
                // A channel's words are interleaved with the other channels', 4*channels bytes
                // apart; e.g. stereo, w = 1, b = 3 reads byte 11 from the lane's first word.
                const int byte = lane.Word[w * 4 * channels + b];
                // Each byte yields frames w*8 + b*2 and the one after, counted from the frame
                // after the header.
                Out* out = lane.Out_ + (w * 8 + b * 2) * channels;
                Put(out, Step(lane.Predictor, lane.Index, byte & 0x0F));
                Put(out + channels, Step(lane.Predictor, lane.Index, byte >> 4));
            }
        }
    }
}

template <typename Out>
void DecodeAll(std::span<const std::uint8_t> src, int blockAlign, int channels, Out* dst)
{
    const int spb = SamplesPerBlock(blockAlign, channels);
    // Words of codes per channel; e.g. blockAlign 2048 in stereo gives 2041 samples a block and
    // 255 words.
    const int words = (spb - 1) / 8;
    // A trailing partial block is ignored.
    const std::size_t blocks = src.size() / static_cast<std::size_t>(blockAlign);
    constexpr int kLanes = 4;
    TLane<Out> lanes[kLanes];
    int n = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::uint8_t* block = src.data() + b * static_cast<std::size_t>(blockAlign);
        Out* out = dst + b * static_cast<std::size_t>(spb) * channels;
        for (int c = 0; c < channels; ++c) {
            // An index beyond the table is taken as its last entry.
            TLane<Out>& lane = lanes[n++];
            lane.Predictor = LoadS16(block + 4 * c);
            lane.Index = std::min<int>(block[4 * c + 2], kMaxIndex);
            lane.Word = block + 4 * channels + 4 * c;
            lane.Out_ = out + channels + c;
            Put(out + c, lane.Predictor);
            if (n == kLanes) {
                DecodeLanes<kLanes>(lanes, words, channels);
                n = 0;
            }
        }
    }
    for (int l = 0; l < n; ++l) DecodeLanes<1>(lanes + l, words, channels);
}

template <typename Out>
void DecodeRaw(TStreamState& state, std::span<const std::uint8_t> src, Out* dst)
{
    // Locals carry predictor and index through the loop and are written back, so the next call
    // continues the same stream; dst must hold 2*src.size() samples.
    int predictor = state.Predictor;
    int index = state.Index;
    for (const std::uint8_t byte : src) {
        Put(dst++, Step(predictor, index, byte & 0x0F));
        Put(dst++, Step(predictor, index, byte >> 4));
    }
    state.Predictor = predictor;
    state.Index = index;
}

}  // namespace

void DecodeBlocks(std::span<const std::uint8_t> src, int blockAlign, int channels, std::int16_t* dst)
{
    DecodeAll(src, blockAlign, channels, dst);
}

void DecodeBlocks(std::span<const std::uint8_t> src, int blockAlign, int channels, std::uint8_t* dst)
{
    DecodeAll(src, blockAlign, channels, dst);
}

void DecodeStream(TStreamState& state, std::span<const std::uint8_t> src, std::int16_t* dst)
{
    DecodeRaw(state, src, dst);
}

void DecodeStream(TStreamState& state, std::span<const std::uint8_t> src, std::uint8_t* dst)
{
    DecodeRaw(state, src, dst);
}

namespace {

// Namespace-scope settings used by every TBlockEncoder: the kernel asked for and the one the last
// encoding ran.
TImaKernelChoice forcedKernel = TImaKernelChoice::Fastest;
TImaKernelChoice lastKernel = TImaKernelChoice::Fastest;

void EncodeLanes(const std::int32_t* rows, int rowCount, int warm, int lanes, std::uint8_t* codes,
                 std::int32_t* headerIndex)
{
    // With Fastest, AVX-512 is tried, then AVX2, then the plain kernel; a forced vector kernel
    // whose call returns false also falls back to plain.
    const TImaKernelChoice k = forcedKernel;
    if ((k == TImaKernelChoice::Fastest || k == TImaKernelChoice::Avx512) &&
        EncodeLanesAvx512(rows, rowCount, warm, lanes, codes, headerIndex)) {
        lastKernel = TImaKernelChoice::Avx512;
    } else if ((k == TImaKernelChoice::Fastest || k == TImaKernelChoice::Avx2) &&
               EncodeLanesAvx2(rows, rowCount, warm, lanes, codes, headerIndex)) {
        lastKernel = TImaKernelChoice::Avx2;
    } else {
        EncodeLanesPlain(rows, rowCount, warm, lanes, codes, headerIndex);
        lastKernel = TImaKernelChoice::Plain;
    }
}

}  // namespace

TImaKernelChoice LastImaKernel()
{
    return lastKernel;
}

bool ForceImaKernel(TImaKernelChoice kernel)
{
    // Refusing kernels the processor cannot run means a later EncodeLanes uses exactly the forced
    // kernel.
    if (!ImaKernelAvailable(kernel)) return false;
    forcedKernel = kernel;
    return true;
}

// These initializers rely on the header's member order: samplesPerBlock_ before rows_, rows_
// before lanes_ and codes_, history_ before historyNext_. Example: blockAlign 256 mono gives 505
// samples, 537 rows and 537 × 32 lane entries.
TBlockEncoder::TBlockEncoder(int blockAlign, int channels)
    : blockAlign_(blockAlign),
      channels_(channels),
      samplesPerBlock_(ima::SamplesPerBlock(blockAlign, channels)),
      rows_(kWarmUp + samplesPerBlock_),
      history_(static_cast<std::size_t>(kWarmUp * channels)),
      historyNext_(history_.size()),
      lanes_(static_cast<std::size_t>(rows_) * kGroupLanes),
      codes_(static_cast<std::size_t>(rows_) * kGroupLanes)
{
}

void TBlockEncoder::Reset()
{
    // history_ is kept but ignored, so the next block's warm-up repeats its first sample.
    haveHistory_ = false;
}

void TBlockEncoder::Encode(const std::uint8_t* pcm, int bits, std::size_t blocks, std::uint8_t* dst)
{
    // Blocks per group so that blocks × channels fits in 32 lanes: stereo gives 16 blocks, three
    // channels 10 blocks in 30 lanes.
    const std::size_t perGroup = static_cast<std::size_t>(kGroupLanes / channels_);
    for (std::size_t b = 0; b < blocks; b += perGroup) {
        const int n = static_cast<int>(std::min(perGroup, blocks - b));
        FillLanes(pcm, bits, b, n);
        const int lanes = n * channels_;
        EncodeLanes(lanes_.data(), rows_, kWarmUp, lanes, codes_.data(), headerIndex_.data());
        // PackBlock reads lanes_, codes_ and headerIndex_ as this group left them, so it must run
        // before FillLanes overwrites them for the next group.
        for (int j = 0; j < n; ++j) PackBlock(j, dst + (b + j) * static_cast<std::size_t>(blockAlign_));
    }
    if (blocks == 0) return;
    // The last kWarmUp samples for the next call; with small blocks some of
    // them may still come from the history.
    const std::ptrdiff_t total = static_cast<std::ptrdiff_t>(blocks) * samplesPerBlock_;
    // The spare buffer takes the new history because history_ is still read below; the swap then
    // makes it current.
    std::vector<std::int16_t>& next = historyNext_;
    for (int t = 0; t < kWarmUp; ++t) {
        // Frames count from this call's input: e.g. one block of 9 samples gives total 9 and
        // frames -23 to 8, the first 23 taken from history rows 9 to 31.
        const std::ptrdiff_t frame = total - kWarmUp + t;
        for (int c = 0; c < channels_; ++c) {
            int v;
            if (frame >= 0) {
                v = Sample(pcm, bits, frame, c);
            } else if (haveHistory_) {
                v = history_[static_cast<std::size_t>((kWarmUp + frame) * channels_ + c)];
            } else {
                // With no history and too little input, the first sample is repeated, matching
                // FillLanes.
                v = Sample(pcm, bits, 0, c);
            }
            next[static_cast<std::size_t>(t * channels_ + c)] = static_cast<std::int16_t>(v);
        }
    }
    history_.swap(next);
    haveHistory_ = true;
}

int TBlockEncoder::Sample(const std::uint8_t* pcm, int bits, std::ptrdiff_t frame, int channel) const
{
    // 8-bit samples are unsigned and widened with U8ToS16; other widths are read as 16-bit.
    const std::uint8_t* p = pcm + (frame * channels_ + channel) * (bits / 8);
    return bits == 8 ? U8ToS16(*p) : LoadS16(p);
}

namespace {

// Copies `rows` samples of one channel, `step` samples apart, into a lane.
template <int Bits>
void CopyRows(const std::uint8_t* src, std::ptrdiff_t step, int rows, std::int32_t* lane)
{
    // Successive rows of one lane lie kGroupLanes apart: lanes_ is row-major, so each row holds
    // the same time position of all 32 lanes side by side.
    for (int r = 0; r < rows; ++r, src += step * (Bits / 8)) {
        if constexpr (Bits == 8) {
            lane[r * kGroupLanes] = U8ToS16(*src);
        } else {
            lane[r * kGroupLanes] = LoadS16(src);
        }
    }
}

}  // namespace

void TBlockEncoder::FillLanes(const std::uint8_t* pcm, int bits, std::size_t firstBlock, int blocks)
{
    for (int j = 0; j < blocks; ++j) {
        const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(firstBlock + j) * samplesPerBlock_;
        for (int c = 0; c < channels_; ++c) {
            // Lane j*channels + c; PackBlock numbers lanes the same way.
            std::int32_t* lane = lanes_.data() + j * channels_ + c;
            int r = 0;
            // Warm-up samples from before this call: the history, or before
            // the stream began its first sample, as if it had been steady.
            for (; r < rows_ && start - kWarmUp + r < 0; ++r) {
                const std::ptrdiff_t frame = start - kWarmUp + r;
                lane[r * kGroupLanes] = haveHistory_ ? history_[static_cast<std::size_t>((kWarmUp + frame) * channels_ + c)]
                                                     : Sample(pcm, bits, 0, c);
            }
            const std::uint8_t* src = pcm + ((start - kWarmUp + r) * channels_ + c) * (bits / 8);
            if (bits == 8) {
                CopyRows<8>(src, channels_, rows_ - r, lane + r * kGroupLanes);
            } else {
                CopyRows<16>(src, channels_, rows_ - r, lane + r * kGroupLanes);
            }
        }
    }
}

void TBlockEncoder::PackBlock(int block, std::uint8_t* dst) const
{
    for (int c = 0; c < channels_; ++c) {
        const int lane = block * channels_ + c;
        // Row kWarmUp is the block's first frame, which the header stores exactly.
        StoreS16(dst + 4 * c, lanes_[kWarmUp * kGroupLanes + lane]);
        dst[4 * c + 2] = static_cast<std::uint8_t>(headerIndex_[lane]);
        dst[4 * c + 3] = 0;
        // Each word of the channel holds eight codes, low nibble first.
        const std::uint8_t* code = codes_.data() + (kWarmUp + 1) * kGroupLanes + lane;
        std::uint8_t* word = dst + 4 * channels_ + 4 * c;
        // Words of one channel lie 4*channels apart; the loop runs (samplesPerBlock_ - 1)/8 times,
        // e.g. 255 for 2041 samples.
        for (int j = 1; j < samplesPerBlock_; j += 8, word += 4 * channels_) {
            for (int b = 0; b < 4; ++b, code += 2 * kGroupLanes)
                word[b] = static_cast<std::uint8_t>(code[0] | (code[kGroupLanes] << 4));
        }
    }
}

}  // namespace qvr::codec::ima
