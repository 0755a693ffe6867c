#pragma once
// Keeping a file that the program cannot use: it is renamed, never deleted.

#include <QDateTime>
#include <QString>

namespace qvr {

// Renames `path` to `path` + "." + `why` + "-<yyyyMMdd-HHmmss>" (with
// "-2", "-3"... when that name is taken) and returns the new name; empty when
// the rename failed. SQLite's companion files (-journal, -wal, -shm) go along
// under the same suffix, so that a fresh database at `path` never picks up
// the old one's journal.
QString MoveFileAside(const QString& path, const QDateTime& now, const QString& why = QStringLiteral("unreadable"));

}  // namespace qvr
