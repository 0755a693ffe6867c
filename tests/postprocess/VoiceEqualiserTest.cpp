// The voice equaliser over PCM in memory: levels, window classes, their
// smoothing, and which runs of speech are raised by how much.

#include "postprocess/VoiceEqualiser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace qvr;

namespace {

using TPcm = std::vector<std::uint8_t>;

// Windows of 200 samples alternating 127 + h and 127 - h (level h; 0 is
// silence), then `tail`.
TPcm Windows(std::initializer_list<int> levels, std::initializer_list<int> tail = {127})
{
    TPcm pcm;
    for (int h : levels)
        for (int i = 0; i < 200; ++i) pcm.push_back(static_cast<std::uint8_t>(127 + (i % 2 ? -h : h)));
    for (int b : tail) pcm.push_back(static_cast<std::uint8_t>(b));
    return pcm;
}

TEST(MeanLevel, IsAccumulatedInSinglePrecision)
{
    EXPECT_EQ(MeanLevelBytes(TPcm(200, 128)), 1.0f);
    EXPECT_EQ(MeanLevelBytes(TPcm(200, 129)), 2.0f);
    EXPECT_EQ(MeanLevel(std::vector<double>(200, 126.0)), 1.0f);
    EXPECT_EQ(MeanLevelBytes(TPcm{}), 0.0f);

    // Past 2^24 a single-precision total no longer takes every 127 whole:
    // the mean of 200000 samples at 0 falls short of 127.
    float total = 0;
    for (int i = 0; i < 200000; ++i) total += 127.0f;
    const auto expected = static_cast<float>(double(total) / 200000);
    ASSERT_NE(expected, 127.0f);
    EXPECT_EQ(MeanLevelBytes(TPcm(200000, 0)), expected);
    EXPECT_EQ(MeanLevel(std::vector<double>(200000, 0.0)), expected);
}

TEST(EqualiseVoice, ClassifiesAWindowOnlyOnceTheSampleAfterItExists)
{
    struct TCase {
        std::size_t Size;
        int Sample;
        std::string Classes;
    };
    for (const TCase& c : {TCase{201, 128, std::string("\0S", 2)}, TCase{201, 126, std::string("\0S", 2)},
                           TCase{201, 129, std::string("\0V", 2)}, TCase{201, 125, std::string("\0V", 2)},
                           TCase{200, 129, std::string("\0", 1)}, TCase{400, 129, std::string("\0V", 2)},
                           TCase{401, 129, std::string("\0VV", 3)}, TCase{0, 129, std::string("\0", 1)}}) {
        TPcm pcm(c.Size, static_cast<std::uint8_t>(c.Sample));
        const TEqualisation e = EqualiseVoice(pcm);
        EXPECT_EQ(e.Classes, c.Classes) << c.Size << " samples at " << c.Sample;
        EXPECT_EQ(e.Windows, c.Classes.size() - 1);
    }
}

TEST(SmoothWindowClasses, SeesEachChangeAtTheNextWindow)
{
    struct TCase {
        const char* Before;
        const char* After;
    };
    for (const TCase& c : {TCase{"SVSVVS", "SSSVVS"}, TCase{"VSVSV", "VVVVV"}, TCase{"SVSVS", "SSSSS"},
                           TCase{"VSSV", "VSSV"}, TCase{"SVVS", "SVVS"}, TCase{"V", "V"}, TCase{"", ""}}) {
        std::string classes = std::string(1, '\0') + c.Before;
        SmoothWindowClasses(classes);
        EXPECT_EQ(classes, std::string(1, '\0') + c.After) << c.Before;
    }
}

TEST(EqualiseVoice, AnIsolatedVoiceWindowIsNoRun)
{
    TPcm pcm = Windows({0, 5, 0, 5, 5, 0});
    const TEqualisation e = EqualiseVoice(pcm);
    EXPECT_EQ(e.Classes, std::string("\0SSSVVS", 7));
    ASSERT_EQ(e.Runs.size(), 1u);
    EXPECT_EQ(e.Runs[0].First, 600u);   // window 4
    EXPECT_EQ(e.Runs[0].Last, 1000u);   // the sample after window 5
}

// Silence, a quiet run of speech at level 10, silence (two windows: one
// would be smoothed into voice), a loud run at 30, silence: the average
// voice level is 20.
TPcm QuietThenLoud()
{
    TPcm pcm = Windows({0, 10, 10, 0, 0, 30, 30, 0});
    pcm[600] = 137;   // the sample after the quiet run: its level stays 10
    pcm[1400] = 157;  // likewise for the loud run
    return pcm;
}

TEST(EqualiseVoice, RaisesARunAtHalfTheAverageBy2Point6AndLeavesALoudOneAlone)
{
    const TPcm before = QuietThenLoud();
    TPcm pcm = before;
    const TEqualisation e = EqualiseVoice(pcm);
    EXPECT_EQ(e.AverageVoiceLevel, 20.0f);
    ASSERT_EQ(e.Runs.size(), 2u);
    EXPECT_EQ(e.Runs[0].Level, 10.0f);
    EXPECT_EQ(e.Runs[0].Gain, 2.6f);
    EXPECT_EQ(e.Runs[1].Gain, 0.0f) << "at or above the average";
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        int want = before[i];
        if (i >= 200 && i <= 600) want = before[i] == 137 ? 153 : 101;  // 10 x 2.6 = 26
        ASSERT_EQ(pcm[i], want) << "sample " << i;
    }
}

