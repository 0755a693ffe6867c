/*
 * Builds the texts a recording's file name and duration are made of, padding each field to two
 * digits.
 */
#include "library/catalogue/RecordingNames.h"

namespace qvr {

namespace {

QString TwoDigits(int n)
{
    // Pads to at least two digits without cutting: 5 gives "05", 123 stays "123".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString FormatDuration(qint64 seconds)
{
    if (seconds < 0) seconds = 0;
    const qint64 minutes = seconds / 60;
    const qint64 rest = seconds % 60;
    QString text = QString::number(minutes) + QLatin1Char(':') + TwoDigits(static_cast<int>(rest));
    // 75 seconds gives "1:15", which becomes "01:15"; 6000 gives "100:00" unchanged.
    if (minutes < 10) text.prepend(QLatin1Char('0'));
    return text;
}

QString RecordingFileNameFor(int channel, QDate date, QTime time)
{
    return QString::number(channel) + QLatin1Char('_') + QString::number(date.year()) + TwoDigits(date.month()) +
           TwoDigits(date.day()) + QLatin1Char('_') + TwoDigits(time.hour()) + TwoDigits(time.minute()) +
           TwoDigits(time.second());
}

}  // namespace qvr
