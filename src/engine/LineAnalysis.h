#pragma once
// Judging the live call block by block: quiet blocks (the samples barely
// vary) and periodic blocks (rising crossings of the mid level evenly
// spaced, as in a steady tone). Plain functions and a plain window, so the
// maths can be tested alone.

#include <cstdint>
#include <span>
#include <vector>

namespace qvr {

inline constexpr int kBlockSamples = 1536;

// Sample standard deviation (divisor n - 1), rounded to single precision, below 1.0.
bool IsQuietBlock(std::span<const std::uint8_t> samples);
// At least 13 rising crossings of 127, at least 12 samples apart, whose gaps
// (the last one left out) have a standard deviation above 0 and at most 1.
bool IsPeriodicSignal(std::span<const std::uint8_t> samples);

// Blocks in the window of `discTimeSec` seconds at `sampleRate` samples per
// second: the block length in seconds is taken in single precision and the
// quotient rounded to nearest, ties to even (10 s at 8000 Hz: 52).
int WindowBlocksFor(int discTimeSec, int sampleRate);

enum class TBlockVerdict { Silence = 0, Periodic = 1, Neither = 2 };

// The sliding window of quiet verdicts over the last W blocks.
class TQuietWindow {
public:
    void Reset(int windowBlocks);
    // Judges one block: silence once the window is full and at least 85 %
    // of it is quiet; otherwise periodic or neither.
    TBlockVerdict AnalyseBlock(std::span<const std::uint8_t> block);
    void Clear() { Reset(WindowBlocks()); }

    int WindowBlocks() const { return static_cast<int>(history_.size()); }
    int Count() const { return count_; }

private:
    std::vector<std::uint8_t> history_;  // oldest first once full
    int count_ = 0;                      // verdicts stored while the window fills
    int head_ = 0;                       // next slot to overwrite once full
    int sum_ = 0;                        // quiet blocks in the window
};

}  // namespace qvr
