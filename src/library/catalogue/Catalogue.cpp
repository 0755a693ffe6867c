/*
 * Ties two SQLite-backed TCatalogueTable objects into one catalogue: folders, and recordings
 * filtered to one folder at a time on FolderID. Whenever the folders table moves or resets,
 * FollowFolder sets the recordings' range, so the list shows only the current folder's rows.
 * OpenCatalogue must run before rows are read. It opens or creates each file, sets damaged files
 * aside and copies back what it can, stamps older recording rows with an ISO FileStamp, and gives
 * a new folders file one General folder. A recording row leads to its WAV file through its stamp
 * or, failing that, its locale texts, and the older Id-based name is still honoured. Each deletion
 * asks DeletionHook which file goes with the row.
 */
#include "library/catalogue/Catalogue.h"

#include "platform/FileAside.h"
#include "library/catalogue/RecordingNames.h"
#include "library/catalogue/RowStamps.h"
#include "library/catalogue/UniqueId.h"
#include "library/catalogue/UserFormats.h"
#include "profile/ProgramState.h"
#include "platform/Clock.h"
#include "settings/SettingsStore.h"
#include "settings/StorageFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace qvr {

// Pointer to the running catalogue; the destructor clears it only when it points at the object
// being destroyed.
TCatalogue* Catalogue = nullptr;

const QString TCatalogue::kFoldersFile = QStringLiteral("Folders.d");
const QString TCatalogue::kRecordingsFile = QStringLiteral("Recordings.d");
const QString TCatalogue::kGeneral = QStringLiteral("General");
const QString TCatalogue::kRecovered = QStringLiteral("Recovered recordings");
const QString TCatalogue::kFolderId = QStringLiteral("FolderID");

namespace {

// The date of "DateS" and the time of "TimeS" as the file name has them,
// in ISO form: "DateS" and "TimeS" are texts in the formats of the locale
// that wrote them, which another locale may read as another day.
const QString kFileStamp = QStringLiteral("FileStamp");
// A fixed format that does not depend on the locale; its 19 characters equal the width declared
// for FileStamp, so Fitted never cuts a stamp short.
const QString kStampFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// Two string fields, keyed on FolderID; the folders table has no range field, so all of its rows
// are always loaded.
TTableSchema FoldersSchema()
{
    TTableSchema s;
    s.Table = QStringLiteral("Folders");
    s.Fields = {{QStringLiteral("FolderID"), TFieldType::String, 20},
                {QStringLiteral("FolderName"), TFieldType::String, 100}};
    // The spelling "FolderId" still resolves to the FolderID field because FieldIndex compares
    // names case-insensitively; a new file's column takes this spelling.
    s.CreationOrder = {QStringLiteral("FolderId"), QStringLiteral("FolderName")};
    s.KeyField = QStringLiteral("FolderID");
    return s;
}

// Fields in the order the list declares its columns; a new file declares
// them in the order of CreationOrder.
TTableSchema RecordingsSchema()
{
    TTableSchema s;
    s.Table = QStringLiteral("Recordings");
    s.Fields = {{QStringLiteral("Id"), TFieldType::String, 10},
                {QStringLiteral("DateS"), TFieldType::String, 12},
                {QStringLiteral("TimeS"), TFieldType::String, 16},
                {QStringLiteral("Duration"), TFieldType::String, 10},
                {QStringLiteral("Comment"), TFieldType::String, 255},
                {QStringLiteral("FolderID"), TFieldType::String, 20},
                {QStringLiteral("Channel"), TFieldType::Integer, 0},
                {kFileStamp, TFieldType::String, 19, true}};
    // "id" and "FolderId" match their fields case-insensitively. FileStamp is marked Added (the
    // trailing true), so an older file without that column passes CheckSchemaAndPages, and
    // AddMissingFields adds the column when the file opens.
    s.CreationOrder = {QStringLiteral("id"),    QStringLiteral("Channel"),  QStringLiteral("FolderId"),
                       QStringLiteral("DateS"), QStringLiteral("TimeS"),    QStringLiteral("Duration"),
                       QStringLiteral("Comment"), kFileStamp};
    s.KeyField = QStringLiteral("Id");
    // The range field makes the table load only the rows whose FolderID equals the current range
    // value, and it gets an index of its own.
    s.RangeField = QStringLiteral("FolderID");
    return s;
}

// A recording's file, in whichever storage folder holds it.
QString Wav(const QString& name)
{
    return FindInStorageDirs(name + QStringLiteral(".wav"));
}

}  // namespace

