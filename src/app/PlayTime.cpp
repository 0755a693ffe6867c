/*
 * Turns the player's position and length into clock text. A single Clock helper formats both
 * halves, and the length alone decides whether hours are shown.
 */
#include "app/PlayTime.h"

#include <algorithm>

namespace qvr {

namespace {

constexpr std::int64_t kHourMs = 3600 * 1000;

QString Clock(std::int64_t ms, bool hours)
{
    // Negative times count as 0, and the division cuts off partial seconds: 2900 ms gives "0:02",
    // and 3725000 ms with hours gives "1:02:05".
    const std::int64_t s = std::max<std::int64_t>(0, ms) / 1000;
    const auto two = [](std::int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (hours) return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(two(s / 60 % 60), two(s % 60));
    return QStringLiteral("%1:%2").arg(s / 60).arg(two(s % 60));
}

}  // namespace

QString PlayTimeText(std::int64_t positionMs, std::int64_t lengthMs)
{
    // The position takes the length's format: 5 s into a one-hour recording shows "0:00:05 /
    // 1:00:00".
    const bool hours = lengthMs >= kHourMs;
    return Clock(positionMs, hours) + QStringLiteral(" / ") + Clock(lengthMs, hours);
}

QString WidestPlayTimeText(std::int64_t lengthMs)
{
    // The elapsed time never has more digits than the total.
    QString total = Clock(lengthMs, lengthMs >= kHourMs);
    for (QChar& c : total) {
        if (c.isDigit()) c = QLatin1Char('0');
    }
    return total + QStringLiteral(" / ") + total;
}

}  // namespace qvr
