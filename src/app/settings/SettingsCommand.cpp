#include "app/settings/SettingsCommand.h"

#include "app/StartupInit.h"
#include "app/shell/MainWindow.h"
#include "audio/display/LevelDisplay.h"
#include "engine/ModemEngine.h"
#include "settings/StoredProfile.h"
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
    panel.setColor(QPalette::Window, ColorFromNumber(fmSettings->Shape3));
    window.Panel3->setPalette(panel);
    window.Panel3->setAutoFillBackground(true);
}

TSettingsCommand::TSettingsCommand(TfmQvr& window, TfmModem& modem, TModemKeeper& keeper, TSettingsDialog& dialog,
                                   TfmInitQVR& init)
    : QObject(&window), window_(window), modem_(modem), keeper_(keeper), dialog_(dialog), init_(init)
{
    QAction* settings = window_.Actions.Settings1;
    TfmQvr::MarkImplemented({settings});
    TfmQvr::SetControlEnabled(settings, true);
    connect(settings, &QAction::triggered, this, &TSettingsCommand::Settings1Click);
    dialog_.PortLender = this;
}

TSettingsCommand::~TSettingsCommand()
{
    if (dialog_.PortLender == this) dialog_.PortLender = nullptr;
}

TSettingsCommand::TLineSetUp TSettingsCommand::LineSetUp()
{
    return {ModemParams.Port,        fmSettings->cbBaudrate.Text(), fmSettings->cbFlowCntr.Text(),
            fmSettings->cbCallerID, ModemParams.ForCallerId,        ModemParams.DisCallerId};
}

void TSettingsCommand::Settings1Click()
{
    Log(QStringLiteral("-- Options -> Settings clicked"));
    // The line stays watched and a call is recorded under the dialog, with
    // the settings in use: the dialog edits its own copy, taken into use
    // once it is closed.
    inUse_ = LineSetUp();
    const bool autoModeBefore = fmSettings->cbAutoMode;
    const auto showAndApply = [this] {
        dialog_.Execute();
        fmSettings->LoadSettings();
        init_.ApplyToWindow();
        PaintLevelPanel(window_);
    };
    // The list stays still meanwhile, and comes back to its row.
    if (Catalogue) {
        TCatalogueTable& recordings = Catalogue->Recordings();
        const int recNo = recordings.RecNo();
        {
            const TControlsDisabled frozen(recordings);
            showAndApply();
        }
        recordings.SetRecNo(recNo);
    } else {
        showAndApply();
    }
    lent_.reset();
    ApplyToModem(autoModeBefore);
    if (!VoiceFeatures) window_.SetRecordEnabled(false);
    window_.SetStatusText(1, QStringLiteral(" COM PORT ") + QString::number(ModemParams.Port));
    window_.SetStatusText(2, QStringLiteral(" ") + ModemParams.Model);
    window_.ExitRequested = !IniFile->ReadBool(ini::kParams, ini::params::kStartUp, false);
}

void TSettingsCommand::ApplyToModem(bool autoModeBefore)
{
    if (!IniFile->SectionExists(ini::kModem)) {
        // "Find modems" found none: as at a start without a profile.
        keeper_.SwitchOff();
        modem_.ClosePort();
        window_.SetRecordEnabled(false);
        return;
    }
    if (CallBeingRecorded()) {
        // Stop reopens the port with the new settings and arms the line.
        window_.SetRecordEnabled(false);
        return;
    }
    const TLineSetUp now = LineSetUp();
    if (!modem_.PortOpen || (now.Port != inUse_.Port || now.Speed != inUse_.Speed || now.Flow != inUse_.Flow)) {
        {
            const TModemKeeper::THold hold(keeper_);
            modem_.ClosePort();
        }
        init_.SwitchModemOn();
        return;
    }
    if (now != inUse_) {
        // Caller ID switched: the modem is told on the open port.
        if (!modem_.InitModem()) {
            {
                const TModemKeeper::THold hold(keeper_);
                modem_.ClosePort();
            }
            init_.SwitchModemOn();
            return;
        }
    } else if (fmSettings->cbAutoMode == autoModeBefore) {
        return;  // a call ringing now goes on being counted
    }
    if (fmSettings->cbAutoMode) modem_.EnableAutoRecord();
    else modem_.DisableAutoRecord();
}

bool TSettingsCommand::CallBeingRecorded() const
{
    return window_.RecSb1->isChecked() || modem_.Receiving;
}

bool TSettingsCommand::CallRinging() const
{
    return modem_.tmRingSpan.isActive() || modem_.StartRequest;
}

void TSettingsCommand::LendPort()
{
    lent_.emplace(keeper_);
    modem_.ClosePort();
}

void TSettingsCommand::TakePortBack()
{
    lent_.reset();
    LoadModemParams();
    if (!IniFile->SectionExists(ini::kModem)) {
        keeper_.SwitchOff();
        return;
    }
    // The modem just set up records the next call, while the dialog is still open.
    init_.SwitchModemOn();
    inUse_ = LineSetUp();
}

}  // namespace qvr