// The tables get their file names here but are not opened; OpenCatalogue opens them. Before each
// recording row is deleted, the table asks DeletionHook which file to remove.
TCatalogue::TCatalogue(QObject* parent)
    : QObject(parent),
      folders_(AppFile(kFoldersFile), FoldersSchema()),
      recordings_(AppFile(kRecordingsFile), RecordingsSchema())
{
    connect(&folders_, &TCatalogueTable::CurrentChanged, this, &TCatalogue::FollowFolder);
    connect(&folders_, &TCatalogueTable::Reset, this, &TCatalogue::FollowFolder);
    connect(&recordings_, &TCatalogueTable::DataChanged, this, &TCatalogue::DataChanged);
    recordings_.RowDeletionHook = [this] { return DeletionHook(); };
}

TCatalogue::~TCatalogue()
{
    // Disconnecting first keeps the Reset and DataChanged signals that Close can emit from
    // reaching this object's slots while it is being destroyed.
    if (Catalogue == this) Catalogue = nullptr;
    // Closed here, while every part of the catalogue is still whole.
    disconnect(&folders_, nullptr, this, nullptr);
    disconnect(&recordings_, nullptr, this, nullptr);
    try {
        recordings_.Close();
        folders_.Close();
    } catch (const std::exception&) {
        // Every change was committed when it was made.
    }
}

// Returns true when the table starts empty: either a new file, or a damaged file from which no row
// could be copied. Returns false when an existing file opened, or when rows were recovered from a
// damaged one.
bool TCatalogue::OpenOrCreate(TCatalogueTable& table, const QString& name, TOpenReport& report)
{
    const QString path = table.FileName();
    if (!QFileInfo::exists(path)) {
        table.Create();
        return true;
    }
    // Open returns true on success, so an intact file gives false here and nothing is created.
    if (table.Open()) return false;
    const QString title = QStringLiteral("Can not open ") + name + QStringLiteral(" file");
    const QString cause = QFileInfo(path).absoluteFilePath() + QStringLiteral(": ") + table.OpenError();
    // Locked, refused or out of space: the file may be perfectly good, and a
    // fresh table would hide every row in it.
    if (table.OpenFailure() != TCatalogueTable::TOpenFailure::Damaged) {
        const QString next = QStringLiteral(". The file is left as it is: start Quorvel again once it can be opened.");
        throw ECatalogueError((title + QLatin1Char('\n') + cause + next).toStdString());
    }
    // Kept, under another name, for whoever wants to look into it; this
    // table starts again with what can still be read from it.
    const QString aside = MoveFileAside(path, Clock().Now());
    // Create refuses a path that still exists, so a rename that left the file in place has to stop
    // here, before Create.
    if (aside.isEmpty() || QFileInfo::exists(path)) {
        throw ECatalogueError(
            (title + QLatin1Char('\n') + cause + QStringLiteral("; it can not be moved aside either")).toStdString());
    }
    table.Create();
    // For example, 40 readable rows add "; 40 rows were read back from it" to the messages and
    // make the result false, so a folders table that got rows back is not seeded with General.
    const int rows = table.CopyRowsFrom(aside);
    const QString restored = rows > 0 ? QStringLiteral("; %1 rows were read back from it").arg(rows) : QString();
    report.Messages << title + QStringLiteral(". Restoring backup\n") + cause + QStringLiteral(". Kept as ") + aside +
                           restored;
    report.MovedAside << aside;
    report.LogLines << name + QStringLiteral(" could not be opened (") + table.OpenError() +
                           QStringLiteral(") and was moved aside to ") + aside + restored;
    return rows == 0;
}

