#pragma once
// The texts of a problem report: the description and the files as lines,
// and the message body that carries everything when the mail program could
// not take the files as attachments.

#include <QString>
#include <QStringList>

namespace qvr {

// The lines of a text as an editor holds them: none for an empty text, and
// a line break at the very end starts no further line.
QStringList ReportLines(const QString& text);

// Every line followed by "\n".
QString LinesText(const QStringList& lines);

// The description, then the diagnostics, the configuration and the log,
// each block under its marker line (the last two closed by an end line).
QString FallbackReportBody(const QStringList& description, const QStringList& diagnostics,
                           const QStringList& configuration, const QStringList& events);

}  // namespace qvr
