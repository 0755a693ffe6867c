// The simulator's rooms on their own: profiles, command interpreter,
// encoders, DLE framing, caller-ID blocks, voice programs, scripts, faults.

#include "modemsim/AtCommands.h"
#include "modemsim/CallerId.h"
#include "modemsim/DleFraming.h"
#include "modemsim/Faults.h"
#include "modemsim/Interpreter.h"
#include "modemsim/Personality.h"
#include "modemsim/Script.h"
#include "modemsim/VoiceCoding.h"
#include "modemsim/VoiceSource.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace qvr::modemsim;

namespace {

// Every profile comes from the single directory MODEMSIM_PROFILE_DIR; a name with no file there
// throws std::runtime_error, as BaseProfilesAndErrors checks.
TPersonality Load(const QString& name)
{
    return LoadPersonality(name, {MODEMSIM_PROFILE_DIR});
}

// Items of a +VSM line as a capability parser counts them: parentheses
// removed first, then separators.
int CountItems(QString line, QChar sep)
{
    // Each parenthesised group is cut out whole, brackets included, so a rate list counts as one
    // empty item: 128,"8-BIT LINEAR",8,0,(4800,7200,8000,11025),0,0 becomes 128,"8-BIT
    // LINEAR",8,0,,0,0, which has six commas and so seven items.
    for (qsizetype open; (open = line.indexOf('(')) >= 0;) {
        const qsizetype close = line.indexOf(')', open);
        line.remove(open, close - open + 1);
    }
    // Items are separators plus one, so a line with no separator counts as one item.
    return int(line.count(sep)) + 1;
}

// Builds the bytes the computer would read for one command line: every info reply framed in turn,
// then the framed result. Framing follows the interpreter's state, so after ATV0 a result is a
// digit and CR and after ATQ1 it is empty. No echo appears here, even with E1.
QByteArray Talk(TInterpreter& modem, const QString& line)
{
    const TLineOutcome out = modem.Execute(line);
    QByteArray bytes;
    for (const auto& info : out.infos) bytes += modem.FrameInfo(info);
    return bytes + modem.FrameResult(out.result);
}

TEST(Personalities, ShippedProfilesGiveTheFiveVsmShapes)
{
    // One row per shipped profile: the separator of its +VSM=? coding lines, their item count as
    // CountItems sees it, and whether they carry quoted names and parenthesised rate lists.
    const struct {
        const char* name;
        char separator;
        int items;
        bool quotedNames;
        bool rateLists;
    } rows[] = {
        {"rockwell", ',', 7, true, true},  {"conexant", ',', 7, true, false}, {"fiveitem", ',', 5, true, true},
        {"usr5637", ',', 3, true, true},   {"zyxel", ';', 5, false, true},    {"demo", ',', 7, true, false},
        {"intel", ',', 7, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TInterpreter modem(Load(row.name));
        EXPECT_FALSE(modem.Personality().follows.isEmpty());
        // Voice commands answer ERROR until class 8 is chosen, so the query comes after
        // AT+FCLASS=8.
        Talk(modem, "AT+FCLASS=8");
        const QList<QByteArray> lines = Talk(modem, "AT+VSM=?").split('\n');
        int codings = 0;
        // Blank pieces left by splitting on LF and the closing OK are skipped; every other line is
        // one coding.
        for (QByteArray l : lines) {
            l = l.trimmed();
            if (l.isEmpty() || l == "OK") continue;
            ++codings;
            EXPECT_EQ(CountItems(QString::fromLatin1(l), QLatin1Char(row.separator)), row.items) << l.constData();
            EXPECT_EQ(l.contains('"'), row.quotedNames) << l.constData();
            EXPECT_EQ(l.contains('('), row.rateLists) << l.constData();
        }
        EXPECT_GE(codings, 3);
    }
    // A data-only profile refuses every voice command, class 8 included, yet still answers
    // identification queries.
    TInterpreter dataOnly(Load("dataonly"));
    for (const char* voice : {"AT+FCLASS=8", "AT+VSM=?", "AT+VLS=0", "AT+VCID=1", "AT+VGR=?"})
        EXPECT_EQ(Talk(dataOnly, voice), "\r\nERROR\r\n") << voice;
    EXPECT_EQ(Talk(dataOnly, "ATI3"), "\r\nCX93001-EIS_V0.2013-V92\r\n\r\nOK\r\n");
}

TEST(Personalities, BaseProfilesAndErrors)
{
    // A profile built on a base inherits its codings, so its coding numbers match the base's while
    // its follows text is its own.
    const TPersonality five = Load("fiveitem");
    EXPECT_EQ(five.codings.keys(), Load("rockwell").codings.keys());
    EXPECT_TRUE(five.follows.contains("five items"));
    const TPersonality demo = Load("demo");
    ASSERT_TRUE(demo.codings.contains(1));
    EXPECT_EQ(demo.codings[1].coding, TVoiceCoding::Unsigned8);
    EXPECT_EQ(demo.codings[1].rates.first(), 8000);

    // Each bad line comes after a valid first line, so only the line itself can be at fault.
    for (const char* bad : {"| stray reply line", "colour blue", "coding 1 u9 8000", "coding x u8 8000",
                            "cid-equals wide", "echo maybe"}) {
        EXPECT_THROW(ParsePersonality("bad", QString("follows x\n") + bad), std::runtime_error) << bad;
    }
    try {
        ParsePersonality("bad", "echo on\n\nnonsense here");
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
    }
    EXPECT_THROW(Load("no-such-modem"), std::runtime_error);
}

TEST(Interpreter, AnswersCommandLinesAsTheModemWould)
{
    // Each row is one dialogue on a fresh interpreter, run in order, so earlier commands set the
    // state later ones see: commands are read in any case, several may share a line with spaces or
    // ';', S-register reads come back as three digits, ATV0 turns results into a bare digit and
    // CR, ATQ1 silences results and ATZ restores the worded form.
    const struct {
        const char* profile;
        std::vector<std::pair<const char*, const char*>> dialogue;
    } rows[] = {
        {"usr5637",
         {{"AT", "\r\nOK\r\n"},
          {"AT+VSM=?", "\r\nERROR\r\n"},  // needs class 8 first
          {"AT+VCID=1", "\r\nOK\r\n"},
          {"AT+VCID?", "\r\n1\r\n\r\nOK\r\n"},
          {"AT+VRX", "\r\nERROR\r\n"},
          {"at+fclass=8", "\r\nOK\r\n"},
          {"AT+VSM=128,9600", "\r\nERROR\r\n"},
          {"at+vsm=128,8000", "\r\nOK\r\n"},
          {"AT+VSM?", "\r\n128,8000,0,0\r\n\r\nOK\r\n"},
          {"AT+VSM=131", "\r\nOK\r\n"},
          {"AT+VSM?", "\r\n131,8000,0,0\r\n\r\nOK\r\n"},
          {"AT+VGR=128;+VSD=127,255", "\r\nOK\r\n"},
          {"AT+VRX", "\r\nCONNECT\r\n"}}},
        {"conexant",
         {{"AT Z S0=0 E1 V1 Q0", "\r\nOK\r\n"},
          {"ATI3;+GMM?", "\r\nCX93001-EIS_V0.2013-V92\r\n\r\nV90\r\n\r\nOK\r\n"},
          {"AT+GMI?", "\r\n+GMI: CONEXANT\r\n\r\nOK\r\n"},
          {"ATI7", "\r\nERROR\r\n"},
          {"AT+VEM=?", "\r\nERROR\r\n"},
          {"AT+VCID=3", "\r\nERROR\r\n"},
          {"AT+FCLASS=9", "\r\nERROR\r\n"},
          {"ATS7=50 S7?", "\r\n050\r\n\r\nOK\r\n"},
          {"AT^X", "\r\nERROR\r\n"},
          {"ATD5551212", "\r\nNO CARRIER\r\n"},
          {"ATV0", "0\r"},
          {"AT+FCLASS?", "0\r\n0\r"},
          {"ATQ1", ""},
          {"ATZ", "\r\nOK\r\n"}}},
    };
    for (const auto& row : rows) {
        TInterpreter modem(Load(row.profile));
        for (const auto& [line, reply] : row.dialogue) EXPECT_EQ(Talk(modem, line), QByteArray(reply)) << row.profile << ": " << line;
    }
}

// Coding 128 in this profile selects Signed8, although its +VSM=? line calls it 8-BIT LINEAR with
// no word of sign; only the selected coding shows the difference.
TEST(Personalities, TheSignedLinearFamilyCallsItsSignedCodingLinear)
{
    TInterpreter intel(Load("intel"));
    EXPECT_EQ(Talk(intel, "AT+FCLASS=8;+VSM=128,8000"), "\r\nOK\r\n");
    ASSERT_TRUE(intel.SelectedCoding());
    EXPECT_EQ(intel.SelectedCoding()->coding, TVoiceCoding::Signed8);
    const QByteArray vsm = Talk(intel, "AT+VSM=?");
    EXPECT_TRUE(vsm.contains("\r\n128,\"8-BIT LINEAR\",8,0,(4800,7200,8000,11025),0,0\r\n")) << vsm.constData();
    EXPECT_FALSE(vsm.contains("SIGNED")) << "nothing in the reply says the coding is signed";
    for (const char* refused : {"AT+VSM=132", "AT+VSM=141", "AT+VSM=0,9600", "AT+VSM=140,7200"})
        EXPECT_EQ(Talk(intel, refused), "\r\nERROR\r\n") << refused;
    // AT+VSM? reads back as coding, rate, then two zeros.
    EXPECT_EQ(Talk(intel, "AT+VSM=0,4800;+VSM?"), "\r\n0,4800,0,0\r\n\r\nOK\r\n");
}

TEST(Personalities, QuirksAreProfileLinesOverAPersonality)
{
    // Quirks change how the modem behaves, not what it answers; this profile starts with the
    // doubled echo, DLE substitution and answer delay all off.
    TPersonality p = Load("demo");
    EXPECT_FALSE(p.echoTwice || p.dleSubInVoice || p.firstAnswerDelayMs != 0);
    ApplyQuirk(p, "echo twice");
    ApplyQuirk(p, "voice-dle-sub=on");
    // A key takes its value after a space or '=', surrounding spaces are ignored, and durations
    // accept fractional seconds, so 2.5s becomes 2500 ms.
    ApplyQuirk(p, " first-answer-delay   2.5s ");
    ApplyQuirk(p, "cid-equals=tight");
    ApplyQuirk(p, "voice-ring text");
    // After cid-equals=tight and voice-ring text, spacedCallerId and dleRingInVoice are both off.
    EXPECT_TRUE(p.echo && p.echoTwice && p.dleSubInVoice);
    EXPECT_EQ(p.firstAnswerDelayMs, 2500);
    EXPECT_FALSE(p.spacedCallerId);
    EXPECT_FALSE(p.dleRingInVoice);
    // Plain echo on clears the doubled echo again.
    ApplyQuirk(p, "echo on");
    EXPECT_TRUE(p.echo);
    EXPECT_FALSE(p.echoTwice);
    EXPECT_EQ(p.codings.keys(), Load("demo").codings.keys()) << "what it answers stays";

    // Refused: a key without a value, values a key does not know, a minute unit, trailing words,
    // an unknown key, and keys that change answers or the base, which a quirk may not touch.
    for (const char* bad : {"echo", "echo loud", "first-answer-delay soon", "first-answer-delay 2m", "voice-dle-sub maybe",
                            "coding 1 u8 8000", "reply ATI3", "base usr5637", "colour blue", "echo twice please"}) {
        EXPECT_THROW(ApplyQuirk(p, bad), std::runtime_error) << bad;
    }
    // The same keys in a profile file.
    const TPersonality file = ParsePersonality("file", "echo twice\nvoice-dle-sub yes\nfirst-answer-delay 300ms\n");
    EXPECT_TRUE(file.echoTwice && file.dleSubInVoice);
    EXPECT_EQ(file.firstAnswerDelayMs, 300);
    EXPECT_THROW(ParsePersonality("file", "first-answer-delay later"), std::runtime_error);
}

TEST(Interpreter, LineSelectionAndHookMakeTheLineBusy)
{
    // The line counts as off hook after +VLS=1 in class 8 or after ATH1, and on hook after ATH0 or
    // ATZ; ATZ also returns to class 0.
    TInterpreter modem(Load("conexant"));
    EXPECT_FALSE(modem.State().LineOffHook());
    Talk(modem, "AT+FCLASS=8;+VLS=1");
    EXPECT_TRUE(modem.State().LineOffHook());
    Talk(modem, "ATH0");
    EXPECT_FALSE(modem.State().LineOffHook());
    Talk(modem, "ATH1");
    EXPECT_TRUE(modem.State().LineOffHook());
    Talk(modem, "ATZ");
    EXPECT_FALSE(modem.State().LineOffHook());
    EXPECT_EQ(modem.State().fclass, "0");
}

TEST(LineAssembler, GathersLinesLikeAModem)
{
    // Push takes one byte and yields a line only when CR ends it; the lambda gathers each line, or
    // an overflow marker, from a stream of bytes.
    TLineAssembler a;
    auto feed = [&](const QByteArray& bytes) {
        QStringList lines;
        for (char c : bytes) {
            if (const auto l = a.Push(c)) lines << (l->overflow ? QStringLiteral("<overflow>") : l->text);
        }
        return lines;
    };
    // LF after CR ends nothing, so CRLF and a bare CR give the same lines.
    EXPECT_EQ(feed("AT\r\nATE0\r"), (QStringList{"AT", "ATE0"}));
    // Empty lines and lines not starting with AT yield nothing.
    EXPECT_EQ(feed("\r\r noise\r"), QStringList{});
    // Bytes before AT are skipped, and backspace removes the character before it, here the X.
    EXPECT_EQ(feed("xxAT+VCX\bID=1\r"), QStringList{"AT+VCID=1"});
    // A 302-byte line is reported as an overflow, without its text.
    EXPECT_EQ(feed("at" + QByteArray(300, 'x') + "\r"), QStringList{"<overflow>"});
    // The AT prefix is matched in any case and the line kept as typed.
    EXPECT_EQ(feed("aTi3\r"), QStringList{"aTi3"});
}

// Independent G.711 decoders (the textbook expansions) to check the encoders.
int ULawToLinear(std::uint8_t u)
{
    // The byte is stored complemented; after that the low four bits are the mantissa, bits 4 to 6
    // the segment, and a set top bit marks a negative sample. Example: 0xFF complements to 0, so t
    // is 0x84 and the result 0, which is why silence encodes to 0xFF.
    u = ~u;
    const int t = (((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
    return (u & 0x80) ? 0x84 - t : t - 0x84;
}

int ALawToLinear(std::uint8_t a)
{
    // The XOR with 0x55 inverts alternate bits; after it a set top bit marks a positive sample.
    // Example: 0xD5 becomes 0x80, segment 0 with mantissa 0, so t is 8 and the result +8, within
    // one step of silence.
    a ^= 0x55;
    int t = (a & 0x0F) << 4;
    const int seg = (a & 0x70) >> 4;
    if (seg == 0) t += 8;
    else if (seg == 1) t += 0x108;
    else t = (t + 0x108) << (seg - 1);
    return (a & 0x80) ? t : -t;
}

TEST(VoiceCoding, G711EncodersRoundTripWithinTheirStep)
{
    EXPECT_EQ(LinearToULaw(0), 0xFF);
    EXPECT_EQ(LinearToALaw(0), 0xD5);
    EXPECT_EQ(LinearToULaw(32767), 0x80);
    EXPECT_EQ(LinearToULaw(-32768), 0x00);
    // Every 16-bit input is tried against a tolerance of two steps, never less than 32; at s =
    // 16000 the step is 1000, so an error up to 2000 passes. μ-law results are compared with the
    // input clamped to ±32635.
    for (int s = -32768; s <= 32767; ++s) {
        const double step = std::max(16.0, std::abs(s) / 16.0);  // 4 mantissa bits a segment
        ASSERT_LE(std::abs(ULawToLinear(LinearToULaw(std::int16_t(s))) - std::clamp(s, -32635, 32635)), 2 * step) << s;
        ASSERT_LE(std::abs(ALawToLinear(LinearToALaw(std::int16_t(s))) - s), 2 * step) << s;
    }
}

TEST(VoiceCoding, LinearEncodersAndImaNibbleStream)
{
    const std::vector<std::int16_t> in{0, 0x1000, -0x1000, 0x7FFF, -0x8000};
    // The 8-bit linear forms keep the high byte: unsigned adds 0x80, so 0x1000 gives 0x90 and
    // -0x1000 gives 0x70, while signed keeps two's complement, 0x10 and 0xF0. The 16-bit form is
    // little-endian.
    EXPECT_EQ(TVoiceEncoder(TVoiceCoding::Unsigned8).Encode(in), QByteArray("\x80\x90\x70\xFF\x00", 5));
    EXPECT_EQ(TVoiceEncoder(TVoiceCoding::Signed8).Encode(in), QByteArray("\x00\x10\xF0\x7F\x80", 5));
    EXPECT_EQ(TVoiceEncoder(TVoiceCoding::Linear16).Encode({{0x1234, -2}}), QByteArray("\x34\x12\xFE\xFF", 4));

    // A 1 kHz tone, encoded in pieces of odd length, decoded independently.
    std::vector<std::int16_t> tone;
    // 800 samples at 8000/s make 100 ms, eight samples to a cycle, with a peak of 8000.
    for (int i = 0; i < 800; ++i) tone.push_back(std::int16_t(8000 * std::sin(2 * std::numbers::pi * 1000 * i / 8000.0)));
    TVoiceEncoder ima(TVoiceCoding::ImaAdpcm4);
    QByteArray stream;
    // Pieces of seven samples leave half a byte at the end of each call, so the encoder must carry
    // a nibble between calls; 800 nibbles pack into 400 bytes, and the last piece holds only 2
    // samples.
    for (std::size_t at = 0; at < tone.size(); at += 7)
        stream += ima.Encode(std::span(tone).subspan(at, std::min<std::size_t>(7, tone.size() - at)));
    ASSERT_EQ(stream.size(), 400);
    // The decoder below keeps its own predictor and step index, both starting at zero, and applies
    // the IMA ADPCM update to each nibble in turn.
    static const int steps[89] = {7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    static const int shift[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
    int pred = 0, index = 0;
    double err = 0;
    for (int i = 0; i < 800; ++i) {
        const int nib = (std::uint8_t(stream[i / 2]) >> (i % 2 ? 4 : 0)) & 0xF;  // first sample in the low nibble
        const int step = steps[index];
        // The three magnitude bits add the step, half of it and a quarter of it to an eighth of
        // the step; the bit of value 8 makes the difference negative.
        int diff = step >> 3;
        if (nib & 4) diff += step;
        if (nib & 2) diff += step >> 1;
        if (nib & 1) diff += step >> 2;
        pred = std::clamp(pred + ((nib & 8) ? -diff : diff), -32768, 32767);
        // The index moves by the table entry for the magnitude bits and stays within the 89 step
        // entries.
        index = std::clamp(index + shift[nib & 7], 0, 88);
        // The first 100 samples are ignored while the step index climbs from zero to suit the
        // tone.
        if (i >= 100) err = std::max(err, std::abs(double(pred - tone[std::size_t(i)])));
    }
    EXPECT_LT(err, 1200);  // settled: within a few per cent of the amplitude
}

TEST(DleFraming, ShieldsDataAndReadsCommandsSplitAnywhere)
{
    // Each DLE (0x10) is doubled: 01 10 02 10 10 becomes 01 10 10 02 10 10 10 10, and data with no
    // DLE passes unchanged.
    EXPECT_EQ(ShieldDle(QByteArray("\x01\x10\x02\x10\x10", 5)), QByteArray("\x01\x10\x10\x02\x10\x10\x10\x10", 8));
    EXPECT_EQ(ShieldDle("plain"), "plain");
    TDleCommandReader r;
    // A DLE ending a piece is held until its next byte arrives, here the command '!'.
    EXPECT_EQ(r.Feed(QByteArray("ab\x10", 3)), "");
    EXPECT_EQ(r.Feed("!"), "!");
    // A doubled DLE is data and yields no command; the following DLE ETX yields ETX, and the data
    // byte after it yields nothing.
    EXPECT_EQ(r.Feed(QByteArray("\x10\x10\x10\x03x", 5)), QByteArray("\x03", 1));
}

TEST(DleFraming, PairsOfDleTravelAsDleSubWhereverThePiecesAreCut)
{
    // With pairs on, each DLE DLE in the data goes out as DLE SUB and a lone DLE is doubled; a DLE
    // at the end of a piece waits, since the next piece may complete a pair.
    const QByteArray d(1, Dle);
    const struct {
        QList<QByteArray> pieces;
        QByteArray line;  // with <DLE><SUB> for pairs
    } rows[] = {
        {{d}, d + d},
        {{d + d}, d + Sub},
        {{d + d + d}, d + Sub + d + d},
        {{d + d + d + d}, d + Sub + d + Sub},
        {{"\x01" + d + "\x02" + d + d + "\x03"}, "\x01" + d + d + "\x02" + d + Sub + "\x03"},
        {{"a" + d, d + "b"}, "a" + d + Sub + "b"},
        {{"a" + d, "b" + d, d, "c"}, "a" + d + d + "b" + d + Sub + "c"},
        {{"a" + d, QByteArray(), d}, "a" + d + Sub},
    };
    // Rows cover one to four DLEs, a pair cut between pieces, a cut pair with an empty piece
    // between, and a DLE whose next piece starts with other data, which leaves it doubled.
    for (const auto& row : rows) {
        TDleShield shield(true);
        QByteArray line;
        for (const QByteArray& piece : row.pieces) line += shield.Shield(piece);
        EXPECT_EQ(line + shield.Flush(), row.line) << row.line.toHex().constData();
        // Flush releases the held DLE, so a second Flush returns nothing.
        EXPECT_TRUE(shield.Flush().isEmpty());
        // Without pairs the shield holds nothing back and matches ShieldDle on the joined data.
        TDleShield plain;
        QByteArray doubled;
        for (const QByteArray& piece : row.pieces) doubled += plain.Shield(piece);
        EXPECT_EQ(doubled, ShieldDle(row.pieces.join())) << "without pairs: every DLE doubled at once";
    }
    // A DLE waiting at the end of a piece goes out doubled before an event or the end.
    TDleShield shield(true);
    // The held DLE leaves only with Flush, doubled, so a DLE ETX sent after it stays
    // distinguishable.
    EXPECT_EQ(shield.Shield("x" + d), "x");
    EXPECT_EQ(shield.Flush() + d + Etx, d + d + d + Etx);
}

TEST(CallerId, BlockFraming)
{
    // Spaced blocks put ' = ' between key and value and tight ones '='; an empty name drops the
    // NAME line, and an error text replaces the whole block with a single ERRM line.
    const struct {
        TCallerId cid;
        bool spaced;
        const char* block;
    } rows[] = {
        {{"0504", "2149", "4075551212", "Chmielewski Joh", {}}, true,
         "\r\nDATE = 0504\r\nTIME = 2149\r\nNMBR = 4075551212\r\nNAME = Chmielewski Joh\r\n"},
        {{"1203", "1452", "07xxxxxxxx7", {}, {}}, false, "\r\nDATE=1203\r\nTIME=1452\r\nNMBR=07xxxxxxxx7\r\n"},
        {{"0102", "1548", "P", "P", {}}, true, "\r\nDATE = 0102\r\nTIME = 1548\r\nNMBR = P\r\nNAME = P\r\n"},
        {{"0102", "1548", "O", {}, {}}, false, "\r\nDATE=0102\r\nTIME=1548\r\nNMBR=O\r\n"},
        {{"0102", "1548", "123", "x", "checksum"}, true, "\r\nERRM = checksum\r\n"},
    };
    for (const auto& row : rows) EXPECT_EQ(FormatCallerId(row.cid, row.spaced), QByteArray(row.block));
}

TEST(VoiceSource, SegmentsFollowOneAnotherThenSilence)
{
    // Segments play in order and Next never crosses a segment's end: 10 ms of tone at 8000/s is 80
    // samples though 1000 were asked for, an event segment yields its letter, and 5 ms of noise is
    // 40 samples.
    TVoiceSource src(ParseVoiceProgram("tone:1000@10ms,dle:b,noise:0.5@5ms"), 8000);
    auto piece = src.Next(1000);
    EXPECT_EQ(piece.samples.size(), 80u);
    // The tone's amplitude is a quarter of full scale: at sample 2 the phase is π/2, so the value
    // is lround(0.25 × 32767) = 8192.
    EXPECT_EQ(piece.samples[2], std::int16_t(std::lround(std::sin(2 * std::numbers::pi * 1000 * 2 / 8000) * 0.25 * 32767)));
    piece = src.Next(1000);
    EXPECT_EQ(piece.event, 'b');
    piece = src.Next(1000);
    EXPECT_EQ(piece.samples.size(), 40u);
    EXPECT_TRUE(std::any_of(piece.samples.begin(), piece.samples.end(), [](auto s) { return s != 0; }));
    // Once the program has ended, Next returns the full count asked for, all silence.
    piece = src.Next(1000);
    EXPECT_EQ(piece.samples.size(), 1000u);
    EXPECT_TRUE(std::all_of(piece.samples.begin(), piece.samples.end(), [](auto s) { return s == 0; }));

    // The busy program's first 4000 samples carry sound and the next 4000 are silent.
    TVoiceSource busy(ParseVoiceProgram("busy"), 8000);
    const auto on = busy.Next(4000), off = busy.Next(4000);
    EXPECT_TRUE(std::any_of(on.samples.begin(), on.samples.end(), [](auto s) { return s != 0; }));
    EXPECT_TRUE(std::all_of(off.samples.begin(), off.samples.end(), [](auto s) { return s == 0; }));

    // Parse errors are std::invalid_argument: a tone with no or zero frequency, a clip with no
    // file, an event of two letters or with a duration, an unknown name, an unreadable duration
    // and an extra field.
    for (const char* bad : {"tone", "tone:0", "wav", "dle:bb", "dle:b@1s", "hum", "silence@soon", "tone:425:0.5"})
        EXPECT_THROW(ParseVoiceProgram(bad), std::invalid_argument) << bad;
}

TEST(VoiceSource, WavClipsAreMixedToMonoAndResampled)
{
    QTemporaryDir dir;
    // 16-bit stereo at 16000/s: 4 frames, left and right differ.
    QByteArray data;
    // Four stereo frames: two of left 1000 and right 3000, then two of -2000 and 0.
    for (qint16 v : {1000, 3000, 1000, 3000, -2000, 0, -2000, 0}) {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
    }
    QByteArray wav = "RIFF";
    auto le32 = [](quint32 v) { char b[4]; qToLittleEndian(v, b); return QByteArray(b, 4); };
    auto le16 = [](quint16 v) { char b[2]; qToLittleEndian(v, b); return QByteArray(b, 2); };
    // A minimal PCM header: a 16-byte fmt chunk, format 1, two channels, 16000 frames/s, 64000
    // bytes/s and 4-byte frames of 16-bit samples.
    wav += le32(36 + quint32(data.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(2) + le32(16000) +
           le32(64000) + le16(4) + le16(16) + "data" + le32(quint32(data.size())) + data;
    QFile f(dir.filePath("clip.wav"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(wav);
    f.close();
    // Averaging the channels gives 2000, 2000, -1000, -1000, and halving the rate keeps one of
    // each pair.
    EXPECT_EQ(ReadWavAsMono16(dir.filePath("clip.wav"), 8000), (std::vector<std::int16_t>{2000, -1000}));
    // The clip's path is taken relative to the directory passed second; Next(10) yields only the
    // clip's 2 samples.
    TVoiceSource src(ParseVoiceProgram("wav:clip.wav", dir.path()), 8000);
    EXPECT_EQ(src.Next(10).samples, (std::vector<std::int16_t>{2000, -1000}));
    // A missing file is a std::runtime_error, not a parse error.
    EXPECT_THROW(ReadWavAsMono16(dir.filePath("missing.wav"), 8000), std::runtime_error);
}

TEST(Script, ParsesStatementsAndNamesTheBadLine)
{
    // The comment line yields no step, so eight lines make seven steps.
    const TScript s = ParseScript(
        "# demo\n"
        "wait 1.5s\n"
        "call rings=2 cadence=500ms number=private name=\"Jane Doe\" equals=tight answer=abandoned name-apart=200ms\n"
        "send \"\\r\\nRING\\r\\n\"\n"
        "fault split AT+VSM=?@5,9\n"
        "fault clear\n"
        "garbage 7\n"
        "repeat 2\n");
    ASSERT_EQ(s.size(), 7);
    EXPECT_EQ(s[0].seconds, 1.5);
    // number=private becomes P, equals=tight clears spaced and answer=abandoned clears taken;
    // durations in ms are stored as seconds.
    EXPECT_EQ(s[1].call.rings, 2);
    EXPECT_EQ(s[1].call.cadenceSec, 0.5);
    EXPECT_EQ(s[1].call.callerId.number, "P");
    EXPECT_EQ(s[1].call.callerId.name, "Jane Doe");
    EXPECT_EQ(s[1].call.spaced, false);
    EXPECT_EQ(s[1].call.nameApartSec, 0.2);
    EXPECT_FALSE(s[1].call.taken);
    // Escapes inside a send string are decoded.
    EXPECT_EQ(s[2].bytes, "\r\nRING\r\n");
    EXPECT_EQ(s[3].fault.positions, (QList<int>{5, 9}));
    // A fault's pattern drops the leading AT, and its positions follow @, separated by commas.
    EXPECT_EQ(s[3].fault.pattern, "+VSM=?");
    EXPECT_EQ(s[4].kind, TScriptStep::Kind::ClearFaults);
    EXPECT_EQ(s[5].count, 7);
    EXPECT_EQ(s[6].count, 2);

    for (const char* bad : {"wait", "wait soon", "call rings=0", "call colour=red", "call number", "ring",
                            "fault split AT", "fault melt AT", "garbage none", "send \"open"}) {
        try {
            ParseScript(QString("wait 1s\n") + bad);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
        }
    }
}

TEST(Faults, PatternsAndSplitPositions)
{
    // Patterns match in any case, a trailing * matches any rest, and without it the whole line
    // must match; each kind keeps its own patterns.
    TFaults faults;
    faults.Add(ParseFault(TFault::Kind::NoReply, "ATI*"));
    faults.Add(ParseFault(TFault::Kind::Error, "at+vls=1"));
    EXPECT_TRUE(faults.Find(TFault::Kind::NoReply, "ati3"));
    EXPECT_FALSE(faults.Find(TFault::Kind::NoReply, "AT+VLS=1"));
    EXPECT_TRUE(faults.Find(TFault::Kind::Error, "AT+VLS=1"));
    EXPECT_FALSE(faults.Find(TFault::Kind::Error, "AT+VLS=10"));
    faults.Add(ParseFault(TFault::Kind::Bytewise, "AT"));
    EXPECT_TRUE(faults.Find(TFault::Kind::Bytewise, "at"));
    // A bytewise fault on AT applies only to a bare AT.
    EXPECT_FALSE(faults.Find(TFault::Kind::Bytewise, "ATZ"));
    EXPECT_THROW(ParseFault(TFault::Kind::Error, " "), std::invalid_argument);
    // Cuts fall at byte 1 and byte 4 of the six-byte reply; position 40, past the end, adds no
    // piece.
    EXPECT_EQ(SplitReply("\r\nOK\r\n", {1, 4, 40}), (QList<QByteArray>{"\r", "\nOK", "\r\n"}));
    // Split positions must rise, and a garbage fault needs its byte count after @.
    EXPECT_THROW(ParseFault(TFault::Kind::Split, "AT@4,2"), std::invalid_argument);
    EXPECT_THROW(ParseFault(TFault::Kind::Garbage, "AT"), std::invalid_argument);
    EXPECT_EQ(ParseFault(TFault::Kind::Garbage, "AT+VRX@12").count, 12);
}

}  // namespace