TCatalogue::TOpenReport TCatalogue::OpenCatalogue()
{
    TOpenReport report;
    // Only the folders' result is acted on; a new or emptied recordings table gets no rows here.
    OpenOrCreate(recordings_, kRecordingsFile, report);
    // This runs only when some row lacks a FileStamp. That covers files written before the column
    // existed, whose rows hold NULL after AddMissingFields adds it.
    if (recordings_.AnyEmpty(kFileStamp)) StampOlderRows();
    recordings_.First();
    // A folders table that started empty gets one folder, General, written through at once; its
    // key is returned in the report.
    if (OpenOrCreate(folders_, kFoldersFile, report)) {
        folders_.Append();
        folders_.SetFieldValue(QStringLiteral("FolderID"), folders_.NewKey());
        folders_.SetFieldValue(QStringLiteral("FolderName"), kGeneral);
        folders_.Post();
        SaveTable(folders_);
        report.FoldersCreated = true;
        report.GeneralFolderId = folders_.FieldText(QStringLiteral("FolderID"));
    }
    // Load emits no signal of its own, so the recordings' first range is set here, once both
    // tables are active.
    FollowFolder();
    return report;
}

void TCatalogue::FollowFolder()
{
    if (!folders_.Active() || !recordings_.Active()) return;
    // With no current folder the range becomes the empty text, so only recordings with an empty
    // FolderID are loaded.
    const QString id = folders_.CurrentRow() >= 0 ? folders_.FieldText(QStringLiteral("FolderID")) : QString();
    // Comparing first avoids a reload and its Reset signals when the folder has not changed.
    if (id != recordings_.RangeValue()) recordings_.SetRange(id);
}

// Compares every FolderID used by a recording, across the whole file and not only the shown range,
// with the folder keys. For example, recordings in A, B and C with only A in the folders table
// make B and C orphans. Both are then moved to one new "Recovered recordings" folder.
QString TCatalogue::AdoptOrphanRecordings()
{
    const QString field = QStringLiteral("FolderID");
    QSet<QString> folders;
    const int idField = folders_.FieldIndex(field);
    for (int i = 0; i < folders_.RecordCount(); ++i) folders.insert(folders_.Value(i, idField).toString());
    QStringList orphans;
    for (const QString& id : recordings_.DistinctValues(field)) {
        if (!folders.contains(id)) orphans << id;
    }
    if (orphans.isEmpty()) return QString();
    // Appending and posting the new folder makes it current, which re-ranges the recordings; the
    // folder shown before is located again at the end.
    const QString current = CurrentFolderId();
    folders_.Append();
    const QString recovered = folders_.NewKey();
    folders_.SetFieldValue(field, recovered);
    folders_.SetFieldValue(QStringLiteral("FolderName"), kRecovered);
    folders_.Post();
    SaveTable(folders_);
    {
        // All the renames go into one transaction, which batch.Commit writes.
        TCatalogueBatch batch(recordings_);
        for (const QString& id : orphans) recordings_.ReplaceValues(field, id, recovered);
        batch.Commit();
    }
    if (!current.isEmpty()) LocateFolder(current);
    return recovered;
}

bool TCatalogue::LocateFolder(const QString& folderId)
{
    return folders_.Locate(QStringLiteral("FolderID"), folderId);
}

QString TCatalogue::CurrentFolderId() const
{
    return folders_.CurrentRow() >= 0 ? folders_.FieldText(QStringLiteral("FolderID")) : QString();
}

void TCatalogue::AddRecording(const QDateTime& startTime, qint64 seconds, const QString& callerText)
{
    // fmSettings may be null; caller ID then counts as off.
    const bool callerId = fmSettings && fmSettings->cbCallerID;
    TRecordingRow row;
    row.Id = recordings_.NewKey();
    row.Start = startTime;
    row.Seconds = seconds;
    // The comment is stored as one blank rather than empty; EnterRow does the same for an empty
    // Comment.
    row.Comment = callerId && !callerText.isEmpty() ? callerText : QStringLiteral(" ");
    row.FolderId = CurrentFolderId();
    EnterRow(row);
}