TEST(EqualiseVoice, ASecondApplyMeasuresTheAverageAnew)
{
    TPcm pcm = QuietThenLoud();
    EqualiseVoice(pcm);
    const TEqualisation again = EqualiseVoice(pcm);
    EXPECT_EQ(again.AverageVoiceLevel, 28.0f);  // (26 + 26 + 30 + 30) / 4
    ASSERT_EQ(again.Runs.size(), 2u);
    EXPECT_EQ(pcm[200], 163);  // 26 x 28 / 26 x 1.3 = 36.4
    EXPECT_EQ(pcm[1000], 157);
}

TEST(EqualiseVoice, LeavesSpeechThatNeverPausesAsItIs)
{
    const TPcm before = Windows({10, 30, 10, 30, 20}, {137});
    TPcm pcm = before;
    const TEqualisation e = EqualiseVoice(pcm);
    EXPECT_EQ(e.Classes, std::string("\0VVVVV", 6));
    EXPECT_TRUE(e.Runs.empty());
    EXPECT_EQ(pcm, before);
}

TEST(EqualiseVoice, ARunEndingAtTheLastClassifiedWindowTakesTheSampleAfterIt)
{
    const TPcm before = Windows({0, 10, 10}, {129});
    TPcm pcm = before;
    const TEqualisation e = EqualiseVoice(pcm);
    ASSERT_EQ(e.Runs.size(), 1u);
    EXPECT_EQ(e.Runs[0].First, 200u);
    EXPECT_EQ(e.Runs[0].Last, 600u);
    // Level 4002 / 401 against an average of 10: gain 1.3026.
    EXPECT_EQ(pcm[199], 127);
    EXPECT_EQ(pcm[200], 140);
    EXPECT_EQ(pcm[201], 114);
    EXPECT_EQ(pcm[600], 130);
}

TEST(EqualiseVoice, LeavesRecordingsWithoutVoiceOrWindowsAsTheyAre)
{
    for (const TPcm& before : {TPcm{}, TPcm(1, 200), TPcm(200, 200), TPcm(1001, 127), TPcm(1001, 128)}) {
        TPcm pcm = before;
        std::vector<int> progress;
        const TEqualisation e = EqualiseVoice(pcm, [&](int p) { progress.push_back(p); });
        EXPECT_EQ(pcm, before) << before.size() << " samples";
        EXPECT_TRUE(e.Runs.empty());
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), 100);
    }
}

TEST(EqualiseVoice, ProgressRunsFromTheClassificationsHalfToTheEqualisingsHalf)
{
    TPcm pcm = QuietThenLoud();
    std::vector<int> progress;
    EqualiseVoice(pcm, [&](int p) { progress.push_back(p); });
    // Eight windows of 1601 samples, then a search for each run and the last
    // one; 12.5 and 62.5 round to the even neighbour.
    const std::vector<int> want = {6, 12, 18, 25, 31, 37, 43, 50, 56, 81, 100};
    EXPECT_EQ(progress, want);
}

}  // namespace
