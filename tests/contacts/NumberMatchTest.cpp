#include "contacts/CallerComment.h"
#include "contacts/NumberMatch.h"
#include "library/catalogue/CallerText.h"

#include <gtest/gtest.h>

namespace qvr {
namespace {

struct TSpelling {
    const char* a;
    const char* b;
    bool same;
};

// Spellings of one number match; numbers that only share some digits do not.
const TSpelling kSpellings[] = {
    {"+1 (555) 123-4567", "1-555-123-4567", true},
    {"+1 (555) 123-4567", "5551234567", true},
    {"1-555-123-4567", "5551234567", true},
    {"555.123.4567", "(555) 123 4567", true},
    {"011 1 555 123 4567", "5551234567", true},      // US international prefix
    {"+44 20 7946 0958", "020 7946 0958", true},      // trunk 0
    {"0044 20 7946 0958", "+44 (0)20 7946 0958", true},  // "(0)": the trunk prefix shown, not dialled
    {"+49 30 1234567", "030 1234567", true},
    {"5551234567", "5551234568", false},
    {"+1 555 123 4567", "+1 555 123 4568", false},
    {"1234567", "5551234567", true},                 // a local number inside its area
    {"234567", "5551234567", false},                      // too short to stand for a longer one
    {"123", "123", true},                            // a short number matches itself
    {"123", "0123", true},                           // leading zeros do not count
    {"112", "1112", false},
    {"P", "P", false},                               // no digits: no number to match
    {"", "5551234567", false},
    {"4075551212", "4075551212", true},
};

TEST(NumberMatch, SpellingsOfOneNumberMatch)
{
    for (const TSpelling& s : kSpellings) {
        EXPECT_EQ(SameNumber(QString::fromUtf8(s.a), QString::fromUtf8(s.b)), s.same) << s.a << " / " << s.b;
        EXPECT_EQ(SameNumber(QString::fromUtf8(s.b), QString::fromUtf8(s.a)), s.same) << s.b << " / " << s.a;
    }
}

TEST(NumberMatch, WithheldMarks)
{
    for (const char* w : {"P", "O", "p", "PRIVATE", "Anonymous", " O "}) EXPECT_TRUE(IsWithheldNumber(QString::fromLatin1(w))) << w;
    for (const char* n : {"", "PO", "0", "5551234567", "PRIVATE CALLER"})
        EXPECT_FALSE(IsWithheldNumber(QString::fromLatin1(n))) << n;
}

TEST(CallerComment, SplitsNumberAndCallerIdName)
{
    struct {
        const char* comment;
        const char* number;
        const char* name;
    } const cases[] = {
        {"4075551212 JOHN DOE", "4075551212", "JOHN DOE"},
        {"4075551212", "4075551212", ""},
        {"P", "P", ""},
        {"O OUT OF AREA", "O", "OUT OF AREA"},
        {" ", "", ""},
        {"Call from the bank", "", "Call from the bank"},
        {"+1-555-123-4567 Jane", "+1-555-123-4567", "Jane"},
    };
    for (const auto& c : cases) {
        const TCallerParts caller = SplitCallerText(QString::fromLatin1(c.comment));
        EXPECT_EQ(caller.Number, QString::fromLatin1(c.number)) << c.comment;
        EXPECT_EQ(caller.Name, QString::fromLatin1(c.name)) << c.comment;
    }
}

}  // namespace
}  // namespace qvr
