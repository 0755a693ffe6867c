#pragma once
// The catalogue of recordings: the folders table (Folders.d) and the
// recordings table (Recordings.d), bound master to detail on "FolderID", and
// the rules that lead from a recording's row to its WAV file in the storage
// folder. No widgets: the folder tree and the recording list show it.

#include "library/catalogue/CatalogueTable.h"
#include "library/catalogue/SelectedIds.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace qvr {

// The row of a finished recording, as it is entered.
struct TRecordingRow {
    QString Id;        // chosen before it is entered, so entering it twice is entering it once
    QDateTime Start;   // the call's start: its "DateS", "TimeS" and its file name
    qint64 Seconds = 0;
    QString Comment;   // as it goes into the row (empty: one blank)
    QString FolderId;  // a folder gone meanwhile: the current one
};

// A catalogued recording as a whole-catalogue survey sees it (retention).
struct TRecordingFile {
    QString Id;
    QString FolderId;
    QDateTime Start;  // invalid when its date no longer reads
    QString Path;     // its WAV file, which may be missing
};

class TCatalogue : public QObject {
    Q_OBJECT
public:
    // The tables' files in the program folder AppDir.
    explicit TCatalogue(QObject* parent = nullptr);
    ~TCatalogue() override;

    struct TOpenReport {
        // Folders.d was made new: it holds only "General" (GeneralFolderId).
        bool FoldersCreated = false;
        QString GeneralFolderId;
        // Damaged table files, each moved aside under the name given here.
        QStringList MovedAside;
        // What became of them, for the log.
        QStringList LogLines;
        // What the user is told about them, in order, once the library is
        // open (error boxes).
        QStringList Messages;
    };

    // Opens both tables, or makes each one new when its file does not exist.
    // A damaged file (not a database, corrupt, the wrong schema) is reported
    // in Messages ("Can not open " + file name + " file. Restoring backup",
    // and where it is kept), renamed aside, never deleted; its table starts
    // afresh with the rows that can still be read from it. Any other failure (locked,
    // refused, no space) and a damaged file that cannot be moved aside throw
    // ECatalogueError naming the file and the reason: the file is left alone.
    TOpenReport OpenCatalogue();

    TCatalogueTable& Folders() { return folders_; }
    TCatalogueTable& Recordings() { return recordings_; }

    // The row of a finished recording, appended to the current folder:
    // "DateS" and "TimeS" are the day and time it started, "Comment" the
    // caller's text when caller ID is on (else one blank). Sets
    // CurrentFileName to the new row's file name.
    void AddRecording(const QDateTime& startTime, qint64 seconds, const QString& callerText);
    // Appends `row` unless a row with its "Id" exists; either way that row
    // becomes current and CurrentFileName its file name.
    void EnterRow(const TRecordingRow& row);
    bool HasRecording(const QString& id);

    // The file name (no folder, no extension) of the current recording row;
    // throws EConvertError when its date or time no longer parses with the
    // user's formats, and gives an empty name when there is no current row.
    QString RecordingFileName() const;
    // Renames the current row's file from the older rule (named after its
    // "Id") to the current one, where such a file exists.
    void MigrateLegacyFile();
    // StorageDir() + RecordingFileName() + ".wav".
    QString RecordingPath() const;
    // What every user of a row's file does first: CurrentFileName :=
    // RecordingFileName(), MigrateLegacyFile(); returns the file's path.
    QString PrepareRecordingFile();

    // The files (names with ".wav") in `folder` that belong to rows of the
    // catalogue, in any folder of the tree, under the current or the older
    // naming rule.
    QStringList RecordingFilesIn(const QString& folder);

    // Every recording of every folder, in stored order, with its file.
    std::vector<TRecordingFile> RecordingFiles();
    // Deletes the recording's row and then its file exactly as "Delete..."
    // does, in whichever folder it is; the folder and row shown before stay
    // shown. False when the row is gone; a row whose file cannot be told
    // throws, row and file kept.
    bool DeleteRecording(const TRecordingFile& recording);

    // Posts a pending change and writes the table through to its file.
    void SaveTable(TCatalogueTable& table);

    // Recordings whose folder has no row (its table started afresh, its
    // tree file was lost) could not be reached: they are moved into one
    // folder made for them, kRecovered. Returns its "FolderID", or an empty
    // text when every recording has its folder.
    QString AdoptOrphanRecordings();

    // Makes the folder row with `folderId` current (and with it the
    // recordings of that folder); false, nothing moved, when there is none.
    bool LocateFolder(const QString& folderId);
    QString CurrentFolderId() const;

    // File name of the recording most recently prepared for a file operation.
    QString CurrentFileName;
    // The recordings marked in the list.
    TSelectedIds SelectedIds;
    // Off from the start of a recording until its row has been added: the
    // list then leaves its actions alone.
    bool GridEventsEnabled = true;

    // Runs the recordings' change handler by hand (after a recording, when
    // GridEventsEnabled is on again): the list updates its actions.
    void RunDataChange() { emit DataChanged(); }

    static const QString kFoldersFile;     // "Folders.d"
    static const QString kRecordingsFile;  // "Recordings.d"
    static const QString kGeneral;         // "General"
    static const QString kRecovered;       // "Recovered recordings"
    static const QString kFolderId;        // "FolderID": a folder's key, and a recording's folder

signals:
    // The recordings table changed or moved to another row.
    void DataChanged();

private:
    bool OpenOrCreate(TCatalogueTable& table, const QString& name, TOpenReport& report);
    // Gives each row written before rows kept their file's date and time
    // the date and time its texts were written for.
    void StampOlderRows();
    void FollowFolder();
    QString DeletionHook();
    bool HasFolder(const QString& folderId) const;

    TCatalogueTable folders_;
    TCatalogueTable recordings_;
};

// The catalogue of the running program (owned by the main window's library).
extern TCatalogue* Catalogue;

}  // namespace qvr
