#pragma once
// A simulated V.253 voice modem on a pseudo-terminal: it answers commands as
// its personality, streams voice after AT+VRX, plays line events from a
// script and injects faults on request. Runs on the thread that creates it;
// tests start it in-process, the modemsim program wraps it.

#include "AtCommands.h"
#include "DleFraming.h"
#include "Faults.h"
#include "Interpreter.h"
#include "Personality.h"
#include "Pty.h"
#include "Script.h"
#include "VoiceCoding.h"
#include "VoiceSource.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <random>

namespace qvr::modemsim {

// When the line-event script begins.
enum class TScriptStart {
    FirstOpen,  // when a program first opens the device
    AtOnce,     // when the simulator starts
    OnRequest,  // when StartScript() is called (a test that sets the modem up first)
};

struct TSimOptions {
    TPersonality personality;       // ApplyQuirk() adds quirks to it
    QString linkPath;               // also reachable here when set
    TScript script;
    TScriptStart scriptStart = TScriptStart::FirstOpen;
    double timeScale = 1.0;          // multiplies every script time (waits, cadence, caller-ID delay)
    double voiceSpeed = 1.0;         // voice byte rate factor; 0: as fast as the line takes it
    TVoiceProgram idleVoice;         // AT+VRX with no call taken: empty means silence
    TFaults faults;
    int splitGapMs = 20;             // pause between the parts of a split reply
    int byteGapMs = 2;               // pause between the bytes of a byte-by-byte reply
    std::function<void(const QString&)> log;  // dialogue and events, one line each
};

class TModemSim : public QObject {
    Q_OBJECT

public:
    // Opens the pseudo-terminal. Throws std::runtime_error.
    explicit TModemSim(TSimOptions options, QObject* parent = nullptr);
    ~TModemSim() override;

    QString PortPath() const { return pty_.PortPath(); }
    QString DevicePath() const { return pty_.DevicePath(); }
    const TInterpreter& Interpreter() const { return interpreter_; }
    TFaults& Faults() { return options_.faults; }
    bool Receiving() const { return mode_ == TMode::VoiceReceive; }

    void StartScript();
    // Sends bytes to the program now (line noise, an unsolicited line).
    void Inject(const QByteArray& bytes) { Emit(bytes); }
    // The device goes away: the pseudo-terminal is closed.
    void Vanish();
    bool HasVanished() const { return !pty_.IsOpen(); }
    std::optional<TLineSettings> LineSettings() const { return pty_.LineSettings(); }

signals:
    void CommandReceived(const QString& line);
    void ClientChanged(bool connected);
    void ScriptFinished();
    void Vanished();

private:
    enum class TMode { Command, VoiceReceive, VoiceTransmit };

    void Log(const QString& line) const;
    void OnReceived(const QByteArray& bytes);
    void OnClientChanged(bool connected);
    bool Starting() const { return startTimer_.isActive(); }
    void Started();
    void HandleLine(const TLineAssembler::TLine& line);
    void Deliver(const QByteArray& reply, const QString& commandLine);

    // Output in order, some parts after a pause.
    void Emit(const QByteArray& bytes, int delayMs = 0);
    void DrainOutput();

    void StartVoiceReceive();
    void StopVoice(bool reportEnd);
    void StreamVoice();

    void RunStep();
    void NextStep(double delaySec = 0);
    void StartCall(bool waited = false);
    void Ring();
    void SendCallerId();
    void CallRingsOver();
    void After(double seconds, std::function<void()> action);
    QByteArray RandomBytes(int count);

    TSimOptions options_;
    TPty pty_;
    TInterpreter interpreter_;
    TLineAssembler assembler_;
    TDleCommandReader dleReader_;
    TMode mode_ = TMode::Command;

    struct TPending {
        QByteArray bytes;
        int delayMs;
    };
    QList<TPending> outbox_;
    QTimer outTimer_;

    // A modem that takes a while to start after the device is opened: what
    // the computer sends meanwhile waits here.
    QTimer startTimer_;
    QByteArray startInput_;

    std::unique_ptr<TVoiceSource> voice_;
    std::unique_ptr<TVoiceEncoder> encoder_;
    TDleShield shield_;
    QTimer voiceTimer_;
    QElapsedTimer voiceClock_;
    int voiceRate_ = 8000;
    qint64 voiceSamplesSent_ = 0;

    bool scriptStarted_ = false;
    int pc_ = 0;
    QList<int> repeatsLeft_;      // per script step
    int ringsSent_ = 0;
    bool ringing_ = false;
    std::optional<TVoiceProgram> takenCall_;  // the voice of the call in progress
    std::mt19937 random_{1496};
};

}  // namespace qvr::modemsim
