#include "settings/StorageFolders.h"

#include "profile/ProgramState.h"
#include "settings/IniKeys.h"
#include "settings/SettingsStore.h"
#include "settings/config/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace qvr {

namespace {

// The same folder however it is spelled, as far as the disk can tell.
QString Canonical(const QString& dir)
{
    const QString clean = QDir::cleanPath(QDir(AppDir).absoluteFilePath(dir));
    const QString canonical = QFileInfo(clean).canonicalFilePath();
    return canonical.isEmpty() ? clean : canonical;
}

}  // namespace

QString FallbackStorageDir()
{
    return AppDir + QStringLiteral("/wav-fallback/");
}

QString JoinStorageDirs(const QStringList& dirs)
{
    QStringList encoded;
    for (QString d : dirs) {
        d.replace(QLatin1Char('%'), QLatin1String("%25"));
        d.replace(QLatin1Char('|'), QLatin1String("%7C"));
        encoded << d;
    }
    return encoded.join(QLatin1Char('|'));
}

QStringList SplitStorageDirs(const QString& text)
{
    QStringList dirs;
    for (QString d : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        d.replace(QLatin1String("%7C"), QLatin1String("|"), Qt::CaseInsensitive);
        d.replace(QLatin1String("%25"), QLatin1String("%"));
        dirs << d;
    }
    return dirs;
}

QStringList EarlierStorageDirs()
{
    if (!IniFile) return {};
    QStringList dirs;
    for (const QString& d : SplitStorageDirs(IniFile->ReadString(ini::kParams, ini::params::kEarlierWavDirs, {})))
        dirs << StorageFolderFrom(d);
    return dirs;
}

void SetEarlierStorageDirs(const QStringList& dirs)
{
    QStringList stored;
    for (const QString& d : dirs) stored << StoredStorageDir(d);
    if (stored.isEmpty() && !IniFile->ValueExists(ini::kParams, ini::params::kEarlierWavDirs)) return;
    IniFile->WriteString(ini::kParams, ini::params::kEarlierWavDirs, JoinStorageDirs(stored));
}

QStringList StorageDirs()
{
    QStringList dirs;
    QStringList seen;
    for (const QString& d : QStringList{StorageDir(), FallbackStorageDir()} + EarlierStorageDirs()) {
        if (d.isEmpty()) continue;
        const QString key = Canonical(d);
        if (seen.contains(key)) continue;
        seen << key;
        dirs << d;
    }
    return dirs;
}

QString FindInStorageDirs(const QString& name)
{
    for (const QString& dir : StorageDirs()) {
        if (QFileInfo(dir + name).isFile()) return dir + name;
    }
    return StorageDir() + name;
}

bool InsideStorageDirs(const QString& path)
{
    const QFileInfo file(QDir(AppDir).absoluteFilePath(path));
    const QString folder = Canonical(file.absolutePath());
    for (const QString& dir : StorageDirs()) {
        if (Canonical(dir) == folder) return true;
    }
    return false;
}

QString StoredStorageDir(const QString& dir)
{
    const QString app = Canonical(AppDir);
    const QString folder = Canonical(dir);
    if (folder == app) return QStringLiteral("./");
    if (folder.startsWith(app + QLatin1Char('/'))) return folder.mid(app.size() + 1) + QLatin1Char('/');
    return dir;
}

}  // namespace qvr