bool TCatalogue::HasRecording(const QString& id)
{
    return recordings_.KeyInTable(id);
}

void TCatalogue::EnterRow(const TRecordingRow& row)
{
    // A negative duration is stored as zero.
    const qint64 seconds = std::max<qint64>(0, row.Seconds);
    TCatalogueTable& r = recordings_;
    // Entered already (a kill came between the row and what followed it).
    if (!HasRecording(row.Id)) {
        QString folder = row.FolderId;
        // If the folder was deleted meanwhile, the row goes to the current folder, which is the
        // empty text when no folder is current.
        if (!HasFolder(folder)) folder = CurrentFolderId();
        r.Append();
        r.SetFieldValue(QStringLiteral("Id"), row.Id);
        // Rows entered here always get channel 1.
        r.SetFieldValue(QStringLiteral("Channel"), 1);
        // The day and time the call started, whenever it ended.
        const QDate day = row.Start.date();
        r.SetFieldValue(QStringLiteral("DateS"), FormatShortDate(day));
        r.SetFieldValue(QStringLiteral("TimeS"), FormatTime(row.Start.time()));
        // The stamp is written beside the locale texts, so the file name can later be rebuilt
        // without parsing them.
        r.SetFieldValue(kFileStamp, QDateTime(day, row.Start.time()).toString(kStampFormat));
        r.SetFieldValue(QStringLiteral("FolderID"), folder);
        r.SetFieldValue(QStringLiteral("Duration"), FormatDuration(seconds));
        r.SetFieldValue(QStringLiteral("Comment"), row.Comment.isEmpty() ? QStringLiteral(" ") : row.Comment);
        r.Post();
        SaveTable(r);
        // A row of another folder than the one shown leaves the list.
        if (folder != r.RangeValue()) r.Refresh();
    }
    // Locate finds only loaded rows, so a row in a folder that is not shown is not found. Its file
    // name is then built from the row's own start time and channel 1.
    if (!r.Locate(QStringLiteral("Id"), row.Id)) {
        CurrentFileName = RecordingFileNameFor(1, row.Start.date(), row.Start.time());
        return;
    }
    CurrentFileName = RecordingFileName();
}

bool TCatalogue::HasFolder(const QString& folderId) const
{
    // A linear scan of the loaded folder rows; since the folders table has no range, this covers
    // every folder.
    const int field = folders_.FieldIndex(QStringLiteral("FolderID"));
    for (int i = 0; i < folders_.RecordCount(); ++i) {
        if (folders_.Value(i, field).toString() == folderId) return true;
    }
    return false;
}

QString TCatalogue::RecordingFileName() const
{
    const TCatalogueTable& r = recordings_;
    if (r.CurrentRow() < 0) return QString();
    const int channel = r.FieldValue(QStringLiteral("Channel")).toInt();
    // A valid stamp is preferred. Only rows whose stamp is empty or unreadable fall back to
    // parsing DateS and TimeS, which can throw.
    const QDateTime stamp = QDateTime::fromString(r.FieldText(kFileStamp), kStampFormat);
    if (stamp.isValid()) return RecordingFileNameFor(channel, stamp.date(), stamp.time());
    // A row no reading could be told for: as the user's formats read it.
    const QDate date = ParseShortDate(r.FieldText(QStringLiteral("DateS")));
    const QTime time = ParseTime(r.FieldText(QStringLiteral("TimeS")));
    return RecordingFileNameFor(channel, date, time);
}

