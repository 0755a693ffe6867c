#pragma once
// Line events from a script file: one statement a line, run in order.
//
//   wait 20s                      nothing happens for a while
//   call number=0123456789 name="Jane Doe" rings=3 cadence=6s voice=wav:hello.wav,silence
//                                 a call: RING lines, caller ID after the first ring,
//                                 then the call is taken (voice on AT+VRX) or abandoned
//   send "\r\nNO CARRIER\r\n"     bytes as they are (escapes \r \n \xNN \\)
//   garbage 16                    random bytes
//   fault error AT+VLS=1          a fault from now on (see Faults.h); "fault clear" ends them
//   vanish                        the device goes away (the program ends)
//   repeat [N]                    from the top again, for ever or N more times
//
// Durations: 500ms, 2s, 1.5s, 1m; a bare number is seconds.

#include "CallerId.h"
#include "Faults.h"
#include "VoiceSource.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace qvr::modemsim {

struct TCall {
    int rings = 3;
    double cadenceSec = 6.0;      // from one RING to the next
    double cidDelaySec = -1;      // after the first ring; < 0: half the cadence
    bool cidBeforeFirstRing = false;
    double nameApartSec = -1;     // >= 0: the NAME line is written on its own, this long after the block
    bool hasCallerId = false;
    TCallerId callerId;           // empty date and time: the clock when it is sent
    std::optional<bool> spaced;   // unset: as the personality writes it
    bool taken = true;
    TVoiceProgram voice;          // what AT+VRX hears during a taken call
};

struct TScriptStep {
    enum class Kind { Wait, Call, Send, Garbage, Fault, ClearFaults, Vanish, Repeat };
    Kind kind = Kind::Wait;
    double seconds = 0;   // Wait
    TCall call;           // Call
    QByteArray bytes;     // Send
    int count = 0;        // Garbage; Repeat: times, -1 for ever
    TFault fault;         // Fault
    int line = 0;
};

using TScript = QList<TScriptStep>;

// The voice of a taken call when the script names none: speech (noise
// standing in for it), then silence.
QString DefaultCallVoice();

// Parses a script; relative clip paths are taken from `baseDir`. Throws
// std::invalid_argument with the line number.
TScript ParseScript(const QString& text, const QString& baseDir = QString());

}  // namespace qvr::modemsim
