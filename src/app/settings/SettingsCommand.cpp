/*
 * Runs the main window's Settings command. It closes the modem port, turns off auto recording and
 * drops any ringing call, then shows the settings dialog and applies its result. Afterwards it
 * repaints the level panel and the status bar and re-reads the start-up flag. PaintLevelPanel
 * clears the level display and fills its panel with the background colour stored in the settings.
 */
#include "app/settings/SettingsCommand.h"

#include "app/StartupInit.h"
#include "app/settings/SettingsDialog.h"
#include "app/shell/MainWindow.h"
#include "audio/display/LevelDisplay.h"
#include "engine/ModemEngine.h"
#include "library/catalogue/Catalogue.h"
#include "log/Monitor.h"
#include "platform/ColorNumber.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "settings/IniKeys.h"
#include "settings/config/IniFile.h"

#include <QAction>
#include <QFrame>
#include <QToolButton>


namespace qvr {

void PaintLevelPanel(TfmQvr& window)
{
    window.pBox->ClearDisplay();
    QPalette panel = window.Panel3->palette();
    // Shape3 holds the background colour as a number, which ColorFromNumber turns into a QColor.
    panel.setColor(QPalette::Window, ColorFromNumber(fmSettings->Shape3));
    window.Panel3->setPalette(panel);
    window.Panel3->setAutoFillBackground(true);
}

TSettingsCommand::TSettingsCommand(TfmQvr& window, TfmModem& modem, TSettingsDialog& dialog, TfmInitQVR& init)
    : QObject(&window), window_(window), modem_(modem), dialog_(dialog), init_(init)
{
    QAction* settings = window_.Actions.Settings1;
    TfmQvr::MarkImplemented({settings});
    TfmQvr::SetControlEnabled(settings, true);
    connect(settings, &QAction::triggered, this, &TSettingsCommand::Settings1Click);
}

void TSettingsCommand::Settings1Click()
{
    Log(QStringLiteral("-- Options -> Settings clicked"));
    // If the port will not close, the command stops before anything is shown.
    if (!modem_.ClosePort()) return;
    // Auto recording is disabled only when the settings have it on.
    if (fmSettings->cbAutoMode) modem_.DisableAutoRecord();
    // A call ringing now would otherwise still ask to be recorded while the
    // dialog shows.
    modem_.DropRinging();
    const auto showAndApply = [this] {
        dialog_.Execute();
        init_.ApplySettings();
        PaintLevelPanel(window_);
    };
    // The list stays still meanwhile, and comes back to its row.
    if (Catalogue) {
        TCatalogueTable& recordings = Catalogue->Recordings();
        const int recNo = recordings.RecNo();
        {
            // The guard's scope ends before SetRecNo, so the controls are enabled again before the
            // row is restored.
            const TControlsDisabled frozen(recordings);
            showAndApply();
        }
        recordings.SetRecNo(recNo);
    } else {
        showAndApply();
    }
    // Without voice features the record command stays disabled, whatever the dialog changed.
    if (!VoiceFeatures) window_.SetRecordEnabled(false);
    window_.SetStatusText(1, QStringLiteral(" COM PORT ") + QString::number(ModemParams.Port));
    window_.SetStatusText(2, QStringLiteral(" ") + ModemParams.Model);
    // ExitRequested is true unless the stored StartUp flag is set.
    window_.ExitRequested = !IniFile->ReadBool(ini::kParams, ini::params::kStartUp, false);
}

}  // namespace qvr
