#pragma once
// The user's short date and time formats: how a recording's date and start
// time are written into its row and read back to name its file.

#include "platform/Errors.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <optional>
#include <utility>
#include <vector>

namespace qvr {

struct TDateTimeFormats {
    QLocale Locale = QLocale::c();
    QString ShortDate;  // always with a four-digit year
    QString Time;       // hours, minutes and seconds
};

// The formats of a locale, made fit for the catalogue: a two-digit year is
// widened to four digits (a name must not put a call into 1906), the time
// zone is left out, and a format whose texts do not read back or do not
// fit their fields falls back to ISO dates and 24-hour times.
TDateTimeFormats CatalogueFormatsFor(const QLocale& locale);
// Those of the user's locale.
TDateTimeFormats SystemDateTimeFormats();

// Every distinct way any locale writes the date and the time of a row, the
// formats in use first: what an older catalogue may have been written in.
struct TFormatCandidates {
    std::vector<std::pair<QLocale, QString>> Dates;
    std::vector<std::pair<QLocale, QString>> Times;
};
TFormatCandidates AllCatalogueFormats();

// The formats in use: the system's, unless a test installed its own.
TDateTimeFormats UserDateTimeFormats();
void SetUserDateTimeFormats(std::optional<TDateTimeFormats> formats);

QString FormatShortDate(QDate date);
QString FormatTime(QTime time);
// Throw EConvertError with the text "'<text>' is not a valid date" (time).
QDate ParseShortDate(const QString& text);
QTime ParseTime(const QString& text);

}  // namespace qvr
