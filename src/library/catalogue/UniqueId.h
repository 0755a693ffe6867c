#pragma once
// Fresh identifiers for folder and recording rows.

#include <QDateTime>
#include <QString>

namespace qvr {

// Nine characters: the seconds since 2000 in six base-36 digits, then a
// running counter in three. Two calls within one second differ by their
// counter; the table checks a candidate against the identifiers it holds.
QString MakeUniqueId(const QDateTime& now, quint32 counter);

}  // namespace qvr
