#pragma once
// Fresh identifiers for folder and recording rows.

#include <QDateTime>
#include <QString>

namespace qvr {

// Nine characters: the seconds since 2000 in six base-36 digits, then a
// running counter in three. Two calls within one second differ by their
// counter; the table checks a candidate against the identifiers it holds.
QString MakeUniqueId(const QDateTime& now, quint32 counter);
// The moment an identifier of that form was made (to the second), or an
// invalid value for any other text. Only a hint: nothing relies on it.
QDateTime UniqueIdTime(const QString& id);

}  // namespace qvr
