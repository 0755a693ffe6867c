#pragma once
// Who is calling, as a notice describes the caller: what the line said
// (number and caller-ID name) and, where the phone book knows the number,
// the name the user gave it.

#include <QString>
#include <QStringList>

namespace qvr {

struct TCallerDescription {
    QString Number;    // as the line gave it: digits, "P"/"O" and their kin, or the modem's error text
    QString IdName;    // the caller ID's own NAME
    QString BookName;  // the phone book's name for the number; empty when it has none
};

// The lines that name the caller: the best name first (the phone book's,
// with the caller ID's own beside it when that says something else), then
// the number. A withheld or unavailable number reads as such; a call
// without any caller ID gives "No caller ID".
QStringList CallerLines(const TCallerDescription& caller);

}  // namespace qvr
