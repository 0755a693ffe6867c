#pragma once
// A modem personality: how one real modem answers. Read from a small profile
// file in profiles/ (README.md describes the format).

#include "VoiceCoding.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace qvr::modemsim {

struct TCodingOffer {
    TVoiceCoding coding;
    QList<int> rates;  // the first is taken when AT+VSM= names none
};

struct TPersonality {
    QString name;
    QString follows;                 // the real modem it is modelled on
    bool echo = true;                // echo after ATZ
    bool echoTwice = false;          // an echoed command line comes back a second time, whole
    bool spacedCallerId = true;      // "NMBR = 123" rather than "NMBR=123"
    bool dleRingInVoice = false;     // in +FCLASS=8 a ring is <DLE>R, not RING
    bool voiceNeedsClass8 = false;   // +V commands other than +VCID need +FCLASS=8
    bool dleSubInVoice = false;      // two DLE data bytes in a row travel as <DLE><SUB>
    int firstAnswerDelayMs = 0;      // after each opening of the device, nothing is answered for this long
    QStringList fclasses{"0"};       // values AT+FCLASS= accepts
    QMap<int, TCodingOffer> codings;  // AT+VSM=<cml> the simulator can stream
    QStringList refused;             // command patterns answered ERROR
    QMap<QString, QList<QByteArray>> replies;  // command (no "AT", upper case) -> lines
};

// Parses a profile. `load` returns the text of another profile by name, for
// "base" lines. Throws std::runtime_error naming the line at fault.
TPersonality ParsePersonality(const QString& name, const QString& text,
                              const std::function<QString(const QString&)>& load = {});

// Applies one behaviour line of a profile ("echo twice", "voice-dle-sub on",
// "first-answer-delay 3s", "cid-equals tight", "voice-ring dle",
// "voice-needs-class8 yes"; "KEY=VALUE" also does) over a personality:
// the quirks a test or the command line adds. Throws std::runtime_error.
void ApplyQuirk(TPersonality& personality, const QString& line);

// The profile keys ApplyQuirk takes.
QStringList QuirkKeys();

// Finds "<name>.profile" in `dirs` (or `name` itself when it is a path to a
// file) and parses it. Throws std::runtime_error.
TPersonality LoadPersonality(const QString& nameOrPath, const QStringList& dirs);

// The profile names found in `dirs`, sorted.
QStringList PersonalityNames(const QStringList& dirs);

// Upper case, without a leading "AT" and blanks: "at+vsm=?" -> "+VSM=?".
QString NormaliseCommand(const QString& command);

// Whether `command` (normalised) matches `pattern`: whole text, or a prefix
// when the pattern ends in "*"; letter case is ignored.
bool MatchesPattern(const QString& command, const QString& pattern);

// Replaces the escapes \r \n \\ and \xNN of profile and script text.
QByteArray Unescape(const QString& text);

}  // namespace qvr::modemsim
