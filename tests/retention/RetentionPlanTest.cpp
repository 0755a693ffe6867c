// Which recordings retention takes: by age, by size, oldest first, never a
// protected one, never one whose age is unknown.

#include "retention/RetentionPlan.h"

#include <gtest/gtest.h>

using namespace qvr;

namespace {

// A fixed reference time, so each candidate's age is an exact whole number of days whatever the
// real clock says.
const QDateTime kNow(QDate(2026, 6, 30), QTime(12, 0));

// Started `days` days before kNow, with `mb` megabytes of file.
TRetentionCandidate Rec(const char* id, int days, qint64 mb, bool prot = false)
{
    // Sizes are decimal megabytes: Rec("c", 3, 400) has 400,000,000 bytes. An mb of 0 stands for a
    // row with no file.
    return {id, "F", kNow.addDays(-days), mb * 1'000'000, prot};
}

// Maps the plan's indices back to candidate ids in plan order, so a comparison checks both which
// recordings are taken and the order they are taken in.
QStringList Ids(const std::vector<TRetentionCandidate>& c, const std::vector<int>& plan)
{
    QStringList ids;
    for (const int i : plan) ids << c[static_cast<std::size_t>(i)].Id;
    return ids;
}

struct PlanCase {
    const char* name;
    std::vector<TRetentionCandidate> candidates;
    TRetentionPolicy policy;
    QStringList expected;
};

// Makes gtest print only the case name when a parameter is shown in a failure, instead of a dump
// of the struct's bytes.
void PrintTo(const PlanCase& c, std::ostream* os)
{
    *os << c.name;
}

class RetentionPlanTable : public testing::TestWithParam<PlanCase> {};

TEST_P(RetentionPlanTable, TakesWhatThePolicySays)
{
    const PlanCase& c = GetParam();
    EXPECT_EQ(Ids(c.candidates, PlanRetention(c.candidates, c.policy, kNow)), c.expected);
}

// Policies read {MaxAgeDays, MaxBytes}, and {} turns both off. Sizes are worked out case by case.
// Four 400 MB files come to 1.6 GB against a 1 GB limit. Taking "a" (9 days old) leaves 1.2 GB,
// still over, and taking "b" (6 days) leaves 0.8 GB. "edge" is exactly 30 days old and stays. In
// "AgeThenSize", "ancient" goes by age; the 1.6 GB left is still over, so "mid" goes too.
const PlanCase kPlanCases[] = {
    {"Off", {Rec("a", 900, 5)}, {}, {}},
    {"AgeTakesOnlyOlderOnesOldestFirst",
     {Rec("new", 10, 1), Rec("old", 100, 1), Rec("older", 200, 1), Rec("edge", 30, 1)},
     {30, 0},
     {"older", "old"}},
    {"AgeNeverTakesProtected", {Rec("kept", 400, 1, true), Rec("gone", 400, 1)}, {30, 0}, {"gone"}},
    {"SizeTakesOldestUntilUnder",
     {Rec("c", 3, 400), Rec("a", 9, 400), Rec("b", 6, 400), Rec("d", 1, 400)},
     {0, 1'000'000'000},
     {"a", "b"}},
    // Kept recordings fill the folder too, but only others can make room.
    {"SizeCountsProtectedButSkipsThem",
     {Rec("kept", 9, 900, true), Rec("x", 5, 100), Rec("y", 2, 100)},
     {0, 1'000'000'000},
     {"x"}},
    {"SizeSkipsRowsWithoutFile", {Rec("nofile", 9, 0), Rec("big", 5, 2000)}, {0, 1'000'000'000}, {"big"}},
    {"SizeUnderLimitTakesNothing", {Rec("a", 400, 500)}, {0, 1'000'000'000}, {}},
    {"SizeCanStillBeOverWhenOnlyProtectedRemain", {Rec("p", 9, 5000, true)}, {0, 1'000'000'000}, {}},
    // What age took already counts as gone for the size limit.
    {"AgeThenSize",
     {Rec("ancient", 500, 800), Rec("mid", 20, 800), Rec("fresh", 1, 800)},
     {100, 1'000'000'000},
     {"ancient", "mid"}},
};

// The case name becomes the test name, so each name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Cases, RetentionPlanTable, testing::ValuesIn(kPlanCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RetentionPlanTest, AnUndatedRecordingIsNeverTaken)
{
    // QDateTime() is invalid. Even under a 1-day age limit and a 1-byte size limit, this 9 GB
    // recording stays.
    std::vector<TRetentionCandidate> c = {{"undated", "F", QDateTime(), 9'000'000'000, false}, Rec("old", 99, 1)};
    EXPECT_EQ(Ids(c, PlanRetention(c, {1, 1}, kNow)), QStringList{"old"});
}

TEST(RetentionPlanTest, TheTotalReadsAsTheSettingsPageShowsIt)
{
    const std::vector<TRetentionCandidate> c = {Rec("a", 1, 200), Rec("b", 1, 40), Rec("c", 1, 0)};
    // 200 + 40 gives 240 MB with the plural. A single recording takes the singular, even with 0
    // bytes.
    EXPECT_EQ(DescribeTotal(TotalOf(c, {0, 1})), "2 recordings, 240 MB");
    EXPECT_EQ(DescribeTotal(TotalOf(c, {2})), "1 recording, 0 MB");
    EXPECT_EQ(DescribeTotal(TotalOf(c, {})), "0 recordings, 0 MB");
    // A thousand bytes reads as 1 MB, so a non-zero total is not shown as 0 MB.
    EXPECT_EQ(DescribeTotal({1, 1000}), "1 recording, 1 MB");
}

}  // namespace
