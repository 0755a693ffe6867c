#include "engine/SampleOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

using namespace qvr;

namespace {

// A quarter second at 8000 samples per second, as the line's signal in
// [-1, 1].
using TSignal = std::function<double(int)>;

double Noise(int i)
{
    std::uint32_t x = static_cast<std::uint32_t>(i) * 2654435761u + 12345u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return (x % 2001) / 1000.0 - 1.0;
}

double Sine(double hz, int i)
{
    return std::sin(2 * std::numbers::pi * hz * i / 8000.0);
}

const TSignal kLineNoise = [](int i) { return 0.012 * Noise(i); };
const TSignal kDigitalSilence = [](int) { return 0.0; };
const TSignal kSpeech = [](int i) {
    const double envelope = 0.2 + 0.8 * std::abs(std::sin(2 * std::numbers::pi * 3.1 * i / 8000.0));
    return envelope * (0.35 * Sine(170 + 20 * Sine(2, i), i) + 0.15 * Sine(710, i) + 0.05 * Sine(1900, i)) +
           0.005 * Noise(i);
};
const TSignal kDialTone = [](int i) { return 0.25 * (Sine(350, i) + Sine(440, i)); };
// Loud enough to overflow: a tone at three times full scale cut off at the
// rails, a square wave whose edges jump half the range at once.
const TSignal kClipping = [](int i) { return std::clamp(3.0 * Sine(425, i), -1.0, 1.0); };
// Full scale and high: steps of half the range between samples.
const TSignal kLoudHighTone = [](int i) { return Sine(1900, i); };
const TSignal kFullScaleNoise = [](int i) { return Noise(i); };

// The samples of `signal` in one order, 8 bits or 16 bits little-endian.
std::vector<std::uint8_t> Encode(const TSignal& signal, int bits, TSampleOrder order, int samples = 2000)
{
    std::vector<std::uint8_t> out;
    const long top = bits == 8 ? 127 : 32767;
    for (int i = 0; i < samples; ++i) {
        long v = std::clamp(std::lround(signal(i) * (top + 1)), -top - 1, top);
        if (order == TSampleOrder::Unsigned) v += top + 1;
        const auto u = static_cast<std::uint32_t>(v);
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        if (bits == 16) out.push_back(static_cast<std::uint8_t>((u >> 8) & 0xFF));
    }
    return out;
}

TEST(SampleOrder, TheStartOfACallTellsItsOrderOrSaysItCannot)
{
    struct Case {
        const char* name;
        const TSignal& signal;
        bool tells;  // false: Unsure, whichever order it comes in
    };
    const Case cases[] = {
        {"line noise", kLineNoise, true},           {"digital silence", kDigitalSilence, true},
        {"speech", kSpeech, true},                  {"dial tone", kDialTone, true},
        {"clipping", kClipping, false},             {"a loud high tone", kLoudHighTone, false},
        {"noise over the whole range", kFullScaleNoise, false},
    };
    for (const Case& c : cases) {
        for (int bits : {8, 16}) {
            for (TSampleOrder order : {TSampleOrder::Signed, TSampleOrder::Unsigned}) {
                const bool isSigned = order == TSampleOrder::Signed;
                SCOPED_TRACE(testing::Message() << c.name << ", " << bits << " bits, " << (isSigned ? "signed" : "unsigned"));
                EXPECT_EQ(JudgeSampleOrder(Encode(c.signal, bits, order), bits), c.tells ? order : TSampleOrder::Unsure);
            }
        }
    }
}

TEST(SampleOrder, ATooShortStartTellsNothing)
{
    EXPECT_EQ(JudgeSampleOrder(Encode(kSpeech, 8, TSampleOrder::Signed, 300), 8), TSampleOrder::Unsure);
    // An odd byte at the end of 16-bit data is not half a sample.
    std::vector<std::uint8_t> odd = Encode(kSpeech, 16, TSampleOrder::Unsigned);
    odd.push_back(0x00);
    EXPECT_EQ(JudgeSampleOrder(odd, 16), TSampleOrder::Unsigned);
}

TEST(SampleOrder, ACodingNameStatesItsOrderOrLeavesItOpen)
{
    struct Case {
        const char* name;
        const char* cmid;
        TSampleOrder stated;
    };
    const Case cases[] = {
        {"SIGNED PCM", "\"SIGNED PCM\"", TSampleOrder::Signed},
        {"SIGNED PCM", "16-BIT SIGNED LINEAR", TSampleOrder::Signed},
        {"UNSIGNED PCM", "\"UNSIGNED PCM\"", TSampleOrder::Unsigned},
        {"UNSIGNED PCM", "8-bit unsigned linear", TSampleOrder::Unsigned},
        {"UNSIGNED PCM", "", TSampleOrder::Unsigned},
        {"UNSIGNED PCM", "\"8-BIT LINEAR\"", TSampleOrder::Unsure},
        {"UNSIGNED PCM", "16-bit linear", TSampleOrder::Unsure},
        {"ULAW", "\"8-BIT ULAW\"", TSampleOrder::Unsure},
    };
    for (const Case& c : cases) {
        TCompressionRec rec;
        rec.Name = QString::fromLatin1(c.name);
        rec.cmid = QString::fromLatin1(c.cmid);
        EXPECT_EQ(StatedSampleOrder(rec), c.stated) << c.name << " / " << c.cmid;
    }
}

}  // namespace
