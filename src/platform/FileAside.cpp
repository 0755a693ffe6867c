/*
 * Renames an unusable file aside under a stamped suffix made unique by a counter, then moves
 * SQLite's companion files under the same suffix.
 */
#include "platform/FileAside.h"

#include <QFile>

namespace qvr {

QString MoveFileAside(const QString& path, const QDateTime& now, const QString& why)
{
    const QString stamp =
        QLatin1Char('.') + why + QLatin1Char('-') + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString suffix = stamp;
    // Only the main file's new name is checked: when the stamped name is taken, "-2" is tried,
    // then "-3", and so on.
    for (int n = 2; QFile::exists(path + suffix); ++n) suffix = stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::exists(path) || !QFile::rename(path, path + suffix)) return QString();
    // A failed companion rename is ignored; the result depends only on the main file.
    for (const char* companion : {"-journal", "-wal", "-shm"}) {
        const QString from = path + QLatin1String(companion);
        if (QFile::exists(from)) QFile::rename(from, path + suffix + QLatin1String(companion));
    }
    return path + suffix;
}

}  // namespace qvr
