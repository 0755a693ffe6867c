/*
 * Tests the main window in a temporary home folder: opening it makes the folder current and opens
 * qvr.ini, and closing it saves the placement and runs the close steps. Close requests are
 * granted, refused or asked about according to run-at-log-on, an exit request, recording and
 * session end. Other tests cover shortcuts, status panels, help and brochure opening, and the idle
 * hook. Hooks and OpenUrl are replaced with lambdas, so calls are counted without real recording,
 * players or launchers. Prompts come from TScriptedPrompts, and the working folder is saved and
 * restored around each test.
 */
#include "app/shell/MainWindow.h"
#include "log/Monitor.h"
#include "profile/ProgramState.h"
#include "settings/config/IniFile.h"
#include "support/ScriptedPrompts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QUrl>
#include <QSlider>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qvr;

namespace {

class MainWindowTest : public testing::Test {
protected:
    // Opening the window changes the process's current folder. Restoring it in TearDown keeps the
    // tests independent of each other.
    void SetUp() override { saved_ = QDir::currentPath(); }
    void TearDown() override { QDir::setCurrent(saved_); }

    std::unique_ptr<TfmQvr> Open(const QString& argument = {})
    {
        // The argument is the program's command-line argument, such as ONIDE for the developer
        // keys.
        return std::make_unique<TfmQvr>(home_.path(), argument);
    }
    // Reads qvr.ini afresh from disk, so the checks see what was actually written.
    TIniFile Ini() const { return TIniFile(home_.filePath("qvr.ini")); }
    // Sends a close request the way the close box does; true when granted.
    static bool TryClose(TfmQvr& w)
    {
        QCloseEvent e;
        // sendEvent delivers synchronously, so isAccepted gives the window's decision as soon as
        // it returns.
        QCoreApplication::sendEvent(&w, &e);
        return e.isAccepted();
    }

