/*
 * Checks how modem text is read: which final reply word a response holds, what a query reply says
 * once its OK and outer line ends are removed, which lines are rings, how raw line bytes become
 * text, and how "TAG = value" lines become caller-ID items. Those items are then combined in a
 * block whose caller text is cut to a limit without splitting a character.
 */
#include "engine/CallerIdBlock.h"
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
    // A reply word counts only as a whole line, spelled either all in capitals or all in
    // lowercase, so "Ok", "Error" and "Connect" give "". Where several reply lines appear, OK wins
    // over ERROR in either order, and ERROR wins over CONNECT.
    for (const Case& c : {Case{"\r\nOK\r\n", "ok"}, Case{"\r\nok\n", "ok"}, Case{"OK\r", "ok"},
                          Case{"\r\nOk\r\n", ""}, Case{"\r\nERROR\r\n", "error"}, Case{"Error\r\n", ""},
                          Case{"OK\r\nERROR\r\n", "ok"}, Case{"ERROR\r\nOK\r\n", "ok"},
                          Case{"\r\nCONNECT\r\n", "connect"}, Case{"CONNECT\r\nERROR\r\n", "error"},
                          Case{"Connect\r\n", ""}, Case{"RING\r\n", ""},
                          Case{"", ""},
                          // Not yet a line, or a word inside a line: no reply.
                          Case{"\r\nOK", ""}, Case{"ERROR then OK\r\n", ""}, Case{"OK \r\n", ""},
                          Case{"\r\nNAME=BROOKS\r\n", ""}, Case{"\r\nNAME=Cook\r\n", ""},
                          Case{"\r\nNAME=OKAFOR\r\n", ""}, Case{"\r\nNAME=CONNECTICUT MUTUAL\r\n", ""},
                          Case{"\r\nERRM=ERROR READING\r\n", ""}}) {
        // The NAME= and ERRM= cases hold reply words inside caller-ID values, for example "BROOKS"
        // or "ERROR READING"; these must never be taken as a reply.
        EXPECT_EQ(FindReplyWord(c.text), c.word) << c.text;
    }
}

TEST(ModemText, QueryRepliesLoseTheFinalOkAndTheLineEnds)
{
    // The leading and trailing line ends and the final OK line are removed, but the quotes and
    // parentheses of the reply are kept as they stand.
    EXPECT_EQ(QueryReplyText("\r\n+VSM: 128,\"8-BIT LINEAR\",(7200,8000)\r\n\r\nOK\r\n"),
              "+VSM: 128,\"8-BIT LINEAR\",(7200,8000)");
    EXPECT_EQ(QueryReplyText("\r\n0,1,8\r\n\r\n2\r\nOK\r\n"), "0,1,8\r\n\r\n2") << "inner line breaks stay";
    // The closing line may be the lowercase "ok", and only that line is removed; the "OK" inside
    // "BOOK OK" is text, not a reply.
    EXPECT_EQ(QueryReplyText("\r\nBOOK OK\r\nok\r\n"), "BOOK OK") << "the OK line, not an OK in the text";
}

TEST(ModemText, ARingIsALineThatBeginsWithRing)
{
    struct Case {
        const char* line;
        bool ring;
    };
    // "RING" must begin the line, so "NAME=RING" and "NAME=SPRINGER" are not rings. Mixed case
    // "Ring" fails for the same reason as "Ok", while trailing text such as "RING A" is allowed.
    for (const Case& c : {Case{"RING", true}, Case{"ring", true}, Case{"RING A", true}, Case{"NAME=SPRINGER", false},
                          Case{"NAME=RING", false}, Case{"Ring", false}, Case{"", false}}) {
        EXPECT_EQ(IsRingLine(QString::fromLatin1(c.line)), c.ring) << c.line;
    }
}

TEST(ModemText, ALineIsUtf8WhenItIsValidUtf8AndLatin1Otherwise)
{
    // Bytes that form valid UTF-8 are decoded as UTF-8. A lone 0xFC is not valid UTF-8, so the
    // whole line falls back to Latin-1, and both spellings give the same name.
    EXPECT_EQ(LineText("NAME=J\xC3\xBCrgen"), QStringLiteral("NAME=J\u00FCrgen"));
    EXPECT_EQ(LineText("NAME=J\xFCrgen"), QStringLiteral("NAME=J\u00FCrgen"));
    EXPECT_EQ(LineText("\xE6\x9D\xB1\xE4\xBA\xAC"), QStringLiteral("\u6771\u4EAC"));
    // A three-byte sequence cut to its first two bytes is invalid, so each byte becomes its own
    // Latin-1 character.
    EXPECT_EQ(LineText("\xE6\x9D"), QStringLiteral("\u00E6\u009D")) << "a sequence cut short is no UTF-8";
}

