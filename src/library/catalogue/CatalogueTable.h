#pragma once
// One table of the catalogue, kept in its own SQLite database file, seen the
// way the library works with it: a range limits the rows to those whose link
// field holds one value (the recordings of one folder), a cursor moves over
// them in stored order, and Append / Edit / Post / Delete change them. Every
// change is committed to the file at once; a batch groups the changes of one
// operation into fewer commits.

#include <QMultiHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QSqlQuery;

namespace qvr {

// The file system or SQLite refused a read or a write of a table.
class ECatalogueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file itself is damaged: not a database, corrupt inside, or not
// holding the table with its fields.
class ECatalogueDamaged : public ECatalogueError {
public:
    using ECatalogueError::ECatalogueError;
};

enum class TFieldType { String, Integer };

struct TFieldDef {
    QString Name;
    TFieldType Type = TFieldType::String;
    int Width = 0;  // characters; longer texts are cut, as a fixed-width field does
    // Added by a later version: a file without it gets it, empty, when opened.
    bool Added = false;
};

struct TTableSchema {
    QString Table;                  // the table's name inside its file
    std::vector<TFieldDef> Fields;  // the order rows are read and shown in
    QStringList CreationOrder;      // the field names as a new file declares them, in that order
    QString KeyField;               // identifier: fresh values and fast Locate
    QString RangeField;             // master-detail link; empty: every row
};

class TCatalogueTable : public QObject {
    Q_OBJECT
public:
    enum class TState { Inactive, Browse, Edit, Insert };

    TCatalogueTable(QString fileName, TTableSchema schema, QObject* parent = nullptr);
    ~TCatalogueTable() override;

    const QString& FileName() const { return fileName_; }
    const TTableSchema& Schema() const { return schema_; }
    TState State() const { return state_; }
    bool Active() const { return state_ != TState::Inactive; }
    // Why the last Open failed, and how: a damaged file (not a database,
    // corrupt inside, the wrong schema) or one out of reach for now (locked
    // by another program, refused by the system, no space to open it).
    enum class TOpenFailure { None, Damaged, Unavailable };
    const QString& OpenError() const { return openError_; }
    TOpenFailure OpenFailure() const { return openFailure_; }

    // Opens the existing file after a quick check of its pages; false, with
    // the table left closed, when it cannot (see OpenFailure). A file found
    // damaged is left exactly as it was.
    bool Open();
    // Appends the rows that can still be read from the table in `file` (a
    // damaged copy of this table's file), in their stored order; returns how
    // many. Reading stops at the first damaged page.
    int CopyRowsFrom(const QString& file);
    // Makes a new file holding the empty table and opens it.
    void Create();
    // Posts a pending change, folds the write-ahead log into the file and
    // closes it, so that a closed table is one self-contained file.
    void Close();

    // Master-detail: only rows whose RangeField equals `value`, re-read.
    void SetRange(const QString& value);
    const QString& RangeValue() const { return range_; }
    // Re-reads the rows of the range; the current row stays where it was.
    void Refresh();

    // Cursor over the rows of the range, in stored order.
    int RecordCount() const { return static_cast<int>(rows_.size()); }
    int CurrentRow() const { return current_; }  // from 0; -1 when there are no rows
    int RecNo() const { return current_ + 1; }   // from 1; 0 when there are no rows
    void SetRecNo(int recNo) { MoveTo(recNo - 1); }
    void MoveTo(int row);  // clamped to the rows there are
    void First();
    void Last();
    void Next();
    void Prior();
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    // Makes the first row whose `field` equals `value` current; false (and
    // the cursor unmoved) when there is none.
    bool Locate(const QString& field, const QVariant& value);

    // Field values, by name without regard to case.
    int FieldIndex(const QString& name) const;
    // The current row's value, or the pending one while editing.
    QVariant FieldValue(const QString& name) const;
    QString FieldText(const QString& name) const { return FieldValue(name).toString(); }
    QVariant Value(int row, int field) const;

    // Editing: Append or Edit, set values, Post (or Cancel).
    void Append();
    void Edit();
    void SetFieldValue(const QString& name, const QVariant& value);
    void Post();
    void Cancel();
    // Deletes the current row; the next one becomes current.
    void Delete();

    // A fresh value for the key field that no row of the table holds.
    QString NewKey();
    // Whether any row of the table, in any range, holds `key`.
    bool KeyInTable(const QString& key);

