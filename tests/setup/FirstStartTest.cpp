// The program's first start without a modem profile: discovery and the
// wizard run, the profile is loaded and calls are recorded; the start-up
// messages when there is no modem or no voice modem; the developer keys of
// the set-up windows.

#include "app/ModemSetup.h"
#include "app/ProgramEntry.h"
#include "app/shell/MainWindow.h"
#include "engine/ModemEngine.h"
#include "engine/serial/PortMap.h"
#include "library/catalogue/Catalogue.h"
#include "log/Monitor.h"
#include "modemsim/ModemSim.h"
#include "profile/ProgramState.h"
#include "settings/config/IniFile.h"
#include "setup/NoModemNotice.h"
#include "setup/QueryModemWindow.h"
#include "setup/ModemWizardForm.h"
#include "support/ScriptedPrompts.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qvr;
using namespace qvr::test;

namespace {

// Tests that start the whole program from an empty temporary home folder, plus the developer keys
// of the set-up windows. The FirstStart constructor points COM1 to COM8 at a file "none" that is
// never created, so discovery finds nothing unless StartModem later repoints COM1 at a simulated
// modem. A scripted handler presses OK in the wizard's dialog. StartModem must run before
// StartProgram, because the program searches the ports as it starts. The destructor removes the
// program before the simulator, clears the StartupComplete global and restores the working folder.
// SetupWindows builds a main window and a TModemSetup so that Alt+digit key presses can be sent to
// them.
class FirstStart : public testing::Test {
protected:
    // The working folder is saved here so that the destructor can restore it for the next test.
    FirstStart() : cwd_(QDir::currentPath())
    {
        // Pressing OK on the first modem found, as a user would.
        prompts.DialogHandlers["SpecModemForm"] = [](QDialog& d) {
            // The handler returns the dialog's own result, so the scripted prompt records what OK
            // produced.
            static_cast<TSpecModemForm&>(d).btnOkClick();
            return d.result();
        };
        TIniFile ini(home.filePath("qvr.ini"));
        // The file "none" never exists, so a probe on any of these ports fails. StartModem later
        // rewrites COM1 alone.
        for (int n = 1; n <= 8; ++n) ini.WriteString("Ports", QStringLiteral("COM%1").arg(n), home.filePath("none"));
        ini.WriteInteger("Params", "DiscTime", 2);  // seconds of silence that end a recording
    }
    ~FirstStart() override
    {
        // The program goes first, while the simulated modem whose port it may still hold still
        // exists.
        program.reset();
        sim.reset();
        // StartupComplete is a global set by StartProgram. Clearing it keeps the next test from
        // starting as if start-up were already done.
        StartupComplete = false;
        QDir::setCurrent(cwd_);
    }

