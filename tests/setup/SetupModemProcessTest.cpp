// qvr --setup-modem as a process, against simulated modems: no window and no
// display, messages on standard error, the summary, and the exit codes.

#include "modemsim/ModemSim.h"
#include "platform/InstanceChannel.h"
#include "platform/InstanceIdentity.h"
#include "settings/config/IniFile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qvr;

namespace {

// Tests that run the built qvr binary as a child process with --setup-modem, with each test
// getting its own home folder and its own XDG_RUNTIME_DIR. The private runtime folder means
// instance detection sees only an instance this test claims. StartModem starts a simulator linked
// at home/modem, maps all eight COM ports to a missing "none" file, then points the chosen port at
// the simulator. Run strips the display variables, optionally names a USB device list, waits for
// the child to exit, and collects its exit code, standard output and "qvr: " error lines. The exit
// codes checked are 0 for a working voice modem, 1 for a modem that cannot record, 2 for no modem
// or a bad port, and 3 when an instance is already running.
class SetupModemProcess : public testing::Test {
protected:
    // The user's instance, for this test alone: here and in the programs it starts.
    SetupModemProcess() : oldRuntime_(qgetenv("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    }
    ~SetupModemProcess() override
    {
        // A null QByteArray means the variable was unset before the test, so it is removed rather
        // than set to an empty value.
        if (oldRuntime_.isNull()) qunsetenv("XDG_RUNTIME_DIR");
        else qputenv("XDG_RUNTIME_DIR", oldRuntime_);
    }

    // COM1 to COM8 point into the program folder; `com` at a simulated modem.
    void StartModem(int com, const char* personality)
    {
        modemsim::TSimOptions o;
        o.personality = modemsim::LoadPersonality(personality, {MODEMSIM_PROFILE_DIR});
        o.linkPath = home_.filePath("modem");
        sim_ = std::make_unique<modemsim::TModemSim>(std::move(o));
        // The full map is written first and then one entry is overridden, so only the port named
        // in `com` reaches the simulator.
        MapPorts();
        TIniFile(home_.filePath("qvr.ini")).WriteString("Ports", QStringLiteral("COM%1").arg(com), sim_->PortPath());
    }
    void MapPorts()
    {
        TIniFile ini(home_.filePath("qvr.ini"));
        // The file "none" is never created, so probes on these ports fail.
        for (int n = 1; n <= 8; ++n) ini.WriteString("Ports", QStringLiteral("COM%1").arg(n), home_.filePath("none"));
    }

    struct TRun {
        // Run stores -1 here when the child did not exit normally.
        int code = -1;
        QStringList out;
        QStringList err;  // the program's own lines
    };
    // Without a display and without a platform chosen; the simulator keeps
    // answering while the program runs.
    TRun Run(const QStringList& arguments)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without these variables the child must run with no display, and --home alone decides its
        // folder.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QVR_HOME"}) env.remove(name);
        // An empty modemList leaves QVR_MODEM_LIST unset in the child.
        if (!modemList.isEmpty()) env.insert("QVR_MODEM_LIST", modemList);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QVR_BIN_DIR "/qvr"), arguments + QStringList{"--home", home_.path()});
        EXPECT_TRUE(p.waitForStarted());
        // qWaitFor processes events while it waits, which lets the in-process simulator keep
        // answering. The child gets up to 60 s.
        EXPECT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 60000));
        TRun r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // Only lines starting with "qvr: " are kept, so other output on standard error does not
        // disturb the comparisons.
        r.err = QString::fromLocal8Bit(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^qvr: "));
        return r;
    }
    TIniFile Ini() const { return TIniFile(home_.filePath("qvr.ini")); }

    // The raw bytes let a test prove the file was not touched. A missing file reads as empty.
    QByteArray IniBytes() const
    {
        QFile f(home_.filePath("qvr.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString modemList;  // the file of the system's USB serial devices; none when empty
    QTemporaryDir home_;
    QTemporaryDir runtime_;
    QByteArray oldRuntime_;
    std::unique_ptr<modemsim::TModemSim> sim_;
};

TEST_F(SetupModemProcess, AVoiceModemIsSetUpAndSummarised)
{
    StartModem(1, "demo");
    const TRun r = Run({"--setup-modem", "COM1"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, QStringList());
    // The summary's lines are compared in full and in order.
    EXPECT_EQ(r.out, QStringList({"Model: V90", "Manufacturer: CONEXANT", "Port: COM1 (" + sim_->PortPath() + ")",
                                  "Voice features: yes",
                                  "Coding: row 1, UNSIGNED PCM (\"UNSIGNED PCM\"), 8 bits, 8000 samples/s",
                                  "Command: at+vsm=1,8000,0,0", "Codec format: PCM: 8,000 Hz, 8 Bit, Mono"}));
    const TIniFile ini = Ini();
    EXPECT_EQ(ini.ReadInteger("Modem", "port", 0), 1);
    EXPECT_EQ(ini.ReadString("Modem", "VoiceCompression", {}), "at+vsm=1,8000,0,0");
    EXPECT_EQ(ini.ReadString("Params", "Compression", {}), "1");
    EXPECT_EQ(ini.ReadString("Ports", "COM1", {}), sim_->PortPath()) << "the port map is kept";
    QFile table(home_.filePath("Compressions.d"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    // Each coding record is 279 bytes, so the six rows of this modem give 1674 bytes.
    EXPECT_EQ(table.size(), 6 * 279);
    QFile log(home_.filePath("Events.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Modem Found on COM1:"));
}

TEST_F(SetupModemProcess, AModemWithoutVoiceExitsWithOne)
{
    StartModem(3, "dataonly");
    // No port is given, so the search itself has to find COM3.
    const TRun r = Run({"--setup-modem"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains("Port: COM3 (" + sim_->PortPath() + ")"));
    EXPECT_TRUE(r.out.contains("Voice features: no"));
    EXPECT_EQ(Ini().ReadString("Modem", "VoiceMode", {}), "none");
    EXPECT_EQ(Ini().ReadString("Params", "Voicefeatures", {}), "0");
    ASSERT_EQ(r.err.size(), 1);
    EXPECT_TRUE(r.err[0].startsWith("qvr: this modem cannot record calls: the modem has no voice features; "))
        << r.err[0].toStdString();
}

// A working profile stays when the modem asked for is gone, or cannot record.
TEST_F(SetupModemProcess, AWorkingProfileOutlivesAnAbsentOrUselessModem)
{
    StartModem(1, "demo");
    ASSERT_EQ(Run({"--setup-modem", "COM1"}).code, 0);
    // This snapshot of the working profile is compared after each later run.
    const QByteArray working = IniBytes();

    // After the reset, COM1 still maps to the simulator's old path, with nothing answering there.
    sim_.reset();  // unplugged
    TRun r = Run({"--setup-modem", "COM1"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(IniBytes(), working);

    StartModem(1, "zyxel");  // answers, but offers no coding the program records
    r = Run({"--setup-modem", "COM1"});
    EXPECT_EQ(r.code, 1);
    // The values are still those from the first, working run.
    EXPECT_EQ(Ini().ReadString("Modem", "VoiceCompression", {}), "at+vsm=1,8000,0,0");
    EXPECT_EQ(Ini().ReadInteger("Modem", "port", 0), 1);
    EXPECT_EQ(Ini().ReadString("Params", "Voicefeatures", {}), "1");
    EXPECT_FALSE(r.err.filter("cannot record").isEmpty()) << r.err.join('\n').toStdString();
}

// The system lists a USB serial device that is no modem (an Arduino): the
// search goes on and finds the modem on the next ports.
TEST_F(SetupModemProcess, AListedDeviceThatIsNoModemDoesNotEndTheSearch)
{
    StartModem(5, "demo");
    QFile list(home_.filePath("usb-devices"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // The list holds one line, a name and a path separated by a tab. The path is the missing
    // "none" file.
    list.write(("Arduino Uno\t" + home_.filePath("none")).toUtf8() + "\n");
    list.close();
    modemList = list.fileName();
    const TRun r = Run({"--setup-modem"});
    EXPECT_EQ(r.code, 0) << r.err.join('\n').toStdString();
    EXPECT_TRUE(r.out.contains("Port: COM5 (" + sim_->PortPath() + ")")) << r.out.join('\n').toStdString();
}

TEST_F(SetupModemProcess, NoModemExitsWithTwo)
{
    MapPorts();
    const TRun r = Run({"--setup-modem"});
    EXPECT_EQ(r.code, 2);
    ASSERT_EQ(r.err.size(), 1);
    EXPECT_TRUE(r.err[0].startsWith("qvr: No modem detected - Looked at ")) << r.err[0].toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

TEST_F(SetupModemProcess, AModemOnAnotherPortIsNotTaken)
{
    StartModem(1, "demo");
    // The lowercase "=com3" form is accepted. The modem on COM1 is ignored, and no port key is
    // written.
    const TRun r = Run({"--setup-modem=com3"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, QStringList({"qvr: No modem found on COM3"}));
    EXPECT_FALSE(Ini().ValueExists("Modem", "port"));
}

TEST_F(SetupModemProcess, ABadPortOrARunningQuorvelIsRefusedAtOnce)
{
    // COM17 is outside the accepted range of COM1 to COM16.
    TRun r = Run({"--setup-modem", "COM17"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, QStringList({"qvr: --setup-modem takes a port COM1 to COM16, not \"COM17\""}));

    TInstanceChannel running;
    // This test process claims the user's instance under the private runtime folder, standing in
    // for a running Quorvel.
    ASSERT_TRUE(running.ClaimOrRestoreOther());
    bool restored = false;
    QObject::connect(&running, &TInstanceChannel::RestoreRequested, [&] { restored = true; });
    r = Run({"--setup-modem", "COM1"});
    EXPECT_EQ(r.code, 3);
    ASSERT_EQ(r.err.size(), 1);
    EXPECT_TRUE(r.err[0].startsWith("qvr: Quorvel is running for this user")) << r.err[0].toStdString();
    EXPECT_FALSE(restored) << "the running one is left as it is";
    // The refusal comes before the program writes anything, so no qvr.ini exists.
    EXPECT_FALSE(QFile::exists(home_.filePath("qvr.ini")));
}

}  // namespace
