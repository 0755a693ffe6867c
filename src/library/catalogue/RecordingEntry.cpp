/*
 * Enters a finished recording in two halves. Enter picks a start second whose name no ".wav" or
 * journal in the given folders (and the temp file's own folder) already holds, takes a new key
 * from the catalogue, and writes a compact JSON journal beside the temp file. Finish then reads
 * that journal back from disk and does the rest: it renames the file, enters the row, and deletes
 * the journal, with Step calls between the steps. Because a step that already happened is detected
 * and skipped, Resume can run Finish again on any journal left by a stop.
 */
#include "library/catalogue/RecordingEntry.h"

#include "library/catalogue/RecordingNames.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace qvr {

// The same suffix names the journals that NameTaken checks and that Resume and Pending look for.
const QString TRecordingEntry::kJournalSuffix = QStringLiteral(".entry");

namespace {

const QString kTemp = QStringLiteral("temp");
const QString kName = QStringLiteral("name");
const QString kId = QStringLiteral("id");
const QString kStart = QStringLiteral("start");
const QString kSeconds = QStringLiteral("seconds");
const QString kComment = QStringLiteral("comment");
const QString kFolder = QStringLiteral("folder");
// Start is stored to the second with no zone, so reading it back in Finish gives the same name.
const QString kStartFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

QString NameOf(const QDateTime& start)
{
    // The channel is always 1: a start of 14 December 2006, 9:30:05 gives "1_20061214_093005".
    return RecordingFileNameFor(1, start.date(), start.time());
}

bool NameTaken(const QString& name, const QStringList& folders)
{
    // Each folder is joined to the name directly, so it must end with a separator, as the one
    // built in Enter does.
    for (const QString& folder : folders) {
        if (QFile::exists(folder + name + QStringLiteral(".wav")) ||
            QFile::exists(folder + name + TRecordingEntry::kJournalSuffix))
            return true;
    }
    return false;
}

}  // namespace

bool TRecordingEntry::Enter(const QString& tempPath, TRecordingRow row, const QStringList& folders, QString* error)
{
    const QFileInfo temp(tempPath);
    const QString folder = temp.path() + QLatin1Char('/');
    // Another recording may already hold the name this one would get (two
    // calls begun in the same second): this one then starts a second later.
    for (int tries = 0; tries < 3600 && NameTaken(NameOf(row.Start), folders + QStringList{folder}); ++tries)
        row.Start = row.Start.addSecs(1);
    // The loop above gives up after 3600 one-second moves and keeps the last start. The key is
    // taken before anything is written, so a failure here leaves the disk unchanged.
    try {
        row.Id = catalogue_.Recordings().NewKey();
    } catch (const ECatalogueError& e) {
        if (error) *error = QString::fromStdString(e.what());
        return false;
    }
    const QString name = NameOf(row.Start);
    QJsonObject o;
    // Only the file name is stored; Finish joins it with the journal's folder, so the temp file
    // and its journal must share a folder.
    o[kTemp] = temp.fileName();
    o[kName] = name;
    o[kId] = row.Id;
    o[kStart] = row.Start.toString(kStartFormat);
    o[kSeconds] = row.Seconds;
    o[kComment] = row.Comment;
    o[kFolder] = row.FolderId;
    const QString journal = folder + name + kJournalSuffix;
    QString why;
    if (!ReplaceWholeFile(journal, QJsonDocument(o).toJson(QJsonDocument::Compact), &why)) {
        if (error) *error = QStringLiteral("Unable to write %1: %2").arg(journal, why);
        return false;
    }
    // From here on the entry is pending: a stop leaves the journal for Resume.
    Step(TStep::JournalWritten);
    // The row is rebuilt from the journal rather than passed on, so a first run and a resumed one
    // take the same path.
    return Finish(journal, error);
}

bool TRecordingEntry::Finish(const QString& journal, QString* error)
{
    QFile file(journal);
    // A journal that can't be opened or parsed gives an empty object, which fails the checks
    // below.
    const QJsonObject o =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    file.close();
    const QString folder = QFileInfo(journal).path() + QLatin1Char('/');
    const QString name = o[kName].toString();
    const QString tempName = o[kTemp].toString();
    TRecordingRow row;
    row.Id = o[kId].toString();
    row.Start = QDateTime::fromString(o[kStart].toString(), kStartFormat);
    row.Seconds = o[kSeconds].toInteger();
    row.Comment = o[kComment].toString();
    row.FolderId = o[kFolder].toString();
    // Names from the disk stay names in this folder.
    const auto plain = [](const QString& n) { return !n.isEmpty() && !n.contains(QLatin1Char('/')) && n != ".."; };
    // The name must equal the one the stored start gives, so a journal can only lead to the file
    // its own start names. A failing journal stays on disk.
    if (!plain(name) || !plain(tempName) || row.Id.isEmpty() || !row.Start.isValid() || name != NameOf(row.Start)) {
        if (error) *error = QStringLiteral("%1 can not be read; it is left as it is").arg(journal);
        return false;
    }
    const QString target = folder + name + QStringLiteral(".wav");
    const QString temp = folder + tempName;
    // An existing target means the rename already happened before a stop, so only the row is left
    // to enter.
    if (!QFile::exists(target)) {
        if (!QFile::exists(temp)) {
            // The recording never reached its name and is gone: nothing to enter.
            QFile::remove(journal);
            return true;
        }
        if (!QFile::rename(temp, target)) {
            if (error) *error = QStringLiteral("Unable to rename %1 to %2").arg(temp, target);
            return false;
        }
    }
    Step(TStep::FileNamed);
    try {
        catalogue_.EnterRow(row);
    } catch (const ECatalogueError& e) {
        if (error) *error = QString::fromStdString(e.what());
        return false;
    }
    Step(TStep::RowAdded);
    // The journal goes only after the row is in; a stop before this makes Resume enter the same
    // row, with the same Id, again.
    QFile::remove(journal);
    Step(TStep::Done);
    return true;
}

int TRecordingEntry::Resume(const QString& folder, QStringList* errors)
{
    int pending = 0;
    const QDir dir(folder);
    // Journals are finished in name order; each one that fails is counted and its reason kept.
    for (const QString& journal : dir.entryList({QLatin1Char('*') + kJournalSuffix}, QDir::Files, QDir::Name)) {
        QString error;
        if (Finish(dir.filePath(journal), &error)) continue;
        ++pending;
        if (errors) *errors << error;
    }
    return pending;
}

bool TRecordingEntry::Pending(const QString& folder)
{
    // Only checks for journals; it reads none of them.
    return !QDir(folder).entryList({QLatin1Char('*') + kJournalSuffix}, QDir::Files).isEmpty();
}

}  // namespace qvr
