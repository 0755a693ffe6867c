#include "app/ModemActions.h"

#include "engine/ModemEngine.h"
#include "log/Monitor.h"
#include "app/shell/MainWindow.h"
#include "app/shell/TrayIcon.h"
#include "profile/ProgramState.h"
#include "platform/Prompts.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace qvr {

TModemActions::TModemActions(TfmQvr& window, TfmModem& modem) : QObject(&window), window_(window), modem_(modem)
{
    TMainActions& a = window_.Actions;
    TfmQvr::MarkImplemented({a.On1, a.TrayModemOn, a.Off1, a.TrayModemOff, a.Modem1});
    for (QAction* on : {a.On1, a.TrayModemOn}) {
        on->setEnabled(true);
        connect(on, &QAction::triggered, this, &TModemActions::acModemOnExecute);
    }
    for (QAction* off : {a.Off1, a.TrayModemOff}) {
        off->setEnabled(true);
        connect(off, &QAction::triggered, this, &TModemActions::acModemOffExecute);
    }
    a.Modem1->setEnabled(true);
    connect(&modem_, &TfmModem::PortOpened, this, [this] { ShowPortState(true); });
    connect(&modem_, &TfmModem::PortClosed, this, [this] { ShowPortState(false); });
    ShowPortState(modem_.PortOpen);
    tmReopen.setInterval(kReopenMs);
    connect(&tmReopen, &QTimer::timeout, this, &TModemActions::TryReopen);
    connect(&modem_, &TfmModem::PortFailed, this, &TModemActions::DeviceFailed);
}

void TModemActions::ModemIsOn()
{
    tmReopen.stop();
    window_.TrayIcon->SetIconIndex(0);
    if (fmSettings->cbAutoMode) modem_.EnableAutoRecord();
    else modem_.DisableAutoRecord();
    window_.SetRecordEnabled(VoiceFeatures);
}

void TModemActions::DeviceFailed()
{
    // The port closes itself; a recording in progress is ended by the
    // recording control, which then tries the port once. Until the device is
    // back nothing can be recorded.
    window_.SetRecordEnabled(false);
    tmReopen.start();
}

void TModemActions::TryReopen()
{
    if (modem_.PortOpen) {
        tmReopen.stop();
        return;
    }
    // A recording being finished reopens the port itself.
    if (window_.RecSb1->isChecked() || modem_.Receiving || !modem_.DevicePresent()) return;
    if (!modem_.OpenPort(ModemParams.Port, true)) return;  // the reason is in the log; tried again later
    Log(QStringLiteral("Com port %1 is back: the modem is on again").arg(ModemParams.Port));
    ModemIsOn();
}

void TModemActions::ShowPortState(bool open)
{
    TMainActions& a = window_.Actions;
    window_.SetStatusText(0, open ? QStringLiteral(" Modem on") : QStringLiteral(" Modem off"));
    a.On1->setChecked(open);
    a.TrayModemOn->setChecked(open);
    a.Off1->setChecked(!open);
    a.TrayModemOff->setChecked(!open);
}

void TModemActions::acModemOnExecute()
{
    Log(QStringLiteral("-- Modem on clicked"));
    if (modem_.PortOpen) return;
    if (modem_.OpenPort(ModemParams.Port, true)) {
        ModemIsOn();
        return;
    }
    Prompts().ShowError(modem_.OpenErrorMessage(ModemParams.Port));
    window_.SetRecordEnabled(false);
}

void TModemActions::acModemOffExecute()
{
    Log(QStringLiteral("-- Modem off clicked"));
    // A call being recorded is finished and catalogued first: closing the
    // port under it would leave it without its row.
    if (window_.RecSb1->isChecked() && modem_.Receiving && window_.Hooks.StopAction) window_.Hooks.StopAction();
    // Off holds: a failed device is no longer looked for, and closing the
    // port forgets a call that was ringing.
    tmReopen.stop();
    if (!modem_.ClosePort()) return;
    window_.TrayIcon->SetIconIndex(1);
    // Nothing opens the port again until Modem On: Record would.
    window_.RecSb1->setChecked(false);
    window_.SetRecordEnabled(false);
}

}  // namespace qvr
