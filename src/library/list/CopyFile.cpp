#include "library/list/CopyFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qvr {

bool CopyFileReplacing(const QString& from, const QString& to)
{
    const QFileInfo source(from);
    const QFileInfo target(to);
    if (!source.isFile()) return false;
    if (target.exists() && source.canonicalFilePath() == target.canonicalFilePath()) return true;
    QFile in(from);
    QSaveFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return false;
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) return false;
    }
    return in.error() == QFile::NoError && out.commit();
}

}  // namespace qvr
