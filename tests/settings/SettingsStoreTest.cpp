/*
 * Exercises the settings store TfmSettings against its ini file. The tests cover first-start
 * seeding, loading and clamping of present keys, the caller-ID choice, list indexes, the storage
 * folder, setting aside an unreadable file, saving and reloading each setting, the recording file
 * format with its one-time import, and the autostart desktop entry. Constructing a TfmSettings is
 * what loads the configuration, and seeds it on a first start; the Save calls write it back, and a
 * second TfmSettings reads what was saved. Globals such as fmSettings and XDG_CONFIG_HOME are set
 * around a single use and cleared afterwards.
 */
#include "audio/WaveFormat.h"
#include "profile/ProgramState.h"
#include "platform/Autostart.h"
#include "settings/SettingsStore.h"
#include "settings/UnreadableConfig.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

using namespace qvr;
using qvr::test::TTestHome;

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

QStringList Keys(TIniFile& ini, const char* section)
{
    // Sorted, so comparisons do not depend on the order of keys in the file.
    QStringList keys = ini.ReadSection(section);
    keys.sort();
    return keys;
}

TEST(SettingsStore, AFirstStartSeedsEveryKeyWithItsDefault)
{
    TTestHome home;
    // Constructing the store in an empty home is what seeds qvr.ini with the defaults.
    TfmSettings s(FormatDescription);
    TIniFile& ini = home.Ini();
    EXPECT_EQ(Keys(ini, "Monitor"), (QStringList{"BackColor", "PlayTrace", "Points", "RecordTrace", "TraceColor"}));
    EXPECT_EQ(Keys(ini, "Params"), (QStringList{"AutoRecord", "CallerID", "DiscTime", "RejectCall", "RejectRings",
                                                "StartUp", "SupportAddress", "Timeout", "WebAddress", "wavDir"}));
    EXPECT_EQ(Keys(ini, "Fonts"), (QStringList{"FontColor", "FontName", "FontSize"}));
    EXPECT_FALSE(ini.SectionExists("Modem")) << "baudrate and flow control are never seeded";
    const char* expected[][3] = {{"Monitor", "PlayTrace", "1"},  {"Monitor", "RecordTrace", "1"},
                                 {"Monitor", "Points", "3"},     {"Monitor", "BackColor", "0"},
                                 {"Monitor", "TraceColor", "65280"}, {"Params", "AutoRecord", "1"},
                                 {"Params", "DiscTime", "10"},   {"Params", "RejectCall", "1"},
                                 {"Params", "RejectRings", "6"}, {"Params", "Timeout", "4"},
                                 {"Params", "StartUp", "0"},     {"Params", "CallerID", "1"},
                                 {"Params", "WebAddress", "https://www.varnel.example.com/"},
                                 {"Params", "SupportAddress", "support@varnel.example.com"},
                                 {"Fonts", "FontSize", "8"},     {"Fonts", "FontColor", "-2147483640"}};
    for (const auto& e : expected) EXPECT_EQ(ini.ReadString(e[0], e[1], "?"), e[2]) << e[0] << "/" << e[1];
    // The default storage folder is the wav folder under AppDir, ending in a separator.
    EXPECT_EQ(ini.ReadString("Params", "wavDir", ""), AppDir + "/wav/");
    EXPECT_EQ(s.edWavdir, AppDir + "/wav/");
    // Baudrate and flow control show their defaults in memory even though neither is written.
    EXPECT_EQ(s.cbBaudrate.Text(), "115200");
    EXPECT_EQ(s.cbFlowCntr.Text(), "Hardware");
    EXPECT_EQ(s.seTimeOut.Value(), 4);
}

TEST(SettingsStore, AutoRecordPresentLoadsTheGroupWithDefaultsAndWritesNothing)
{
    TTestHome home;
    home.Write("qvr.ini", "[Params]\r\nAutoRecord=0\r\nRejectRings=25\r\n");
    TfmSettings s(FormatDescription);
    EXPECT_FALSE(s.cbAutoMode);
    EXPECT_EQ(s.seDiscTime.Value(), 10);
    EXPECT_EQ(s.seRejectRings.Value(), 20) << "kept within the spin box's range";
    EXPECT_EQ(s.seTimeOut.Value(), 4);
    EXPECT_FALSE(home.Ini().ValueExists("Params", "DiscTime"));
    EXPECT_FALSE(home.Ini().ValueExists("Params", "Timeout"));
}