    void StartModem(const char* personality, const QString& script = {})
    {
        modemsim::TSimOptions o;
        o.personality = modemsim::LoadPersonality(personality, {MODEMSIM_PROFILE_DIR});
        o.script = modemsim::ParseScript(script, home.path());
        o.timeScale = 0.25;
        o.voiceSpeed = 0;
        // COM1 is rewritten to this same link path, so a search of COM1 reaches the simulator.
        o.linkPath = home.filePath("modem");
        sim = std::make_unique<modemsim::TModemSim>(std::move(o));
        TIniFile(home.filePath("qvr.ini")).WriteString("Ports", "COM1", home.filePath("modem"));
    }
    void StartProgram()
    {
        program = std::make_unique<TProgram>(home.path(), TStartOptions{});
        program->Start();
        // StartupComplete is set before FinishStartup, which is told whether the engine's port
        // ended up open.
        StartupComplete = true;
        program->MainWindow().FinishStartup(fmModem->PortOpen);
    }
    bool RecordEnabled() { return program->MainWindow().Actions.Record1->isEnabled(); }
    // Lets the main loop run (the idle hook starts the recordings).
    static bool IdleUntil(const std::function<bool()>& done, int ms)
    {
        // This polls in 20 ms steps, letting a local event loop process pending events until a
        // single-shot timer quits it. For example, 60000 ms allows at most 3000 rounds. The final
        // done() call makes a condition met in the last round still count.
        for (int waited = 0; waited < ms && !done(); waited += 20) {
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return done();
    }

    QTemporaryDir home;
    TScriptedPrompts prompts;
    std::unique_ptr<modemsim::TModemSim> sim;
    std::unique_ptr<TProgram> program;

private:
    QString cwd_;
};

TEST_F(FirstStart, TheWizardSetsTheModemUpAndTheProgramRecordsACall)
{
    // The call comes once the program watches the line (the script's clock
    // starts when discovery first opens the device).
    StartModem("demo", "wait 72s\ncall rings=2 cadence=4s number=0123456789\nwait 600s\n");
    StartProgram();

    // Only the wizard's dialog appears, with no message box after it.
    EXPECT_EQ(prompts.Shown, QStringList({"dialog: SpecModemForm"}));
    // Port 1 is expected because StartModem mapped COM1 to the simulator.
    EXPECT_EQ(ModemParams.Port, 1);
    EXPECT_EQ(ModemParams.VoiceCompression, "at+vsm=1,8000,0,0");
    EXPECT_EQ(CurCompression.VsmCommand.Text(), "at+vsm=1,8000,0,0");
    EXPECT_TRUE(VoiceFeatures);
    ASSERT_TRUE(fmModem->PortOpen);
    EXPECT_TRUE(RecordEnabled());
    // This waits for exactly one recording and for reception to stop. On failure, the monitor's
    // log lines are printed.
    ASSERT_TRUE(IdleUntil([&] { return Catalogue->Recordings().RecordCount() == 1 && !fmModem->Receiving; }, 60000))
        << fmMonitor->Lines().join('\n').toStdString();
    EXPECT_EQ(Catalogue->Recordings().FieldText("Comment"), "0123456789");
}

TEST_F(FirstStart, NoModemAnywhereIsSaid)
{
    // No StartModem call here, so all eight ports point at the missing "none" file.
    StartProgram();
    // The program's text, then where it looked and what to do.
    ASSERT_EQ(prompts.Messages().size(), 1);
    const QStringList lines = prompts.Messages()[0].split('\n');
    ASSERT_EQ(lines.size(), 2);
    // The padding spaces are part of the expected text.
    EXPECT_EQ(lines[0], "        No modem detected        ");
    EXPECT_TRUE(lines[1].contains("COM1 (" + ComPortDevice(1) + ")")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains("COM8 (" + ComPortDevice(8) + "): none answered")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains("[Ports] section of qvr.ini")) << lines[1].toStdString();
    EXPECT_TRUE(fmMonitor->Lines().contains("No modem detected. " + lines[1])) << "and in the log";
    // The missing voice support is stored in qvr.ini as "0".
    EXPECT_EQ(TIniFile(home.filePath("qvr.ini")).ReadString("Params", "Voicefeatures", {}), "0");
    EXPECT_FALSE(fmModem->PortOpen);
    EXPECT_FALSE(RecordEnabled());
    EXPECT_TRUE(fmMonitor->Lines().contains("----- finding modems finished -----"));
}

TEST_F(FirstStart, AModemWithoutVoiceIsSetUpAndSaysSo)
{
    StartModem("dataonly");
    StartProgram();
    // Two prompts appear: the wizard's dialog, then the two-line error box.
    ASSERT_EQ(prompts.Shown.size(), 2);
    EXPECT_EQ(prompts.Shown[0], "dialog: SpecModemForm");
    const QStringList lines = prompts.Shown[1].split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "error: Your modem does not support V.253/IS-101 standard");
    EXPECT_TRUE(lines[1].contains("voice modem")) << "says what is needed";
    EXPECT_FALSE(VoiceFeatures);
    EXPECT_EQ(ModemParams.VoiceMode, "none");
    EXPECT_TRUE(fmModem->PortOpen) << "the port is open for caller ID";
    EXPECT_FALSE(RecordEnabled());

