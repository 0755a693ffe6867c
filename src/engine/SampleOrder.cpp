#include "engine/SampleOrder.h"

#include <cstdlib>

namespace qvr {

namespace {

// Fewer samples than this (50 ms at 8000/s) say too little.
constexpr std::size_t kMinSamples = 400;
// Crossings of a centre needed to trust them: a quarter second of speech
// or of any tone has hundreds, a start that hardly moves has none.
constexpr int kMinCrossings = 16;
// The winning centre must be crossed this many times more often.
constexpr int kMargin = 8;

}  // namespace

TSampleOrder JudgeSampleOrder(std::span<const std::uint8_t> start, int bits)
{
    if (bits != 8 && bits != 16) return TSampleOrder::Unsure;
    const std::size_t width = bits / 8;
    const std::size_t count = start.size() / width;
    if (count < kMinSamples) return TSampleOrder::Unsure;
    const long range = 1L << bits;
    const long half = range / 2;
    const long quarter = range / 4;
    const long quietBand = range / 32;  // a quiet line stays this close to its centre
    auto sample = [&](std::size_t i) -> long {
        if (width == 1) return start[i];
        return start[2 * i] | (long(start[2 * i + 1]) << 8);
    };

    // A crossing from one half of the range into the other is a small step
    // either across the middle (the centre of offset binary, where two's
    // complement wraps from its highest value to its lowest) or across the
    // ends (the centre of two's complement, where offset binary wraps).
    // Steps too wide to say which (a loud high tone, clipping) count for
    // neither.
    int acrossMiddle = 0;
    int acrossEnds = 0;
    std::size_t nearMiddle = 0;
    std::size_t nearEnds = 0;
    long previous = sample(0);
    for (std::size_t i = 0; i < count; ++i) {
        const long v = sample(i);
        if (std::labs(v - half) <= quietBand) ++nearMiddle;
        if (v <= quietBand || v >= range - quietBand) ++nearEnds;
        if ((v < half) != (previous < half)) {
            const long direct = std::labs(v - previous);
            if (direct <= quarter) ++acrossMiddle;
            else if (range - direct <= quarter) ++acrossEnds;
        }
        previous = v;
    }

    if (acrossMiddle + acrossEnds >= kMinCrossings) {
        if (acrossEnds >= kMargin * acrossMiddle) return TSampleOrder::Signed;
        if (acrossMiddle >= kMargin * acrossEnds) return TSampleOrder::Unsigned;
        return TSampleOrder::Unsure;
    }
    // A start that hardly moves: a quiet line sits at its centre.
    if (nearEnds == count) return TSampleOrder::Signed;
    if (nearMiddle == count) return TSampleOrder::Unsigned;
    return TSampleOrder::Unsure;
}

TSampleOrder StatedSampleOrder(const TCompressionRec& coding)
{
    if (coding.Name.Equals("SIGNED PCM")) return TSampleOrder::Signed;
    if (!coding.Name.Equals("UNSIGNED PCM")) return TSampleOrder::Unsure;
    // "UNSIGNED PCM" is also what a bare "LINEAR" coding is listed as.
    const QString name = coding.cmid.Text().toUpper();
    if (name.contains(QLatin1String("LINEAR")) && !name.contains(QLatin1String("SIGNED"))) return TSampleOrder::Unsure;
    return TSampleOrder::Unsigned;
}

TSampleOrder UsualSampleOrder(int bits)
{
    return bits == 16 ? TSampleOrder::Signed : TSampleOrder::Unsigned;
}

}  // namespace qvr
