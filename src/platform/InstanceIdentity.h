#pragma once
// How a running Quorvel is found: a local socket named after the main
// window's class and the user, whatever program folder it runs on (one
// instance a user). Header-only, so the closer addresses the same identity
// without linking the main program.

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

namespace qvr::instance {

inline constexpr char kRestore[] = "RESTORE\n";
inline constexpr char kClose[] = "CLOSE\n";
inline constexpr char kDone[] = "DONE\n";

// --home DIR, else QVR_HOME, else $XDG_DATA_HOME/quorvel (~/.local/share/quorvel).
inline QString ResolveAppDir(const QString& homeOption)
{
    QString dir = homeOption;
    if (dir.isEmpty()) dir = qEnvironmentVariable("QVR_HOME");
    if (dir.isEmpty()) {
        QString data = qEnvironmentVariable("XDG_DATA_HOME");
        if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share");
        dir = data + QStringLiteral("/quorvel");
    }
    return QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
}

// `dir` made if missing, when it is a folder of this user's that nobody else
// may enter.
inline bool PrivateDir(const QByteArray& dir)
{
    ::mkdir(dir.constData(), 0700);
    struct stat st {};
    return ::lstat(dir.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 077) == 0;
}

// A folder only this user can enter: $QVR_RUNTIME_DIR (an instance of its
// own, as the demo runs beside the user's Quorvel), else $XDG_RUNTIME_DIR,
// else /tmp/quorvel-<uid>. Empty when that folder is not private.
inline QString RuntimeDir()
{
    const QByteArray own = qgetenv("QVR_RUNTIME_DIR");
    if (!own.isEmpty()) return PrivateDir(own) ? QString::fromLocal8Bit(own) : QString();
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QFileInfo(xdg).isDir()) return xdg;
    const QByteArray dir = QDir::tempPath().toLocal8Bit() + "/quorvel-" + QByteArray::number(getuid());
    return PrivateDir(dir) ? QString::fromLocal8Bit(dir) : QString();
}

// Socket path of this user's instance in a runtime folder.
inline QString ChannelPathIn(const QString& runtimeDir)
{
    return runtimeDir + QStringLiteral("/TfmQvr-%1").arg(getuid());
}

// Socket path of this user's instance; empty when there is no safe place
// for it.
inline QString ChannelPath()
{
    const QString runtime = RuntimeDir();
    return runtime.isEmpty() ? QString() : ChannelPathIn(runtime);
}

}  // namespace qvr::instance
