// The capability replies parser from tables: every "at+vsm=?" line of the
// real modems in data/modems/, the awkward shapes the parser must survive,
// the sampling-rate choice and the gain ranges.

#include "setup/CapabilityReplies.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace qvr;

namespace {

struct TLineCase {
    const char* line;
    bool accepted;
    // Name, cml, cmid, bps, tm, vsr, scs, sel, command (when accepted).
    const char* fields[9];
};

const TLineCase kRealLines[] = {
    // Conexant CX93001 (LB LINK USB modem): seven items, quoted names, one rate.
    {R"(0,"SIGNED PCM",8,0,8000,0,0)", true,
     {"SIGNED PCM", "0", R"("SIGNED PCM")", "8", "0", "8000", "0", "0", "at+vsm=0,8000,0,0"}},
    {R"(1,"UNSIGNED PCM",8,0,8000,0,0)", true,
     {"UNSIGNED PCM", "1", R"("UNSIGNED PCM")", "8", "0", "8000", "0", "0", "at+vsm=1,8000,0,0"}},
    {R"(129,"IMA ADPCM",4,0,8000,0,0)", true,
     {"IMA ADPCM", "129", R"("IMA ADPCM")", "4", "0", "8000", "0", "0", "at+vsm=129,8000,0,0"}},
    {R"(130,"UNSIGNED PCM",8,0,8000,0,0)", true,
     {"UNSIGNED PCM", "130", R"("UNSIGNED PCM")", "8", "0", "8000", "0", "0", "at+vsm=130,8000,0,0"}},
    {R"(131,"Mu-Law",8,0,8000,0,0)", true,
     {"ULAW", "131", R"("Mu-Law")", "8", "0", "8000", "0", "0", "at+vsm=131,8000,0,0"}},
    {R"(132,"A-Law",8,0,8000,0,0)", true,
     {"ALAW", "132", R"("A-Law")", "8", "0", "8000", "0", "0", "at+vsm=132,8000,0,0"}},
    {R"(133,"14 bit PCM",14,0,8000,0,0)", false, {}},
    // Rockwell RC56LD manual: rate lists in parentheses.
    {R"(1,"UNSIGNED PCM",8,0,(7200,8000,11025),0,0)", true,
     {"UNSIGNED PCM", "1", R"("UNSIGNED PCM")", "8", "0", "8000", "0", "0", "at+vsm=1,8000,0,0"}},
    {R"(129,"IMA ADPCM",4,0,(7200,8000),0,0)", true,
     {"IMA ADPCM", "129", R"("IMA ADPCM")", "4", "0", "8000", "0", "0", "at+vsm=129,8000,0,0"}},
    {R"(130,"UNSIGNED PCM",8,0,(7200,8000,11025),0,0)", true,
     {"UNSIGNED PCM", "130", R"("UNSIGNED PCM")", "8", "0", "8000", "0", "0", "at+vsm=130,8000,0,0"}},
    {R"(140,"2 Bit ADPCM",2,0,(7200,8000,11025),0,0)", false, {}},
    {"1,7200,0,0", false, {}},  // its "at+vsm?" reply: four items
    // USR5637: three items, the width only in the name.
    {R"(128,"8-BIT LINEAR",(7200,8000,11025))", true,
     {"UNSIGNED PCM", "128", R"("8-BIT LINEAR")", "8", "", "8000", "", "", "at+vsm=128,8000"}},
    {R"(129,"16-BIT LINEAR",(7200,8000,11025))", true,
     {"UNSIGNED PCM", "129", R"("16-BIT LINEAR")", "16", "", "8000", "", "", "at+vsm=129,8000"}},
    {R"(130,"8-BIT ALAW",(8000))", true, {"ALAW", "130", R"("8-BIT ALAW")", "8", "", "8000", "", "", "at+vsm=130,8000"}},
    {R"(131,"8-BIT ULAW",(8000))", true, {"ULAW", "131", R"("8-BIT ULAW")", "8", "", "8000", "", "", "at+vsm=131,8000"}},
    {R"(132,"IMA ADPCM",(7200,8000,11025))", true,
     {"IMA ADPCM", "132", R"("IMA ADPCM")", "4", "", "8000", "", "", "at+vsm=132,8000"}},
    // ZyXEL U-1496: ";" separators, codings the program cannot use.
    {"1;CELP;1;0;(9600)", false, {}},
    {"2;ADPCM;2;0;(9600)", false, {}},
    {"3;ADPCM;3;0;(9600)", false, {}},
};

const TLineCase kShapes[] = {
    // Parenthesised single values in the silence items.
    {R"(128,"8-BIT LINEAR",8,0,(7200),(0),(0))", true,
     {"UNSIGNED PCM", "128", R"("8-BIT LINEAR")", "8", "0", "7200", "0", "0", "at+vsm=128,7200,0,0"}},
    // Commas inside parentheses do not count as items.
    {R"(128,"8-BIT LINEAR",8,0,(7200,8000,11025),(0),(0))", true,
     {"UNSIGNED PCM", "128", R"("8-BIT LINEAR")", "8", "0", "8000", "0", "0", "at+vsm=128,8000,0,0"}},
    // A "LINEAR" name that says signed or unsigned is taken at its word; a
    // 16-bit coding takes 7200.
    {"129,16-BIT SIGNED LINEAR,16,0,(7200,8000),0,0", true,
     {"SIGNED PCM", "129", "16-BIT SIGNED LINEAR", "16", "0", "7200", "0", "0", "at+vsm=129,7200,0,0"}},
    {"130,8-bit Unsigned Linear,8,0,8000,0,0", true,
     {"UNSIGNED PCM", "130", "8-bit Unsigned Linear", "8", "0", "8000", "0", "0", "at+vsm=130,8000,0,0"}},
    {"5,signed linear,8,0,8000", true, {"SIGNED PCM", "5", "SIGNED PCM", "8", "0", "8000", "", "", "at+vsm=5,8000"}},
    {"128,8-BIT LINEAR,(8000)", true, {"UNSIGNED PCM", "128", "8-BIT LINEAR", "8", "", "8000", "", "", "at+vsm=128,8000"}},
    {"128;SIGNED PCM;8;0;8000;0;0", true,
     {"SIGNED PCM", "128", "SIGNED PCM", "8", "0", "8000", "0", "0", "at+vsm=128;8000;0;0"}},
    {R"(+VSM: 1,"UNSIGNED PCM",8,0,8000,(0-255),(0-255))", true,
     {"UNSIGNED PCM", "1", R"("UNSIGNED PCM")", "8", "0", "8000", "0", "0", "at+vsm=1,8000,0,0"}},
    {"2,G.711A,0,0,8000,0,0", true, {"ALAW", "2", "G.711A", "8", "0", "8000", "0", "0", "at+vsm=2,8000,0,0"}},
    {"3,G.711U,8,0,9600,0,0", true, {"ULAW", "3", "G.711U", "8", "0", "", "0", "0", "at+vsm=3,0,0"}},
    {"OK", false, {}},
    {"", false, {}},
    {"+VSM: 128", false, {}},
    // A "(" without its ")" takes the rest of the line when items are
    // counted (five here) and is the whole rest as an item.
    {R"(128,"UNSIGNED PCM",8,0,(8000,0,0)", true,
     {"UNSIGNED PCM", "128", R"("UNSIGNED PCM")", "8", "0", "8000", "", "", "at+vsm=128,8000"}},
    {R"(1,"UNSIGNED PCM",8,0,8000),(0,0)", false, {}},
    // A ")" with no "(" before it stays, and is dropped from its item.
    {R"(1,"UNSIGNED PCM",8,0,8000),0,0)", true,
     {"UNSIGNED PCM", "1", R"("UNSIGNED PCM")", "8", "0", "8000", "0", "0", "at+vsm=1,8000,0,0"}},
    {"((((", false, {}},
    {"),),(,(,(", false, {}},
};

void ExpectLine(const TLineCase& c)
{
    SCOPED_TRACE(c.line);
    TVsmLineParser p;
    ASSERT_EQ(p.ParseVsmLine(TrimBlanks(QString::fromLatin1(c.line))), c.accepted);
    if (!c.accepted) return;
    const TCompressionRec& r = p.Current;
    const TShortString30* fields[] = {&r.Name, &r.cml, &r.cmid, &r.bps, &r.tm, &r.vsr, &r.scs, &r.sel};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(fields[i]->Text(), QLatin1String(c.fields[i])) << "field " << i;
    EXPECT_EQ(p.BuildVsmCommand(), QLatin1String(c.fields[8]));
}

TEST(VsmLine, RealModemsReplies)
{
    for (const TLineCase& c : kRealLines) ExpectLine(c);
}

TEST(VsmLine, ShapesAndDamagedLines)
{
    for (const TLineCase& c : kShapes) ExpectLine(c);
}

// Every "at+vsm=?" reply line of the simulated real modems (their profiles
// carry the captured replies) is in the table above.
TEST(VsmLine, TheTableHoldsEveryCapturedReplyLine)
{
    QStringList captured;
    for (const char* name : {"conexant", "rockwell", "usr5637", "zyxel"}) {
        QFile f(QStringLiteral(MODEMSIM_PROFILE_DIR "/%1.profile").arg(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        bool inReply = false;
        for (const QString& line : QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            if (t.startsWith(QLatin1String("reply "))) inReply = t.mid(6).trimmed().toUpper() == "AT+VSM=?";
            else if (inReply && t.startsWith(QLatin1Char('|'))) captured << t.mid(1).trimmed();
            else inReply = false;
        }
    }
    ASSERT_EQ(captured.size(), 19);
    QStringList inTable;
    for (const TLineCase& c : kRealLines) inTable << QString::fromLatin1(c.line);
    for (const QString& line : captured) EXPECT_TRUE(inTable.contains(line)) << line.toStdString();
}

TEST(VsmLine, AValueLongerThanThirtyCharactersIsCut)
{
    TVsmLineParser p;
    ASSERT_TRUE(p.ParseVsmLine(R"(1,"UNSIGNED PCM with a very long description",8,0,8000,0,0)"));
    EXPECT_EQ(p.Current.cmid.Text(), R"("UNSIGNED PCM with a very long)");
}

TEST(VsmLine, SeparatorsAreCountedOutsideParentheses)
{
    const struct {
        const char* line;
        qsizetype count;
    } cases[] = {
        {"a,(b,c),d,(e,f)", 3}, {"a,(b,", 1}, {"a),b(c,", 1}, {"((x,),y),z", 2}, {"),(,", 1}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountOutsideParentheses(QString::fromLatin1(c.line), QLatin1Char(',')), c.count) << c.line;
}

TEST(SampleRate, LastCandidateOfTheWidthsOrderWins)
{
    const char* cases[][3] = {
        {"8", "7200,8000", "8000"},        {"16", "7200,8000", "7200"},     {"", "7200,8000,11025", "8000"},
        {"4", "7200,8000", "8000"},        {"16", "8000,11025", "8000"},    {"8", "11025", "11025"},
        {"12", "4800-9200", "9200"},       {"0", "4800", "4800"},           {"2", "7200,11025", "7200"},
        {"14", "8000", ""},                {"8", "9600", ""},               {"", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ChooseSampleRate(c[0], c[1]), QLatin1String(c[2])) << c[0] << " " << c[1];
}

TEST(GainRange, RangesAsTheModemsWriteThem)
{
    struct TCase {
        const char* reply;
        const char* prefix;
        std::pair<int, int> expected;
    };
    const TCase cases[] = {
        {"+VGR: (0-255)", "+VGR:", {0, 255}},
        {"+vgt: (0-255)", "+VGT:", {0, 255}},
        {"(0-255)", "+VGR:", {0, 255}},
        {"56-200", "+VGR:", {56, 200}},  // ZyXEL Omni 288S, no parentheses
        {"(10-10)", "+VGR:", {-1, -1}},
        {"(200-100)", "+VGT:", {-1, -1}},
        {"(x-y)", "+VGR:", {0, 255}},
        {"(0-255),(0-255)", "+VGR:", {0, 255}},
        {"  5-20", "+VGR:", {5, 20}},
        {"128", "+VGR:", {7, 9}},  // no range: left as it was
        {"", "+VGR:", {7, 9}},
    };
    for (const TCase& c : cases) {
        std::pair range{7, 9};
        ParseGainRange(QString::fromLatin1(c.reply), QString::fromLatin1(c.prefix), range);
        EXPECT_EQ(range, c.expected) << c.reply;
    }
}

}  // namespace
