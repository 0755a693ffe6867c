#pragma once
// The storage folder on disk: made ready for recordings when the settings
// are confirmed, and the volume that holds it for the drive meter.

#include <QString>

namespace qvr {

// Creates `dir` when it is missing and checks that a file can be written
// in it. Empty when it is ready, else the message for the user:
// "Unable to create <dir>" or "Unable to write to <dir>".
QString PrepareStorageFolder(const QString& dir);

// The volume that holds `dir` (or would hold it, for a folder not made yet).
struct TVolumeUsage {
    QString MountPoint;  // empty when the volume is unknown
    qint64 Total = -1;   // bytes
    qint64 Free = -1;    // bytes the user may still write
};
TVolumeUsage VolumeOf(const QString& dir);

}  // namespace qvr
