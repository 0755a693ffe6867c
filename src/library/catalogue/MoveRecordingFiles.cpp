#include "library/catalogue/MoveRecordingFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace qvr {

namespace {

QByteArray Digest(const QString& path, QString& error)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f)) {
        error = f.errorString();
        return {};
    }
    return hash.result();
}

// Copies `source` to `target` (a name not in use) and checks the copy;
// empty when the copy is whole, else why not (the copy is then gone).
QString CopyAndVerify(const QString& source, const QString& target)
{
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(source, partial)) {
        QFile in(source);
        return in.exists() ? QStringLiteral("the copy could not be written") : QStringLiteral("the file is gone");
    }
    QString error;
    const QByteArray original = Digest(source, error);
    const QByteArray copy = original.isEmpty() ? QByteArray() : Digest(partial, error);
    if (original.isEmpty() || copy != original) {
        QFile::remove(partial);
        return error.isEmpty() ? QStringLiteral("the copy differs from the original") : error;
    }
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return QStringLiteral("the copy could not be given its name");
    }
    return {};
}

}  // namespace

TMoveOutcome MoveRecordingFiles(const QStringList& names, const QString& from, const QString& to,
                                const std::function<bool(int)>& progress)
{
    TMoveOutcome outcome;
    const QDir source(from);
    const QDir target(to);
    int done = 0;
    for (const QString& name : names) {
        const QString original = source.filePath(name);
        const QString moved = target.filePath(name);
        QString failure;
        if (QFile::exists(moved)) {
            // Moved before (and its original not deleted then), or another
            // recording's file: only the same contents count as moved.
            QString error;
            const QByteArray there = Digest(moved, error);
            if (there.isEmpty() || there != Digest(original, error))
                failure = QStringLiteral("another file of that name is in the new folder");
        } else {
            failure = CopyAndVerify(original, moved);
        }
        if (failure.isEmpty() && !QFile::remove(original)) {
            // Both copies stay; the one in the new folder is the one found.
            failure = QStringLiteral("copied, but the original could not be deleted");
        }
        if (failure.isEmpty()) ++outcome.Moved;
        else outcome.Failed << name + QStringLiteral(": ") + failure;
        if (progress && !progress(++done)) break;
    }
    return outcome;
}

}  // namespace qvr