    // Once seen, the box does not come back at every start.
    program.reset();
    // The second start uses the same home folder and qvr.ini, so the stored profile is loaded
    // without the wizard and the notice is not repeated.
    StartupComplete = false;
    prompts.Shown.clear();
    StartProgram();
    EXPECT_TRUE(prompts.Shown.isEmpty()) << prompts.Shown.join('\n').toStdString();
    EXPECT_FALSE(RecordEnabled());
}

class SetupWindows : public testing::Test {
protected:
    // Members are built in declaration order (home, prompts, cwd_, window, modem, setup), so the
    // home folder exists before the window uses its path.
    SetupWindows() : cwd_(QDir::currentPath()), window(home.path(), "ONIDE"), modem(), setup(window, modem)
    {
        window.show();
    }
    ~SetupWindows() override { QDir::setCurrent(cwd_); }

    QTemporaryDir home;
    TScriptedPrompts prompts;
    QString cwd_;
    TfmQvr window;
    TfmModem modem;
    TModemSetup setup;
};

TEST_F(SetupWindows, AltThreeShowsTheReplyAndAltFourParsesItAgain)
{
    // Alt+3 opens the query window and its memo.
    QTest::keyClick(&window, Qt::Key_3, Qt::AltModifier);
    ASSERT_TRUE(fmQueryModem->isVisible());
    EXPECT_EQ(fmQueryModem->windowTitle(), "Query Modem");
    // A developer pastes a reply.
    fmQueryModem->Memo1->setPlainText("0,\"SIGNED PCM\",8,0,8000,0,0\n1,\"UNSIGNED PCM\",8,0,8000,0,0\nOK");
    // Alt+4 parses the pasted text, showing one message per coding row. The second message belongs
    // to row 1, whose number ends up stored as Params/Compression.
    QTest::keyClick(&window, Qt::Key_4, Qt::AltModifier);
    ASSERT_EQ(prompts.Messages().size(), 2);
    EXPECT_TRUE(prompts.Messages()[1].contains("VSM command : at+vsm=1,8000,0,0"));
    EXPECT_EQ(IniFile->ReadString("Modem", "VoiceCompression", {}), "at+vsm=1,8000,0,0");
    EXPECT_EQ(IniFile->ReadString("Params", "Compression", {}), "1");
}

TEST_F(SetupWindows, AltSevenShowsTheNoModemNoticeUntilTheUserDeclinesIt)
{
    QStringList opened;
    // Every URL is refused, so the test sees the notice's fallback from the brochure to the
    // product page.
    fmNoModem->OpenUrl = [&](const QUrl& url) {
        opened << url.toString();
        return false;
    };
    // The handler ticks the don't-show box before pressing OK, which is what stores NoModemMsg.
    prompts.DialogHandlers["fmNoModem"] = [](QDialog& d) {
        auto& notice = static_cast<TfmNoModem&>(d);
        notice.chkNoMessage->setChecked(true);
        notice.btnOkClick();
        return d.result();
    };
    // An empty brochure file is placed in the home folder so that the notice tries it first.
    QFile brochure(home.filePath("Sonefa USB brochure.pdf"));
    ASSERT_TRUE(brochure.open(QIODevice::WriteOnly));
    brochure.close();

    QTest::keyClick(&window, Qt::Key_7, Qt::AltModifier);
    EXPECT_EQ(prompts.Shown, QStringList({"dialog: fmNoModem"}));
    EXPECT_EQ(fmNoModem->Memo1->toPlainText(),
              "There is no modem found in your system.\nYou may take a look at our Sonefa USB product.\n\nThank you\n");
    // The brochure did not open: the product's page instead.
    EXPECT_EQ(opened, QStringList({QUrl::fromLocalFile(brochure.fileName()).toString(), TfmNoModem::kProductPage}));
    EXPECT_TRUE(IniFile->ReadBool("Params", "NoModemMsg", false));

    QTest::keyClick(&window, Qt::Key_7, Qt::AltModifier);
    // The stored NoModemMsg makes the second Alt+7 open nothing.
    EXPECT_EQ(prompts.Shown.size(), 1) << "not shown again";
}

}  // namespace
