#pragma once
// Copying a recording out of the storage folder.

#include <QString>

namespace qvr {

// Copies `from` to `to`, replacing a file of that name only once the copy
// is complete (an interrupted copy leaves the old file); copying a file
// onto itself leaves it alone. False when the file system refuses.
bool CopyFileReplacing(const QString& from, const QString& to);

}  // namespace qvr
