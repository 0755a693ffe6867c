#pragma once
// Where recordings lie. New ones go to the storage folder (or, while it
// cannot take them, to the fallback folder in the program folder); older
// ones may still lie in the fallback folder or in a storage folder used
// before. A recording's file is looked for in all of them, and only files in
// them are ever deleted.

#include <QString>
#include <QStringList>

namespace qvr {

// AppDir + "/wav-fallback/": recordings go there while the storage folder
// is missing or refuses them.
QString FallbackStorageDir();

// The storage folders used before that still hold recordings, each ending
// in "/" (qvr.ini keeps them).
QStringList EarlierStorageDirs();
void SetEarlierStorageDirs(const QStringList& dirs);

// The storage folder, the fallback folder and the earlier ones, in that
// order, without repeats; each ends in "/".
QStringList StorageDirs();

// The file `name` in the first of StorageDirs() that holds it; in the
// storage folder when none does.
QString FindInStorageDirs(const QString& name);

// True when `path` names a file directly inside one of StorageDirs()
// (links and ".." resolved).
bool InsideStorageDirs(const QString& path);

// The text qvr.ini keeps for a storage folder: relative to the program
// folder when it lies inside it (a copy of the program folder then keeps
// its own recordings), else absolute.
QString StoredStorageDir(const QString& dir);

// Encoding of the list of folders in one qvr.ini value.
QString JoinStorageDirs(const QStringList& dirs);
QStringList SplitStorageDirs(const QString& text);

}  // namespace qvr
