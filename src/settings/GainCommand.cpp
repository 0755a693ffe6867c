/*
 * Checks a stored gain range, then rewrites a stored gain command so that the number after its '='
 * lies within that range, telling in `repair` what was changed.
 */
#include "settings/GainCommand.h"

#include <algorithm>

namespace qvr {

std::optional<TGainRange> UsableGainRange(int min, int max)
{
    // A negative minimum or a maximum below the minimum gives no range; min equal to max is kept.
    if (min < 0 || max < min) return std::nullopt;
    return TGainRange{min, max};
}

QString SendableGain(const QString& command, const std::optional<TGainRange>& range, QString& repair)
{
    repair.clear();
    // Without an '=', indexOf gives -1, so the value is the whole command and the head is empty.
    const qsizetype equals = command.indexOf(QLatin1Char('='));
    const QString value = command.mid(equals + 1).trimmed();
    if (command.trimmed().isEmpty() || value.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) return command;
    const QString head = command.left(equals + 1);
    bool isNumber = false;
    const int number = value.toInt(&isNumber, 10);
    if (!range) {
        if (isNumber && number >= 0 && number <= 255) return command;
        repair = QStringLiteral("the modem reported no usable range, so no value is sent");
        return QStringLiteral("none");
    }
    const auto [min, max] = *range;
    const QString span = QStringLiteral("%1-%2").arg(min).arg(max);
    if (!isNumber) {
        // Integer division: the range 0-255 gives 127.
        const QString mended = head + QString::number((min + max) / 2);
        repair = QStringLiteral("not a number: %1 is sent, the middle of the modem's range %2").arg(mended, span);
        return mended;
    }
    // For example "at+vgr=300" with the range 0-255 is clamped to 255 and "at+vgr=255" is sent.
    const int kept = std::clamp(number, min, max);
    if (kept == number) return command;
    const QString mended = head + QString::number(kept);
    repair = QStringLiteral("outside the modem's range %1: %2 is sent").arg(span, mended);
    return mended;
}

}  // namespace qvr
