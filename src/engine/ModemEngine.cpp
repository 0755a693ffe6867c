#include "engine/ModemEngine.h"

#include "audio/AcmErrors.h"
#include "audio/RiffAudioWriter.h"
#include "engine/ModemText.h"
#include "engine/serial/PortFaults.h"
#include "engine/serial/SerialComPort.h"
#include "engine/serial/SerialErrors.h"
#include "log/Monitor.h"
#include "platform/EventWait.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "settings/config/IniFile.h"

#include <QFile>

#include <cmath>

namespace qvr {

TfmModem* fmModem = nullptr;

void EngineLog(const QString& line)
{
    if (fmMonitor) fmMonitor->Append(line);
}

namespace {

const QString kGeneral = QStringLiteral("General");
const QString kRingTimeOut = QStringLiteral("RingTimeOut");

}  // namespace

TfmModem::TfmModem(std::unique_ptr<TComPort> port, QObject* parent)
    : QObject(parent),
      port_(port ? std::move(port) : std::make_unique<TSerialComPort>()),
      ComPort1(*port_)
{
    setObjectName(QStringLiteral("fmModem"));
    ComPort1.SetBaud(115200);
    connect(&ComPort1, &TComPort::PortOpen, this, &TfmModem::ComPort1PortOpen);
    connect(&ComPort1, &TComPort::PortClose, this, &TfmModem::ComPort1PortClose);
    connect(&ComPort1, &TComPort::TriggerAvail, this, &TfmModem::ComPort1TriggerAvail);
    connect(&ComPort1, &TComPort::InOutError, this,
            [](const QString& message) { EngineLog(QStringLiteral("Modem device failed: ") + message); });
    connect(&tmCmdTimeout, &QTimer::timeout, this, &TfmModem::tmCmdTimeoutTimer);
    connect(&tmRingSpan, &QTimer::timeout, this, &TfmModem::tmRingSpanTimer);
    timer1.setInterval(kHiTickMs);
    timer1.setTimerType(Qt::PreciseTimer);
    connect(&timer1, &QTimer::timeout, this, &TfmModem::timer1Timer);

    cnvWav.OnAudioConverted = [this](TdeAudioConvertor&, std::span<const std::uint8_t> data) {
        cnvWavAudioConverted(data);
    };
    DisplayConvert.OnAudioConverted = [this](TdeAudioConvertor&, std::span<const std::uint8_t> data) {
        DisplayConvertAudioConverted(data);
    };
    DisplayConvert.SetFormatOut(PlaybackPcmBlock());

    // The ring time-out is known once a first call has measured it.
    RingTimeoutKnown = IniFile && IniFile->ValueExists(kGeneral, kRingTimeOut);
    if (RingTimeoutKnown) RingTimeoutMs = IniFile->ReadInteger(kGeneral, kRingTimeOut, kUnknownRingTimeoutMs);
}

TfmModem::~TfmModem()
{
    disconnect(&ComPort1, nullptr, this, nullptr);
    if (fmModem == this) fmModem = nullptr;
}

// --- command channel -------------------------------------------------------

bool TfmModem::OpenPort(int comNumber, bool runInit)
{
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
    if (runInit) InitModem();
    return true;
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
        WaitUntil([this] { return !PortOpen; });
    }
    Receiving = false;
    return true;
}

bool TfmModem::SendLine(const QString& command, bool discardInput)
{
    const QByteArray line = command.toLatin1() + '\r';
    if (discardInput) ComPort1.FlushInBuffer();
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
    ReplyWord = QStringLiteral("time out");
    ReplyArrived = true;
}

void TfmModem::ComPort1TriggerAvail(int count)
{
    if (Receiving) VoiceReceive(count);
    else CommandModeReceive(count);
}

void TfmModem::CommandModeReceive(int count)
{
    for (int i = 0; i < count && ComPort1.CharReady(); ++i) RxText += QChar(ComPort1.GetChar());
    // Only a command waiting for its reply takes one: line events (a caller
    // named BROOKS) are never replies, and an idle modem sends no reply.
    if (ReplyPending) {
        const QString word = FindReplyWord(RxText);
        if (!word.isEmpty()) {
            ReplyWord = word;
            ReplyArrived = true;
            ReplyPending = false;
            return;
        }
    }
    LineEvents();
}

// --- line events -----------------------------------------------------------

