/*
 * Guards a program folder with a QLockFile named qvr.lock inside it: TryLock creates the folder
 * and tries the lock once, and HolderMessage tells the user who holds it.
 */
#include "platform/FolderLock.h"

#include <QDir>

namespace qvr {

const QString TFolderLock::kFileName = QStringLiteral("qvr.lock");

TFolderLock::TFolderLock(const QString& dir) : dir_(dir), lock_(QDir(dir).filePath(kFileName))
{
    // Never taken over by age, only when its process is gone.
    lock_.setStaleLockTime(0);
}

bool TFolderLock::TryLock()
{
    QDir().mkpath(dir_);
    // A timeout of 0 makes a single attempt with no waiting.
    return lock_.tryLock(0);
}

QString TFolderLock::HolderMessage() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    const QString folder = QDir::toNativeSeparators(QDir(dir_).absolutePath());
    // When the holder's details cannot be read, the message names the lock file instead of a
    // process.
    if (!lock_.getLockInfo(&pid, &host, &application))
        return QStringLiteral("The program folder %1 is in use by another program (%2 can not be taken).")
            .arg(folder, QDir(dir_).filePath(kFileName));
    return QStringLiteral("The program folder %1 is in use by Quorvel, process %2 on %3; this one ends. Close "
                          "that one first, or start this one with another folder (--home).")
        .arg(folder)
        .arg(pid)
        .arg(host);
}

}  // namespace qvr
