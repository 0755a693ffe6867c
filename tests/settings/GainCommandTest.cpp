// Gains as they reach the modem: kept within the modem's own range.

#include "settings/GainCommand.h"

#include <gtest/gtest.h>

using namespace qvr;

namespace {

TEST(GainCommand, UsableRanges)
{
    // A single value such as 128–128 counts as a usable range, while a -1 reply or a reversed pair
    // gives no range at all.
    EXPECT_EQ(UsableGainRange(0, 15), (TGainRange{0, 15}));
    EXPECT_EQ(UsableGainRange(128, 128), (TGainRange{128, 128}));
    EXPECT_FALSE(UsableGainRange(-1, -1)) << "a reply that could not be read";
    EXPECT_FALSE(UsableGainRange(200, 100)) << "reversed";
}

TEST(GainCommand, TheSentNumberStaysWithinTheModemsRange)
{
    // stored is the command text from the ini, range is the modem's range if known, sent is what
    // must reach the modem, and repaired says whether a repair note is expected.
    struct Case {
        const char* stored;
        std::optional<TGainRange> range;
        const char* sent;
        bool repaired;
    };
    // A number outside the range is pulled to its nearest end (127 becomes 15, -4 becomes 100). A
    // text that is no number becomes the middle of the range: (0+15)/2 = 7, and (120+136)/2 = 128.
    // "none" and an empty command pass untouched with no note.
    const Case cases[] = {
        {"at+vgr=128", TGainRange{0, 255}, "at+vgr=128", false},
        {"at+vgt=127", TGainRange{0, 15}, "at+vgt=15", true},
        {"at+vgr=-4", TGainRange{100, 200}, "at+vgr=100", true},
        {"at+vgr=loud", TGainRange{0, 15}, "at+vgr=7", true},
        {"at+vgr=", TGainRange{120, 136}, "at+vgr=128", true},
        {"at+vgr=none", TGainRange{0, 15}, "at+vgr=none", false},
        {"", TGainRange{0, 15}, "", false},
        // No range the modem gave: V.253's span, nothing made up.
        {"at+vgr=200", std::nullopt, "at+vgr=200", false},
        {"at+vgr=300", std::nullopt, "none", true},
        {"at+vgr=loud", std::nullopt, "none", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The note starts out non-empty, so the check proves SendableGain clears it when nothing
        // is repaired.
        QString repair = "left from before";
        EXPECT_EQ(SendableGain(c.stored, c.range, repair), c.sent);
        EXPECT_EQ(!repair.isEmpty(), c.repaired) << repair.toStdString();
    }
}

}  // namespace

#include "log/Monitor.h"
#include "profile/ProgramState.h"
#include "settings/StoredProfile.h"
#include "settings/config/IniFile.h"
#include "support/TestHome.h"

namespace {

// The profile as the engine loads it: gains mended into the stored range,
// and the log says so.
TEST(GainCommand, TheLoadedProfileSendsOnlyGainsTheModemTakes)
{
    qvr::test::TTestHome home;
    TfmMonitor monitor(home.File("Events.log"));
    // The monitor is the global log target only around LoadModemParams, and is reset before the
    // local monitor is destroyed.
    fmMonitor = &monitor;
    IniFile->WriteString("Modem", "RecGain", "at+vgr=loud");
    IniFile->WriteInteger("Modem", "vgrMin", 0);
    IniFile->WriteInteger("Modem", "vgrMax", 15);
    IniFile->WriteString("Modem", "SpeakerVol", "at+vgt=127");
    IniFile->WriteInteger("Modem", "vgtMin", 0);
    IniFile->WriteInteger("Modem", "vgtMax", 15);
    LoadModemParams();
    fmMonitor = nullptr;
    EXPECT_EQ(ModemParams.RecGain, "at+vgr=7");
    EXPECT_EQ(ModemParams.SpeakerVol, "at+vgt=15");
    // Repairs change only the in-memory ModemParams; the stored text stays as the user wrote it.
    EXPECT_EQ(IniFile->ReadString("Modem", "RecGain", {}), "at+vgr=loud") << "the user's text stays in qvr.ini";
    EXPECT_EQ(monitor.Lines().filter("Modem/RecGain \"at+vgr=loud\" not a number").size(), 1);
    EXPECT_EQ(monitor.Lines().filter("Modem/SpeakerVol \"at+vgt=127\" outside the modem's range 0-15").size(), 1);
}

}  // namespace