bool TfmModem::LineEvents()
{
    if (fmSettings->cbCallerID) {
        QString value;
        if (FindCallerValue(RxText, QStringLiteral("ERRM"), value)) {
            CallerText = value;
            RxText.clear();
            EngineLog(CallerText);
            ShowCallerId();
            return true;
        }
        if (FindCallerValue(RxText, QStringLiteral("NMBR"), value)) {
            CallerText = value;
            RxText.clear();
            EngineLog(QStringLiteral("Caller ID detected"));
            ShowCallerId();
            return true;
        }
    }
    if (WatchRings && HasRingLine(RxText)) {
        HandleRing();
        RxText.clear();
        return true;
    }
    return false;
}

void TfmModem::ShowCallerId()
{
    emit CallerIdShown(CallerText);
}

void TfmModem::HideCallerId()
{
    emit CallerIdHidden();
}

void TfmModem::ForgetRinging()
{
    // No port, no line: a call that rang before must not be taken for
    // answered later, nor reopen the port to be recorded.
    tmRingSpan.stop();
    timer1.stop();
    StartRequest = false;
    AutoDisconnectArmed = false;
    Rejected = false;
    RingCount = 0;
    WatchRings = false;
    HideCallerId();
}

void TfmModem::EnableAutoRecord()
{
    StartRequest = false;
    RingCount = 0;
    RxText.clear();
    WatchRings = true;
    EngineLog(QStringLiteral("Enabling autoRecord mode"));
}

void TfmModem::DisableAutoRecord()
{
    RxText.clear();
    WatchRings = false;
    EngineLog(QStringLiteral("Disabling autoRecord mode"));
}

void TfmModem::DropRinging()
{
    tmRingSpan.stop();
    timer1.stop();
    StartRequest = false;
    Rejected = false;
    RingCount = 0;
    HideCallerId();
}

void TfmModem::HandleRing()
{
    ++RingCount;
    tmRingSpan.stop();
    if (fmSettings->cbRejectCall && RingCount == fmSettings->seRejectRings.Value()) {
        HideCallerId();
        EngineLog(QStringLiteral("Call recording rejected..."));
        Rejected = true;
    }
    int interval = kUnknownRingTimeoutMs;
    if (RingTimeoutKnown) {
        interval = RingTimeoutMs;
    } else if (timer1.isActive()) {
        // Second ring of the measuring call: the gap plus 30 %, halves to even.
        timer1.stop();
        const int measured = static_cast<int>(std::nearbyint(HiTicks * kHiTickMs * 1.3));
        if (measured > 0) {
            RingTimeoutKnown = true;
            RingTimeoutMs = measured;
            IniFile->WriteInteger(kGeneral, kRingTimeOut, RingTimeoutMs);
            interval = RingTimeoutMs;
        }
        // Two rings within one tick measure nothing: with a time-out of 0 no
        // ring sequence would ever end, so the next call measures again.
    } else {
        HiTicks = 0;
        timer1.start();
    }
    tmRingSpan.start(interval);
    EngineLog(QStringLiteral("ring"));
}

void TfmModem::tmRingSpanTimer()
{
    HideCallerId();
    tmRingSpan.stop();
    if (Rejected) {
        Rejected = false;
        EngineLog(QStringLiteral("Calling party hung up"));
        EnableAutoRecord();
        return;
    }
    StartRequest = true;
    AutoDisconnectArmed = true;
}

void TfmModem::timer1Timer()
{
    ++HiTicks;
}

// --- voice reception -------------------------------------------------------

void TfmModem::BeginReception()
{
    LevelBlockLen = 0;
    Receiving = true;
    EndCallCount = 0;
    WriteFailed = false;
    bool isNumber = false;
    const QString rateText = CurCompression.vsr.Text();
    const int rate = rateText.toInt(&isNumber);
    if (!isNumber || rate <= 0)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(rateText).toStdString());
    QuietHistory.Reset(WindowBlocksFor(fmSettings->seDiscTime.Value(), rate));

    LoadModemFormat();
    cnvWav.SetFormatIn(DisplayConvert.FormatIn());
    cnvWav.SetFormatOut(fmSettings->RecordConvert.FormatOut());

    FileChunkLen = -1;
    DisplayChunkLen = -1;
    connectReply_.Reset();
    dle_.Reset();
    // A reception that ended with the port alone (the device went away)
    // left its converters open.
    CloseConverters();
    // What the modem sent before this point, normally its reply to the
    // receive command, is dropped: everything after it is voice data.
    ComPort1.FlushInBuffer();
    DisplayConvert.Open();
    cnvWav.Open();
}

void TfmModem::EndReception()
{
    CloseConverters();
    Receiving = false;
}

void TfmModem::CloseConverters()
{
    if (DisplayConvert.Active()) DisplayConvert.Close();
    if (cnvWav.Active()) cnvWav.Close();
}

