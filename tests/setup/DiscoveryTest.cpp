// Modem discovery: the installed-modem list as it is, and the port scan over
// simulated modems and silent ports.

#include "SetupFixture.h"

#include "engine/serial/MemoryComPort.h"

using namespace qvr;
using namespace qvr::test;

namespace {

TEST_F(SetupOnSimulator, TheInstalledListIsTakenAsItIsAndNoPortIsOpened)
{
    auto probe = std::make_unique<TMemoryComPort>();
    TMemoryComPort& probePort = *probe;
    given.List = {{"USB Voice Modem", "COM3"}, {"Lower case", "com3"}, {"Far away", "COM17"}, {"Sixteen", "COM16"}};
    modem = std::make_unique<TfmModem>(std::make_unique<TMemoryComPort>());
    discovery = std::make_unique<TModemDiscovery>(*modem, given, messages, std::move(probe));
    // What an earlier run left in the table stays where this run sets nothing.
    discovery->FoundModems[1].Manufacturer = "From before";
    discovery->FoundModems[2].Port = 5;
    discovery->FindModems();

    EXPECT_EQ(discovery->FoundCount, 4);
    EXPECT_EQ(discovery->Items, QStringList({"USB Voice Modem", "Lower case", "Far away", "Sixteen"}));
    EXPECT_EQ(discovery->FoundModems[1].Model, "USB Voice Modem");
    EXPECT_EQ(discovery->FoundModems[1].Port, 3);
    EXPECT_EQ(discovery->FoundModems[1].Manufacturer, "From before");
    EXPECT_EQ(discovery->FoundModems[2].Port, 5) << "\"com3\" is not COM3";
    EXPECT_EQ(discovery->FoundModems[3].Port, 0);
    EXPECT_EQ(discovery->FoundModems[4].Port, 16);
    EXPECT_EQ(probePort.OpenCount(), 0);
    EXPECT_EQ(static_cast<TMemoryComPort&>(modem->ComPort1).OpenCount(), 0);
    EXPECT_TRUE(monitor.Lines().filter("finding modems").isEmpty());
}

TEST_F(SetupOnSimulator, MoreThanSixteenInstalledModemsKeepTheFirstSixteen)
{
    for (int i = 1; i <= 20; ++i) given.List.push_back({QStringLiteral("Modem %1").arg(i), QStringLiteral("COM%1").arg(i)});
    MakeSetup(given.List);
    discovery->FindModems();
    EXPECT_EQ(discovery->FoundCount, 16);
    EXPECT_EQ(discovery->Items.size(), 16);
    EXPECT_EQ(discovery->Items.last(), "Modem 16");
    EXPECT_EQ(discovery->FoundModems[16].Port, 16);
}

TEST_F(SetupOnSimulator, DiscoveryErasesTheOldProfile)
{
    IniFile->WriteInteger("Modem", "port", 4);
    IniFile->WriteString("Params", "UseLine", "at+vls=1");
    MakeSetup({{"USB Voice Modem", "COM3"}});
    discovery->FindModems();
    EXPECT_FALSE(IniFile->SectionExists("Modem"));
    EXPECT_EQ(Param("UseLine"), "at+vls=1");
}

// COM1 to COM8: a modem answering with "+GMM:"-style prefixes on COM2, a
// silent device on COM5, one that names nothing on COM7, no device elsewhere.
TEST_F(SetupOnSimulator, ThePortScanFindsTheModemsThatAnswer)
{
    modemsim::TFaults silent;
    silent.Add(modemsim::ParseFault(modemsim::TFault::Kind::NoReply, "*"));
    for (int n : {1, 3, 4, 6, 8}) home.Ini().WriteString("Ports", QStringLiteral("COM%1").arg(n), home.File("none"));
    AddSim(2, Personality("base conexant\nreply AT+GMM\n  | +GMM: Omni 56K\n"));
    AddSim(5, Personality("conexant"), silent);
    AddSim(7, Personality("rockwell"));
    MakeSetup();
    TRecordedProgress progress;
    discovery->Progress = &progress;
    discovery->Ticks = {1, 4};
    discovery->FindModems();

    ASSERT_EQ(discovery->FoundCount, 2);
    EXPECT_EQ(discovery->Items, QStringList({" Omni 56K", "Unspecified model"}));
    const TModemParams& first = discovery->FoundModems[1];
    EXPECT_EQ(first.Port, 2);
    EXPECT_EQ(first.Manufacturer, " CONEXANT");
    EXPECT_EQ(first.DriverDate, "CX93001-EIS_V0.2013-V92");
    const TModemParams& second = discovery->FoundModems[2];
    EXPECT_EQ(second.Port, 7);
    EXPECT_EQ(second.Manufacturer, "Unspecified manufacturer");
    EXPECT_EQ(second.DriverDate, "Unspecified driver");

    EXPECT_EQ(progress.Events, QStringList({"begin Finding modems... ", "12", "25", "38", "50", "62", "75", "88", "100",
                                            "end"}));
    const QStringList scan = monitor.Lines().filter(QRegularExpression("COM|finding"));
    EXPECT_EQ(scan, QStringList({"----- finding modems -----", "Opening COM1: Port Unavailable.",
                                 "Opening COM2: Successful!", "Modem Found on COM2:", "Opening COM3: Port Unavailable.",
                                 "Opening COM4: Port Unavailable.", "Opening COM5: Successful!",
                                 "Opening COM6: Port Unavailable.", "Opening COM7: Successful!",
                                 "Modem Found on COM7:", "Opening COM8: Port Unavailable.",
                                 "----- finding modems finished -----"}));
    EXPECT_FALSE(discovery->ProbePort().IsOpen()) << "the silent device is not kept open";
    EXPECT_FALSE(modem->PortOpen);
    EXPECT_TRUE(prompts.Shown.isEmpty());

    // Found by the scan, set up by the wizard.
    ASSERT_EQ(wizard->Confirm(1), TWizardOutcome::Closed);
    EXPECT_EQ(Modem("Model"), "Omni 56K") << "qvr.ini values read back trimmed";
    EXPECT_EQ(Modem("port"), "2");
    EXPECT_EQ(Param("Voicefeatures"), "1");
}

TEST_F(SetupOnSimulator, AScanThatFindsNothingSaysNothing)
{
    for (int n = 1; n <= 8; ++n) home.Ini().WriteString("Ports", QStringLiteral("COM%1").arg(n), home.File("none"));
    MakeSetup();
    discovery->Ticks = {1, 4};
    discovery->FindModems();
    EXPECT_EQ(discovery->FoundCount, 0);
    EXPECT_TRUE(discovery->Items.isEmpty());
    EXPECT_TRUE(prompts.Shown.isEmpty());
}

}  // namespace