    QTemporaryDir home_;
    test::TScriptedPrompts prompts_;
    QString saved_;
};

TEST_F(MainWindowTest, MakesItsFolderCurrentAndOpensTheConfiguration)
{
    auto w = Open();
    EXPECT_EQ(QDir::currentPath(), QDir(home_.path()).canonicalPath());
    EXPECT_EQ(AppDir, QDir::currentPath());
    ASSERT_NE(IniFile, nullptr);
    EXPECT_EQ(IniFile->FileName(), AppFile("qvr.ini"));
    EXPECT_EQ(w->windowTitle(), "Quorvel");
    w.reset();
    // Destroying the window clears the global IniFile.
    EXPECT_EQ(IniFile, nullptr);
}

TEST_F(MainWindowTest, PlacementIsSavedAtCloseAndRestoredAtTheNextStart)
{
    {
        auto w = Open();
        // On a first start, with no saved placement, the window uses its design position and size.
        EXPECT_EQ(w->pos(), QPoint(TfmQvr::kDesignLeft, TfmQvr::kDesignTop)) << "design placement on a first start";
        EXPECT_EQ(w->size(), QSize(TfmQvr::kDesignWidth, TfmQvr::kDesignHeight));
        w->move(30, 40);
        w->resize(600, 500);
        w->TrackBar2->setValue(12);
        EXPECT_TRUE(TryClose(*w));
        EXPECT_TRUE(w->Closing);
    }
    const TIniFile ini = Ini();
    EXPECT_EQ(ini.ReadInteger("params", "MainLeft", 0), 30);
    EXPECT_EQ(ini.ReadInteger("params", "MainTop", 0), 40);
    EXPECT_EQ(ini.ReadInteger("params", "MainWid", 0), 600);
    EXPECT_EQ(ini.ReadInteger("params", "MainHeight", 0), 500);
    EXPECT_EQ(ini.ReadInteger("params", "Volume", 0), 12);
    EXPECT_TRUE(ini.ValueExists("params", "Splitter"));
    // The window writes only its own keys; the Modem section is left to others.
    EXPECT_FALSE(ini.ValueExists("Modem", "Distinctive")) << "the modem's keys are not the window's to write";
    auto again = Open();
    EXPECT_EQ(again->pos(), QPoint(30, 40));
    EXPECT_EQ(again->size(), QSize(600, 500));
}

TEST_F(MainWindowTest, ACloseThatChangedNothingLeavesTheFileAsItWasWritten)
{
    {
        auto w = Open();
        w->move(30, 40);
        w->resize(600, 500);
        EXPECT_TRUE(TryClose(*w));
    }
    // Written by hand, or by the wizard: other forms of the same values.
    QFile file(home_.filePath("qvr.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    ASSERT_TRUE(text.contains("MainTop=40\r\n"));
    // 0x28 is 40, so the window reads the same top. Because nothing changed, the close must write
    // nothing, leaving the hex value and the added Modem section byte for byte.
    text.replace("MainTop=40\r\n", "MainTop=0x28\r\n");
    text += "[Modem]\r\nport=3\r\nDistinctive=at+vdr=0\r\n";
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    {
        auto w = Open();
        EXPECT_EQ(w->pos(), QPoint(30, 40));
        EXPECT_TRUE(TryClose(*w));
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text);
}

TEST_F(MainWindowTest, CloseStepsRemoveScratchFilesAndSaveTheTree)
{
    auto w = Open();
    for (const char* name : {"temp.wav", "tempFileWav.wav"}) {
        QFile f(home_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    int treeSaves = 0;
    // The hook counts tree saves; a close must save the tree exactly once.
    w->Hooks.SaveTree = [&] { ++treeSaves; };
    EXPECT_TRUE(TryClose(*w));
    EXPECT_FALSE(QFile::exists(home_.filePath("temp.wav")));
    EXPECT_FALSE(QFile::exists(home_.filePath("tempFileWav.wav")));
    EXPECT_EQ(treeSaves, 1);
}

TEST_F(MainWindowTest, AFailingCloseStepIsReportedAndTheProgramStillEnds)
{
    auto w = Open();
    // A close step throws. The close is still granted and one error message is shown, but Closing
    // stays false and the later placement steps never run.
    w->Hooks.SaveTree = [] { throw EIniFileError("disk full"); };
    EXPECT_TRUE(TryClose(*w));
    EXPECT_EQ(prompts_.Messages(), QStringList{"Error fmQvr.Close"});
    EXPECT_FALSE(w->Closing);
    EXPECT_FALSE(Ini().ValueExists("params", "MainTop")) << "the remaining steps are skipped";
}

// One close request's setup and outcome. runAtLogOn is written as Params/StartUp. confirmAnswer is
// 1 for Yes and 0 for No. granted is the expected acceptance, and stops is the expected number of
// StopAction calls.
struct CloseCase {
    const char* name;
    bool runAtLogOn;
    bool exitRequested;
    bool receiving;
    bool sessionEnding;
    int confirmAnswer;  // -1: no question expected
    bool granted;
    int stops;
};

class CloseQueryBranches : public MainWindowTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseQueryBranches, GrantRefuseOrAsk)
{
    const CloseCase& c = GetParam();
    auto w = Open();
    IniFile->WriteBool("Params", "StartUp", c.runAtLogOn);
    w->ExitRequested = c.exitRequested;
    w->SessionEnding = c.sessionEnding;
    int stops = 0;
    // Receiving stays true only until the first stop, so one StopAction is enough to end the
    // recording.
    w->Hooks.Receiving = [&] { return c.receiving && stops == 0; };
    w->Hooks.StopAction = [&] { ++stops; };
    // An answer is queued only when a question is expected: 1 becomes true.
    if (c.confirmAnswer >= 0) prompts_.ConfirmAnswers.push_back(c.confirmAnswer == 1);
    EXPECT_EQ(TryClose(*w), c.granted);
    EXPECT_EQ(stops, c.stops);
    const bool asked = prompts_.Shown.contains("confirm: Exit while recording?");
    EXPECT_EQ(asked, c.confirmAnswer >= 0);
    EXPECT_EQ(w->Closing, c.granted);
    // With run-at-log-on and no exit request, a close only minimizes the window.
    if (c.runAtLogOn && !c.exitRequested) {
        EXPECT_TRUE(w->isMinimized());
    }
}

// For example, recordingNo asks the question, gets No, and refuses with no stop.
// sessionEndsWhileRecording asks nothing, stops once and grants.
INSTANTIATE_TEST_SUITE_P(
    Branches, CloseQueryBranches,
    testing::Values(CloseCase{"idle", false, true, false, false, -1, true, 0},
                    CloseCase{"runAtLogOnHides", true, false, false, false, -1, false, 0},
                    CloseCase{"runAtLogOnExit", true, true, false, false, -1, true, 0},
                    CloseCase{"recordingYes", false, true, true, false, 1, true, 1},
                    CloseCase{"recordingNo", false, true, true, false, 0, false, 0},
                    CloseCase{"sessionEndsWhileRecording", false, true, true, true, -1, true, 1}),
    [](const testing::TestParamInfo<CloseCase>& i) { return std::string(i.param.name); });

TEST_F(MainWindowTest, APlayingPlayerIsStoppedFirst)
{
    auto w = Open();
    int stops = 0;
    // The player counts as playing only until the first stop, so the close stops it once and is
    // then granted.
    w->Hooks.PlayerPlaying = [&] { return stops == 0; };
    w->Hooks.StopAction = [&] { ++stops; };
    EXPECT_TRUE(TryClose(*w));
    EXPECT_EQ(stops, 1);
}

TEST_F(MainWindowTest, ExitEndsEvenWithRunAtLogOn)
{
    {
        auto w = Open();
        // The first window writes StartUp as true; the second window reads it at opening.
        IniFile->WriteBool("Params", "StartUp", true);
    }
    auto w = Open();
    EXPECT_FALSE(w->ExitRequested) << "run-at-log-on: closing only hides";
    w->show();
    w->Actions.Exit1->trigger();
    EXPECT_TRUE(w->Closing);
}

TEST_F(MainWindowTest, CtrlXAndCtrlQBothExit)
{
    for (const Qt::Key key : {Qt::Key_X, Qt::Key_Q}) {
        auto w = Open();
        w->show();
        // Key clicks reach the shortcuts only once the window is active.
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), key, Qt::ControlModifier);
        EXPECT_TRUE(w->Closing) << "Ctrl+" << char(key);
    }
}

TEST_F(MainWindowTest, DeveloperKeysNeedOnideAndAltAlone)
{
    struct KeyCase {
        const char* argument;
        Qt::KeyboardModifiers modifiers;
        bool enabled;
    };
    // The argument is matched without regard to case. Alt+6 works only with Alt alone and the
    // argument given.
    for (const KeyCase& k : {KeyCase{"ONIDE", Qt::AltModifier, true}, KeyCase{"onide", Qt::AltModifier, true},
                             KeyCase{"", Qt::AltModifier, false},
                             KeyCase{"ONIDE", Qt::AltModifier | Qt::ControlModifier, false},
                             KeyCase{"ONIDE", Qt::AltModifier | Qt::ShiftModifier, false}}) {
        // Cleared on each pass, so the message check sees only this window's prompts.
        prompts_.Shown.clear();
        auto w = Open(k.argument);
        w->show();
        QTest::keyClick(w.get(), Qt::Key_6, k.modifiers);
        EXPECT_EQ(w->RedirectionEnabled, k.enabled) << k.argument << " " << int(k.modifiers);
        EXPECT_EQ(prompts_.Messages().contains("Redirection enabled"), k.enabled);
    }
}

TEST_F(MainWindowTest, AltTwoShowsTheLogger)
{
    auto w = Open("ONIDE");
    TfmMonitor monitor(home_.filePath("Events.log"));
    // The global monitor is set so Alt+2 has a logger to show. It is cleared before the local
    // monitor is destroyed.
    fmMonitor = &monitor;
    w->show();
    QTest::keyClick(w.get(), Qt::Key_2, Qt::AltModifier);
    EXPECT_TRUE(monitor.isVisible());
    fmMonitor = nullptr;
}

TEST_F(MainWindowTest, StatusPanelsShowPortAndModelAndRecordNeedsAnOpenPort)
{
    auto w = Open();
    ModemParams = TModemParams{};
    ModemParams.Port = 3;
    ModemParams.Model = "<b>Voice</b> modem";
    w->Actions.Record1->setEnabled(true);
    // FinishStartup(false) means the port is not open, so every recording control ends up disabled
    // even though Record1 was enabled. The model's markup is shown as plain text.
    w->FinishStartup(false);
    EXPECT_EQ(w->StatusPanel[1]->text(), " COM PORT 3");
    EXPECT_EQ(w->StatusPanel[2]->text(), " <b>Voice</b> modem");
    EXPECT_EQ(w->StatusPanel[2]->textFormat(), Qt::PlainText);
    EXPECT_FALSE(w->Actions.Record1->isEnabled());
    EXPECT_FALSE(w->Actions.TrayRecord->isEnabled());
    EXPECT_FALSE(w->RecSb1->isEnabled());
}

TEST_F(MainWindowTest, HelpThatNoProgramOpensSaysWhereItIsAndHowToOpenIt)
{
    auto w = Open();
    QFile help(home_.filePath("Help.html"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    const QString file = QFileInfo(help).canonicalFilePath();
    QList<QUrl> opened;
    // No launcher on the desktop: nothing opens it.
    w->OpenUrl = [&](const QUrl& url) {
        opened << url;
        return false;
    };
    w->Actions.Contents1->trigger();
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(file)});
    EXPECT_EQ(prompts_.Messages(), QStringList{"Unable to open the help\nNo program of this desktop opens it: open the "
                                               "file " + file + " in a web browser."});
    // A launcher opens it, and nothing is said.
    prompts_.Shown.clear();
    w->OpenUrl = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    w->show();
    // F1 goes through the same path as Contents1, so opened grows to two and nothing is shown.
    QTest::keyClick(w.get(), Qt::Key_F1);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_TRUE(prompts_.Shown.isEmpty());
}

TEST_F(MainWindowTest, OtherProductsIsOfferedOnlyWhenItsBrochureIsThere)
{
    auto w = Open();
    QList<QUrl> opened;
    w->OpenUrl = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    // Emitting aboutToShow by hand runs the check the menu makes as it opens. The entry is visible
    // only once the brochure exists in the home folder.
    emit w->Actions.Help1->aboutToShow();
    EXPECT_FALSE(w->Actions.OtherProducts1->menuAction()->isVisible()) << "the brochure is not shipped";
    QFile brochure(home_.filePath("Sonefa USB brochure.pdf"));
    ASSERT_TRUE(brochure.open(QIODevice::WriteOnly));
    brochure.close();
    emit w->Actions.Help1->aboutToShow();
    EXPECT_TRUE(w->Actions.OtherProducts1->menuAction()->isVisible());
    w->Actions.SonefaUSB1->trigger();
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(brochure).canonicalFilePath())});
    EXPECT_TRUE(prompts_.Shown.isEmpty());
}

TEST_F(MainWindowTest, IdleHookRunsTheRecordRequestOnlyAfterStartup)
{
    auto w = Open();
    bool requested = true;
    int records = 0;
    // std::exchange answers true once and false afterwards, so one request allows at most one
    // record.
    w->Hooks.TakeRecordRequest = [&] { return std::exchange(requested, false); };
    w->Hooks.RecordAction = [&] { ++records; };
    // The hook runs when the event loop is about to wait for more events.
    auto idle = [] {
        QEventLoop loop;
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
    };
    StartupComplete = false;
    idle();
    EXPECT_EQ(records, 0);
    EXPECT_TRUE(requested);
    StartupComplete = true;
    idle();
    // StartupComplete is a global, so it is reset at once for the tests that follow.
    StartupComplete = false;
    EXPECT_EQ(records, 1);
    EXPECT_FALSE(requested);
}

}  // namespace