void TfmModem::LoadModemFormat()
{
    const QString seed = QStringLiteral("ModemCompression.cpn");
    const QString section = QStringLiteral("Modem compression");
    if (QFile::exists(seed)) {
        // An older format file replaces the stored format once.
        DisplayConvert.FormatIn().LoadFromFile(seed);
        QFile::remove(seed);
        IniFile->WriteString(section, QStringLiteral("Desc"), DisplayConvert.FormatIn().Description());
        IniFile->WriteBinaryStream(section, QStringLiteral("Bin"), DisplayConvert.FormatIn().ToBytes());
        return;
    }
    QByteArray block;
    IniFile->ReadBinaryStream(section, QStringLiteral("Bin"), block);
    DisplayConvert.FormatIn().LoadFromBytes(block);
}

void TfmModem::SignedToUnsigned(std::uint8_t* chunk, int length) const
{
    if (!CurCompression.Name.Equals("SIGNED PCM")) return;
    for (int i = 0; i < length; ++i) chunk[i] ^= 0x80;  // the sign bit flipped
}

void TfmModem::VoiceReceive(int count)
{
    timer1.stop();  // voice data ends a ring time-out measurement
    const auto event = [](std::uint8_t code) {
        const QChar c(code);
        EngineLog(QStringLiteral("DLE event: ") +
                  (c.isPrint() ? QString(c) : QStringLiteral("0x%1").arg(code, 2, 16, QLatin1Char('0'))));
    };
    const auto shielded = [&](std::uint8_t byte) {
        dle_.Feed(byte, [this](std::uint8_t data) { VoiceByte(data); }, event);
    };
    for (int i = 0; i < count && ComPort1.CharReady(); ++i) connectReply_.Feed(ComPort1.GetChar(), shielded);
    EndOfCallTest();
}

void TfmModem::VoiceByte(std::uint8_t byte)
{
    FileChunk[static_cast<std::size_t>(++FileChunkLen)] = byte;
    DisplayChunk[static_cast<std::size_t>(++DisplayChunkLen)] = byte;
    if (FileChunkLen == static_cast<int>(FileChunk.size()) - 1) {
        FileChunkLen = -1;
        if (CurCompression.bps.Equals("8")) SignedToUnsigned(FileChunk.data(), static_cast<int>(FileChunk.size()));
        cnvWav.Convert(FileChunk);
    }
    if (DisplayChunkLen == static_cast<int>(DisplayChunk.size()) - 1) {
        DisplayChunkLen = -1;
        if (CurCompression.bps.Equals("8")) SignedToUnsigned(DisplayChunk.data(), static_cast<int>(DisplayChunk.size()));
        if (fmSettings->cbRecord) DisplayConvert.Convert(DisplayChunk);
    }
}

void TfmModem::cnvWavAudioConverted(std::span<const std::uint8_t> data)
{
    if (!WavWriter || WriteFailed) return;
    try {
        WavWriter->Write(data);
    } catch (const EACMAudioWriteError& e) {
        // Said once: reception goes on (silence still ends the call) and
        // the recording control ends the recording.
        WriteFailed = true;
        emit RecordingWriteFailed(QString::fromStdString(e.what()));
    }
}

void TfmModem::DisplayConvertAudioConverted(std::span<const std::uint8_t> data)
{
    for (std::uint8_t byte : data) {
        LevelBlock[static_cast<std::size_t>(++LevelBlockLen)] = byte;
        if (LevelBlockLen < kBlockSamples) continue;
        if (fmSettings->cbAutoMode) {
            switch (AnalyseBlock(LevelBlock)) {
            case 0: EndCallCount = kPeriodicBlocksToEnd; break;
            case 1: ++EndCallCount; break;
            default: break;
            }
        }
        if (DisplayData) DisplayData(LevelBlock);
        LevelBlockLen = 0;
    }
}

int TfmModem::AnalyseBlock(const TDisp& block)
{
    switch (QuietHistory.AnalyseBlock(std::span(block).subspan(1, kBlockSamples))) {
    case TBlockVerdict::Silence:
        EngineLog(QStringLiteral("Silence..."));
        return 0;
    case TBlockVerdict::Periodic:
        EngineLog(QStringLiteral("Periodic signal..."));
        return 1;
    default:
        return 2;
    }
}

void TfmModem::EndOfCallTest()
{
    if (!AutoDisconnectArmed || EndCallCount < kPeriodicBlocksToEnd) return;
    EngineLog(QStringLiteral("Disconnect line..."));
    QuietHistory.Clear();
    AutoDisconnectArmed = false;
    // Stop closes this port: it runs once the port has finished delivering.
    if (StopAction) QMetaObject::invokeMethod(this, [this] { StopAction(); }, Qt::QueuedConnection);
}

}  // namespace qvr
