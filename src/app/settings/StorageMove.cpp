/*
 * Moves recordings out of a storage folder the user has left, and rebuilds the list of earlier
 * folders that must still be searched. OfferToMoveRecordings asks first, then moves under a
 * progress dialog the user can stop, and logs and reports the files that stayed. Unless the two
 * folders are the same, it then hands over to RememberEarlierFolders. That function asks the
 * catalogue which earlier folders still hold recording files and stores at most eight of them.
 */
#include "app/settings/StorageMove.h"

#include "library/catalogue/Catalogue.h"
#include "library/catalogue/MoveRecordingFiles.h"
#include "log/Monitor.h"
#include "platform/Prompts.h"
#include "settings/StorageFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

namespace qvr {

namespace {

constexpr int kMaxEarlierFolders = 8;

QString Canonical(const QString& dir)
{
    // canonicalFilePath is empty for a path that does not exist, so a missing folder falls back to
    // a cleaned absolute path; two spellings of one folder then compare equal.
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(dir).absolutePath()) : canonical;
}

// The earlier folders that still hold recordings, `from` first when it does.
void RememberEarlierFolders(TCatalogue& catalogue, const QString& from, const QString& to)
{
    QStringList kept;
    // Seeding with the new folder keeps it out of the list, and a folder met twice under different
    // spellings counts once, its first spelling kept.
    QStringList seen{Canonical(to)};
    for (const QString& dir : QStringList{from} + EarlierStorageDirs()) {
        const QString key = Canonical(dir);
        if (seen.contains(key)) continue;
        seen << key;
        // A folder is kept only while the catalogue still finds recording files in it.
        if (!catalogue.RecordingFilesIn(dir).isEmpty()) kept << dir;
    }
    // With ten folders kept, the last two are logged and dropped.
    if (kept.size() > kMaxEarlierFolders) {
        Log(QStringLiteral("Storage folders no longer searched for recordings: ") +
            kept.mid(kMaxEarlierFolders).join(QStringLiteral(", ")));
        kept = kept.mid(0, kMaxEarlierFolders);
    }
    try {
        SetEarlierStorageDirs(kept);
    } catch (const std::exception& e) {
        // qvr.ini keeps its old list; the recordings stay where they are.
        Log(QString::fromStdString(e.what()));
    }
}

}  // namespace

void OfferToMoveRecordings(TCatalogue& catalogue, const QString& from, const QString& to)
{
    // An empty `from`, or the same folder under another spelling, leaves nothing to move or
    // remember.
    if (from.isEmpty() || Canonical(from) == Canonical(to)) return;
    const QStringList files = catalogue.RecordingFilesIn(from);
    if (!files.isEmpty() &&
        Prompts().Confirm(QStringLiteral("Move %1 recordings to the new folder?").arg(files.size()))) {
        QProgressDialog progress(QStringLiteral("Moving recordings to %1").arg(to), QStringLiteral("Stop"), 0,
                                 static_cast<int>(files.size()), PromptsParent());
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        // The callback updates the dialog and lets events run so Stop can be clicked. It returns
        // false, ending the move, once Stop was pressed.
        const TMoveOutcome outcome = MoveRecordingFiles(files, from, to, [&](int done) {
            progress.setValue(done);
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
        progress.reset();
        Log(QStringLiteral("%1 recordings moved from %2 to %3").arg(outcome.Moved).arg(from, to));
        for (const QString& failed : outcome.Failed) Log(QStringLiteral("Not moved: ") + failed);
        if (!outcome.Failed.isEmpty()) {
            Prompts().ShowError(QStringLiteral("%1 recordings were not moved; they stay in %2 and are still found "
                                               "there:\n%3")
                                    .arg(outcome.Failed.size())
                                    .arg(from, outcome.Failed.join(QLatin1Char('\n'))));
        }
    }
    // Runs whether the user agreed, declined or stopped, and when there were no files, so the
    // stored list matches what is left on disk.
    RememberEarlierFolders(catalogue, from, to);
}

}  // namespace qvr
