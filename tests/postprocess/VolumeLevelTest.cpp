// The volume change over PCM in memory, and the 256-entry tables both
// post-processing passes run through.

#include "postprocess/SampleScale.h"
#include "postprocess/VolumeLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

using namespace qvr;

namespace {

// (b - 127) x factor rounded to nearest, halves to even, + 127, clamped:
// worked out with floor and an explicit look at the half, not the rounding
// mode the code relies on.
int ByFormula(int b, double factor)
{
    const double v = (b - 127) * factor;
    const double below = std::floor(v);
    const double rest = v - below;
    double rounded = below;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0)) rounded = below + 1;
    return std::clamp(static_cast<int>(rounded) + 127, 0, 255);
}

std::vector<std::uint8_t> EveryByte()
{
    std::vector<std::uint8_t> all(256);
    std::iota(all.begin(), all.end(), 0);
    return all;
}

TEST(ScaleTable, EqualsTheFormulaForEveryByteAndFactor)
{
    std::vector<double> factors;
    for (int p = kVolumeMinPercent; p <= kVolumeMaxPercent; ++p) factors.push_back(1 + p / 100.0);
    // Equaliser gains: single-precision values above 1.3, some of them
    // putting products on a half.
    for (float gain : {1.3f, 2.6f, 1.5f, 2.5f, 3.0f, 1.30325f, 7.77f, 12.5f, 100.0f}) factors.push_back(gain);
    for (double factor : factors) {
        const auto table = ScaleTable(factor);
        for (int b = 0; b < 256; ++b) ASSERT_EQ(table[b], ByFormula(b, factor)) << "byte " << b << " factor " << factor;
    }
}

TEST(ApplyVolume, EveryByteAtEverySliderPositionFollowsTheFormula)
{
    for (int p = kVolumeMinPercent; p <= kVolumeMaxPercent; ++p) {
        auto pcm = EveryByte();
        ApplyVolume(pcm, p);
        for (int b = 0; b < 256; ++b) ASSERT_EQ(pcm[b], ByFormula(b, 1 + p / 100.0)) << "byte " << b << " at " << p;
    }
}

struct TVolumeCase {
    int Percent;
    int Passes;
    int Before;
    int After;
};

class VolumeCases : public testing::TestWithParam<TVolumeCase> {};

TEST_P(VolumeCases, ChangeTheByteAsTheSliderSays)
{
    const TVolumeCase& c = GetParam();
    std::vector<std::uint8_t> pcm(1, static_cast<std::uint8_t>(c.Before));
    for (int i = 0; i < c.Passes; ++i) ApplyVolume(pcm, c.Percent);
    EXPECT_EQ(pcm[0], c.After);
}

INSTANTIATE_TEST_SUITE_P(
    TheSlidersEnds, VolumeCases,
    testing::Values(TVolumeCase{0, 1, 0, 0}, TVolumeCase{0, 1, 200, 200}, TVolumeCase{0, 1, 255, 255},
                    // +100: 2 x 73 + 127 = 273 is clamped; 2 x -27 + 127 = 73.
                    TVolumeCase{100, 1, 200, 255}, TVolumeCase{100, 1, 100, 73}, TVolumeCase{100, 1, 127, 127},
                    TVolumeCase{100, 1, 128, 129},
                    // -50: 1.5 and 2.5 both round to 2; -63.5 to -64.
                    TVolumeCase{-50, 1, 130, 129}, TVolumeCase{-50, 1, 132, 129}, TVolumeCase{-50, 1, 0, 63},
                    // Twice at +100: four times the distance from 127, clamped each time.
                    TVolumeCase{100, 2, 130, 139}, TVolumeCase{100, 2, 100, 19}, TVolumeCase{100, 2, 160, 255},
                    TVolumeCase{100, 2, 120, 99}, TVolumeCase{-50, 2, 0, 95}));

TEST(ApplyVolume, ReportsEachHundredthBeforeTheSampleItCounted)
{
    struct TProgressCase {
        std::size_t Size;
        std::size_t Reports;
    };
    for (const TProgressCase c : {TProgressCase{0, 0}, TProgressCase{1, 0}, TProgressCase{99, 0},
                                  TProgressCase{100, 100}, TProgressCase{250, 125}, TProgressCase{1000, 100},
                                  TProgressCase{1099, 109}}) {
        std::vector<std::uint8_t> pcm(c.Size, 137);
        const std::size_t every = c.Size / 100;
        std::vector<int> reports;
        ApplyVolume(pcm, 100, [&](int percent) {
            // Sample i = the count of reports x every - 1: those before it
            // are changed, it and those after not yet.
            const std::size_t i = (reports.size() + 1) * every - 1;
            EXPECT_EQ(pcm[i - (i > 0 ? 1 : 0)], i > 0 ? 147 : 137) << c.Size;
            EXPECT_EQ(pcm[i], 137) << c.Size;
            reports.push_back(percent);
            EXPECT_EQ(percent, std::nearbyint(static_cast<double>(i) / double(c.Size) * 100)) << c.Size;
        });
        EXPECT_EQ(reports.size(), c.Reports) << "a stream of " << c.Size << " bytes";
        for (std::uint8_t b : pcm) ASSERT_EQ(b, 147) << "every byte is processed, " << c.Size;
    }
}

}  // namespace
