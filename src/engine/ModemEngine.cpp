/*
 * Builds the engine around its port and runs the command channel: SendLine writes a command ended
 * by CR, then WaitReply waits until CommandModeReceive finds a reply word in RxText or
 * tmCmdTimeout sets "time out". SendCommand and QueryModem turn that word into a TCommandResult.
 * The port's open and close signals set PortOpen, which OpenPort and ClosePort wait on. Incoming
 * bytes go to voice reception while Receiving is set; otherwise they go to the line reader and,
 * while ReplyPending is set, also into RxText.
 */
#include "engine/ModemEngine.h"

#include "engine/ModemText.h"
#include "engine/serial/PortFaults.h"
#include "engine/serial/SerialComPort.h"
#include "engine/serial/SerialErrors.h"
#include "log/Monitor.h"
#include "platform/EventWait.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"

namespace qvr {

// The destructor clears this pointer when it points to the engine being destroyed.
TfmModem* fmModem = nullptr;

void EngineLog(const QString& line)
{
    // Without a monitor the line is dropped.
    if (fmMonitor) fmMonitor->Append(line);
}

TfmModem::TfmModem(std::unique_ptr<TComPort> port, QObject* parent)
    : QObject(parent),
      port_(port ? std::move(port) : std::make_unique<TSerialComPort>()),
      ComPort1(*port_)
{
    setObjectName(QStringLiteral("fmModem"));
    // Only a starting speed: OpenPort sets the one chosen in the settings.
    ComPort1.SetBaud(115200);
    connect(&ComPort1, &TComPort::PortOpen, this, &TfmModem::ComPort1PortOpen);
    connect(&ComPort1, &TComPort::PortClose, this, &TfmModem::ComPort1PortClose);
    connect(&ComPort1, &TComPort::TriggerAvail, this, &TfmModem::ComPort1TriggerAvail);
    connect(&ComPort1, &TComPort::InOutError, this, [this](const QString& message) {
        EngineLog(QStringLiteral("Modem device failed: ") + message);
        emit PortFailed(message);
    });
    connect(&tmCmdTimeout, &QTimer::timeout, this, &TfmModem::tmCmdTimeoutTimer);
    SetUpLineEvents();
    SetUpReception();
}

TfmModem::~TfmModem()
{
    // Cut first, so that no port signal reaches this engine while it is being torn down, including
    // any sent as port_ is destroyed after this body.
    disconnect(&ComPort1, nullptr, this, nullptr);
    if (fmModem == this) fmModem = nullptr;
}

// --- command channel -------------------------------------------------------

bool TfmModem::OpenPort(int comNumber, bool runInit)
{
    // An open port counts as success and keeps its settings.
    if (PortOpen) return true;
    OpenFailure.clear();
    bool isNumber = false;
    const int baud = fmSettings->cbBaudrate.Text().toInt(&isNumber);
    // A speed list left without a selection (a stray index in qvr.ini) has no
    // speed to open with.
    if (!isNumber) {
        OpenFailure = QStringLiteral("no speed is chosen: choose one in the settings (Modem page)");
        return false;
    }
    ComPort1.SetBaud(baud);
    const QString flow = fmSettings->cbFlowCntr.Text();
    // Flow text other than these three leaves the port's flow options as they were.
    if (flow == QLatin1String("Hardware")) {
        ComPort1.SetHWFlowOptions(hwfUseRTS | hwfRequireCTS);
        ComPort1.SetSWFlowOptions(swfNone);
    } else if (flow == QLatin1String("Software")) {
        ComPort1.SetHWFlowOptions({});
        ComPort1.SetSWFlowOptions(swfBoth);
    } else if (flow == QLatin1String("None")) {
        ComPort1.SetHWFlowOptions({});
        ComPort1.SetSWFlowOptions(swfNone);
    }
    ComPort1.SetComNumber(comNumber);
    // Cleared so that the wait below ends only when ComPort1PortOpen runs, or when the port has
    // closed again.
    PortOpen = false;
    try {
        ComPort1.SetOpen(true);
    } catch (const ESerialPortError& e) {
        OpenFailure = PortOpenFailureText(QString::fromStdString(e.what()), e.Fault());
        EngineLog(QStringLiteral("Com port %1 not opened: %2").arg(comNumber).arg(OpenFailure));
        return false;
    }
    WaitUntil([this] { return PortOpen || !ComPort1.IsOpen(); });
    if (!PortOpen) {
        OpenFailure = QStringLiteral("COM%1 closed again as it opened").arg(comNumber);
        return false;
    }
    // The modem-on sequence's outcome does not change the result: the port is open.
    if (runInit) InitModem();
    return true;
}

bool TfmModem::DevicePresent() const
{
    return ComPort1.DevicePresent();
}

QString TfmModem::OpenErrorMessage(int comNumber) const
{
    QString text = QStringLiteral("Error during opening com port %1").arg(comNumber);
    if (!OpenFailure.isEmpty()) text += QLatin1Char('\n') + OpenFailure;
    return text;
}

bool TfmModem::ClosePort()
{
    if (PortOpen) {
        try {
            ComPort1.SetOpen(false);
        } catch (const ESerialPortError&) {
            return false;
        }
        // Waits for ComPort1PortClose, which also forgets any ringing call.
        WaitUntil([this] { return !PortOpen; });
    }
    // Cleared even when the port was already closed.
    Receiving = false;
    return true;
}

bool TfmModem::SendLine(const QString& command, bool discardInput)
{
    const QByteArray line = command.toLatin1() + '\r';
    if (discardInput) ComPort1.FlushInBuffer();
    // The whole line must fit in the output buffer, or nothing is sent and callers report
    // crNoRoom.
    if (!ComPort1.IsOpen() || ComPort1.OutBuffFree() < line.size()) return false;
    try {
        ComPort1.PutString(line);
    } catch (const ESerialPortError&) {
        return false;  // the device failed: it reports itself and closes
    }
    return true;
}

void TfmModem::WaitReply()
{
    // The setting is in seconds: a value of 5 gives 5000 ms.
    tmCmdTimeout.start(fmSettings->seTimeOut.Value() * 1000);
    ReplyArrived = false;
    RxText.clear();
    // Clearing after the write loses nothing: the receive handler only runs
    // inside this wait.
    ReplyPending = true;
    WaitUntil([this] { return ReplyArrived; });
    ReplyPending = false;
    tmCmdTimeout.stop();
}

int TfmModem::SendCommand(const QString& command, const QString& caption, const QString& expected)
{
    if (!SendLine(command, true)) return crNoRoom;
    EngineLog(caption);
    WaitReply();
    // Only the expected word is compared without regard to case; "error" and "time out" must match
    // exactly.
    if (ReplyWord.toUpper() == expected.toUpper()) {
        EngineLog(expected);
        return crOk;
    }
    if (ReplyWord == QLatin1String("error")) {
        EngineLog(QStringLiteral("error"));
        return crError;
    }
    if (ReplyWord == QLatin1String("time out")) {
        EngineLog(QStringLiteral("time out"));
        return crTimeOut;
    }
    EngineLog(ReplyWord);
    return crOtherReply;
}

int TfmModem::QueryModem(const QString& command, QString& reply)
{
    if (!SendLine(command, true)) return crNoRoom;
    WaitReply();
    if (ReplyWord == QLatin1String("ok")) {
        // The reply text is taken from everything gathered since WaitReply cleared RxText.
        reply = QueryReplyText(RxText);
        return crOk;
    }
    if (ReplyWord == QLatin1String("error") || ReplyWord == QLatin1String("time out")) {
        reply = ReplyWord;
        return ReplyWord == QLatin1String("error") ? crError : crTimeOut;
    }
    reply = ReplyWord;
    return crOtherReply;
}

bool TfmModem::SendCommandNoWait(const QString& command, const QString& caption)
{
    if (!SendLine(command, false)) return false;
    EngineLog(caption);
    return true;
}

void TfmModem::InitModem()
{
    SendCommand(QStringLiteral("atz"), QStringLiteral("Modem Reset.."), QStringLiteral("ok"));
    SendCommand(QStringLiteral("atE0"), QStringLiteral("echo off.."), QStringLiteral("ok"));
    SendCommand(QStringLiteral("ath0"), QStringLiteral("Modem on hook.."), QStringLiteral("ok"));
    SendCommand(QStringLiteral("ats0=0"), QStringLiteral("Setting autoanswer off.."), QStringLiteral("ok"));
    if (fmSettings->cbCallerID) {
        if (!IsRefused(ModemParams.ForCallerId)) {
            SendCommand(ModemParams.ForCallerId, QStringLiteral("Enable caller ID.."), QStringLiteral("ok"));
            // A caller kept from before caller ID was switched on is not carried over.
            CallerText.clear();
        }
    } else if (!IsRefused(ModemParams.DisCallerId)) {
        SendCommand(ModemParams.DisCallerId, QStringLiteral("Disable caller ID.."), QStringLiteral("ok"));
    }
}

void TfmModem::ComPort1PortOpen()
{
    PortOpen = true;
    EngineLog(QStringLiteral("Com port %1 opened...").arg(ComPort1.ComNumber()));
    emit PortOpened(ComPort1.ComNumber());
}

void TfmModem::ComPort1PortClose()
{
    PortOpen = false;
    ForgetRinging();
    EngineLog(QStringLiteral("Com port %1 closed...").arg(ComPort1.ComNumber()));
    emit PortClosed(ComPort1.ComNumber());
}

void TfmModem::tmCmdTimeoutTimer()
{
    // Ends the wait in WaitReply just as a reply word would.
    ReplyWord = QStringLiteral("time out");
    ReplyArrived = true;
}

void TfmModem::ComPort1TriggerAvail(int count)
{
    // A byte goes either to voice reception or to command mode, never to both.
    if (Receiving) VoiceReceive(count);
    else CommandModeReceive(count);
}

void TfmModem::CommandModeReceive(int count)
{
    // Only a command waiting for its reply takes one: line events (a caller
    // named BROOKS) are never replies, and an idle modem sends no reply, so
    // nothing is gathered for one meanwhile.
    for (int i = 0; i < count && ComPort1.CharReady(); ++i) {
        // The loop stops after `count` bytes, or sooner when no byte is ready.
        const std::uint8_t byte = ComPort1.GetChar();
        if (ReplyPending) RxText += QChar(byte);
        LineByte(byte);
    }
    // Runs once per read, so the line-end pause counts from the last read that left a line
    // unfinished.
    LineArrivalEnd();
    if (!ReplyPending) return;
    // The whole of RxText is searched on each read, so a reply word cut across two reads is found
    // once its last part arrives.
    const QString word = FindReplyWord(RxText);
    if (word.isEmpty()) return;
    ReplyWord = word;
    ReplyArrived = true;
    ReplyPending = false;
}

}  // namespace qvr
