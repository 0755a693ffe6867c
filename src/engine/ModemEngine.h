#pragma once
// The voice-modem engine: the only owner of the serial port. It sends AT
// commands and waits for their reply words, reads the line events (rings,
// caller ID) and, once a recording has begun, the voice data.
//
// One class in three files, one a concern: ModemEngine.cpp (construction,
// the port, the command channel and the modem-on sequence), LineEvents.cpp
// (rings, caller ID, the ring time-out) and VoiceReception.cpp (voice data,
// DLE codes, the converters and the end-of-call test).

#include "audio/AudioConvertor.h"
#include "engine/CallerIdBlock.h"
#include "engine/ConnectReplySkip.h"
#include "engine/DleFilter.h"
#include "engine/LineAnalysis.h"
#include "engine/LineReader.h"
#include "engine/SampleOrder.h"
#include "engine/serial/ComPort.h"
#include "platform/Errors.h"
#include "profile/Disp.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace qvr {

// Results of the waiting sends.
enum TCommandResult : int {
    crOk = 0,          // the expected reply arrived
    crNoRoom = 1,      // the output buffer had no room: nothing sent
    crTimeOut = 2,     // no reply word in time
    crError = 3,       // the modem answered "error"
    crOtherReply = 4,  // another reply word ("connect" where "OK" was expected...)
};

// What the program chose for the call that rings, when its caller ID
// arrived: the settings decide, it is recorded (even with automatic
// recording off), or it is let pass unrecorded.
enum class TCallChoice { Settings, Record, PassOver };

class TfmModem : public QObject {
    Q_OBJECT
public:
    // `port` is the device side: the real serial port unless a test gives
    // its own.
    explicit TfmModem(std::unique_ptr<TComPort> port = nullptr, QObject* parent = nullptr);
    ~TfmModem() override;

    // Command channel.
    bool OpenPort(int comNumber, bool runInit);
    bool ClosePort();
    // The modem's device is there to be opened (an unplugged one is not).
    bool DevicePresent() const;
    // Why the last OpenPort failed, as the window says it: "Error during
    // opening com port N", or that the modem does not answer as expected
    // when the port opened but the modem-on sequence went unanswered; the
    // cause and what to do on a second line.
    QString OpenErrorMessage(int comNumber) const;
    int SendCommand(const QString& command, const QString& caption, const QString& expected);
    int QueryModem(const QString& command, QString& reply);
    bool SendCommandNoWait(const QString& command, const QString& caption);
    // The modem-on sequence. False when the modem left a command unanswered
    // (silent, or only noise): the sequence stops there and OpenFailure
    // names the command and what came back. A refusal ("error") is an
    // answer.
    bool InitModem();

    // Voice reception: the modem's voice data is split into a file stream
    // (2048-byte pieces to cnvWav, on to WavWriter) and a display stream
    // (1536-byte pieces to DisplayConvert, 8 kHz 8-bit PCM for the level
    // display and the end-of-call analysis).
    void BeginReception();
    // Closes both converters (what they still hold is dropped) and leaves
    // voice mode; the port stays as it is.
    void EndReception();
    // Puts a chunk of linear samples into the order WAV files use: 8-bit
    // two's complement becomes offset binary, 16-bit offset binary two's
    // complement (the sign bit flipped); other data is left as it is.
    void ToWaveOrder(std::uint8_t* chunk, int length) const;
    void cnvWavAudioConverted(std::span<const std::uint8_t> data);
    void DisplayConvertAudioConverted(std::span<const std::uint8_t> data);
    // Silence (0), periodic signal (1) or neither (2), with its log line.
    int AnalyseBlock(const TDisp& block);

    // Stop has ended the recording by itself: silence no longer runs it.
    void DisarmAutoDisconnect();

    // Line events.
    void EnableAutoRecord();
    void DisableAutoRecord();
    // Forgets a call that was ringing when the port closed under it: no
    // recording request, no caller ID shown, no ring gap measured on.
    void DropRinging();
    void HandleRing();
    // A caller ID kept on disk by a run that ended while the phone rang,
    // `ageMs` old: it becomes the caller of the call still ringing when the
    // line is watched again, if that call has none of its own.
    void ResumeCallerId(const QString& callerText, qint64 ageMs);
    // Bytes held of a line that has not ended yet.
    qsizetype UnfinishedLineBytes() const { return lines_.Kept(); }
    // True once when the ringing has stopped on a call to be recorded; the
    // request is cleared as it is taken.
    bool TakeStartRequest();
    // The choice for the call that rings now. Record watches its rings when
    // the line is not watched; PassOver ends it unrecorded when its ringing
    // stops, with `logLine` in the log. The choice ends with the call.
    void ChooseForCall(TCallChoice choice, const QString& logLine = QString());
    // With automatic recording off: true once when the ringing has stopped
    // on a call chosen to be recorded. The line is no longer watched, and
    // the recording ends on silence or a tone as an automatic one does.
    bool TakeChosenStartRequest();

    // Handlers.
    void ComPort1PortOpen();
    void ComPort1PortClose();
    void ComPort1TriggerAvail(int count);
    void tmCmdTimeoutTimer();
    void tmRingSpanTimer();
    void timer1Timer();
    // The pause after a line that has not ended has passed: it is taken as
    // it stands.
    void tmLineEndTimer();

private:
    std::unique_ptr<TComPort> port_;

public:
    TComPort& ComPort1;
    QTimer tmCmdTimeout;
    QTimer tmRingSpan;
    QTimer timer1;  // 100 ms ticks measuring the gap between the first two rings
    QTimer tmLineEnd;  // a last line that never ends is taken as it stands

