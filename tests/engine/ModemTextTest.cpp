#include "engine/ModemText.h"

#include <gtest/gtest.h>

using namespace qvr;

namespace {

TEST(ModemText, ReplyWordsAreWholeLinesInOneOfTheirTwoSpellings)
{
    struct Case {
        const char* text;
        const char* word;
    };
    for (const Case& c : {Case{"\r\nOK\r\n", "ok"}, Case{"\r\nok\n", "ok"}, Case{"OK\r", "ok"},
                          Case{"\r\nOk\r\n", ""}, Case{"\r\nERROR\r\n", "error"}, Case{"Error\r\n", ""},
                          Case{"OK\r\nERROR\r\n", "ok"}, Case{"ERROR\r\nOK\r\n", "ok"},
                          Case{"\r\nCONNECT\r\n", "connect"}, Case{"Connect\r\n", ""}, Case{"RING\r\n", ""},
                          Case{"", ""},
                          // Not yet a line, or a word inside a line: no reply.
                          Case{"\r\nOK", ""}, Case{"ERROR then OK\r\n", ""}, Case{"OK \r\n", ""},
                          Case{"\r\nNAME=BROOKS\r\n", ""}, Case{"\r\nNAME=Cook\r\n", ""},
                          Case{"\r\nNAME=OKAFOR\r\n", ""}, Case{"\r\nNAME=CONNECTICUT MUTUAL\r\n", ""},
                          Case{"\r\nERRM=ERROR READING\r\n", ""}}) {
        EXPECT_EQ(FindReplyWord(c.text), c.word) << c.text;
    }
}

TEST(ModemText, QueryRepliesLoseTheFinalOkAndTheLineEnds)
{
    EXPECT_EQ(QueryReplyText("\r\n+VSM: 128,\"8-BIT LINEAR\",(7200,8000)\r\n\r\nOK\r\n"),
              "+VSM: 128,\"8-BIT LINEAR\",(7200,8000)");
    EXPECT_EQ(QueryReplyText("\r\n0,1,8\r\n\r\n2\r\nOK\r\n"), "0,1,8\r\n\r\n2") << "inner line breaks stay";
    EXPECT_EQ(QueryReplyText("\r\nBOOK OK\r\nok\r\n"), "BOOK OK") << "the OK line, not an OK in the text";
}

TEST(ModemText, ARingIsALineThatBeginsWithRing)
{
    struct Case {
        const char* text;
        bool ring;
    };
    for (const Case& c : {Case{"\r\nRING\r\n", true}, Case{"ring\r", true}, Case{"\r\nRING A\r\n", true},
                          Case{"\r\nRING", false}, Case{"\r\nNAME=SPRINGER\r\n", false},
                          Case{"\r\nNAME=RING\r\n", false}, Case{"\r\nRing\r\n", false}, Case{"", false}}) {
        EXPECT_EQ(HasRingLine(c.text), c.ring) << c.text;
    }
}

TEST(ModemText, CallerValuesRunFromTheEqualsSignToTheEndOfTheText)
{
    struct Case {
        const char* text;
        const char* keyword;
        bool found;
        const char* value;
    };
    for (const Case& c : {Case{"\r\nNMBR = 5551234\r\n", "NMBR", true, "5551234"},
                          Case{"NMBR=5551234\r\nNAME=JOHN DOE\r\n", "NMBR", true, "5551234\r\nNAME=JOHN DOE"},
                          Case{"DATE=0315\r\nNMBR=O\r\n", "NMBR", true, "O"},
                          Case{"nmbr=123", "NMBR", true, "123"},
                          Case{"RING\r\nNMBR", "NMBR", true, "NMBR"},
                          Case{"\r\nERRM=NO DATA\r\n", "ERRM", true, "NO DATA"},
                          Case{"RING\r\n", "NMBR", false, ""}}) {
        QString value;
        EXPECT_EQ(FindCallerValue(c.text, c.keyword, value), c.found) << c.text;
        if (c.found) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

}  // namespace
