#include "app/ModemKeeper.h"

#include "app/shell/MainWindow.h"
#include "app/shell/TrayIcon.h"
#include "engine/ModemEngine.h"
#include "log/Monitor.h"
#include "platform/EventWait.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"

#include <QAction>

#include <algorithm>

namespace qvr {

const QString TModemKeeper::kWaitingText = QStringLiteral(" Modem off: waiting for it");

TModemKeeper::TModemKeeper(TfmQvr& window, TfmModem& modem) : QObject(&window), window_(window), modem_(modem)
{
    connect(&modem_, &TfmModem::PortOpened, this, [this] { ShowPortState(true); });
    connect(&modem_, &TfmModem::PortClosed, this, [this] { ShowPortState(false); });
    // The port closes itself right after; until the device is back nothing
    // can be recorded (a recording in progress is ended by the recording control).
    connect(&modem_, &TfmModem::PortFailed, this, [this] { window_.SetRecordEnabled(false); });
    ShowPortState(modem_.PortOpen);
    tmReopen.setInterval(kReopenMs);
    connect(&tmReopen, &QTimer::timeout, this, &TModemKeeper::TryReopen);
}

bool TModemKeeper::SwitchOn()
{
    meantOn_ = true;
    tmReopen.start();
    if (modem_.PortOpen) return true;
    if (modem_.OpenPort(ModemParams.Port, true)) {
        ModemIsOn();
        return true;
    }
    StartWaiting();
    return false;
}

void TModemKeeper::SwitchOff()
{
    meantOn_ = false;
    waiting_ = false;
    tmReopen.stop();
    ShowPortState(modem_.PortOpen);
}

void TModemKeeper::ModemIsOn()
{
    if (waiting_) Log(QStringLiteral("Com port %1 is back: the modem is on again").arg(ModemParams.Port));
    waiting_ = false;
    failedTries_ = 0;
    skipTicks_ = 0;
    window_.TrayIcon->SetIconIndex(0);
    if (fmSettings->cbAutoMode) modem_.EnableAutoRecord();
    else modem_.DisableAutoRecord();
    window_.SetRecordEnabled(VoiceFeatures);
}

void TModemKeeper::StartWaiting()
{
    // Record would only try the port itself, with a message each time.
    window_.SetRecordEnabled(false);
    if (waiting_) return;
    waiting_ = true;
    window_.SetStatusText(0, kWaitingText);
    Log(QStringLiteral("Waiting for the modem on COM%1: it is tried again every few seconds").arg(ModemParams.Port));
}

void TModemKeeper::TryReopen()
{
    // Only from the main loop: inside a wait some command or recording step
    // has the port, and closes or opens it itself.
    if (!meantOn_ || holds_ > 0 || InsideWait() || modem_.Receiving) return;
    if (modem_.PortOpen) {
        // Opened again by whoever closed it (a recording's Stop), which
        // armed the line itself.
        if (waiting_) Log(QStringLiteral("Com port %1 is back: the modem is on again").arg(ModemParams.Port));
        waiting_ = false;
        failedTries_ = 0;
        return;
    }
    StartWaiting();
    // An absent device is looked for at every tick, and costs nothing.
    if (!modem_.DevicePresent()) {
        failedTries_ = 0;
        skipTicks_ = 0;
        return;
    }
    if (skipTicks_ > 0) {
        --skipTicks_;
        return;
    }
    if (modem_.OpenPort(ModemParams.Port, true)) {
        ModemIsOn();
        return;
    }
    // There, but not answering (or held by another program): each try
    // waits for replies and fills the log, so the tries thin out.
    failedTries_ = std::min(failedTries_ + 1, 5);
    skipTicks_ = std::min((1 << failedTries_) - 1, kLongestWaitTicks - 1);
}

void TModemKeeper::ShowPortState(bool open)
{
    TMainActions& a = window_.Actions;
    window_.SetStatusText(0, open ? QStringLiteral(" Modem on") : waiting_ ? kWaitingText : QStringLiteral(" Modem off"));
    a.On1->setChecked(open);
    a.TrayModemOn->setChecked(open);
    a.Off1->setChecked(!open);
    a.TrayModemOff->setChecked(!open);
}

}  // namespace qvr