TEST(CallerIdBlock, ItemsAreTagEqualsValueLines)
{
    struct Case {
        const char* line;
        std::optional<TCallerTag> tag;
        const char* value;
    };
    const std::optional<TCallerTag> none;
    // The tag must be the whole word before the first "=", either all capitals or all lowercase,
    // so "NMBRX", "DDN_NMBR" and "Nmbr" are rejected. Spaces around the tag and the value are
    // trimmed, and later "=" signs stay in the value, as in "A = B".
    for (const Case& c : {Case{"NMBR = 5551234", TCallerTag::Number, "5551234"},
                          Case{"NMBR=5551234567", TCallerTag::Number, "5551234567"},
                          Case{"nmbr=123", TCallerTag::Number, "123"},
                          Case{"  NAME = JOHN DOE  ", TCallerTag::Name, "JOHN DOE"},
                          Case{"NAME=", TCallerTag::Name, ""}, Case{"DATE = 0315", TCallerTag::Date, "0315"},
                          Case{"TIME=1152", TCallerTag::Time, "1152"},
                          Case{"ERRM = NO DATA", TCallerTag::Error, "NO DATA"},
                          Case{"NAME=A = B", TCallerTag::Name, "A = B"}, Case{"NMBR", none, ""},
                          Case{"NMBR 5551234", none, ""}, Case{"NMBRX=5", none, ""}, Case{"Nmbr=5", none, ""},
                          Case{"DDN_NMBR=5551234", none, ""}, Case{"RING", none, ""}}) {
        const std::optional<TCallerItem> item = ParseCallerItem(QString::fromLatin1(c.line));
        ASSERT_EQ(item.has_value(), c.tag.has_value()) << c.line;
        if (!item) continue;
        EXPECT_EQ(item->Tag, *c.tag) << c.line;
        EXPECT_EQ(item->Value, c.value) << c.line;
    }
}

TEST(CallerIdBlock, ControlCharactersNeverReachAValue)
{
    // The explicit length of 9 keeps the embedded NUL in the input. NUL and BEL are dropped, tab
    // becomes a space, and C1 controls such as 0x85 and DEL are dropped before the value is
    // trimmed.
    EXPECT_EQ(CleanCallerValue(QString::fromLatin1("555\x00" "1234\x07", 9)), "5551234");
    EXPECT_EQ(CleanCallerValue(QStringLiteral("JOHN\tDOE")), "JOHN DOE");
    EXPECT_EQ(CleanCallerValue(QStringLiteral(" A\u0085B\u007F ")), "AB") << "C1 controls too (Latin-1 0x85)";
    EXPECT_EQ(CleanCallerValue(QStringLiteral("\u6771\u4EAC")), QStringLiteral("\u6771\u4EAC"));
}

TEST(CallerIdBlock, TheCallerIsTheNumberAndTheNameOrTheErrorText)
{
    // A date alone gives no caller text. Text joins the number and the name with a space, while
    // Shown stays empty until a number is set; with only an error item, its text serves for both.
    TCallerIdBlock block;
    block.Set({TCallerTag::Date, "0315"});
    EXPECT_EQ(block.Text(), "");
    block.Set({TCallerTag::Name, "JOHN DOE"});
    EXPECT_EQ(block.Text(), "JOHN DOE");
    EXPECT_EQ(block.Shown(), "") << "no number yet";
    block.Set({TCallerTag::Number, "5551234"});
    EXPECT_EQ(block.Text(), "5551234 JOHN DOE");
    EXPECT_EQ(block.Shown(), "5551234");
    EXPECT_TRUE(block.Has(TCallerTag::Date));
    block.Clear();
    EXPECT_TRUE(block.IsEmpty());
    block.Set({TCallerTag::Error, "NO DATA"});
    EXPECT_EQ(block.Text(), "NO DATA");
    EXPECT_EQ(block.Shown(), "NO DATA");
    // A cut never splits a character written as two.
    const QString text = QString(254, QLatin1Char('x')) + QStringLiteral("\U0001F600");
    // The emoji takes two UTF-16 units at positions 254 and 255, so a limit of 255 drops the whole
    // pair rather than half of it, while 256 fits the text unchanged.
    EXPECT_EQ(FitCallerText(text, 255), QString(254, QLatin1Char('x')));
    EXPECT_EQ(FitCallerText(text, 256), text);
}

}  // namespace
