/*
 * Tests TDleFilter, which splits modem voice bytes, one at a time, into data and DLE events, and
 * TConnectReplySkip, which drops a CONNECT reply only when it comes first. Results must not depend
 * on how the bytes are split across arrivals, and TDleFilter must end each case with nothing
 * pending.
 */
#include "engine/DleFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvr;

namespace {

struct Result {
    std::vector<std::uint8_t> data;
    std::string events;
};

Result Filter(TDleFilter& f, const std::vector<std::vector<std::uint8_t>>& arrivals, Result r = {})
{
    for (const auto& arrival : arrivals) {
        for (std::uint8_t b : arrival) {
            f.Feed(b, [&](std::uint8_t d) { r.data.push_back(d); }, [&](std::uint8_t e) { r.events += char(e); });
        }
    }
    return r;
}

TEST(DleFilter, ShieldedBytesAndEventsInAnySplit)
{
    struct Case {
        const char* name;
        std::vector<std::vector<std::uint8_t>> arrivals;
        std::vector<std::uint8_t> data;
        std::string events;
    };
    // DLE is 0x10. A doubled DLE is one data byte, and DLE with a letter is an event. DLE SUB
    // (0x1A) gives two DLE data bytes, and DLE ETX (0x03) is the end-of-data event.
    const std::vector<Case> cases = {
        {"plain bytes pass", {{1, 2, 3}}, {1, 2, 3}, ""},
        {"a doubled DLE is one data byte", {{1, 0x10, 0x10, 2}}, {1, 0x10, 2}, ""},
        {"DLE and a letter is an event", {{1, 0x10, 'b', 2}}, {1, 2}, "b"},
        {"a DLE at the end of an arrival waits", {{1, 0x10}, {0x10, 2}}, {1, 0x10, 2}, ""},
        {"an event split over arrivals", {{0x10}, {'d', 9}}, {9}, "d"},
        {"four DLE are two data bytes", {{0x10, 0x10, 0x10, 0x10}}, {0x10, 0x10}, ""},
        {"DLE SUB is two data bytes", {{1, 0x10, 0x1A, 2}}, {1, 0x10, 0x10, 2}, ""},
        {"DLE SUB split over arrivals", {{0x10}, {0x1A, 0x10, 0x10}}, {0x10, 0x10, 0x10}, ""},
        {"end of data", {{5, 0x10, 0x03}}, {5}, "\x03"},
    };
    for (const Case& c : cases) {
        TDleFilter f;
        const Result r = Filter(f, c.arrivals);
        EXPECT_EQ(r.data, c.data) << c.name;
        EXPECT_EQ(r.events, c.events) << c.name;
        // Checks that no half-read DLE is left waiting when the bytes run out.
        EXPECT_FALSE(f.Pending()) << c.name;
    }
}

}  // namespace

#include "engine/ConnectReplySkip.h"

namespace {

TEST(ConnectReplySkip, DropsTheReplyOnlyWhenItComesFirst)
{
    struct Case {
        const char* name;
        std::string input;
        std::string output;
    };
    // Voice that starts like the reply but differs ("CONNEXT"), or a lone CR followed by voice,
    // must pass through unchanged.
    const std::vector<Case> cases = {
        {"the reply, then voice", std::string("\r\nCONNECT\r\n\x80\x81", 13), "\x80\x81"},
        {"voice at once", "\x80\x81\r\nCONNECT\r\n", "\x80\x81\r\nCONNECT\r\n"},
        {"voice that starts like the reply", "\r\nCONNEXT", "\r\nCONNEXT"},
        {"a lone CR of voice", "\r\x80", "\r\x80"},
    };
    for (const Case& c : cases) {
        TConnectReplySkip skip;
        std::string out;
        for (char ch : c.input) skip.Feed(static_cast<std::uint8_t>(ch), [&](std::uint8_t b) { out += char(b); });
        EXPECT_EQ(out, c.output) << c.name;
    }
}

}  // namespace
