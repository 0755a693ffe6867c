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

    // The ring time-out is known once a first call has measured it.
    RingTimeoutKnown = IniFile && IniFile->ValueExists(ini::kGeneral, ini::general::kRingTimeOut);
    if (RingTimeoutKnown) RingTimeoutMs = IniFile->ReadInteger(ini::kGeneral, ini::general::kRingTimeOut, kUnknownRingTimeoutMs);
}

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
    EngineLog(QStringLiteral("ring"));
}

bool TfmModem::TakeStartRequest()
{
    if (!StartRequest) return false;
    StartRequest = false;
    return true;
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

}  // namespace qvr
