#pragma once
// Moving recordings' files from one folder to another, one by one, so that
// no recording is ever in neither: each file is copied, the copy compared
// with the original, and only then the original deleted.

#include <QString>
#include <QStringList>

#include <functional>

namespace qvr {

struct TMoveOutcome {
    int Moved = 0;
    // "<file name>: <reason>" for each file that stayed where it was.
    QStringList Failed;
};

// Moves the files `names` (names in `from`) into `to`. `progress` hears how
// many files are done after each one and may return false to stop there.
TMoveOutcome MoveRecordingFiles(const QStringList& names, const QString& from, const QString& to,
                                const std::function<bool(int done)>& progress = {});

}  // namespace qvr
