#include "app/ModemActions.h"

#include "app/ModemKeeper.h"
#include "app/shell/MainWindow.h"
#include "app/shell/TrayIcon.h"
#include "engine/ModemEngine.h"
#include "log/Monitor.h"
#include "platform/Prompts.h"
#include "profile/ProgramState.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace qvr {

TModemActions::TModemActions(TfmQvr& window, TfmModem& modem, TModemKeeper& keeper)
    : QObject(&window), window_(window), modem_(modem), keeper_(keeper)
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
}

void TModemActions::acModemOnExecute()
{
    Log(QStringLiteral("-- Modem on clicked"));
    if (modem_.PortOpen) return;
    // Record stays disabled until the modem answers; it is tried again meanwhile.
    if (!keeper_.SwitchOn()) Prompts().ShowError(modem_.OpenErrorMessage(ModemParams.Port));
}

void TModemActions::acModemOffExecute()
{
    Log(QStringLiteral("-- Modem off clicked"));
    // A call being recorded is finished and catalogued first: closing the
    // port under it would leave it without its row.
    if (window_.RecSb1->isChecked() && modem_.Receiving && window_.Hooks.StopAction) window_.Hooks.StopAction();
    // Off holds: the modem is no longer waited for, and closing the port
    // forgets a call that was ringing.
    keeper_.SwitchOff();
    if (!modem_.ClosePort()) return;
    window_.TrayIcon->SetIconIndex(1);
    // Nothing opens the port again until Modem On: Record would.
    window_.RecSb1->setChecked(false);
    window_.SetRecordEnabled(false);
}

}  // namespace qvr
