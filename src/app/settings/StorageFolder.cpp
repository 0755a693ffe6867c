#include "app/settings/StorageFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

namespace qvr {

QString PrepareStorageFolder(const QString& dir)
{
    const QString path = QDir::cleanPath(dir);
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path)) return QStringLiteral("Unable to create %1").arg(dir);
    // Permission bits do not tell about read-only mounts or access lists: a
    // file actually made there does.
    QTemporaryFile probe(path + QStringLiteral("/.qvr-write-test-XXXXXX"));
    if (!probe.open()) return QStringLiteral("Unable to write to %1").arg(dir);
    return {};
}

TVolumeUsage VolumeOf(const QString& dir)
{
    // A folder not made yet lies on the volume of its nearest existing parent.
    QString path = QDir::cleanPath(QDir::isAbsolutePath(dir) ? dir : QDir::current().absoluteFilePath(dir));
    while (!QFileInfo::exists(path)) {
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path) break;
        path = parent;
    }
    const QStorageInfo volume(path);
    TVolumeUsage out;
    if (!volume.isValid() || !volume.isReady()) return out;
    out.MountPoint = volume.rootPath();
    out.Total = volume.bytesTotal();
    out.Free = volume.bytesAvailable();
    return out;
}

}  // namespace qvr
