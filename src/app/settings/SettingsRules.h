#pragma once
// The settings dialog's small rules, kept apart from its widgets: reading a
// gain command, the marks of a gain slider, a voice coding's line in the
// list and the drive meter's percentage.

#include "profile/CompressionRec.h"

#include <QString>

#include <optional>

namespace qvr {

// A gain command as qvr.ini stores it ("at+vgt=128", "none", "200").
struct TGainSetting {
    bool None = false;            // "none" in any case: the modem refused the command
    std::optional<int> Position;  // the number after the first "="; empty when it is not one
};
TGainSetting ParseGainSetting(const QString& stored);

// How often a slider over `count` values shows a value label and a tick.
struct TSliderMarks {
    int LabelInterval = 1;
    int TickFrequency = 1;
};
// None for a count outside 1 to 256: the slider keeps the marks it has.
std::optional<TSliderMarks> SliderMarksFor(int count);

// "UNSIGNED PCM 8bit 8000Hz".
QString CodingLine(const TCompressionRec& rec);

// The used part of a volume in whole percent; none when its size is unknown.
std::optional<int> UsedPercent(qint64 total, qint64 free);

}  // namespace qvr
