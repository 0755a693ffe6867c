/*
 * Converts report text to lines and back, and builds the single message body that holds every
 * block of a problem report.
 */
#include "app/ProblemReport.h"

#include <QRegularExpression>

namespace qvr {

QStringList ReportLines(const QString& text)
{
    if (text.isEmpty()) return {};
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    // Example: "a\nb\n" splits into "a", "b" and "", and the empty last entry is dropped, leaving
    // two lines.
    if (lines.back().isEmpty()) lines.removeLast();
    return lines;
}

QString LinesText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) text += line + QLatin1Char('\n');
    return text;
}

QString FallbackReportBody(const QStringList& description, const QStringList& diagnostics,
                           const QStringList& configuration, const QStringList& events)
{
    const QString end = QStringLiteral("--------------------- End -----------------------\n");
    // The description comes first with no marker line; an empty list adds nothing but its block's
    // marker.
    return LinesText(description) + QStringLiteral("\n") +
           QStringLiteral("----------------- Diagnostics -------------------\n") + LinesText(diagnostics) +
           QStringLiteral("\n------------------- qvr.ini ---------------------\n") + LinesText(configuration) + end +
           QStringLiteral("\n------------------- Events ---------------------\n") + LinesText(events) + end;
}

}  // namespace qvr
