/*
 * Exercises the settings ini reader and writer against files written straight into a temporary
 * home. The tests cover how one value text parses as string, integer and boolean, case-insensitive
 * names, CRLF lines written through at once, and hex binary blocks. They also cover section
 * erasing, refused writes, unreadable files and Latin-1 text. Each test builds its own TTestHome
 * and reads either through home.Ini() or through a second TIniFile on the same path, which shows
 * what a fresh reader finds on disk.
 */
#include "settings/config/IniFile.h"
#include "support/TestHome.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

using namespace qvr;
using qvr::test::TTestHome;

namespace {

struct ReadCase {
    const char* stored;  // value text as it stands in the file
    const char* asString;
    int asInteger;       // with default -7
    // -1 marks a text that is neither true nor false, so the default true comes back.
    int asBool;          // 1 true, 0 false, -1 the default (true here)
};

class IniReadRules : public testing::TestWithParam<ReadCase> {};

TEST_P(IniReadRules, ValueReadsAsStringIntegerAndBoolean)
{
    TTestHome home;
    const ReadCase& c = GetParam();
    // Each case is the only key of a one-section file with CRLF line ends.
    home.Write(QStringLiteral("qvr.ini"), QByteArray("[Sec]\r\nKey=") + c.stored + "\r\n");
    EXPECT_EQ(home.Ini().ReadString("Sec", "Key", "def"), QString::fromUtf8(c.asString));
    EXPECT_EQ(home.Ini().ReadInteger("Sec", "Key", -7), c.asInteger);
    // Booleans follow the integer reading: zero is false, any other number is true, and a text
    // that is no number gives the default.
    EXPECT_EQ(home.Ini().ReadBool("Sec", "Key", true), c.asBool < 0 ? true : c.asBool == 1);
}

// The cases show several rules. Surrounding spaces are trimmed. Hex is read after 0x, 0X or $.
// $FFFFFFFF wraps to -1 in 32 bits, while 2147483648 overflows and so gives the default. Matching
// outer quotes are stripped and inner spaces kept, but a lone quote stays. "a=b" keeps everything
// after the first '='. Test names are built from the index because the values are not valid names.
INSTANTIATE_TEST_SUITE_P(
    Values, IniReadRules,
    testing::Values(ReadCase{"12", "12", 12, 1}, ReadCase{"  12  ", "12", 12, 1},
                    ReadCase{"0", "0", 0, 0}, ReadCase{"-5", "-5", -5, 1},
                    ReadCase{"0x1F", "0x1F", 31, 1}, ReadCase{"0X1f", "0X1f", 31, 1},
                    ReadCase{"$ff", "$ff", 255, 1}, ReadCase{"0x0", "0x0", 0, 0},
                    ReadCase{"$FFFFFFFF", "$FFFFFFFF", -1, 1},
                    ReadCase{"-2147483640", "-2147483640", -2147483640, 1},
                    ReadCase{"2147483648", "2147483648", -7, -1}, ReadCase{"12abc", "12abc", -7, -1},
                    ReadCase{"yes", "yes", -7, -1}, ReadCase{"", "", -7, -1}, ReadCase{"0x", "0x", -7, -1},
                    ReadCase{"\"quoted text\"", "quoted text", -7, -1},
                    ReadCase{"  ' 7 '  ", " 7 ", -7, -1}, ReadCase{"\"half", "\"half", -7, -1},
                    ReadCase{"a=b", "a=b", -7, -1}),
    [](const testing::TestParamInfo<ReadCase>& i) { return "case" + std::to_string(i.index); });

TEST(IniFile, MissingFileSectionOrKeyGivesDefaults)
{
    TTestHome home;
    EXPECT_EQ(home.Ini().ReadString("Params", "wavDir", "d"), "d");
    EXPECT_EQ(home.Ini().ReadInteger("Params", "Timeout", 4), 4);
    EXPECT_FALSE(home.Ini().SectionExists("Params"));
    QByteArray bin;
    home.Ini().ReadBinaryStream("File compression", "Bin", bin);
    EXPECT_TRUE(bin.isEmpty());
    // Reads alone never create the file.
    EXPECT_FALSE(QFile::exists(home.File("qvr.ini"))) << "created by the first write only";
}

TEST(IniFile, NamesMatchWithoutCaseAndTheFileKeepsItsSpelling)
{
    TTestHome home;
    home.Write("qvr.ini", "[PARAMS]\r\ntimeout=3\r\n");
    EXPECT_EQ(home.Ini().ReadInteger("Params", "Timeout", 4), 3);
    EXPECT_TRUE(home.Ini().SectionExists("params"));
    EXPECT_TRUE(home.Ini().ValueExists("Params", "TIMEOUT"));
    home.Ini().WriteInteger("Params", "Timeout", 5);
    home.Ini().WriteBool("params", "StartUp", true);
    EXPECT_EQ(home.Read("qvr.ini"), QByteArray("[PARAMS]\r\ntimeout=5\r\nStartUp=1\r\n"));
}

TEST(IniFile, WritesGoThroughAtOnceWithCrLfLines)
{
    TTestHome home;
    home.Ini().WriteString("Modem", "Model", "  V.253 modem ");
    home.Ini().WriteInteger("Params", "Date", 75);
    home.Ini().WriteBool("Monitor", "PlayTrace", false);
    EXPECT_EQ(home.Read("qvr.ini"),
              QByteArray("[Modem]\r\nModel=  V.253 modem \r\n\r\n[Params]\r\nDate=75\r\n\r\n[Monitor]\r\nPlayTrace=0\r\n"));
    TIniFile other(home.File("qvr.ini"));
    EXPECT_EQ(other.ReadString("modem", "model", ""), "V.253 modem");
    EXPECT_EQ(other.ReadBool("Monitor", "PlayTrace", true), false);
}

TEST(IniFile, KeysAddedToAnExistingSectionStayInsideIt)
{
    TTestHome home;
    // The new key lands after the section's last key and before the blank line that separates it
    // from B. The leading comment line stays.
    home.Write("qvr.ini", "; settings\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    home.Ini().WriteString("a", "z", "3");
    EXPECT_EQ(home.Read("qvr.ini"), QByteArray("; settings\r\n[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"));
}

TEST(IniFile, LongStringsAreCutTo2047OnReading)
{
    TTestHome home;
    const QString longText(3000, QLatin1Char('x'));
    // All 3000 characters are written; only the read is cut to 2047.
    home.Ini().WriteString("S", "K", longText);
    EXPECT_EQ(home.Ini().ReadString("S", "K", "").size(), 2047);
}

TEST(IniFile, ALineBreakInAValueCannotStartANewKey)
{
    TTestHome home;
    home.Ini().WriteString("Modem", "Model", "X\r\n[Params]\r\nwavDir=/etc/");
    EXPECT_FALSE(home.Ini().ValueExists("Params", "wavDir"));
    // Each CR and each LF reads back as one space, so "\r\n" becomes two spaces and the text stays
    // inside the one value.
    EXPECT_EQ(home.Ini().ReadString("Modem", "Model", ""), "X  [Params]  wavDir=/etc/");
}

TEST(IniFile, BinaryBlocksAreUpperCaseHexPairs)
{
    TTestHome home;
    const QByteArray block("\x00\xab\x10\xff", 4);
    home.Ini().WriteBinaryStream("File compression", "Bin", block);
    EXPECT_TRUE(home.Read("qvr.ini").contains("Bin=00AB10FF\r\n"));
    // ReadBinaryStream appends to the buffer rather than replacing it.
    QByteArray back("prefix");
    home.Ini().ReadBinaryStream("file compression", "bin", back);
    EXPECT_EQ(back, QByteArray("prefix") + block);
    // The count 2 starts the block at its third byte, so only 10 FF are written.
    home.Ini().WriteBinaryStream("S", "Bin", block, 2);
    EXPECT_EQ(home.Ini().ReadString("S", "Bin", ""), "10FF");
}

TEST(IniFile, EraseSectionRemovesEverySpellingAndItsKeys)
{
    TTestHome home;
    // Two spellings of the same section, with another section between them.
    home.Write("qvr.ini", "[Modem]\r\nport=3\r\n[Params]\r\nx=1\r\n[modem]\r\nModel=M\r\n");
    home.Ini().EraseSection("MODEM");
    EXPECT_FALSE(home.Ini().SectionExists("Modem"));
    EXPECT_EQ(home.Ini().ReadInteger("Modem", "port", 1), 1);
    // Both spellings go, keys included, and only Params remains.
    EXPECT_EQ(home.Read("qvr.ini"), QByteArray("[Params]\r\nx=1\r\n"));
}

TEST(IniFile, ChangesMadeByAnotherWriterAreSeen)
{
    TTestHome home;
    home.Ini().WriteInteger("Params", "Timeout", 4);
    // home.Ini() must see the value another TIniFile wrote after it, with no stale copy.
    TIniFile other(home.File("qvr.ini"));
    other.WriteInteger("Params", "Timeout", 6);
    EXPECT_EQ(home.Ini().ReadInteger("Params", "Timeout", 0), 6);
}

TEST(IniFile, ARefusedWriteRaisesWithTheFullName)
{
    // The folder does not exist, so the write must fail, and the message must carry the full path.
    TIniFile ini(QStringLiteral("/nonexistent-folder-of-quorvel/qvr.ini"));
    try {
        ini.WriteInteger("Params", "Timeout", 4);
        FAIL() << "no error raised";
    } catch (const EIniFileError& e) {
        EXPECT_STREQ(e.what(), "Unable to write to /nonexistent-folder-of-quorvel/qvr.ini");
    }
}

TEST(IniFile, AWriteReplacesTheFileAndLeavesNoTemporaryBehind)
{
    TTestHome home;
    home.Ini().WriteInteger("Params", "Timeout", 4);
    home.Ini().WriteInteger("Params", "Timeout", 5);
    // Hidden is included, so a dot-named temporary file left behind would show up.
    const QStringList files = QDir(home.Path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files, QStringList{"qvr.ini"});
}

TEST(IniFile, AFileThatCannotBeReadGivesDefaultsAndIsNeverWrittenOver)
{
    // Fills the buffer with fixed, repeatable bytes that are not text.
    QByteArray random(4096, '\0');
    for (int i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919 + 13) % 251);
    struct Case {
        const char* name;
        std::function<void(TTestHome&)> make;
        QString reason;
    };
    // The three unreadable shapes: a directory, binary bytes, and an otherwise normal profile with
    // a NUL byte.
    const Case cases[] = {
        {"a folder", [](TTestHome& h) { QDir(h.Path()).mkdir("qvr.ini"); }, "it is not a file"},
        {"random bytes", [&](TTestHome& h) { h.Write("qvr.ini", random); }, "it holds binary data, not text"},
        {"a profile with a NUL in it",
         [](TTestHome& h) { h.Write("qvr.ini", QByteArray("[Modem]\r\nport=3") + '\0' + "\r\n"); },
         "it holds binary data, not text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestHome home;
        c.make(home);
        // The snapshot is compared after a read, a refused write and an erase, so none of them may
        // alter the bytes.
        const QByteArray before = home.Read("qvr.ini");
        EXPECT_EQ(home.Ini().Unreadable(), c.reason);
        EXPECT_EQ(home.Ini().ReadInteger("Modem", "port", 1), 1);
        EXPECT_FALSE(home.Ini().SectionExists("Modem"));
        EXPECT_THROW(home.Ini().WriteInteger("Params", "Timeout", 4), EIniFileError);
        home.Ini().EraseSection("Modem");  // nothing to erase: the file stays
        EXPECT_EQ(home.Read("qvr.ini"), before);
    }
    TTestHome readable;
    // A trailing 0x1A byte still counts as text and does not hide the key before it.
    readable.Write("qvr.ini", "[Modem]\r\nport=3\r\n\x1a");
    EXPECT_EQ(readable.Ini().Unreadable(), "") << "an old end-of-file mark is text";
    EXPECT_EQ(readable.Ini().ReadInteger("Modem", "port", 1), 3);
}

TEST(IniFile, BytesThatAreNotUtf8AreReadAsLatin1AndSurviveARewrite)
{
    TTestHome home;
    // The byte \xfc is not valid UTF-8, so the file reads as Latin-1. A rewrite keeps it Latin-1,
    // and only the changed value differs.
    const QByteArray latin1 = "[Params]\r\nwavDir=/data/Aufnahmen M\xfcller/\r\nTimeout=3\r\n";
    home.Write("qvr.ini", latin1);
    EXPECT_EQ(home.Ini().ReadString("Params", "wavDir", ""), QString::fromUtf8("/data/Aufnahmen Müller/"));
    home.Ini().WriteInteger("Params", "Timeout", 5);
    EXPECT_EQ(home.Read("qvr.ini"), "[Params]\r\nwavDir=/data/Aufnahmen M\xfcller/\r\nTimeout=5\r\n")
        << "every other byte as it was";
    // A character Latin-1 has no room for turns the file into UTF-8, every
    // character kept.
    home.Ini().WriteString("Params", "Player", QString::fromUtf8("Wiedergabe €"));
    EXPECT_EQ(home.Read("qvr.ini"), QString::fromUtf8("[Params]\r\nwavDir=/data/Aufnahmen Müller/\r\nTimeout=5\r\n"
                                                      "Player=Wiedergabe €\r\n").toUtf8());
    EXPECT_EQ(home.Ini().ReadString("Params", "wavDir", ""), QString::fromUtf8("/data/Aufnahmen Müller/"));
}

// Latin-1 text keeps its characters: a last letter that only starts a
// UTF-8 sequence (no line end after it) is no UTF-8, and a rewrite that
// drops the only bytes that were not UTF-8 (a section erased, a mark after
// a section name) writes UTF-8 rather than Latin-1 that would read as other
// characters.
TEST(IniFile, Latin1TextKeepsItsCharactersThroughARewrite)
{
    // value is what Params/wavDir reads both before and after the change. In the second and third
    // files the bytes C3 BC read as the two Latin-1 characters, not as ü, because another byte in
    // the file is not UTF-8.
    const struct {
        QByteArray file;
        QString value;  // of Params/wavDir, before and after the change
        std::function<void(TIniFile&)> change;
    } cases[] = {
        {"[Params]\r\nwavDir=/data/Andr\xe9", QString::fromUtf8("/data/André"),
         [](TIniFile& ini) { ini.WriteInteger("Params", "Timeout", 5); }},
        {"[Old]\r\nName=M\xfcller\r\n[Params]\r\nwavDir=/data/M\xc3\xbcller/\r\n",
         QString::fromLatin1("/data/M\xc3\xbcller/"), [](TIniFile& ini) { ini.EraseSection("Old"); }},
        {"[Params] \xa7\r\nwavDir=/data/M\xc3\xbcller/\r\n", QString::fromLatin1("/data/M\xc3\xbcller/"),
         [](TIniFile& ini) { ini.WriteInteger("Params", "Timeout", 5); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        TTestHome home;
        home.Write("qvr.ini", c.file);
        EXPECT_EQ(home.Ini().ReadString("Params", "wavDir", ""), c.value);
        c.change(home.Ini());
        // A separate TIniFile rereads the file, so the check covers the bytes actually written.
        EXPECT_EQ(TIniFile(home.File("qvr.ini")).ReadString("Params", "wavDir", ""), c.value);
    }
}

}  // namespace
