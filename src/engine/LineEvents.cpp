#include "engine/ModemEngine.h"

#include "engine/ModemText.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "settings/config/IniFile.h"
#include "settings/IniKeys.h"

#include <cmath>

namespace qvr {

void TfmModem::SetUpLineEvents()
{
    connect(&tmRingSpan, &QTimer::timeout, this, &TfmModem::tmRingSpanTimer);
    timer1.setInterval(kHiTickMs);
    timer1.setTimerType(Qt::PreciseTimer);
    connect(&timer1, &QTimer::timeout, this, &TfmModem::timer1Timer);
    tmLineEnd.setSingleShot(true);
    tmLineEnd.setInterval(kLineEndMs);
    connect(&tmLineEnd, &QTimer::timeout, this, [this] {
        // The timer is set once for a line, not again at every read: it
        // waits out what is left of the pause since the last read.
        const qint64 quiet = lineQuiet_.elapsed();
        if (quiet < kLineEndMs) tmLineEnd.start(static_cast<int>(kLineEndMs - quiet));
        else tmLineEndTimer();
    });

    // The ring time-out is known once a first call has measured it.
    RingTimeoutKnown = IniFile && IniFile->ValueExists(ini::kGeneral, ini::general::kRingTimeOut);
    if (RingTimeoutKnown) RingTimeoutMs = IniFile->ReadInteger(ini::kGeneral, ini::general::kRingTimeOut, kUnknownRingTimeoutMs);
}

// Line events are read by whole lines, each as its end arrives, however the
// port cuts the text into reads: a caller-ID block cut after "NMBR" waits
// for its number, and every ring counts wherever it stands in a read.
void TfmModem::LineByte(std::uint8_t byte)
{
    lines_.Feed(
        byte, [this](const QByteArray& line) { LineEvent(line); },
        [this](std::uint8_t code) {
            // A modem left in voice mode rings so.
            if (code == 'R') RingEvent();
        });
}

void TfmModem::LineArrivalEnd()
{
    if (!lines_.Unfinished()) {
        tmLineEnd.stop();
        return;
    }
    lineQuiet_.start();
    if (!tmLineEnd.isActive()) tmLineEnd.start(kLineEndMs);
}

void TfmModem::tmLineEndTimer()
{
    const QByteArray line = lines_.TakeUnfinished();
    if (!Receiving && !line.isEmpty()) LineEvent(line);
}

void TfmModem::LineEvent(const QByteArray& bytes)
{
    const QString line = LineText(bytes);
    if (IsRingLine(line)) {
        RingEvent();
        return;
    }
    if (!fmSettings->cbCallerID) return;
    if (const std::optional<TCallerItem> item = ParseCallerItem(line)) CallerItem(*item);
}

void TfmModem::RingEvent()
{
    if (WatchRings) HandleRing();
}

void TfmModem::CallerItem(const TCallerItem& item)
{
    if (callerBlockOver_ || CallerBlock.Has(item.Tag)) {
        CallerBlock.Clear();
        callerBlockOver_ = false;
    }
    CallerBlock.Set(item);
    resumedCaller_.clear();  // the call has a caller ID of its own
    if (item.Tag == TCallerTag::Date || item.Tag == TCallerTag::Time) return;
    const QString text = CallerBlock.Text();
    CallerText = FitCallerText(text, kCallerTextMax);
    if (CallerText.size() < text.size())
        EngineLog(QStringLiteral("Caller ID cut to %1 characters").arg(kCallerTextMax));
    if (item.Tag == TCallerTag::Error) EngineLog(CallerText);
    if (item.Tag == TCallerTag::Number) EngineLog(QStringLiteral("Caller ID detected"));
    if (!CallerBlock.Shown().isEmpty()) ShowCallerId();
}

void TfmModem::EndCallerBlock()
{
    // Items of one call come one a line; the next call's begin a new block
    // (so does an item that comes again, if no end was seen between).
    callerBlockOver_ = true;
}

void TfmModem::ResumeCallerId(const QString& callerText, qint64 ageMs)
{
    resumedCaller_ = FitCallerText(CleanCallerValue(callerText), kCallerTextMax);
    resumedAgeMs_ = ageMs;
    resumedClock_.start();
}

void TfmModem::ResumeKeptCaller(int ringTimeOutMs)
{
    if (resumedCaller_.isEmpty()) return;
    // The call that was ringing when the last run ended rings on: its next
    // ring comes within one ring time-out of the line being watched again.
    const bool ringingOn = watching_.isValid() && watching_.elapsed() <= ringTimeOutMs;
    const bool recent = resumedAgeMs_ + resumedClock_.elapsed() <= kLongestRingingMs;
    if (CallerText.isEmpty() && ringingOn && recent) {
        CallerText = resumedCaller_;
        EngineLog(QStringLiteral("Caller ID kept from the last run: ") + CallerText);
        emit CallerIdShown(CallerText, QString());
    }
    resumedCaller_.clear();
}

void TfmModem::ShowCallerId()
{
    emit CallerIdShown(CallerBlock.Shown(),
                       CallerBlock.Has(TCallerTag::Error) ? QString() : CallerBlock.Value(TCallerTag::Name));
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
    lines_.Reset();
    tmLineEnd.stop();
    EndCallerBlock();
    ForgetCallChoice();
    HideCallerId();
}

void TfmModem::ChooseForCall(TCallChoice choice, const QString& logLine)
{
    CallChoice = choice;
    passOverLog_ = logLine;
    if (choice == TCallChoice::Record && !WatchRings) {
        // Automatic recording is off: this call's rings are counted all the
        // same, and a request left from before must not start it early.
        WatchRings = true;
        watchingOneCall_ = true;
        RingCount = 0;
        StartRequest = false;
    }
}

void TfmModem::ForgetCallChoice()
{
    CallChoice = TCallChoice::Settings;
    passOverLog_.clear();
    watchingOneCall_ = false;
}

void TfmModem::WatchAsBefore()
{
    if (watchingOneCall_) DisableAutoRecord();
    else EnableAutoRecord();
}

void TfmModem::EnableAutoRecord()
{
    StartRequest = false;
    RingCount = 0;
    RxText.clear();
    WatchRings = true;
    watching_.start();
    EndCallerBlock();
    ForgetCallChoice();
    EngineLog(QStringLiteral("Enabling autoRecord mode"));
}

void TfmModem::DisableAutoRecord()
{
    RxText.clear();
    WatchRings = false;
    EndCallerBlock();
    ForgetCallChoice();
    EngineLog(QStringLiteral("Disabling autoRecord mode"));
}

void TfmModem::DropRinging()
{
    tmRingSpan.stop();
    timer1.stop();
    StartRequest = false;
    Rejected = false;
    RingCount = 0;
    EndCallerBlock();
    ForgetCallChoice();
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
            IniFile->WriteInteger(ini::kGeneral, ini::general::kRingTimeOut, RingTimeoutMs);
            interval = RingTimeoutMs;
        }
        // Two rings within one tick measure nothing: with a time-out of 0 no
        // ring sequence would ever end, so the next call measures again.
    } else {
        HiTicks = 0;
        timer1.start();
    }
    tmRingSpan.start(interval);
    if (RingCount == 1) ResumeKeptCaller(interval);
    EngineLog(QStringLiteral("ring"));
    emit RingCounted(RingCount);
}

bool TfmModem::TakeStartRequest()
{
    if (!StartRequest) return false;
    StartRequest = false;
    listenForEnd_ = false;
    return true;
}

bool TfmModem::TakeChosenStartRequest()
{
    if (CallChoice != TCallChoice::Record || !StartRequest) return false;
    StartRequest = false;
    DisableAutoRecord();
    listenForEnd_ = true;
    return true;
}

void TfmModem::tmRingSpanTimer()
{
    HideCallerId();
    tmRingSpan.stop();
    EndCallerBlock();
    if (Rejected || CallChoice == TCallChoice::PassOver) {
        // A rejected call, or one answered that its caller's rule passes
        // over, is never recorded: its caller must not become the comment of
        // the next call, which may bring no caller ID.
        if (Rejected) EngineLog(QStringLiteral("Calling party hung up"));
        else if (!passOverLog_.isEmpty()) EngineLog(passOverLog_);
        CallerText.clear();
        CallerBlock.Clear();
        Rejected = false;
        WatchAsBefore();
        return;
    }
    StartRequest = true;
    AutoDisconnectArmed = true;
}

void TfmModem::timer1Timer()
{
    ++HiTicks;
}

}  // namespace qvr