TEST(SettingsStore, CallerIdFollowsTheProfileUntilTheUserChose)
{
    // The cases show the rule. With no CallerID key, the box follows whether ForCallerId holds a
    // command, case-insensitively against "none", and counts as checked with no Modem section; the
    // choice is then written as 1 or 0. An existing CallerID key is never rewritten.
    struct Case {
        const char* ini;
        bool checked;
        const char* written;  // Params/CallerID afterwards
    };
    for (const Case& c : {Case{"", true, "1"}, Case{"[Modem]\r\nForCallerId=at+vcid=1\r\n", true, "1"},
                          Case{"[Modem]\r\nForCallerId=none\r\n", false, "0"},
                          Case{"[Modem]\r\nForCallerId=NONE\r\n[Params]\r\nCallerID=x\r\n", false, "x"},
                          Case{"[Modem]\r\nForCallerId=at+vcid=1\r\n[Params]\r\nCallerID=x\r\n", true, "x"},
                          Case{"[Params]\r\nCallerID=x\r\n", false, "x"},
                          Case{"[Params]\r\nCallerID=0\r\n", false, "0"}}) {
        TTestHome home;
        home.Write("qvr.ini", c.ini);
        TfmSettings s(FormatDescription);
        EXPECT_EQ(s.cbCallerID, c.checked) << c.ini;
        EXPECT_EQ(home.Ini().ReadString("Params", "CallerID", ""), c.written) << c.ini;
    }
}

TEST(SettingsStore, ModemListsLoadOnlyStoredIndexesAndAStrayIndexSelectsNothing)
{
    TTestHome home;
    // Stored numbers are list indexes: baudrate index 0 shows 57600. FlowControl 7 and Points 12
    // select nothing and leave empty text.
    home.Write("qvr.ini", "[Modem]\r\nbaudrate=0\r\nFlowControl=7\r\n[Monitor]\r\nPoints=12\r\n");
    TfmSettings s(FormatDescription);
    EXPECT_EQ(s.cbBaudrate.Text(), "57600");
    EXPECT_EQ(s.cbFlowCntr.ItemIndex(), -1);
    EXPECT_EQ(s.cbFlowCntr.Text(), "");
    EXPECT_EQ(s.cbxPoints.ItemIndex(), -1);
}

TEST(SettingsStore, TheStorageFolderAlwaysEndsWithASeparator)
{
    for (const char* stored : {"/data/calls", "/data/calls/", ""}) {
        TTestHome home;
        home.Write("qvr.ini", QByteArray("[Params]\r\nwavDir=") + stored + "\r\n");
        TfmSettings s(FormatDescription);
        // StorageDir reads through the global fmSettings, so it is set only for this call and
        // cleared before s goes out of scope.
        fmSettings = &s;
        const QString expected = *stored ? QStringLiteral("/data/calls/") : AppDir + "/wav/";
        EXPECT_EQ(StorageDir(), expected) << stored;
        fmSettings = nullptr;
    }
}

TEST(SettingsStore, AConfigurationThatCannotBeReadIsKeptAsideBeforeTheDefaultsAreSeeded)
{
    // A fixed time makes the set-aside name predictable: the suffix is ".unreadable-" followed by
    // the date and the time of day as digits.
    const QDateTime now(QDate(2006, 12, 14), QTime(9, 30, 5));
    // The explicit length keeps the bytes after the embedded NUL.
    const QByteArray binary("\x01\x02[Modem]\r\nport=3\r\n\x00\xff", 21);
    TTestHome home;
    home.Write("qvr.ini", binary);
    const QString path = home.File("qvr.ini");
    EXPECT_EQ(SetAsideUnreadableConfig(home.Ini(), now),
              "Unable to read " + path + ": it holds binary data, not text.\nIt is kept as " + path +
                  ".unreadable-20061214-093005; the settings start again from their defaults.");
    QFile aside(path + ".unreadable-20061214-093005");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), binary);
    // With the unreadable file moved away, the store seeds a new readable file.
    TfmSettings s(FormatDescription);
    EXPECT_EQ(home.Ini().Unreadable(), "");
    EXPECT_TRUE(home.Ini().ValueExists("Params", "wavDir")) << "a new file with the defaults";
    // A readable file is left in place and gives an empty message.
    EXPECT_EQ(SetAsideUnreadableConfig(home.Ini(), now), "") << "a readable file stays";

    TTestHome folder;
    // A non-empty folder named qvr.ini is moved aside whole, contents kept, and the next store
    // then creates a real file.
    QDir(folder.Path()).mkpath("qvr.ini/inside");
    EXPECT_TRUE(SetAsideUnreadableConfig(folder.Ini(), now).contains(": it is not a file.\nIt is kept as "));
    EXPECT_TRUE(QFileInfo(folder.File("qvr.ini.unreadable-20061214-093005/inside")).isDir());
    TfmSettings again(FormatDescription);
    EXPECT_TRUE(QFileInfo(folder.File("qvr.ini")).isFile());
}