    // Command channel state.
    bool PortOpen = false;
    QString OpenFailure;  // why the last OpenPort failed, with what to do; empty when it did not
    bool Unanswered = false;  // it failed because the modem did not answer its modem-on sequence
    bool ReplyArrived = false;
    bool ReplyPending = false;  // a command waits for its reply word: only then is one looked for
    QString ReplyWord;  // "ok", "error", "connect" or "time out"
    QString RxText;     // command-mode text since it was last cleared
    bool Receiving = false;

    // Line-event state.
    bool WatchRings = false;
    int RingCount = 0;
    bool Rejected = false;
    bool RingTimeoutKnown = false;
    int RingTimeoutMs = kUnknownRingTimeoutMs;
    int HiTicks = 0;
    QString CallerText;  // the caller as the recording keeps it (TCallerIdBlock::Text)
    TCallerIdBlock CallerBlock;  // the caller-ID items of the current call
    bool StartRequest = false;
    bool AutoDisconnectArmed = false;
    TCallChoice CallChoice = TCallChoice::Settings;

    TdeAudioConvertor cnvWav;
    TdeAudioConvertor DisplayConvert;
    std::array<std::uint8_t, 2048> FileChunk{};
    int FileChunkLen = -1;
    std::array<std::uint8_t, 1536> DisplayChunk{};
    int DisplayChunkLen = -1;
    TDisp LevelBlock = TDisp(kBlockSamples + 1, 128);
    int LevelBlockLen = 0;
    int EndCallCount = 0;
    TQuietWindow QuietHistory;  // the sliding window of quiet verdicts
    bool WriteFailed = false;   // the recording's file refused audio: nothing more is written
    // How this reception's linear samples come: stated by the coding's
    // name, found from the call's first quarter second, or taken from the
    // profile; Unsure for codings that are not linear PCM.
    TSampleOrder SampleOrder = TSampleOrder::Unsure;

    // The main window's level display and its Stop action.
    std::function<void(const TDisp&)> DisplayData;
    std::function<void()> StopAction;

    static constexpr int kUnknownRingTimeoutMs = 10233;
    static constexpr int kPeriodicBlocksToEnd = 12;
    static constexpr int kHiTickMs = 100;
    static constexpr int kLineEndMs = 500;
    // The catalogue keeps a comment of 255 characters.
    static constexpr qsizetype kCallerTextMax = 255;
    // No network lets a call ring longer: a caller ID kept for longer is
    // not that of a call still ringing.
    static constexpr qint64 kLongestRingingMs = 180000;

signals:
    // The port opened or closed: the main window shows it.
    void PortOpened(int comNumber);
    void PortClosed(int comNumber);
    // A caller's number (or the modem's caller-ID error text) arrived, or
    // the name that goes with it: the caller-ID window shows both. Or the
    // call they belonged to is over.
    void CallerIdShown(const QString& number, const QString& name);
    void CallerIdHidden();
    // A ring of a watched line was counted.
    void RingCounted(int ringCount);
    // The recording's file refused audio (the disk is full, for one); raised
    // once a reception.
    void RecordingWriteFailed(const QString& reason);
    // The modem's device failed while open (it went away, or reads fail);
    // the port closes itself right after.
    void PortFailed(const QString& message);

private:
    // Command channel.
    bool SendLine(const QString& command, bool discardInput);
    void WaitReply();
    bool Answered(int result, const QString& command);
    void CommandModeReceive(int count);
    // Line events.
    void SetUpLineEvents();
    void LineByte(std::uint8_t byte);
    void LineArrivalEnd();
    void LineEvent(const QByteArray& line);
    void RingEvent();
    void CallerItem(const TCallerItem& item);
    void EndCallerBlock();
    void ResumeKeptCaller(int ringTimeOutMs);
    void ShowCallerId();
    void HideCallerId();
    void ForgetRinging();
    void ForgetCallChoice();
    // Back to watching the line as the settings say, after a call that was
    // not recorded.
    void WatchAsBefore();
    // Voice reception.
    void SetUpReception();
    void VoiceReceive(int count);
    void VoiceData(std::uint8_t byte);
    void VoiceByte(std::uint8_t byte);
    void PrepareSampleOrder(int rate);
    void DecideSampleOrder();
    void EndOfCallTest();
    void LoadModemFormat();
    void CloseConverters();

    TLineReader lines_;
    QElapsedTimer lineQuiet_;       // since the last read that left a line unfinished
    bool callerBlockOver_ = true;  // the next caller-ID item begins a new block
    QElapsedTimer watching_;        // since the line was last watched
    bool watchingOneCall_ = false;  // the line is watched for the chosen call only
    bool listenForEnd_ = false;     // the chosen call's recording ends as an automatic one
    QString passOverLog_;
    QString resumedCaller_;
    qint64 resumedAgeMs_ = 0;
    QElapsedTimer resumedClock_;
    TConnectReplySkip connectReply_;
    TDleFilter dle_;
    // The first quarter second of a linear coding whose name leaves its
    // order open, held until it has told the order.
    std::vector<std::uint8_t> heldStart_;
    std::size_t holdBytes_ = 0;
    int sampleBits_ = 0;
};


extern TfmModem* fmModem;

// The engine's own lines go straight to the logger's lines.
void EngineLog(const QString& line);

}  // namespace qvr
