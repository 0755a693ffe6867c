/*
 * Implements the block tests and the sliding quiet window. IsQuietBlock and IsPeriodicSignal both
 * rest on SampleStdDev over exact integer sums. TQuietWindow feeds each block's quiet verdict into
 * a ring of the last W verdicts, and asks IsPeriodicSignal only when it gives no silence verdict.
 * WindowBlocksFor gives the W passed to Reset.
 */
#include "engine/LineAnalysis.h"

#include <cfenv>
#include <cmath>

namespace qvr {

namespace {

// Sample standard deviation of integers, from exact integer sums.
double SampleStdDev(std::int64_t n, std::int64_t sum, std::int64_t sumSquares)
{
    if (n < 2) return 0.0;
    // Samples 127 and 128: 2*32513 - 255*255 = 1, divided by 2*1 gives a deviation of about 0.71,
    // which is quiet. The sums stay well inside 64 bits for a block.
    const std::int64_t numerator = n * sumSquares - sum * sum;  // n^2 times the population variance
    return std::sqrt(static_cast<double>(numerator) / static_cast<double>(n * (n - 1)));
}

}  // namespace

bool IsQuietBlock(std::span<const std::uint8_t> samples)
{
    std::int64_t sum = 0;
    std::int64_t squares = 0;
    for (std::uint8_t s : samples) {
        sum += s;
        squares += std::int64_t(s) * s;
    }
    // Compared after rounding to float, so a deviation just under 1.0 in double that rounds to
    // 1.0f is not quiet.
    const auto sd = static_cast<float>(SampleStdDev(static_cast<std::int64_t>(samples.size()), sum, squares));
    return sd < 1.0f;
}

bool IsPeriodicSignal(std::span<const std::uint8_t> samples)
{
    const int n = static_cast<int>(samples.size());
    int crossings[kBlockSamples / 12 + 2];
    int count = 0;
    bool armed = false;
    int skipped = 0;
    for (int i = 1; i + 1 < n; ++i) {
        // After each crossing the next 11 samples are skipped, so two crossings are at least 12
        // samples apart.
        if (armed && skipped <= 10) {
            ++skipped;
            continue;
        }
        armed = false;
        skipped = 0;
        // Compared with 127.0: the samples themselves are never between.
        if (samples[i - 1] < 127 && samples[i + 1] > 127) {
            if (count < static_cast<int>(std::size(crossings))) crossings[count++] = i;
            armed = true;
        }
    }
    const int m = count - 2;  // gaps used: the last one is left out
    // More than 10 gaps are needed, that is at least 13 crossings; a deviation of exactly 0 is
    // rejected too.
    if (m <= 10) return false;
    std::int64_t sum = 0;
    std::int64_t squares = 0;
    for (int k = 0; k < m; ++k) {
        const std::int64_t gap = crossings[k + 1] - crossings[k];
        sum += gap;
        squares += gap * gap;
    }
    const double d = SampleStdDev(m, sum, squares);
    return d > 0.0 && d <= 1.0;
}

int WindowBlocksFor(int discTimeSec, int sampleRate)
{
    const float blockSeconds = static_cast<float>(kBlockSamples) / static_cast<float>(sampleRate);
    const double blocks = static_cast<double>(discTimeSec) / static_cast<double>(blockSeconds);
    const int saved = std::fegetround();
    // nearbyint follows the current rounding mode, so nearest-even is set for this call and the
    // caller's mode is restored after it; 30 s at 8000 Hz gives about 156.25, rounded to 156.
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(blocks);
    std::fesetround(saved);
    return static_cast<int>(rounded);
}

void TQuietWindow::Reset(int windowBlocks)
{
    history_.assign(static_cast<std::size_t>(windowBlocks > 0 ? windowBlocks : 0), 0);
    count_ = 0;
    head_ = 0;
    sum_ = 0;
}

TBlockVerdict TQuietWindow::AnalyseBlock(std::span<const std::uint8_t> block)
{
    const std::uint8_t quiet = IsQuietBlock(block) ? 1 : 0;
    const int w = WindowBlocks();
    if (count_ < w) {
        // Filling: no silence verdict before W blocks have been judged.
        history_[static_cast<std::size_t>(count_)] = quiet;
        sum_ += quiet;
        ++count_;
        // When the window fills, head_ wraps to 0, the oldest slot; the block that fills it still
        // gets no silence verdict.
        head_ = count_ % w;
    } else if (w > 0) {
        sum_ += quiet - history_[static_cast<std::size_t>(head_)];
        history_[static_cast<std::size_t>(head_)] = quiet;
        head_ = (head_ + 1) % w;
        // With W = 52 the threshold is 44.2, so 45 quiet blocks of the last 52 are needed. With W
        // = 0 neither branch runs and only the periodic test is made.
        if (sum_ >= w * 0.85) return TBlockVerdict::Silence;
    }
    return IsPeriodicSignal(block) ? TBlockVerdict::Periodic : TBlockVerdict::Neither;
}

}  // namespace qvr
