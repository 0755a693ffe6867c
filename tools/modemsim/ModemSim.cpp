/*
 * Drives the simulated modem from the bytes the pseudo-terminal delivers. OnReceived echoes and
 * assembles command lines for HandleLine, but in the two voice modes it only watches for DLE
 * commands. HandleLine applies any fault matching the line, runs the interpreter and hands the
 * framed reply to Deliver, which may add garbage or spread the reply over time. Emit keeps every
 * byte in order by queuing it behind any delayed part still waiting in the outbox. The script
 * advances through one-shot timers; pc_ names the current step and is shared by StartCall, Ring,
 * SendCallerId and CallRingsOver until the rings of a call are over.
 */
#include "ModemSim.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <utility>

namespace qvr::modemsim {

namespace {

// Interval of voiceTimer_. Each tick sends whatever samples the clock says are owed, so this sets
// how coarse the pacing is, not the voice rate.
constexpr int VoiceTickMs = 20;
// In fast mode StreamVoice adds 1024 samples at a time while fewer bytes than this are pending in
// the device, and the Drained signal calls it again.
constexpr qsizetype FastBacklog = 8192;  // bytes kept waiting when voice runs as fast as it can

// Renders bytes for the log: CR and LF become \r and \n, and other control bytes and bytes from
// 0x7F up become \x with two hex digits.
QString Printable(const QByteArray& bytes)
{
    QString out;
    for (char c : bytes) {
        if (c == '\r') out += QStringLiteral("\\r");
        else if (c == '\n') out += QStringLiteral("\\n");
        else if (std::uint8_t(c) < 0x20 || std::uint8_t(c) >= 0x7F)
            out += QStringLiteral("\\x%1").arg(std::uint8_t(c), 2, 16, QLatin1Char('0'));
        else out += QLatin1Char(c);
    }
    return out;
}

}  // namespace

// options_ is moved in first, and pty_ and interpreter_ are then built from its fields; this
// relies on options_ being declared before them.
TModemSim::TModemSim(TSimOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), pty_(options_.linkPath),
      interpreter_(options_.personality)
{
    connect(&pty_, &TPty::Received, this, &TModemSim::OnReceived);
    connect(&pty_, &TPty::ClientChanged, this, &TModemSim::OnClientChanged);
    // Fast voice has no pacing clock, so each drained device is the cue to top the backlog up
    // again.
    connect(&pty_, &TPty::Drained, this, [this] {
        if (mode_ == TMode::VoiceReceive && options_.voiceSpeed <= 0) StreamVoice();
    });
    outTimer_.setSingleShot(true);
    connect(&outTimer_, &QTimer::timeout, this, &TModemSim::DrainOutput);
    voiceTimer_.setInterval(VoiceTickMs);
    voiceTimer_.setTimerType(Qt::PreciseTimer);
    connect(&voiceTimer_, &QTimer::timeout, this, &TModemSim::StreamVoice);
    startTimer_.setSingleShot(true);
    startTimer_.setTimerType(Qt::PreciseTimer);
    connect(&startTimer_, &QTimer::timeout, this, &TModemSim::Started);
    // One counter per script step, read by the Repeat case through pc_; every step gets one, so
    // the indexes line up.
    for (int i = 0; i < options_.script.size(); ++i) repeatsLeft_.append(options_.script[i].count);
    // AtOnce starts here, FirstOpen waits for OnClientChanged, and OnRequest waits for an outside
    // StartScript call.
    if (options_.scriptStart == TScriptStart::AtOnce) StartScript();
}

TModemSim::~TModemSim()
{
    // The members that the device's signals reach go before the device does.
    pty_.disconnect(this);
}

void TModemSim::Log(const QString& line) const
{
    if (options_.log) options_.log(line);
}

// ---- input --------------------------------------------------------------

void TModemSim::OnReceived(const QByteArray& bytes)
{
    // While the modem is still starting, input is neither echoed nor parsed; it is kept whole and
    // replayed by Started.
    if (Starting()) {
        startInput_ += bytes;
        return;
    }
    for (char c : bytes) {
        // A line can make the device vanish, for example through a Vanish fault, so each byte
        // checks again and the rest of the chunk is dropped.
        if (!pty_.IsOpen()) return;
        switch (mode_) {
        case TMode::Command: {
            // Echo is read per byte, so an ATE0 line is still echoed up to its CR, and only the
            // bytes after it go unechoed.
            const bool echo = interpreter_.State().echo;
            if (echo) Emit(QByteArray(1, c));
            if (const auto line = assembler_.Push(c)) {
                // With echoTwice, the whole line and a CR are echoed once more after the
                // byte-by-byte echo, before the reply.
                if (echo && interpreter_.Personality().echoTwice) {
                    Log(QStringLiteral("-> ") + line->text + QStringLiteral("\\r (the echo, again)"));
                    Emit(line->text.toLatin1() + '\r');
                }
                HandleLine(*line);
            }
            break;
        }
        case TMode::VoiceReceive:
            // Only "<DLE>!" means something while voice flows to the computer.
            if (dleReader_.Feed(QByteArray(1, c)).contains('!')) StopVoice(true);
            break;
        case TMode::VoiceTransmit:
            // Data sent by the computer is discarded until <DLE><ETX>, which returns the modem to
            // command mode with OK.
            if (dleReader_.Feed(QByteArray(1, c)).contains(Etx)) {
                Log(QStringLiteral("voice transmission ended"));
                mode_ = TMode::Command;
                Emit(interpreter_.FrameResult(TResultCode::Ok));
            }
            break;
        }
    }
}

void TModemSim::OnClientChanged(bool connected)
{
    emit ClientChanged(connected);
    if (connected) {
        Log(QStringLiteral("the device was opened"));
        // Starting() stays true while startTimer_ runs, which also holds back calls in StartCall.
        if (const int ms = interpreter_.Personality().firstAnswerDelayMs; ms > 0) {
            Log(QStringLiteral("starting: nothing is answered for %1 ms").arg(ms));
            startTimer_.start(ms);
        }
        if (!scriptStarted_ && options_.scriptStart == TScriptStart::FirstOpen) StartScript();
        return;
    }
    // Closing the port drops DTR: the modem hangs up and forgets the line.
    Log(QStringLiteral("the device was closed: hanging up"));
    // Stops voice without an end report because nobody is listening, discards queued output and
    // partial input, and returns the interpreter to its defaults.
    startTimer_.stop();
    startInput_.clear();
    StopVoice(false);
    outbox_.clear();
    outTimer_.stop();
    assembler_.Reset();
    interpreter_.Reset();
}

void TModemSim::Started()
{
    Log(QStringLiteral("started"));
    // startInput_ is emptied before the replay so the same bytes can never be replayed twice.
    const QByteArray waiting = std::exchange(startInput_, {});
    if (!waiting.isEmpty()) OnReceived(waiting);
}

void TModemSim::HandleLine(const TLineAssembler::TLine& line)
{
    Log(QStringLiteral("<- ") + line.text);
    emit CommandReceived(line.text);
    const TFaults& faults = options_.faults;
    // Faults are checked in order: Vanish sends nothing, NoReply still logs and signals the line,
    // and Error or an overflowing line answers ERROR without running the interpreter, so its state
    // stays unchanged.
    if (faults.Find(TFault::Kind::Vanish, line.text)) {
        Vanish();
        return;
    }
    if (faults.Find(TFault::Kind::NoReply, line.text)) {
        Log(QStringLiteral("   (no reply, on request)"));
        return;
    }
    TLineOutcome outcome;
    if (line.overflow || faults.Find(TFault::Kind::Error, line.text)) {
        outcome.result = TResultCode::Error;
    } else {
        outcome = interpreter_.Execute(line.text);
    }
    QByteArray reply;
    // Every information text is framed on its own, then the result code, all as one reply so that
    // a Split or Bytewise fault covers the whole reply.
    for (const QList<QByteArray>& info : outcome.infos) reply += interpreter_.FrameInfo(info);
    reply += interpreter_.FrameResult(outcome.result);
    Deliver(reply, line.text);
    // Voice starts after the reply is queued, so the result code reaches the computer before any
    // voice bytes, even when the reply is delayed.
    if (outcome.then == TLineOutcome::Then::VoiceReceive) StartVoiceReceive();
    if (outcome.then == TLineOutcome::Then::VoiceTransmit) {
        mode_ = TMode::VoiceTransmit;
        // A fresh reader keeps a DLE left over from earlier input from pairing with the first
        // transmitted byte.
        dleReader_.Reset();
    }
}

void TModemSim::Deliver(const QByteArray& reply, const QString& commandLine)
{
    Log(QStringLiteral("-> ") + Printable(reply));
    const TFaults& faults = options_.faults;
    // The random bytes go out before the reply, and their count comes from the fault.
    if (const TFault* garbage = faults.Find(TFault::Kind::Garbage, commandLine)) Emit(RandomBytes(garbage->count));
    if (faults.Find(TFault::Kind::Bytewise, commandLine)) {
        // Bytewise takes precedence over Split: the first byte goes at once and each later one
        // byteGapMs after the one before it.
        for (qsizetype i = 0; i < reply.size(); ++i) Emit(reply.mid(i, 1), i == 0 ? 0 : options_.byteGapMs);
        return;
    }
    if (const TFault* split = faults.Find(TFault::Kind::Split, commandLine)) {
        const QList<QByteArray> parts = SplitReply(reply, split->positions);
        for (qsizetype i = 0; i < parts.size(); ++i) Emit(parts[i], i == 0 ? 0 : options_.splitGapMs);
        return;
    }
    Emit(reply);
}

// ---- output -------------------------------------------------------------

void TModemSim::Emit(const QByteArray& bytes, int delayMs)
{
    // Bytes are written directly only when nothing is queued and no pause is asked for. Otherwise
    // they join the outbox, and the timer runs with this part's own delay. For a bytewise "OK\r\n"
    // with 2 ms gaps, "O" is written at once, "K" is queued with the timer at 2 ms, and the rest
    // wait behind it.
    if (bytes.isEmpty() || !pty_.IsOpen()) return;
    if (outbox_.isEmpty() && delayMs <= 0) {
        pty_.Write(bytes);
        return;
    }
    outbox_.append({bytes, delayMs});
    if (!outTimer_.isActive()) outTimer_.start(outbox_.size() == 1 ? delayMs : 0);
}

void TModemSim::DrainOutput()
{
    // Each queued part's delay counts from the write of the part before it, because the timer is
    // restarted with the next part's delay.
    if (outbox_.isEmpty()) return;
    pty_.Write(outbox_.takeFirst().bytes);
    // Parts without a pause follow at once; the next pause restarts the timer.
    while (!outbox_.isEmpty() && outbox_.first().delayMs <= 0) pty_.Write(outbox_.takeFirst().bytes);
    if (!outbox_.isEmpty()) outTimer_.start(outbox_.first().delayMs);
}

// ---- voice --------------------------------------------------------------

void TModemSim::StartVoiceReceive()
{
    const TCodingOffer* offer = interpreter_.SelectedCoding();
    // Without an offer, nothing starts and the mode stays Command.
    if (!offer) return;
    // A rate set through the interpreter wins; otherwise the first rate offered is used, so offers
    // of 8000 and 11025 with rate 0 give 8000.
    voiceRate_ = interpreter_.State().rate > 0 ? interpreter_.State().rate : offer->rates.first();
    // The call's program is copied; takenCall_ itself is only cleared when reception stops.
    TVoiceProgram program = takenCall_ ? *takenCall_ : options_.idleVoice;
    Log(QStringLiteral("voice: %1 at %2 samples/s, %3").arg(VoiceCodingName(offer->coding)).arg(voiceRate_)
            .arg(takenCall_ ? QStringLiteral("the call in progress") : QStringLiteral("no call")));
    // A voice source that cannot be built is replaced by an empty program, so reception still
    // starts, with silence.
    try {
        voice_ = std::make_unique<TVoiceSource>(std::move(program), voiceRate_);
    } catch (const std::exception& e) {
        Log(QStringLiteral("voice source failed, sending silence: ") + QString::fromLocal8Bit(e.what()));
        voice_ = std::make_unique<TVoiceSource>(TVoiceProgram{}, voiceRate_);
    }
    encoder_ = std::make_unique<TVoiceEncoder>(offer->coding);
    // A new shield for each reception applies the personality's DLE substitution; anything it
    // holds back is sent by Flush.
    shield_ = TDleShield(interpreter_.Personality().dleSubInVoice);
    dleReader_.Reset();
    mode_ = TMode::VoiceReceive;
    // The sample count and the clock restart together because due() compares the two; the first
    // batch goes out at once.
    voiceSamplesSent_ = 0;
    voiceClock_.start();
    voiceTimer_.start();
    StreamVoice();
}

void TModemSim::StreamVoice()
{
    if (mode_ != TMode::VoiceReceive || !voice_) return;
    const bool fast = options_.voiceSpeed <= 0;
    // In paced mode, due() gives the samples owed as elapsed time × rate × speed minus those sent:
    // at 8000 samples/s, speed 1, 0.1 s elapsed and 600 sent, 200 are due.
    auto due = [&]() -> qint64 {
        // As fast as the line takes it: keep a backlog waiting in the device.
        if (fast) return pty_.Pending() < FastBacklog ? 1024 : 0;
        const double elapsedSec = double(voiceClock_.nsecsElapsed()) / 1e9;
        return qint64(elapsedSec * voiceRate_ * options_.voiceSpeed) - voiceSamplesSent_;
    };
    // due() is evaluated again after every piece, and a single request is capped at 4096 samples.
    for (qint64 n = due(); n > 0 && mode_ == TMode::VoiceReceive && pty_.IsOpen(); n = due()) {
        TVoiceSource::TPiece piece;
        try {
            piece = voice_->Next(int(std::min<qint64>(n, 4096)));
        } catch (const std::exception& e) {
            Log(QStringLiteral("voice source failed, sending silence: ") + QString::fromLocal8Bit(e.what()));
            voice_ = std::make_unique<TVoiceSource>(TVoiceProgram{}, voiceRate_);
            // A source that fails mid-stream is swapped for silence and the loop goes on.
            continue;
        }
        // The shield is flushed first so that bytes it held back precede the event; events do not
        // count as samples sent.
        if (piece.event) {
            Log(QStringLiteral("voice event <DLE>%1").arg(QLatin1Char(piece.event)));
            Emit(shield_.Flush() + Dle + piece.event);
            continue;
        }
        voiceSamplesSent_ += qint64(piece.samples.size());
        Emit(shield_.Shield(encoder_->Encode(piece.samples)));
        // The loop stops when the client disconnects, so no more bytes pile up in a device that
        // nobody reads.
        if (!pty_.ClientConnected()) break;  // nobody reads: the hang-up comes next
    }
}

void TModemSim::StopVoice(bool reportEnd)
{
    // The timer is stopped even in command mode, before the early return.
    voiceTimer_.stop();
    if (mode_ == TMode::Command) return;
    const bool wasReceiving = mode_ == TMode::VoiceReceive;
    mode_ = TMode::Command;
    voice_.reset();
    encoder_.reset();
    // Only a reception consumes the taken call; a transmission leaves it for a later AT+VRX.
    if (wasReceiving) takenCall_.reset();  // the call has been heard
    // Only an end requested by the computer through "<DLE>!" reports; a hang-up ends voice
    // silently.
    if (reportEnd) {
        Log(QStringLiteral("voice reception ended by the computer"));
        // V.253: the end of the data, then the result code.
        Emit(shield_.Flush() + Dle + Etx + interpreter_.FrameResult(TResultCode::Ok));
    }
}

// ---- script -------------------------------------------------------------

void TModemSim::After(double seconds, std::function<void()> action)
{
    // Script time is scaled by timeScale, with negatives clamped to zero, then rounded to
    // milliseconds: 2.5 s at a scale of 0.1 gives 250 ms.
    const int ms = int(std::lround(std::max(0.0, seconds * options_.timeScale) * 1000));
    QTimer::singleShot(ms, Qt::PreciseTimer, this, [this, action = std::move(action)] {
        // Only a vanished device cancels a pending action; a client that merely closed the port
        // still gets it.
        if (pty_.IsOpen()) action();
    });
}

void TModemSim::StartScript()
{
    // The script runs once per simulator; an empty script counts as started but never emits
    // ScriptFinished.
    if (scriptStarted_) return;
    scriptStarted_ = true;
    if (options_.script.isEmpty()) return;
    Log(QStringLiteral("script started"));
    pc_ = 0;
    NextStep();
}

void TModemSim::NextStep(double delaySec)
{
    After(delaySec, [this] { RunStep(); });
}

void TModemSim::RunStep()
{
    // Past the last step, ScriptFinished is emitted and nothing more is scheduled.
    if (pc_ >= options_.script.size()) {
        Log(QStringLiteral("script finished"));
        emit ScriptFinished();
        return;
    }
    const TScriptStep& step = options_.script[pc_];
    switch (step.kind) {
    case TScriptStep::Kind::Wait:
        ++pc_;
        NextStep(step.seconds);
        return;
    case TScriptStep::Kind::Call:
        // A Call step leaves pc_ alone; CallRingsOver advances it once the rings are over.
        StartCall();  // moves on when the rings are over
        return;
    case TScriptStep::Kind::Send:
        Log(QStringLiteral("script sends ") + Printable(step.bytes));
        Emit(step.bytes);
        break;
    case TScriptStep::Kind::Garbage:
        Log(QStringLiteral("script sends %1 garbage bytes").arg(step.count));
        Emit(RandomBytes(step.count));
        break;
    case TScriptStep::Kind::Fault:
        Log(QStringLiteral("fault from now on: %1 %2").arg(FaultKindName(step.fault.kind), step.fault.pattern));
        // An added fault stays in force for every later line until a ClearFaults step.
        options_.faults.Add(step.fault);
        break;
    case TScriptStep::Kind::ClearFaults:
        Log(QStringLiteral("faults cleared"));
        options_.faults.Clear();
        break;
    case TScriptStep::Kind::Vanish:
        // Vanish ends the script: no further step is scheduled.
        Vanish();
        return;
    case TScriptStep::Kind::Repeat: {
        // A count of 0 passes on to the next step, a positive count is decremented on each jump
        // back to step 0, and a negative count repeats forever. A count of 2 jumps back twice, and
        // on the third visit passes on.
        int& left = repeatsLeft_[pc_];
        if (left == 0) break;
        if (left > 0) --left;
        pc_ = 0;
        // A short pause keeps a script without waits from spinning.
        QTimer::singleShot(10, this, [this] {
            if (pty_.IsOpen()) RunStep();
        });
        return;
    }
    }
    ++pc_;
    NextStep();
}

void TModemSim::StartCall(bool waited)
{
    // The reference stays valid because the script list is never changed while the simulator runs.
    const TCall& call = options_.script[pc_].call;
    // A line in use does not ring, and rings nobody hears are not worth
    // sending: the call waits until a program has the device open and the
    // line is on hook, then one second more for that program to set the
    // modem up again (a recorder reopens the port after each call).
    const bool busy = mode_ != TMode::Command || interpreter_.State().LineOffHook() || !pty_.ClientConnected() ||
                      Starting();
    // While the line is busy, the call retries every 200 ms, passing busy as waited. Once it finds
    // the line free after a wait, it allows one more second and then tries again with waited
    // false, which rings. A call that finds the line free at once rings straight away.
    if (busy || waited) {
        QTimer::singleShot(busy ? 200 : 1000, this, [this, busy] {
            if (pty_.IsOpen()) StartCall(busy);
        });
        return;
    }
    Log(QStringLiteral("call: %1 ring(s) every %2 s%3").arg(call.rings).arg(call.cadenceSec * options_.timeScale)
            .arg(call.hasCallerId ? QStringLiteral(", caller ID ") + (call.callerId.error.isEmpty() ? call.callerId.number : QStringLiteral("error")) : QString()));
    // A new call discards the voice of an earlier call that was never heard.
    takenCall_.reset();
    ringsSent_ = 0;
    ringing_ = true;
    // Without an explicit delay, caller ID comes half a cadence after the ring: a cadence of 6 s
    // gives 3 s before scaling.
    const double cidDelay = call.cidDelaySec >= 0 ? call.cidDelaySec : call.cadenceSec / 2;
    if (call.hasCallerId && call.cidBeforeFirstRing) {
        SendCallerId();
        After(cidDelay, [this] { Ring(); });
    } else {
        Ring();
    }
}

void TModemSim::Ring()
{
    if (!ringing_) return;
    const TCall& call = options_.script[pc_].call;
    // A line taken off hook or into voice mode ends the rings, and the call then counts as over,
    // taken or not as the script says.
    if (mode_ != TMode::Command || interpreter_.State().LineOffHook()) {
        Log(QStringLiteral("the computer took the line: rings stop"));
        CallRingsOver();
        return;
    }
    ++ringsSent_;
    // The ring is sent as <DLE>R only when the personality asks for it and the class is 8;
    // otherwise it is a framed RING result.
    const bool dleRing = interpreter_.Personality().dleRingInVoice && interpreter_.State().fclass == QLatin1String("8");
    Log(QStringLiteral("RING %1%2").arg(ringsSent_).arg(dleRing ? QStringLiteral(" as <DLE>R") : QString()));
    Emit(dleRing ? QByteArray(1, Dle) + 'R' : interpreter_.FrameResult(TResultCode::Ring));
    // Caller ID follows the first ring unless the script sends it before the first ring.
    if (ringsSent_ == 1 && call.hasCallerId && !call.cidBeforeFirstRing) {
        After(call.cidDelaySec >= 0 ? call.cidDelaySec : call.cadenceSec / 2, [this] { SendCallerId(); });
    }
    // Another ring follows after one cadence; the last ring ends the call at once, without a
    // further wait.
    if (ringsSent_ < call.rings) After(call.cadenceSec, [this] { Ring(); });
    else CallRingsOver();
}

void TModemSim::SendCallerId()
{
    const TCall& call = options_.script[pc_].call;
    // Without AT+VCID=1, nothing is sent, not even a separate name.
    if (interpreter_.State().vcid != 1) {
        Log(QStringLiteral("caller ID not sent: formatted caller ID (AT+VCID=1) is off"));
        return;
    }
    TCallerId cid = call.callerId;
    const QDateTime now = QDateTime::currentDateTime();
    // Missing date and time are taken from the local clock as MMdd and HHmm.
    if (cid.date.isEmpty()) cid.date = now.toString(QStringLiteral("MMdd"));
    if (cid.time.isEmpty()) cid.time = now.toString(QStringLiteral("HHmm"));
    const bool spaced = call.spaced.value_or(interpreter_.Personality().spacedCallerId);
    TCallerId name;
    // With nameApartSec set and no error, the name moves into its own block, which is sent that
    // many script seconds later; name holds only that field.
    if (call.nameApartSec >= 0 && cid.error.isEmpty()) std::swap(name.name, cid.name);
    const QByteArray block = FormatCallerId(cid, spaced);
    Log(QStringLiteral("caller ID ") + Printable(block));
    Emit(block);
    if (name.name.isEmpty()) return;
    After(call.nameApartSec, [this, name, spaced] {
        const QByteArray line = FormatCallerId(name, spaced);
        Log(QStringLiteral("caller ID name ") + Printable(line));
        Emit(line);
    });
}

void TModemSim::CallRingsOver()
{
    ringing_ = false;
    const TCall& call = options_.script[pc_].call;
    if (call.taken) {
        Log(QStringLiteral("the call is taken: its voice follows on AT+VRX"));
        // The voice is kept for the next AT+VRX, which plays it instead of the idle voice.
        takenCall_ = call.voice;
    } else {
        Log(QStringLiteral("the caller gave up"));
    }
    // The next step follows without delay.
    ++pc_;
    NextStep();
}

QByteArray TModemSim::RandomBytes(int count)
{
    // random_ has a fixed seed, so each run of the simulator produces the same garbage bytes.
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray out;
    for (int i = 0; i < count; ++i) out.append(char(byte(random_)));
    return out;
}

void TModemSim::Vanish()
{
    // Calling Vanish again does nothing. Queued output is discarded before the close, and pending
    // script timers then find the device closed and skip their actions.
    if (!pty_.IsOpen()) return;
    Log(QStringLiteral("the device vanishes"));
    voiceTimer_.stop();
    outTimer_.stop();
    outbox_.clear();
    pty_.Close();
    emit Vanished();
}

}  // namespace qvr::modemsim
