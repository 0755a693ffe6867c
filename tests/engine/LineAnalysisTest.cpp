#include "engine/LineAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace qvr;

namespace {

using Block = std::vector<std::uint8_t>;

Block Constant(std::uint8_t v)
{
    return Block(kBlockSamples, v);
}

Block Alternating(std::uint8_t a, std::uint8_t b)
{
    Block s(kBlockSamples);
    for (int i = 0; i < kBlockSamples; ++i) s[i] = i % 2 ? b : a;
    return s;
}

// A wave whose rising crossings of the mid level fall at the given gaps,
// one cycle per gap: below 127 in the first half of the cycle, above after.
Block Crossings(const std::vector<int>& gaps)
{
    Block s(kBlockSamples, 100);
    int at = 0;
    for (std::size_t k = 0; at < kBlockSamples; ++k) {
        const int g = gaps[k % gaps.size()];
        for (int j = 0; j < g && at + j < kBlockSamples; ++j) s[at + j] = j < g / 2 ? 100 : 160;
        at += g;
    }
    return s;
}

Block Noise()
{
    Block s(kBlockSamples);
    std::uint32_t x = 12345;
    for (auto& v : s) {
        x = x * 1664525u + 1013904223u;
        v = static_cast<std::uint8_t>(x >> 24);
    }
    return s;
}

Block Tone(double hz, double amplitude = 60)
{
    Block s(kBlockSamples);
    for (int i = 0; i < kBlockSamples; ++i)
        s[i] = static_cast<std::uint8_t>(128 + std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / 8000)));
    return s;
}

TEST(LineAnalysis, QuietBlocks)
{
    EXPECT_TRUE(IsQuietBlock(Constant(128)));
    EXPECT_TRUE(IsQuietBlock(Alternating(128, 129))) << "standard deviation about 0.5";
    EXPECT_FALSE(IsQuietBlock(Alternating(127, 129))) << "standard deviation just above 1";
    EXPECT_FALSE(IsQuietBlock(Noise()));
}

TEST(LineAnalysis, PeriodicSignals)
{
    struct Case {
        const char* name;
        Block block;
        bool periodic;
    };
    const std::vector<Case> cases = {
        {"crossings exactly every 19 samples: spread 0", Crossings({19}), false},
        {"18 and 19 mixed", Crossings({18, 19}), true},
        {"gaps of 16, 26 and 30: spread too wide", Crossings({12, 20, 40}), false},
        {"noise", Noise(), false},
        {"silence", Constant(128), false},
        {"fewer than 13 crossings", Crossings({150, 151}), false},
        {"a 425 Hz busy tone", Tone(425), true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPeriodicSignal(c.block), c.periodic) << c.name;
}

TEST(LineAnalysis, TwelveCrossingsAreNotEnoughThirteenAre)
{
    // Gaps of 18 and 19 spread over the block: 12 crossings leave 10 gaps
    // used, 13 leave 11.
    auto withCrossings = [](int count) {
        Block s(kBlockSamples, 100);
        for (int k = 0; k < count; ++k) {
            const int at = 1 + k * 18 + k / 2;  // gaps 18, 19, 18, 19...
            for (int j = 0; j < 9; ++j) s[at + 1 + j] = 160;
        }
        return s;
    };
    EXPECT_FALSE(IsPeriodicSignal(withCrossings(12)));
    EXPECT_TRUE(IsPeriodicSignal(withCrossings(13)));
}

TEST(LineAnalysis, WindowLength)
{
    EXPECT_EQ(WindowBlocksFor(10, 8000), 52);
    EXPECT_EQ(WindowBlocksFor(1, 8000), 5);
    EXPECT_EQ(WindowBlocksFor(30, 8000), 156);
    EXPECT_EQ(WindowBlocksFor(10, 7200), 47);
    EXPECT_EQ(WindowBlocksFor(10, 11025), 72);
}

TEST(LineAnalysis, SilenceNeedsAFullWindowAnd85PercentQuiet)
{
    const Block quiet = Constant(128);
    const Block speech = Noise();
    for (int quietBlocks : {44, 45}) {
        TQuietWindow w;
        w.Reset(52);
        // Fill the window with speech, then quiet blocks come in.
        for (int i = 0; i < 52; ++i) EXPECT_NE(w.AnalyseBlock(speech), TBlockVerdict::Silence);
        TBlockVerdict last = TBlockVerdict::Neither;
        for (int i = 0; i < quietBlocks; ++i) last = w.AnalyseBlock(quiet);
        EXPECT_EQ(last == TBlockVerdict::Silence, quietBlocks == 45) << quietBlocks;
    }
    TQuietWindow filling;
    filling.Reset(52);
    for (int i = 0; i < 52; ++i) EXPECT_NE(filling.AnalyseBlock(quiet), TBlockVerdict::Silence) << i;
    EXPECT_EQ(filling.AnalyseBlock(quiet), TBlockVerdict::Silence);
    EXPECT_EQ(filling.AnalyseBlock(quiet), TBlockVerdict::Silence) << "stays silent while it stays quiet";
    filling.Clear();
    EXPECT_NE(filling.AnalyseBlock(quiet), TBlockVerdict::Silence) << "an emptied window fills again";
}

}  // namespace