    // Over the whole table, whatever the range: every distinct value of
    // `field`; setting `field` to `to` wherever it holds `from`; every row
    // with its row id; setting `field` of the row with that id. The rows of
    // the range are read again after a change (at once or, in a batch, by
    // the caller's Refresh).
    QStringList DistinctValues(const QString& field);
    bool AnyEmpty(const QString& field);
    void ReplaceValues(const QString& field, const QString& from, const QString& to);
    std::vector<std::pair<qint64, QVector<QVariant>>> AllRows();
    void SetValueOfRow(qint64 rowId, const QString& field, const QVariant& value);

    // Changes made between BeginBatch and the matching EndBatch are committed
    // together at the end, or at a Flush in between.
    void BeginBatch();
    void EndBatch();
    // Posts a pending change and commits what the batch holds so far.
    void Flush();

    // Walking many rows: row-level signals are held back and the views are
    // reset once at the end.
    void DisableControls();
    void EnableControls();

    // Runs before every deletion of a row and may throw to keep the row. It
    // returns a file that belongs to the row (or nothing); that file is
    // deleted once the row's deletion is committed, so no row is ever left
    // pointing at a file already gone.
    std::function<QString()> RowDeletionHook;

signals:
    void AboutToReset();
    void Reset();
    void AboutToInsert(int row);
    void Inserted(int row);
    void AboutToRemove(int row);
    void Removed(int row);
    void RowChanged(int row);
    // The cursor moved to another row.
    void CurrentChanged();
    // Data or cursor changed: the data source's change event.
    void DataChanged();

private:
    struct TRow {
        qint64 RowId = 0;
        QVector<QVariant> Values;
    };

    void Connect();
    QStringList Columns();
    void CheckSchemaAndPages();
    void UseWriteAheadLog();
    void AddMissingFields();
    // The index of `field` for a query over the whole table, in browse mode.
    int QueryField(const QString& field);
    void PrepareStatements();
    void Load();
    // Load between AboutToReset and Reset (the caller emits Reset on success).
    void Reload();
    QVector<QVariant> BlankValues() const;
    QVariant Fitted(int field, const QVariant& value) const;
    int PositionOfRowId(qint64 rowId) const;
    bool KeyExists(const QString& key);
    void CheckActive() const;
    void CheckBrowseMode();
    void Exec(QSqlQuery& query, const char* what);
    void ExecOrDrop(QSqlQuery& query, const char* what);
    void ExecText(const QString& sql, const char* what);
    void Commit();
    void RemoveFiles();
    void Moved();
    bool Quiet() const { return controlsDisabled_ > 0; }
    void IndexKey(const TRow& row);
    void UnindexKey(const TRow& row);

    QString fileName_;
    TTableSchema schema_;
    QString connection_;
    QSqlDatabase db_;
    std::unique_ptr<QSqlQuery> insert_;
    std::unique_ptr<QSqlQuery> update_;
    std::unique_ptr<QSqlQuery> delete_;
    std::unique_ptr<QSqlQuery> keyExists_;
    TState state_ = TState::Inactive;
    QString openError_;
    TOpenFailure openFailure_ = TOpenFailure::None;
    QString range_;
    std::vector<TRow> rows_;
    QMultiHash<QString, qint64> keyIndex_;  // key value -> row ids in the range
    int keyField_ = -1;
    int rangeField_ = -1;
    int current_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    QVector<QVariant> buffer_;
    int batchDepth_ = 0;
    int controlsDisabled_ = 0;
    QStringList pendingRemovals_;
};

// Holds a table's row-level signals back while it lives (DisableControls).
class TControlsDisabled {
public:
    explicit TControlsDisabled(TCatalogueTable& table) : table_(table) { table_.DisableControls(); }
    ~TControlsDisabled() { table_.EnableControls(); }
    TControlsDisabled(const TControlsDisabled&) = delete;
    TControlsDisabled& operator=(const TControlsDisabled&) = delete;

private:
    TCatalogueTable& table_;
};

// Groups the changes of one operation into one commit. Whatever happens,
// the changes made so far are committed when it goes out of scope: each of
// them stands on its own, as if it had been committed at once.
class TCatalogueBatch {
public:
    explicit TCatalogueBatch(TCatalogueTable& table) : table_(table) { table_.BeginBatch(); }
    ~TCatalogueBatch();
    TCatalogueBatch(const TCatalogueBatch&) = delete;
    TCatalogueBatch& operator=(const TCatalogueBatch&) = delete;

    // The normal end: commits, and throws when the commit fails.
    void Commit();

private:
    TCatalogueTable& table_;
    bool done_ = false;
};

}  // namespace qvr
