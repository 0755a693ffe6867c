// Diagnostics on a simulated modem: the header naming the computer, the
// forty queries with the modem's answers (ERROR where it refuses one) in
// Diagnostics.log, automatic recording off meanwhile and on again.

#include "SetupFixture.h"

#include "library/catalogue/UserFormats.h"
#include "setup/Diagnostics.h"
#include "support/FixedClock.h"

#include <QRegularExpression>

using namespace qvr;
using namespace qvr::test;

namespace {

// The fixture fixes the clock and the date and time formats, so the two header lines of the log
// are the same on every run.
class DiagnosticsOnSimulator : public SetupOnSimulator {
protected:
    DiagnosticsOnSimulator() : clock(QDateTime(QDate(2006, 12, 14), QTime(9, 30, 5)))
    {
        SetUserDateTimeFormats(TDateTimeFormats{QLocale::c(), "dd.MM.yyyy", "HH:mm:ss"});
        settings.seTimeOut.SetValue(1);
        // Port 1 matches the AddSim(1, ...) slot the tests use.
        ModemParams.Port = 1;
    }
    // The user formats are restored so later tests do not inherit dd.MM.yyyy.
    ~DiagnosticsOnSimulator() override { SetUserDateTimeFormats(std::nullopt); }

    void MakeDiagnostics()
    {
        // MakeSetup runs first so modem, memo and messages exist before TDiagnostics is bound to
        // them.
        MakeSetup();
        diagnostics = std::make_unique<TDiagnostics>(*modem, memo, messages, &progress);
        // The system name and processor come from fixed lambdas, so the header does not depend on
        // the host running the test.
        diagnostics->SystemName = [] { return QStringLiteral("Debian GNU/Linux 12 (bookworm)"); };
        diagnostics->Processor = [] { return TProcessorInfo{"AMD EPYC 7B13", 2450}; };
    }
    QStringList FileLines() const
    {
        // The file uses CRLF line ends. The final CRLF leaves an empty last element, which is
        // dropped.
        QStringList lines = QString::fromUtf8(home.Read(TDiagnostics::kFileName)).split("\r\n");
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
        return lines;
    }