// Each setting the store writes, changed away from its default, comes back
// in a store loaded afresh from the file.
TEST(SettingsStore, EverySavedSettingLoadsBackIntoAFreshStore)
{
    struct Case {
        const char* name;
        std::function<void(TfmSettings&)> change;
        std::function<QString(const TfmSettings&)> value;
    };
    // Turns ints and bools, through integer promotion, into their number text so every case
    // compares as a QString.
    const auto text = [](int n) { return QString::number(n); };
    const std::vector<Case> cases = {
        {"StartUp", [](TfmSettings& s) { s.cbStartup = true; },
         [&](const TfmSettings& s) { return text(s.cbStartup); }},
        {"CallerID", [](TfmSettings& s) { s.cbCallerID = false; },
         [&](const TfmSettings& s) { return text(s.cbCallerID); }},
        {"Timeout", [](TfmSettings& s) { s.seTimeOut.SetValue(7); },
         [&](const TfmSettings& s) { return text(s.seTimeOut.Value()); }},
        {"baudrate", [](TfmSettings& s) { s.cbBaudrate.SetItemIndex(3); },
         [&](const TfmSettings& s) { return s.cbBaudrate.Text(); }},
        {"FlowControl", [](TfmSettings& s) { s.cbFlowCntr.SetItemIndex(2); },
         [&](const TfmSettings& s) { return s.cbFlowCntr.Text(); }},
        {"ExtPlayer", [](TfmSettings& s) { s.cbExtPlayer = true; },
         [&](const TfmSettings& s) { return text(s.cbExtPlayer); }},
        {"Player", [](TfmSettings& s) { s.edExtPlayer = "/usr/bin/mpv"; },
         [&](const TfmSettings& s) { return s.edExtPlayer; }},
        {"PlayTrace", [](TfmSettings& s) { s.cbPlay = false; },
         [&](const TfmSettings& s) { return text(s.cbPlay); }},
        {"RecordTrace", [](TfmSettings& s) { s.cbRecord = false; },
         [&](const TfmSettings& s) { return text(s.cbRecord); }},
        {"Points", [](TfmSettings& s) { s.cbxPoints.SetItemIndex(9); },
         [&](const TfmSettings& s) { return s.cbxPoints.Text(); }},
        {"BackColor", [](TfmSettings& s) { s.Shape3 = 0x123456; },
         [&](const TfmSettings& s) { return text(s.Shape3); }},
        {"TraceColor", [](TfmSettings& s) { s.Shape4 = 255; },
         [&](const TfmSettings& s) { return text(s.Shape4); }},
        {"AutoRecord", [](TfmSettings& s) { s.cbAutoMode = false; },
         [&](const TfmSettings& s) { return text(s.cbAutoMode); }},
        {"DiscTime", [](TfmSettings& s) { s.seDiscTime.SetValue(25); },
         [&](const TfmSettings& s) { return text(s.seDiscTime.Value()); }},
        {"RejectCall", [](TfmSettings& s) { s.cbRejectCall = false; },
         [&](const TfmSettings& s) { return text(s.cbRejectCall); }},
        {"RejectRings", [](TfmSettings& s) { s.seRejectRings.SetValue(15); },
         [&](const TfmSettings& s) { return text(s.seRejectRings.Value()); }},
        {"wavDir", [](TfmSettings& s) { s.edWavdir = "/data/calls/"; },
         [&](const TfmSettings& s) { return s.edWavdir; }},
        {"FontName", [](TfmSettings& s) { s.Font.setFamily("DejaVu Serif"); },
         [&](const TfmSettings& s) { return s.Font.family(); }},
        {"FontSize", [](TfmSettings& s) { s.Font.setPointSize(13); },
         [&](const TfmSettings& s) { return text(s.Font.pointSize()); }},
        {"FontColor", [](TfmSettings& s) { s.FontColor = 0x00ff00; },
         [&](const TfmSettings& s) { return text(s.FontColor); }},
        {"File compression", [](TfmSettings& s) { s.RecordConvert.SetFormatOut(PcmBlock(11025, 16, 2)); },
         [&](const TfmSettings& s) { return s.lbFormat + " " + s.RecordConvert.FormatOut().ToBytes().toHex(); }},
    };

    TTestHome home;
    const TfmSettings defaults(FormatDescription);
    TfmSettings saved(FormatDescription);
    // Every change lands on one store before saving, so each setting is checked while all the
    // others are changed too.
    for (const Case& c : cases) c.change(saved);
    saved.SaveSerialLine();
    saved.SaveRecordingFormat();
    // SaveSettings(true) is needed for the font keys; with false they are not written (see the
    // next test).
    saved.SaveSettings(true);
    const TfmSettings loaded(FormatDescription);
    for (const Case& c : cases) {
        // Guards against a case whose change equals the default, which would pass without proving
        // anything.
        EXPECT_NE(c.value(saved), c.value(defaults)) << c.name << ": the case changes nothing";
        EXPECT_EQ(c.value(loaded), c.value(saved)) << c.name;
    }
    EXPECT_EQ(home.Ini().ReadString("File compression", "Desc", ""), "PCM: 11,025 Hz, 16 Bit, Stereo");
}

