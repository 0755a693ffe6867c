/*
 * Checks that text triggers, each added with a pattern and a case flag, report their handle every
 * time the pattern appears in fed bytes, even when split over several feeds. Removing a trigger
 * silences it, and a new one gets a fresh handle.
 */
#include "engine/serial/DataTriggers.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qvr;

namespace {

// Joins the handles each Feed returns, in feed order, so a match that spans chunks shows up once.
std::vector<TTriggerHandle> FeedAll(TDataTriggers& t, std::initializer_list<const char*> chunks)
{
    std::vector<TTriggerHandle> all;
    for (const char* c : chunks) {
        const auto got = t.Feed(QByteArray(c));
        all.insert(all.end(), got.begin(), got.end());
    }
    return all;
}

TEST(DataTriggers, MatchesAcrossArrivalsAndCases)
{
    TDataTriggers t;
    const TTriggerHandle any = t.Add("OK", true);
    const TTriggerHandle exact = t.Add("OK", false);
    ASSERT_NE(any, 0);
    ASSERT_NE(any, exact);
    using V = std::vector<TTriggerHandle>;
    EXPECT_EQ(FeedAll(t, {"\r\no", "k\r\n"}), V{any});
    EXPECT_EQ(FeedAll(t, {"\r\nO", "", "K\r\n"}), (V{any, exact}));
    EXPECT_EQ(FeedAll(t, {"Ok oK"}), (V{any, any}));
    // Each occurrence reports every matching trigger in the order they were added.
    EXPECT_EQ(FeedAll(t, {"OKOK"}), (V{any, exact, any, exact}));
    // The '\r' between the letters breaks the pattern, so nothing matches.
    EXPECT_EQ(FeedAll(t, {"O", "\r", "K"}), V{});
}

TEST(DataTriggers, RemovedTriggersStaySilentAndHandlesAreNotReusedWhileLive)
{
    TDataTriggers t;
    const TTriggerHandle a = t.Add("RING", true);
    const TTriggerHandle b = t.Add("ring", true);
    EXPECT_EQ(t.Feed("ring").size(), 2u);
    EXPECT_TRUE(t.Remove(a));
    // A handle can be removed only once; the second attempt returns false.
    EXPECT_FALSE(t.Remove(a));
    EXPECT_EQ(t.Feed("RING"), std::vector<TTriggerHandle>{b});
    const TTriggerHandle c = t.Add("x", false);
    EXPECT_NE(c, b);
    // An empty pattern is refused with std::invalid_argument.
    EXPECT_THROW(t.Add("", true), std::invalid_argument);
}

}  // namespace
