/*
 * Builds the two notice texts from the caller's lines joined by newlines; the recording notice
 * adds a last line with the length as FormatDuration gives it.
 */
#include "notify/NoticeTexts.h"

#include "library/catalogue/RecordingNames.h"

namespace qvr {

TNoticeText RingingNotice(const TCallerDescription& caller)
{
    return {QStringLiteral("Incoming call"), CallerLines(caller).join(QLatin1Char('\n'))};
}

TNoticeText RecordingNotice(const TCallerDescription& caller, qint64 seconds)
{
    QStringList lines = CallerLines(caller);
    lines << QStringLiteral("Length: ") + FormatDuration(seconds);
    return {QStringLiteral("Call recorded"), lines.join(QLatin1Char('\n'))};
}

}  // namespace qvr
