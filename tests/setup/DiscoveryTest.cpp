// Modem discovery: the installed-modem list as it is, and the port scan over
// simulated modems and silent ports.

#include "SetupFixture.h"

#include "engine/serial/MemoryComPort.h"

using namespace qvr;
using namespace qvr::test;

namespace {

// A listed modem that answers is taken under the name the system gives it,
// and nothing else is scanned.
TEST_F(SetupOnSimulator, AListedModemThatAnswersIsTakenByItsName)
{
    AddSim(3, Personality("conexant"));
    MakeSetup({{"USB Voice Modem", "COM3"}});
    discovery->FindModems();
    ASSERT_EQ(discovery->FoundCount, 1);
    EXPECT_EQ(discovery->Items, QStringList({"USB Voice Modem"}));
    EXPECT_EQ(discovery->FoundModems[1].Model, "USB Voice Modem");
    EXPECT_EQ(discovery->FoundModems[1].Port, 3);
    EXPECT_EQ(monitor.Lines().filter("Opening COM").size(), 1) << monitor.Lines().join('\n').toStdString();
    EXPECT_FALSE(discovery->ProbePort().IsOpen());
}

// Any USB serial device is listed: an Arduino that does not answer, a GPS
// no COM port maps to. Neither ends the search, neither gets a port, and the
// modem on a built-in port named in [Ports] beyond COM8 is found.
TEST_F(SetupOnSimulator, ListedDevicesThatAreNoModemsDoNotEndTheSearch)
{
    modemsim::TFaults silent;
    silent.Add(modemsim::ParseFault(modemsim::TFault::Kind::NoReply, "*"));
    for (int n = 1; n <= 8; ++n) home.Ini().WriteString("Ports", QStringLiteral("COM%1").arg(n), home.File("none"));
    AddSim(3, Personality("conexant"), silent);
    AddSim(12, Personality("base conexant\nreply AT+GMM\n  | +GMM: Built-in\n"));
    MakeSetup({{"Arduino Uno", "COM3"}, {"u-blox GPS", "/dev/ttyACM7"}});
    discovery->FoundModems[1].Port = 5;  // left by an earlier run
    discovery->FoundModems[2].Port = 6;
    discovery->Ticks = {1, 4};
    discovery->FindModems();

    ASSERT_EQ(discovery->FoundCount, 1);
    EXPECT_EQ(discovery->Items, QStringList({" Built-in"}));
    EXPECT_EQ(discovery->FoundModems[1].Port, 12);
    const QStringList opened = monitor.Lines().filter("Opening COM");
    EXPECT_EQ(opened.first(), "Opening COM3: Successful!") << "the listed device first";
    EXPECT_EQ(opened.last(), "Opening COM12: Successful!");
    EXPECT_EQ(opened.filter("COM3:").size(), 1) << "not probed twice";
    EXPECT_EQ(monitor.Lines().filter("u-blox GPS (/dev/ttyACM7): no COM port maps to it").size(), 1);
    EXPECT_EQ(TModemDiscovery::ScanOrder(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 12}));
}

// What the user can mend is said with the search's result, never in a box
// in the middle of it.
TEST_F(SetupOnSimulator, APortTheUserMayNotOpenOrThatIsNoSerialDeviceIsNamed)
{
    home.Write("plain.txt", "not a modem");
    home.Ini().WriteString("Ports", "COM1", "/dev/null");
    home.Ini().WriteString("Ports", "COM2", home.File("plain.txt"));
    for (int n = 3; n <= 8; ++n) home.Ini().WriteString("Ports", QStringLiteral("COM%1").arg(n), home.File("none"));
    MakeSetup();
    discovery->Ticks = {1, 4};
    discovery->FindModems();
    EXPECT_EQ(discovery->FoundCount, 0);
    EXPECT_TRUE(prompts.Shown.isEmpty()) << prompts.Shown.join('\n').toStdString();
    for (int n : {1, 2}) EXPECT_TRUE(discovery->PortProblem(n).contains("is not a serial device")) << n;
    EXPECT_TRUE(discovery->NoModemMessage().contains("\nCOM1 (/dev/null) is not a serial device: "))
        << discovery->NoModemMessage().toStdString();

    auto probe = std::make_unique<TMemoryComPort>();
    probe->SetOpenResult(TMemoryComPort::TOpenResult::BadId);
    probe->SetOpenResult(4, TMemoryComPort::TOpenResult::NoPermission);
    discovery = std::make_unique<TModemDiscovery>(*modem, given, std::move(probe));
    discovery->FindModems();
    EXPECT_EQ(discovery->FoundCount, 0);
    EXPECT_EQ(discovery->PortProblem(4), "COM4: permission denied: add your user to the 'dialout' group and log in again");
    EXPECT_TRUE(discovery->NoModemMessage().contains("\n" + discovery->PortProblem(4)));
}

TEST_F(SetupOnSimulator, MoreThanSixteenInstalledModemsKeepTheFirstSixteen)
{
    std::vector<TInstalledModem> listed;
    for (int i = 1; i <= 20; ++i) listed.push_back({QStringLiteral("Modem %1").arg(i), QStringLiteral("COM%1").arg(i)});
    MakeSetup(listed);
    // Every one of them answers the probe.
    auto probe = std::make_unique<TMemoryComPort>();
    TMemoryComPort& answering = *probe;
    answering.OnWrite = [&answering](const QByteArray&) { answering.Feed("\r\nOK\r\n"); };
    discovery = std::make_unique<TModemDiscovery>(*modem, given, std::move(probe));
    discovery->Ticks = {1, 4};
    discovery->FindModems();
    EXPECT_EQ(discovery->FoundCount, 16);
    EXPECT_EQ(discovery->Items.size(), 16);
    EXPECT_EQ(discovery->Items.last(), "Modem 16");
    EXPECT_EQ(discovery->FoundModems[16].Port, 16);
}

// Only the wizard, once a modem has been set up, writes the profile.
TEST_F(SetupOnSimulator, DiscoveryLeavesTheProfileAlone)
{
    for (int n = 1; n <= 8; ++n) home.Ini().WriteString("Ports", QStringLiteral("COM%1").arg(n), home.File("none"));
    IniFile->WriteInteger("Modem", "port", 4);
    IniFile->WriteString("Params", "UseLine", "at+vls=1");
    const QByteArray before = home.Read("qvr.ini");
    MakeSetup({{"USB Voice Modem", "COM3"}});
    discovery->Ticks = {1, 4};
    discovery->FindModems();
    EXPECT_EQ(discovery->FoundCount, 0);
    EXPECT_EQ(home.Read("qvr.ini"), before);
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
