#include "library/catalogue/Catalogue.h"

#include "library/catalogue/FileAside.h"
#include "library/catalogue/RecordingNames.h"
#include "library/catalogue/UserFormats.h"
#include "profile/ProgramState.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "settings/SettingsStore.h"

#include <QFile>
#include <QFileInfo>

namespace qvr {

TCatalogue* Catalogue = nullptr;

const QString TCatalogue::kFoldersFile = QStringLiteral("Folders.d");
const QString TCatalogue::kRecordingsFile = QStringLiteral("Recordings.d");
const QString TCatalogue::kGeneral = QStringLiteral("General");

namespace {

TTableSchema FoldersSchema()
{
    TTableSchema s;
    s.Table = QStringLiteral("Folders");
    s.Fields = {{QStringLiteral("FolderID"), TFieldType::String, 20},
                {QStringLiteral("FolderName"), TFieldType::String, 100}};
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
                {QStringLiteral("Channel"), TFieldType::Integer, 0}};
    s.CreationOrder = {QStringLiteral("id"),    QStringLiteral("Channel"),  QStringLiteral("FolderId"),
                       QStringLiteral("DateS"), QStringLiteral("TimeS"),    QStringLiteral("Duration"),
                       QStringLiteral("Comment")};
    s.KeyField = QStringLiteral("Id");
    s.RangeField = QStringLiteral("FolderID");
    return s;
}

QString Wav(const QString& name)
{
    return StorageDir() + name + QStringLiteral(".wav");
}

}  // namespace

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

bool TCatalogue::OpenOrCreate(TCatalogueTable& table, const QString& name, TOpenReport& report)
{
    const QString path = table.FileName();
    if (QFileInfo::exists(path)) {
        if (table.Open()) return false;
        // Kept, under another name, for whoever wants to look into it; this
        // table starts again empty so the program stays usable.
        Prompts().ShowError(QStringLiteral("Can not open ") + name + QStringLiteral(" file. Restoring backup"));
        report.MovedAside << MoveFileAside(path, Clock().Now());
        if (QFileInfo::exists(path)) {
            throw ECatalogueError(
                QStringLiteral("%1 can not be opened nor moved aside: %2").arg(name, table.OpenError()).toStdString());
        }
    }
    table.Create();
    return true;
}

TCatalogue::TOpenReport TCatalogue::OpenCatalogue()
{
    TOpenReport report;
    OpenOrCreate(recordings_, kRecordingsFile, report);
    recordings_.First();
    if (OpenOrCreate(folders_, kFoldersFile, report)) {
        folders_.Append();
        folders_.SetFieldValue(QStringLiteral("FolderID"), folders_.NewKey());
        folders_.SetFieldValue(QStringLiteral("FolderName"), kGeneral);
        folders_.Post();
        SaveTable(folders_);
        report.FoldersCreated = true;
        report.GeneralFolderId = folders_.FieldText(QStringLiteral("FolderID"));
    }
    FollowFolder();
    return report;
}

void TCatalogue::FollowFolder()
{
    if (!folders_.Active() || !recordings_.Active()) return;
    const QString id = folders_.CurrentRow() >= 0 ? folders_.FieldText(QStringLiteral("FolderID")) : QString();
    if (id != recordings_.RangeValue()) recordings_.SetRange(id);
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
    seconds = std::max<qint64>(0, seconds);
    const bool callerId = fmSettings && fmSettings->cbCallerID;
    TCatalogueTable& r = recordings_;
    r.Append();
    r.SetFieldValue(QStringLiteral("Id"), r.NewKey());
    r.SetFieldValue(QStringLiteral("Channel"), 1);
    r.SetFieldValue(QStringLiteral("DateS"), FormatShortDate(startTime.addSecs(seconds).date()));
    r.SetFieldValue(QStringLiteral("TimeS"), FormatTime(startTime.time()));
    r.SetFieldValue(QStringLiteral("FolderID"), CurrentFolderId());
    r.SetFieldValue(QStringLiteral("Duration"), FormatDuration(seconds));
    r.SetFieldValue(QStringLiteral("Comment"), callerId && !callerText.isEmpty() ? callerText : QStringLiteral(" "));
    r.Post();
    SaveTable(r);
    CurrentFileName = RecordingFileName();
}

QString TCatalogue::RecordingFileName() const
{
    const TCatalogueTable& r = recordings_;
    if (r.CurrentRow() < 0) return QString();
    const QDate date = ParseShortDate(r.FieldText(QStringLiteral("DateS")));
    const QTime time = ParseTime(r.FieldText(QStringLiteral("TimeS")));
    return RecordingFileNameFor(r.FieldValue(QStringLiteral("Channel")).toInt(), date, time);
}

void TCatalogue::MigrateLegacyFile()
{
    const QString id = recordings_.FieldText(QStringLiteral("Id"));
    if (id.isEmpty()) return;
    const QString legacy = Wav(id);
    // A refused rename (the new name taken, for one) leaves both files alone.
    if (QFile::exists(legacy)) QFile::rename(legacy, Wav(RecordingFileName()));
}

QString TCatalogue::RecordingPath() const
{
    return Wav(RecordingFileName());
}

QString TCatalogue::PrepareRecordingFile()
{
    CurrentFileName = RecordingFileName();
    MigrateLegacyFile();
    return Wav(CurrentFileName);
}

void TCatalogue::SaveTable(TCatalogueTable& table)
{
    table.Flush();
}

QString TCatalogue::DeletionHook()
{
    // A date that no longer parses stops the deletion here, row and file kept.
    return PrepareRecordingFile();
}

}  // namespace qvr