TEST(SettingsStore, AnUnchangedFontAndAnUncheckedPlayerAreNotWritten)
{
    TTestHome home;
    TfmSettings s(FormatDescription);
    s.Font.setFamily("DejaVu Serif");
    s.edExtPlayer = "/usr/bin/mpv";
    // With the player unchecked, ExtPlayer is stored as 0 and the Player path is not written at
    // all.
    s.SaveSettings(false);
    EXPECT_NE(home.Ini().ReadString("Fonts", "FontName", ""), "DejaVu Serif");
    EXPECT_EQ(home.Ini().ReadString("Params", "ExtPlayer", ""), "0");
    EXPECT_FALSE(home.Ini().ValueExists("Params", "Player"));
}

TEST(Autostart, StartWritesAnEntryThatRunsTheProgramWithItsArgument)
{
    QTemporaryDir config;
    // Pointing XDG_CONFIG_HOME at a temporary folder keeps the entry out of the real autostart
    // folder; it is unset at the end.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    TStartUpEntry entry;
    ASSERT_TRUE(entry.Start("STARTUP"));
    EXPECT_EQ(TStartUpEntry::EntryPath(), config.path() + "/autostart/quorvel.desktop");
    QFile f(TStartUpEntry::EntryPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The Exec line must be exactly what DesktopExecLine builds for the running test binary.
    EXPECT_TRUE(text.contains("\nExec=" + DesktopExecLine(QCoreApplication::applicationFilePath(), "STARTUP") + "\n"));
    EXPECT_TRUE(entry.Registered());
    EXPECT_TRUE(entry.Stop());
    EXPECT_FALSE(entry.Registered());
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(Autostart, ExecLinesQuoteWhatTheDesktopWouldSplitOrExpand)
{
    EXPECT_EQ(DesktopExecLine("/usr/bin/qvr", "STARTUP"), "/usr/bin/qvr STARTUP");
    EXPECT_EQ(DesktopExecLine("/home/a b/qvr", "STARTUP"), "\"/home/a b/qvr\" STARTUP");
    EXPECT_EQ(DesktopExecLine("/x/$HOME`id`/q\"v\\r", "STARTUP"), "\"/x/\\$HOME\\`id\\`/q\\\"v\\\\r\" STARTUP");
    EXPECT_EQ(DesktopExecLine("/x/100%/qvr", "STARTUP"), "\"/x/100%%/qvr\" STARTUP");
}

}  // namespace

namespace {

QStringList Sections(const QByteArray& ini)
{
    QStringList sections;
    // Splitting on LF leaves each CR behind, and trimmed() removes it; the name is the text
    // between '[' and the first ']'.
    for (const QByteArray& line : ini.split('\n')) {
        const QByteArray t = line.trimmed();
        if (t.startsWith('[')) sections << QString::fromUtf8(t.mid(1, t.indexOf(']') - 1));
    }
    return sections;
}

}  // namespace

TEST(SettingsStore, AFirstStartLeavesExactlyTheListedKeysWithThePlaybackPcmAsFileFormat)
{
    TTestHome home;
    TfmSettings s(FormatDescription);
    TIniFile& ini = home.Ini();
    // A first start adds the File compression section after the three seeded ones.
    EXPECT_EQ(Sections(home.Read("qvr.ini")), (QStringList{"Monitor", "Params", "Fonts", "File compression"}));
    EXPECT_EQ(Keys(ini, "File compression"), (QStringList{"Bin", "Desc"}));
    EXPECT_EQ(ini.ReadString("File compression", "Desc", ""), "PCM: 8,000 Hz, 8 Bit, Mono");
    // Bin holds the upper-case hex of the playback PCM block.
    EXPECT_EQ(ini.ReadString("File compression", "Bin", ""), QString::fromLatin1(PlaybackPcmBlock().ToBytes().toHex().toUpper()));
    EXPECT_TRUE(s.RecordConvert.FormatOut().IsEqual(PlaybackPcmBlock()));
    EXPECT_TRUE(s.RecordConvert.FormatIn().IsEqual(DefaultBlock()));
    EXPECT_EQ(s.lbFormat, "PCM: 8,000 Hz, 8 Bit, Mono");
}

TEST(SettingsStore, AFileCompressionFileBesideTheProgramIsTakenOnceThenDeleted)
{
    TTestHome home;
    home.Write("FileCompression.cpn", ImaAdpcmBlock().ToBytes());
    {
        TfmSettings s(FormatDescription);
        EXPECT_TRUE(s.RecordConvert.FormatOut().IsEqual(ImaAdpcmBlock()));
        EXPECT_TRUE(s.defFormat.FormatOut().IsEqual(ImaAdpcmBlock()));
        EXPECT_EQ(s.lbFormat, "IMA ADPCM: 8,000 Hz, 4 Bit, Mono");
    }
    EXPECT_FALSE(QFile::exists(home.File("FileCompression.cpn")));
    EXPECT_EQ(home.Ini().ReadString("File compression", "Desc", ""), "IMA ADPCM: 8,000 Hz, 4 Bit, Mono");
    EXPECT_EQ(home.Ini().ReadString("File compression", "Bin", ""),
              QString::fromLatin1(ImaAdpcmBlock().ToBytes().toHex().toUpper()));

    // Once the configuration holds a format, a format file is left alone.
    home.Write("FileCompression.cpn", PlaybackPcmBlock().ToBytes());
    TfmSettings again(FormatDescription);
    EXPECT_TRUE(again.RecordConvert.FormatOut().IsEqual(ImaAdpcmBlock()));
    EXPECT_TRUE(QFile::exists(home.File("FileCompression.cpn")));
}

TEST(SettingsStore, TheStoredFileFormatIsLoadedAndItsTextNotRewritten)
{
    // Neither the converter's designed block (IMA ADPCM) nor the seeded one
    // (the playback PCM): only loading can put it there.
    const TdeWaveFormat stored = PcmBlock(11025, 16, 2);
    ASSERT_FALSE(stored.IsEqual(ImaAdpcmBlock()));
    ASSERT_FALSE(stored.IsEqual(PlaybackPcmBlock()));
    TTestHome home;
    // The Bin is written in lower-case hex, so loading must accept lower case. Desc stays
    // "whatever", while lbFormat is built from the block itself.
    home.Write("qvr.ini", "[File compression]\r\nDesc=whatever\r\nBin=" + stored.ToBytes().toHex() + "\r\n");
    TfmSettings s(FormatDescription);
    EXPECT_TRUE(s.RecordConvert.FormatOut().IsEqual(stored));
    EXPECT_EQ(home.Ini().ReadString("File compression", "Desc", ""), "whatever");
    EXPECT_EQ(s.lbFormat, "PCM: 11,025 Hz, 16 Bit, Stereo");
}
