/*
 * Checks the fixed 279-byte compression record: records written and read back match byte for byte,
 * a hand-built record decodes field by field and keeps its padding bytes, a read by index refuses
 * a record cut short, and short strings cap their text at 30 characters. Each record is nine
 * strings, and each string is one length byte followed by 30 characters, so a record is 9 x 31 =
 * 279 bytes with nothing between fields.
 */
#include "profile/CompressionRec.h"
#include "support/TestHome.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

using namespace qvr;
using qvr::test::TTestHome;

namespace {

// Every one of the nine fields is set, so the round trip below checks where each field sits in the
// record.
TCompressionRec Sample()
{
    TCompressionRec r;
    r.Name = QStringLiteral("UNSIGNED PCM");
    r.cml = QStringLiteral("1");
    r.cmid = QStringLiteral("\"8-BIT LINEAR\"");
    r.bps = QStringLiteral("8");
    r.tm = QStringLiteral("0");
    r.vsr = QStringLiteral("8000");
    r.scs = QStringLiteral("0");
    r.sel = QStringLiteral("0");
    r.VsmCommand = QStringLiteral("at+vsm=1,8000,0,0");
    return r;
}

TEST(CompressionRec, WrittenAndReadBackIsByteIdentical)
{
    TTestHome home(false);
    // The default-constructed second record checks that empty fields survive the round trip as
    // well.
    const std::vector<TCompressionRec> recs = {Sample(), TCompressionRec{}};
    ASSERT_TRUE(WriteCompressionRecords(home.File("Compressions.d"), recs));
    const QByteArray bytes = home.Read("Compressions.d");
    // Two records of 279 bytes each, with nothing between or after them.
    ASSERT_EQ(bytes.size(), 2 * 279);
    const auto back = ReadCompressionRecords(home.File("Compressions.d"));
    ASSERT_EQ(back.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto a = recs[i].ToBytes();
        const auto b = back[i].ToBytes();
        // Comparing raw bytes rather than texts also covers the unused characters after each
        // string.
        EXPECT_EQ(std::memcmp(a.data(), b.data(), 279), 0);
    }
    EXPECT_EQ(back[0].VsmCommand.Text(), "at+vsm=1,8000,0,0");
}

TEST(CompressionRec, AHandWrittenRecordReadsFieldByField)
{
    TTestHome home(false);
    // Nine short strings of one length byte and 30 characters, no padding;
    // the bytes after each string's characters are junk on purpose.
    const char* fields[9] = {"SIGNED PCM", "129", "\"16-BIT LINEAR\"", "16", "0", "7200", "5", "6",
                             "at+vsm=129,7200,5,6"};
    QByteArray rec(279, 'Z');
    for (int i = 0; i < 9; ++i) {
        const int n = static_cast<int>(std::strlen(fields[i]));
        rec[i * 31] = static_cast<char>(n);
        std::memcpy(rec.data() + i * 31 + 1, fields[i], static_cast<std::size_t>(n));
    }
    // Record 0 is all zeros, record 1 is the hand-written one, and 100 trailing bytes make a
    // partial third: 279 + 279 + 100 = 658 bytes.
    home.Write("Compressions.d", QByteArray(279, '\0') + rec + QByteArray(100, 'x'));
    const auto r = ReadCompressionRecord(home.File("Compressions.d"), 1);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->Name.Text(), "SIGNED PCM");
    EXPECT_EQ(r->cml.Text(), "129");
    EXPECT_EQ(r->cmid.Text(), "\"16-BIT LINEAR\"");
    EXPECT_EQ(r->bps.Text(), "16");
    EXPECT_EQ(r->tm.Text(), "0");
    EXPECT_EQ(r->vsr.Text(), "7200");
    EXPECT_EQ(r->scs.Text(), "5");
    EXPECT_EQ(r->sel.Text(), "6");
    EXPECT_EQ(r->VsmCommand.Text(), "at+vsm=129,7200,5,6");
    const auto bytes = r->ToBytes();
    EXPECT_EQ(QByteArray(bytes.data(), 279), rec) << "junk after the characters is kept";
    // Record 2 would need bytes 558 to 836, but the file ends at byte 657.
    EXPECT_FALSE(ReadCompressionRecord(home.File("Compressions.d"), 2).has_value()) << "partial record";
    // Reading the whole file keeps the two complete records and drops the 100-byte remainder.
    EXPECT_EQ(ReadCompressionRecords(home.File("Compressions.d")).size(), 2u);
}

TEST(CompressionRec, TextsAreCutTo30Characters)
{
    TShortString30 s;
    // Assigning 40 characters keeps the first 30 and sets the length byte to 30.
    s = QString(40, QLatin1Char('a'));
    EXPECT_EQ(s.Length, 30);
    EXPECT_EQ(s.Text(), QString(30, QLatin1Char('a')));
    s.Length = 200;  // a corrupt length byte never reads past the field
    EXPECT_EQ(s.Text().size(), 30);
}

}  // namespace
