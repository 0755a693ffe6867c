/*
 * Free functions that turn stored or measured values into what the settings dialog shows. None of
 * them keeps state, so they can be called in any order.
 */
#include "app/settings/SettingsRules.h"

#include <cmath>

namespace qvr {

TGainSetting ParseGainSetting(const QString& stored)
{
    // "at+vgt=128" holds the number after its "="; a bare value is the number.
    const QString text = stored.mid(stored.indexOf(QLatin1Char('=')) + 1);
    TGainSetting out;
    if (text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        out.None = true;
        return out;
    }
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // A text that is not a decimal integer, such as "abc", leaves None false and Position empty.
    if (ok) out.Position = value;
    return out;
}

std::optional<TSliderMarks> SliderMarksFor(int count)
{
    struct TRow {
        int upTo;
        TSliderMarks marks;
    };
    // The rows rise by upTo, so the first row at or above count wins: 40 gives a label every 8
    // values and a tick every 3.
    static constexpr TRow kRows[] = {
        {16, {1, 1}}, {32, {2, 2}}, {48, {8, 3}}, {64, {16, 4}}, {128, {32, 4}}, {256, {64, 8}},
    };
    if (count < 1) return std::nullopt;
    for (const TRow& row : kRows) {
        if (count <= row.upTo) return row.marks;
    }
    return std::nullopt;
}

QString CodingLine(const TCompressionRec& rec)
{
    return rec.Name.Text() + QLatin1Char(' ') + rec.bps.Text() + QStringLiteral("bit ") + rec.vsr.Text() +
           QStringLiteral("Hz");
}

std::optional<int> UsedPercent(qint64 total, qint64 free)
{
    if (total <= 0 || free < 0) return std::nullopt;
    // Rounded to nearest: total 1000 and free 333 give 66.7, so 67.
    return static_cast<int>(std::lround(static_cast<double>(total - free) / static_cast<double>(total) * 100.0));
}

}  // namespace qvr