    TFixedClock clock;
    TRecordedProgress progress;
    std::unique_ptr<TDiagnostics> diagnostics;
};

// What the demo personality (a Conexant CX93001, tools/modemsim/profiles)
// answers, command by command: the reply's lines before its OK, or ERROR
// where the profile refuses the command or has no answer for it.
const QStringList kError{"ERROR"};
// The order matters: the test compares TDiagnostics::Commands() with this list item by item.
const std::vector<std::pair<QString, QStringList>> kDemoAnswers = {
    {"ate0", {}},
    {"ati0", {"56000"}},
    {"ati1", kError},
    {"ati2", kError},
    {"ati3", {"CX93001-EIS_V0.2013-V92"}},
    {"ati4", kError},
    {"ati5", {"B5"}},
    {"ati6", kError},
    {"ati7", kError},
    {"ati8", kError},
    {"ati9", kError},
    {"ati10", kError},
    {"at+fclass=8", {}},
    {"at+fclass=?", {"0,1,1.0,2,8"}},
    {"at+VNH=?", kError},
    {"at+FMI?", {"CONEXANT"}},
    {"at+FMM?", kError},
    {"at+FMR?", kError},
    {"at+GMI?", {"+GMI: CONEXANT"}},
    {"at+GMM?", {"V90"}},
    {"at+GMR?", {"CX93001-EIS_V0.2013-V92"}},
    {"at+FLO=?", kError},
    {"at+VIP=?", kError},
    {"at+VTS=?", {"(200-3000),(200-3000),(0-255)"}},
    {"at+VXT=?", kError},
    {"at+VGR=?", {"(0-255)"}},
    {"at+VGT=?", {"(0-255)"}},
    {"at+VIT=?", kError},
    {"at+VLS=?", {"0,1,4,5,6,8,9,11,13"}},
    {"at+VRA=?", kError},
    {"at+VRN=?", kError},
    {"at+VSD=?", kError},
    {"at+VSM=?",
     {"0,\"SIGNED PCM\",8,0,8000,0,0", "1,\"UNSIGNED PCM\",8,0,8000,0,0", "129,\"IMA ADPCM\",4,0,8000,0,0",
      "130,\"UNSIGNED PCM\",8,0,8000,0,0", "131,\"Mu-Law\",8,0,8000,0,0", "132,\"A-Law\",8,0,8000,0,0",
      "133,\"14 bit PCM\",14,0,8000,0,0"}},
    {"at+VTD=?", kError},
    {"at+VDR=?", {"(0-1),(0-6)"}},
    {"at+VDT=?", kError},
    {"at+VEM=?", kError},  // refused by the profile
    {"at+VBT=?", kError},  // refused by the profile
    {"at+VPP=?", kError},
    {"at+VPR=?", kError},
};

TEST_F(DiagnosticsOnSimulator, TheFileHoldsTheHeaderAndTheModemsAnswerToEachOfTheFortyQueries)
{
    AddSim(1, Personality("demo"));
    MakeDiagnostics();
    ASSERT_FALSE(modem->PortOpen);
    ASSERT_TRUE(diagnostics->RunDiagnostics());

    // The header holds the date, the time, the system name, and the processor with its clock and
    // "Mhz", then a single-space line as separator.
    QStringList expected{"14.12.2006", "09:30:05", "Debian GNU/Linux 12 (bookworm)", "AMD EPYC 7B13 2450Mhz", " "};
    QStringList commands;
    for (const auto& [command, answer] : kDemoAnswers) {
        commands << command;
        expected << command << answer;
        // A refused query shows ERROR and no OK. Every query block ends with the " " line.
        if (answer != kError) expected << "OK";
        expected << " ";
    }
    ASSERT_EQ(TDiagnostics::Commands(), commands) << "forty, in this order";
    EXPECT_EQ(FileLines(), expected);
    EXPECT_EQ(memo.Lines(), expected) << "the \"Query Modem\" window shows the same";

    EXPECT_EQ(progress.Events.front(), "begin Progress...");
    // Forty steps give 100/40 = 2.5 per query, so the first five are 2.5, 5, 7.5, 10 and 12.5.
    // These round half to even as 2, 5, 8, 10 and 12.
    EXPECT_EQ(progress.Events.mid(1, 5), (QStringList{"2", "5", "8", "10", "12"})) << "halves to even";
    // Events are "begin", forty percentages and "end", so index 40 is the last percentage, "100".
    EXPECT_EQ(progress.Events.mid(40), (QStringList{"100", "end"}));
    // The port was opened with the modem-on sequence and stays open;
    // automatic recording was off for the run and is on again.
    EXPECT_TRUE(modem->PortOpen);
    EXPECT_TRUE(modem->WatchRings);
    const QStringList log = monitor.Lines();
    EXPECT_EQ(log.mid(1, 3), (QStringList{"Diagnostics", "Com port 1 opened...", "Modem Reset.."}));
    // Automatic recording is switched off before the queries and on again at the very end of the
    // monitor log.
    EXPECT_EQ(log.mid(log.size() - 2), (QStringList{"Disabling autoRecord mode", "Enabling autoRecord mode"}));
    EXPECT_TRUE(prompts.Shown.isEmpty());
}

TEST_F(DiagnosticsOnSimulator, WithAutomaticRecordingOffItStaysOffAndAnOpenPortIsUsedAsItIs)
{
    AddSim(1, Personality("rockwell"));
    MakeDiagnostics();
    // With automatic recording off, no "autoRecord" lines appear and WatchRings is not turned on.
    settings.cbAutoMode = false;
    // The port is opened beforehand, so diagnostics uses it as it is, without the reset sequence.
    ASSERT_TRUE(modem->OpenPort(1, false));
    ASSERT_TRUE(diagnostics->RunDiagnostics());
    EXPECT_FALSE(modem->WatchRings);
    EXPECT_EQ(monitor.Lines().filter("autoRecord"), QStringList{});
    EXPECT_FALSE(monitor.Lines().contains("Modem Reset..")) << "no modem-on sequence on an open port";
    // The Rockwell manual gives no identification texts: ERROR, and the run goes on.
    const QStringList lines = FileLines();
    EXPECT_EQ(lines.mid(lines.indexOf("ati3"), 3), (QStringList{"ati3", "ERROR", " "}));
    EXPECT_EQ(lines.mid(lines.indexOf("at+VSM=?"), 3),
              (QStringList{"at+VSM=?", "1,\"UNSIGNED PCM\",8,0,(7200,8000,11025),0,0",
                           "129,\"IMA ADPCM\",4,0,(7200,8000),0,0"}));
    // Each of the forty queries ends in exactly one ERROR or OK line.
    EXPECT_EQ(lines.count("ERROR") + lines.count("OK"), 40);
}

TEST_F(DiagnosticsOnSimulator, APortThatWillNotOpenIsReportedAndTheOldFileKept)
{
    MakeDiagnostics();
    ModemParams.Port = 3;
    // COM3 is mapped to a path that does not exist, so opening port 3 fails.
    home.Ini().WriteString("Ports", "COM3", home.File("no-modem-here"));
    // The file from an earlier run must survive: nothing is written until the port has opened.
    home.Write(TDiagnostics::kFileName, "from an earlier run\r\n");
    EXPECT_FALSE(diagnostics->RunDiagnostics());
    ASSERT_EQ(prompts.Messages().size(), 1);
    EXPECT_TRUE(prompts.Messages()[0].startsWith("Error during opening com port 3\nCOM3 (" + home.File("no-modem-here") +
                                                 ") does not exist: plug the modem in"))
        << prompts.Messages()[0].toStdString();
    EXPECT_EQ(home.Read(TDiagnostics::kFileName), "from an earlier run\r\n");
    // A failed open emits no progress at all, not even "begin".
    EXPECT_TRUE(progress.Events.isEmpty());
}

TEST_F(DiagnosticsOnSimulator, NothingIsAskedWhileACallIsBeingRecorded)
{
    AddSim(1, Personality("demo"));
    MakeDiagnostics();
    ASSERT_TRUE(modem->OpenPort(1, false));
    // Receiving stands for a call being recorded; it is cleared again right after the refused run.
    modem->Receiving = true;
    EXPECT_FALSE(diagnostics->RunDiagnostics());
    modem->Receiving = false;
    EXPECT_EQ(prompts.Messages(), QStringList{"Diagnostics cannot run while a call is being recorded"});
    EXPECT_FALSE(QFile::exists(home.File(TDiagnostics::kFileName)));
}

TEST_F(DiagnosticsOnSimulator, AProgramClosingMeanwhileEndsTheRunWithoutAFile)
{
    AddSim(1, Personality("demo"));
    MakeDiagnostics();
    int asked = 0;
    // Cancelled is asked before each query and returns true on its fourth call, so only three
    // queries are sent.
    diagnostics->Cancelled = [&asked] { return ++asked > 3; };
    EXPECT_FALSE(diagnostics->RunDiagnostics());
    // mid(5) skips the five header lines, leaving only the commands that were actually sent.
    EXPECT_EQ(memo.Lines().mid(5).filter(QRegularExpression("^at")), (QStringList{"ate0", "ati0", "ati1"}));
    EXPECT_FALSE(QFile::exists(home.File(TDiagnostics::kFileName)));
    // Even a cancelled run ends its progress and turns ring watching back on.
    EXPECT_EQ(progress.Events.back(), "end");
    EXPECT_TRUE(modem->WatchRings);
}

}  // namespace
