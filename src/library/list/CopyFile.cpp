/*
 * Copies a file in chunks through a TWholeFileWriter and commits it only after every chunk is
 * written and no read error occurred.
 */
#include "library/list/CopyFile.h"

#include "platform/WholeFile.h"

#include <QFile>
#include <QFileInfo>

namespace qvr {

bool CopyFileReplacing(const QString& from, const QString& to)
{
    const QFileInfo source(from);
    const QFileInfo target(to);
    if (!source.isFile()) return false;
    // Canonical paths are compared only when the target exists, since a missing file has none.
    if (target.exists() && source.canonicalFilePath() == target.canonicalFilePath()) return true;
    QFile in(from);
    TWholeFileWriter out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.Open()) return false;
    QByteArray chunk;
    // Reads 1 MiB at a time; an empty chunk ends the loop at end of file or on error, which is
    // checked below.
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        // A short write cancels the copy, so the target is never replaced.
        if (out.Device().write(chunk) != chunk.size()) {
            out.Cancel();
            return false;
        }
    }
    if (in.error() != QFile::NoError) {
        out.Cancel();
        return false;
    }
    // The replacement happens here, and its result is the copy's result.
    return out.Commit();
}

}  // namespace qvr
