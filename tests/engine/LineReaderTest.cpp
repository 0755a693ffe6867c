/*
 * Feeds the line reader one byte at a time and checks what comes out: whole lines without their
 * line ends, DLE event codes taken out of the text even when a pair is split across calls, and no
 * more than kMaxLine bytes kept of text that never reaches a line end.
 */
#include "engine/LineReader.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qvr;

namespace {

struct TRead {
    std::vector<QByteArray> lines;
    QByteArray codes;
};

// Each byte is a separate Feed call, so every test here also checks that a line or DLE pair split
// across calls is joined; lines are collected in order and each code is appended to codes as one
// char.
void Feed(TLineReader& reader, const QByteArray& bytes, TRead& read)
{
    for (char c : bytes) {
        reader.Feed(
            static_cast<std::uint8_t>(c), [&](const QByteArray& line) { read.lines.push_back(line); },
            [&](std::uint8_t code) { read.codes += char(code); });
    }
}

TEST(LineReader, WholeLinesAndDleCodes)
{
    TLineReader reader;
    TRead read;
    // The "\r\n\r\n" runs produce no empty lines; only "RING" comes from this part, and "NMBR = 5"
    // stays unfinished until the next call.
    Feed(reader, "\r\nRING\r\n\r\nNMBR = 5", read);
    EXPECT_TRUE(reader.Unfinished());
    Feed(reader, "551234\r\n\x10", read);
    // The "\x10" left at the end of the previous call pairs with this "R" for code 'R', "\x10q" is
    // removed from inside "NAME=X", and a bare "\n" ends the line.
    Feed(reader, "RNAME\x10q=X\n", read);
    EXPECT_EQ(read.lines, (std::vector<QByteArray>{"RING", "NMBR = 5551234", "NAME=X"}));
    EXPECT_EQ(read.codes, "Rq");
    EXPECT_FALSE(reader.Unfinished());
    // A last line that never ends is taken as it stands.
    Feed(reader, "NMBR = 555", read);
    EXPECT_EQ(reader.TakeUnfinished(), "NMBR = 555");
    EXPECT_FALSE(reader.Unfinished());
}

TEST(LineReader, ChatterWithoutLineEndsKeepsNoMoreThanALine)
{
    TLineReader reader;
    TRead read;
    for (int i = 0; i < 1024; ++i) {
        Feed(reader, QByteArray(1024, 'x'), read);
        ASSERT_LE(reader.Kept(), TLineReader::kMaxLine);
    }
    EXPECT_TRUE(reader.Unfinished());
    EXPECT_EQ(reader.TakeUnfinished(), "") << "too long to be a line";
    // The 2000 'x' bytes before the first line end are dropped, while a line of exactly kMaxLine
    // bytes still comes out whole.
    Feed(reader, QByteArray(2000, 'x') + "\r\nRING\r\n" + QByteArray(TLineReader::kMaxLine, 'y') + "\n", read);
    EXPECT_EQ(read.lines, (std::vector<QByteArray>{"RING", QByteArray(TLineReader::kMaxLine, 'y')}));
}

}  // namespace