void TCatalogue::StampOlderRows()
{
    TCatalogueTable& r = recordings_;
    const int stampField = r.FieldIndex(kFileStamp);
    const int channelField = r.FieldIndex(QStringLiteral("Channel"));
    const auto rows = r.AllRows();
    std::vector<qint64> ids;
    std::vector<TRowTexts> texts;
    QSet<QString> files;
    const QDir storage(StorageDir());
    // Base names of the WAV files in the storage folder ("X.wav" becomes "X"), so they compare
    // directly with RecordingFileNameFor results.
    for (const QString& file : storage.entryList({QStringLiteral("*.wav")}, QDir::Files)) files.insert(file.chopped(4));
    for (const auto& [id, values] : rows) {
        const QDateTime stamp = QDateTime::fromString(values[stampField].toString(), kStampFormat);
        const int channel = values[channelField].toInt();
        // A file another row is already led to is no candidate.
        if (stamp.isValid()) {
            files.remove(RecordingFileNameFor(channel, stamp.date(), stamp.time()));
            continue;
        }
        ids.push_back(id);
        // Identifiers of ours tell when the row was added: the day its call ended.
        texts.push_back({values[r.FieldIndex(QStringLiteral("DateS"))].toString(),
                         values[r.FieldIndex(QStringLiteral("TimeS"))].toString(), channel,
                         UniqueIdTime(values[r.FieldIndex(QStringLiteral("Id"))].toString()).date()});
    }
    // Nothing to do when every row already has a valid stamp.
    if (ids.empty()) return;
    // Gets each unstamped row's texts, every format to try and the files not claimed by a stamped
    // row; an invalid result leaves that row unstamped.
    const std::vector<QDateTime> stamps = ResolveRowStamps(texts, AllCatalogueFormats(), files);
    {
        // Inside the batch SetValueOfRow skips its own per-row Refresh, so a single Refresh
        // follows the commit.
        TCatalogueBatch batch(r);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (stamps[i].isValid()) r.SetValueOfRow(ids[i], kFileStamp, stamps[i].toString(kStampFormat));
        }
        batch.Commit();
    }
    r.Refresh();
}

void TCatalogue::MigrateLegacyFile()
{
    // The Id of the current recording row is the name the older rule gave its file.
    const QString id = recordings_.FieldText(QStringLiteral("Id"));
    // An identifier is a name in the storage folder, never a path out of it.
    if (id.isEmpty() || id.contains(QLatin1Char('/')) || id == QLatin1String("..")) return;
    const QString legacy = Wav(id);
    // Renamed in the folder that holds it. A refused rename (the new name
    // taken, for one) leaves both files alone.
    if (QFile::exists(legacy))
        QFile::rename(legacy, QFileInfo(legacy).path() + QLatin1Char('/') + RecordingFileName() + QStringLiteral(".wav"));
}

QString TCatalogue::RecordingPath() const
{
    return Wav(RecordingFileName());
}

QString TCatalogue::PrepareRecordingFile()
{
    // RecordingFileName runs first, so a row whose date no longer parses throws before any rename
    // is tried.
    CurrentFileName = RecordingFileName();
    MigrateLegacyFile();
    return Wav(CurrentFileName);
}

QStringList TCatalogue::RecordingFilesIn(const QString& folder)
{
    TCatalogueTable& r = recordings_;
    const int stampField = r.FieldIndex(kFileStamp);
    const int channelField = r.FieldIndex(QStringLiteral("Channel"));
    const int idField = r.FieldIndex(QStringLiteral("Id"));
    const int dateField = r.FieldIndex(QStringLiteral("DateS"));
    const int timeField = r.FieldIndex(QStringLiteral("TimeS"));
    const QDir dir(folder);
    QStringList files;
    // Reads every row in the file, not only the shown folder; each row can offer its current name
    // and its older Id-based name.
    for (const auto& [rowId, values] : r.AllRows()) {
        QStringList names;
        const int channel = values[channelField].toInt();
        const QDateTime stamp = QDateTime::fromString(values[stampField].toString(), kStampFormat);
        if (stamp.isValid()) {
            names << RecordingFileNameFor(channel, stamp.date(), stamp.time());
        } else {
            try {
                names << RecordingFileNameFor(channel, ParseShortDate(values[dateField].toString()),
                                              ParseTime(values[timeField].toString()));
            } catch (const std::exception&) {
                // No name can be told for it: its file stays where it is.
            }
        }
        const QString id = values[idField].toString();
        if (!id.isEmpty() && !id.contains(QLatin1Char('/'))) names << id;
        for (const QString& name : names) {
            const QString file = name + QStringLiteral(".wav");
            // Each file is listed once, and only when it exists in `folder`. For example, a row
            // with name N and Id I, where only I.wav exists, adds just "I.wav".
            if (!files.contains(file) && QFileInfo(dir.filePath(file)).isFile()) files << file;
        }
    }
    return files;
}

