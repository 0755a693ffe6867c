#pragma once
// Rows written before a row kept the date and time its file is named after:
// which date and time their texts stand for, whatever locale wrote them.

#include "library/catalogue/UserFormats.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <vector>

namespace qvr {

struct TRowTexts {
    QString DateS;
    QString TimeS;
    int Channel = 1;
    QDate AddedOn;  // the day the row was added, where known (a hint)
};

// For each row, the date of its "DateS" with the time of its "TimeS", or an
// invalid value where no candidate format reads them. Where formats read a
// date differently (3/4 is March in one locale, April in another), a row
// takes the reading that is the day it was added; otherwise the reading of
// the formats that agree with the most rows' days, then lead the most rows
// to one of the `files` (names without folder or extension), ties going to
// the first candidates. A row those lead to no file takes the one reading
// that leads to a file no other row leads to. A row is never led to a file
// that another row leads to.
std::vector<QDateTime> ResolveRowStamps(const std::vector<TRowTexts>& rows, const TFormatCandidates& formats,
                                        QSet<QString> files);

}  // namespace qvr
