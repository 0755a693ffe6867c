#pragma once
// The texts a recording's row is made of and the name of its file.

#include <QDate>
#include <QString>
#include <QTime>

namespace qvr {

// Minutes (at least two digits), ":" and two-digit seconds: 75 gives
// "01:15", 6000 gives "100:00". Negative counts are taken as 0.
QString FormatDuration(qint64 seconds);

// Channel, "_", year (unpadded), month, day, "_", hour, minute, second:
// channel 1 on 14 December 2006 at 9:30:05 gives "1_20061214_093005".
QString RecordingFileNameFor(int channel, QDate date, QTime time);

}  // namespace qvr