std::vector<TRecordingFile> TCatalogue::RecordingFiles()
{
    TCatalogueTable& r = recordings_;
    const int stampField = r.FieldIndex(kFileStamp);
    const int channelField = r.FieldIndex(QStringLiteral("Channel"));
    const int idField = r.FieldIndex(QStringLiteral("Id"));
    const int folderField = r.FieldIndex(kFolderId);
    const int dateField = r.FieldIndex(QStringLiteral("DateS"));
    const int timeField = r.FieldIndex(QStringLiteral("TimeS"));
    std::vector<TRecordingFile> out;
    for (const auto& [rowId, values] : r.AllRows()) {
        TRecordingFile f;
        f.Id = values[idField].toString();
        f.FolderId = values[folderField].toString();
        // The stamp is tried first, then the locale texts; a row readable by neither keeps an
        // invalid Start and an empty Path.
        f.Start = QDateTime::fromString(values[stampField].toString(), kStampFormat);
        if (!f.Start.isValid()) {
            try {
                f.Start = QDateTime(ParseShortDate(values[dateField].toString()),
                                    ParseTime(values[timeField].toString()));
            } catch (const std::exception&) {
                f.Start = QDateTime();
            }
        }
        if (f.Start.isValid()) {
            f.Path = Wav(RecordingFileNameFor(values[channelField].toInt(), f.Start.date(), f.Start.time()));
            // Still under the older name (its "Id") until it is next used.
            if (!QFileInfo::exists(f.Path) && !f.Id.isEmpty() && !f.Id.contains(QLatin1Char('/')) &&
                QFileInfo::exists(Wav(f.Id)))
                f.Path = Wav(f.Id);
        }
        out.push_back(std::move(f));
    }
    return out;
}

bool TCatalogue::DeleteRecording(const TRecordingFile& recording)
{
    const QString shownFolder = CurrentFolderId();
    const QString shownRow = recordings_.CurrentRow() >= 0 ? recordings_.FieldText(QStringLiteral("Id")) : QString();
    // Whatever happens, the user goes on seeing the folder and row shown before.
    struct TShownAgain {
        TCatalogue& c;
        const QString& folder;
        const QString& row;
        ~TShownAgain()
        {
            if (!folder.isEmpty() && c.CurrentFolderId() != folder) c.LocateFolder(folder);
            if (!row.isEmpty()) c.recordings_.Locate(QStringLiteral("Id"), row);
        }
    } shownAgain{*this, shownFolder, shownRow};
    // Locating the folder re-ranges the recordings, so the row can be found by Id only after that.
    if (!LocateFolder(recording.FolderId) || !recordings_.Locate(QStringLiteral("Id"), recording.Id)) return false;
    // Delete runs DeletionHook first, so a throw there leaves the row in place.
    recordings_.Delete();
    return true;
}

void TCatalogue::SaveTable(TCatalogueTable& table)
{
    // Inside a batch, Flush commits and opens a new transaction; outside one, each Post has
    // already been written as its own statement.
    table.Flush();
}

QString TCatalogue::DeletionHook()
{
    // A date that no longer parses stops the deletion here, row and file kept.
    const QString file = PrepareRecordingFile();
    // Only files of our own storage folders are ever deleted.
    return InsideStorageDirs(file) ? file : QString();
}

}  // namespace qvr
