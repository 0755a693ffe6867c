// The main window's Modem On and Modem Off actions on an engine with an
// in-memory port.

#include "app/ModemActions.h"
#include "app/ModemKeeper.h"
#include "app/shell/MainWindow.h"
#include "app/shell/TrayIcon.h"
#include "engine/EngineFixture.h"

#include <QAction>
#include <QDir>
#include <QLabel>

using namespace qvr;

namespace {

// Builds a real main window with a modem keeper and modem actions over the engine fixture's modem
// and home folder.
class ModemSwitch : public test::EngineFixture {
protected:
    void SetUp() override
    {
        cwd_ = QDir::currentPath();
        window_ = std::make_unique<TfmQvr>(home.Path(), QString());
        keeper_ = std::make_unique<TModemKeeper>(*window_, *modem);
        actions_ = std::make_unique<TModemActions>(*window_, *modem, *keeper_);
    }
    void TearDown() override
    {
        // Torn down in the reverse of construction order. IniFile is pointed at the fixture's ini
        // again, since destroying the window clears it.
        actions_.reset();
        keeper_.reset();
        window_.reset();
        IniFile = &home.Ini();
        QDir::setCurrent(cwd_);
    }

    QString cwd_;
    std::unique_ptr<TfmQvr> window_;
    std::unique_ptr<TModemKeeper> keeper_;
    std::unique_ptr<TModemActions> actions_;
};

TEST_F(ModemSwitch, ModemOnRunsTheModemOnSequenceAsTheLogShows)
{
    window_->Actions.On1->trigger();
    // The thirteen log lines of the modem-on sequence, ending with automatic recording switched
    // on.
    EXPECT_EQ(LogLines(), (QStringList{"-- Modem on clicked", "Com port 1 opened...", "Modem Reset..", "ok",
                                       "echo off..", "ok", "Modem on hook..", "ok", "Setting autoanswer off..", "ok",
                                       "Enable caller ID..", "ok", "Enabling autoRecord mode"}));
    EXPECT_EQ(window_->StatusPanel[0]->text(), " Modem on");
    EXPECT_TRUE(window_->Actions.On1->isChecked());
    EXPECT_TRUE(window_->Actions.TrayModemOn->isChecked());
    EXPECT_FALSE(window_->Actions.Off1->isChecked());
    // The tray icon's index is 0 while the modem is on and 1 while it is off.
    EXPECT_EQ(window_->TrayIcon->IconIndex(), 0);
    EXPECT_TRUE(modem->WatchRings);

    window_->Actions.TrayModemOff->trigger();
    // mid(13) skips the thirteen lines of the on sequence.
    EXPECT_EQ(LogLines().mid(13), (QStringList{"-- Modem off clicked", "Com port 1 closed..."}));
    EXPECT_EQ(window_->StatusPanel[0]->text(), " Modem off");
    EXPECT_TRUE(window_->Actions.Off1->isChecked());
    EXPECT_EQ(window_->TrayIcon->IconIndex(), 1);
}

TEST_F(ModemSwitch, APortThatWillNotOpenDisablesRecord)
{
    window_->Actions.Record1->setEnabled(true);
    // A refused open on port 3 is reported with COM3 and disables both record actions.
    port->SetOpenResult(TMemoryComPort::TOpenResult::BadId);
    ModemParams.Port = 3;
    window_->Actions.On1->trigger();
    EXPECT_EQ(prompts.Messages(), QStringList{"Error during opening com port 3\nCOM3 does not exist"});
    EXPECT_FALSE(window_->Actions.Record1->isEnabled());
    EXPECT_FALSE(window_->Actions.TrayRecord->isEnabled());
}

}  // namespace
