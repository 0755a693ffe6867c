#pragma once
// The player's time beside the position slider: elapsed and total time of
// the recording that plays.

#include <QString>

#include <cstdint>

namespace qvr {

// "m:ss / m:ss"; both as "h:mm:ss" when the recording lasts an hour or
// more. Whole seconds, counted down (a recording of 2.9 s lasts "0:02"), so
// the end of a playback shows the same time twice.
QString PlayTimeText(std::int64_t positionMs, std::int64_t lengthMs);

// The widest text PlayTimeText gives for a recording of `lengthMs`, for
// sizing its label: every digit a 0.
QString WidestPlayTimeText(std::int64_t lengthMs);

}  // namespace qvr
