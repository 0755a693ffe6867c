/*
 * Keeps one table of a SQLite file in memory, as rows in rowid order, optionally limited to rows
 * whose range field equals a range value. It holds a cursor, an edit buffer and a key index, and
 * writes each change straight to the file through prepared statements. Open checks the file's
 * columns and pages before writing anything and sorts failures into damage or unavailability;
 * Create builds a new file. Navigation, editing and queries check that one of them succeeded.
 * Append or Edit fill buffer_, SetFieldValue fits values to their field, and Post writes the row
 * and updates memory, emitting model signals unless the table is quiet. Batches nest by depth
 * inside one transaction, and files named by RowDeletionHook are removed only once their deletion
 * is committed.
 */
#include "library/catalogue/CatalogueTable.h"

#include "library/catalogue/UniqueId.h"
#include "platform/Clock.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace qvr {

namespace {

// Gives each table object its own connection name, because Qt registers QSqlDatabase connections
// globally by name.
int connectionSerial = 0;

// Field names match case-insensitively everywhere, so the spellings in a schema and the stored
// column names may differ in case.
bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// SQLite's primary result codes that mean the file itself is damaged.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

bool IsDamage(const QSqlError& error)
{
    bool ok = false;
    // A native code that is not a number makes ok false, which counts as no damage. For example,
    // the extended code 267 masks to 11, which counts as corrupt.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;  // extended codes carry it in the low byte
    return ok && (code == kSqliteCorrupt || code == kSqliteNotADatabase);
}

// SQLite's own words; the driver's ("Unable to execute statement") add nothing.
QString Reason(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

[[noreturn]] void Raise(const QSqlError& error, const QString& text)
{
    // ECatalogueDamaged is what Open turns into TOpenFailure::Damaged; every other failure becomes
    // ECatalogueError.
    if (IsDamage(error)) throw ECatalogueDamaged(text.toStdString());
    throw ECatalogueError(text.toStdString());
}

// Table and field names come from the program's own schemas, never from
// outside; values always travel as bound parameters.
QString Quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Integers get no width, while strings become VARCHAR of their width (20 gives VARCHAR(20)). The
// name is passed separately so Create can use the CreationOrder spelling.
QString ColumnDefinition(const TFieldDef& f, const QString& name)
{
    return f.Type == TFieldType::Integer ? Quoted(name) + QStringLiteral(" INTEGER")
                                         : Quoted(name) + QStringLiteral(" VARCHAR(%1)").arg(f.Width);
}

}  // namespace

TCatalogueTable::TCatalogueTable(QString fileName, TTableSchema schema, QObject* parent)
    : QObject(parent), fileName_(std::move(fileName)), schema_(std::move(schema))
{
    // A name missing from Fields gives -1, which turns off key indexing or range filtering.
    keyField_ = schema_.KeyField.isEmpty() ? -1 : FieldIndex(schema_.KeyField);
    rangeField_ = schema_.RangeField.isEmpty() ? -1 : FieldIndex(schema_.RangeField);
    // The serial counts across all tables; for example, a Folders table made first gets
    // "qvr-catalogue-Folders-1".
    connection_ = QStringLiteral("qvr-catalogue-%1-%2").arg(schema_.Table).arg(++connectionSerial);
}

TCatalogueTable::~TCatalogueTable()
{
    try {
        Close();
    } catch (const std::exception&) {
        // Closing at exit: the last change was committed when it was made.
    }
}

int TCatalogueTable::FieldIndex(const QString& name) const
{
    for (size_t i = 0; i < schema_.Fields.size(); ++i) {
        if (SameName(schema_.Fields[i].Name, name)) return static_cast<int>(i);
    }
    return -1;
}

void TCatalogueTable::Exec(QSqlQuery& query, const char* what)
{
    if (query.exec()) return;
    // For example, the error reads "Recordings.d: reading failed: " followed by SQLite's reason.
    Raise(query.lastError(), QStringLiteral("%1: %2 failed: %3")
                                 .arg(QFileInfo(fileName_).fileName(), QLatin1String(what), Reason(query.lastError())));
}

void TCatalogueTable::ExecText(const QString& sql, const char* what)
{
    QSqlQuery q(db_);
    q.prepare(sql);
    Exec(q, what);
}

void TCatalogueTable::Connect()
{
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db_.setDatabaseName(fileName_);
    // A failed open is sorted into damage or not by the driver's native code, like any other
    // error.
    if (!db_.open()) Raise(db_.lastError(), Reason(db_.lastError()));
}

void TCatalogueTable::UseWriteAheadLog()
{
    // A write-ahead log commits with one flush to disk; FULL makes each
    // commit durable, not only safe from a crash of the program.
    QSqlQuery mode(db_);
    if (!mode.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) Raise(mode.lastError(), Reason(mode.lastError()));
    // SQLite answers with the journal mode actually in force; any answer other than wal is treated
    // as a file that cannot be written.
    if (!mode.next() || mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        throw ECatalogueError("the file can not be written");
    ExecText(QStringLiteral("PRAGMA synchronous=FULL"), "setting up");
}

QStringList TCatalogueTable::Columns()
{
    QSqlQuery info(db_);
    if (!info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(Quoted(schema_.Table))))
        Raise(info.lastError(), Reason(info.lastError()));
    QStringList columns;
    while (info.next()) columns << info.value(1).toString();
    return columns;
}

void TCatalogueTable::CheckSchemaAndPages()
{
    const QStringList columns = Columns();
    for (const TFieldDef& f : schema_.Fields) {
        // Only fields not marked Added are required; Added fields are created later by
        // AddMissingFields.
        if (!f.Added && !columns.contains(f.Name, Qt::CaseInsensitive))
            throw ECatalogueDamaged(QStringLiteral("no field %1 in table %2").arg(f.Name, schema_.Table).toStdString());
    }
    // Damage inside the file (a broken index page) would otherwise show only
    // when a recording is entered, with the call on the line.
    QSqlQuery check(db_);
    if (!check.exec(QStringLiteral("PRAGMA quick_check(1)"))) Raise(check.lastError(), Reason(check.lastError()));
    // quick_check(1) reports at most one problem, and an intact file answers exactly "ok".
    const QString verdict = check.next() ? check.value(0).toString().simplified() : QString();
    // An error can surface while stepping through the result even after exec succeeded, so
    // lastError is checked again.
    if (check.lastError().isValid()) Raise(check.lastError(), Reason(check.lastError()));
    if (verdict != QLatin1String("ok")) throw ECatalogueDamaged(("the file is damaged: " + verdict).toStdString());
}

void TCatalogueTable::AddMissingFields()
{
    // This runs after CheckSchemaAndPages, so only Added fields can be missing here; existing rows
    // get NULL in each new column.
    const QStringList columns = Columns();
    for (const TFieldDef& f : schema_.Fields) {
        if (columns.contains(f.Name, Qt::CaseInsensitive)) continue;
        ExecText(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(Quoted(schema_.Table), ColumnDefinition(f, f.Name)),
                 "adding a field");
    }
}

bool TCatalogueTable::Open()
{
    Close();
    openError_.clear();
    openFailure_ = TOpenFailure::None;
    try {
        const QFileInfo info(fileName_);
        // A missing, unreadable or unwritable file counts as unavailable, not damaged; a directory
        // at the path counts as damage.
        if (!info.exists()) throw ECatalogueError("the file does not exist");
        if (!info.isFile()) throw ECatalogueDamaged("it is not a file");
        if (!info.isReadable() || !info.isWritable()) throw ECatalogueError("permission denied");
        Connect();
        // Checked before anything is written, so a damaged file stays as it was.
        CheckSchemaAndPages();
        // WAL is switched on only after the checks have passed, since switching already writes to
        // the file.
        UseWriteAheadLog();
        AddMissingFields();
        // Older files of ours may lack the look-up indexes; they are no part
        // of the rows, only of finding them fast.
        for (const QString& field : {schema_.KeyField, schema_.RangeField}) {
            if (field.isEmpty()) continue;
            ExecText(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                         .arg(Quoted(schema_.Table + QLatin1Char('_') + field), Quoted(schema_.Table), Quoted(field)),
                     "indexing");
        }
        PrepareStatements();
        state_ = TState::Browse;
        Load();
        return true;
    } catch (const std::exception& e) {
        openError_ = QString::fromStdString(e.what());
        // The class of the exception decides the class of failure that OpenCatalogue acts on: only
        // ECatalogueDamaged leads to moving the file aside.
        openFailure_ = dynamic_cast<const ECatalogueDamaged*>(&e) ? TOpenFailure::Damaged : TOpenFailure::Unavailable;
        Close();
        return false;
    }
}

// Reads `file` read-only through a connection of its own and appends each row through Append and
// Post, fitting values to this schema's widths. Returns the number of rows copied, 0 when the file
// cannot be opened or selected from.
int TCatalogueTable::CopyRowsFrom(const QString& file)
{
    CheckBrowseMode();
    const QString connection = connection_ + QStringLiteral("-copy");
    int copied = 0;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        other.setDatabaseName(file);
        other.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (other.open()) {
            QStringList names;
            for (const TFieldDef& f : schema_.Fields) names << Quoted(f.Name);
            QSqlQuery rows(other);
            rows.setForwardOnly(true);
            // The table itself, not an index that may be what is broken.
            if (rows.exec(QStringLiteral("SELECT %1 FROM %2 NOT INDEXED ORDER BY rowid")
                              .arg(names.join(QStringLiteral(", ")), Quoted(schema_.Table)))) {
                // Views are held off while copying, and all the inserts form one transaction,
                // committed together.
                TControlsDisabled quiet(*this);
                TCatalogueBatch batch(*this);
                while (rows.next()) {
                    Append();
                    for (int i = 0; i < static_cast<int>(schema_.Fields.size()); ++i)
                        buffer_[i] = Fitted(i, rows.value(i));
                    Post();
                    ++copied;
                }
                batch.Commit();
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return copied;
}

void TCatalogueTable::Create()
{
    Close();
    // An existing file is never overwritten; the table and its indexes are created inside one
    // transaction.
    if (QFileInfo::exists(fileName_)) {
        throw ECatalogueError(QStringLiteral("%1 exists already").arg(QFileInfo(fileName_).fileName()).toStdString());
    }
    Connect();
    UseWriteAheadLog();
    QStringList defs;
    for (const QString& name : schema_.CreationOrder) {
        const int i = FieldIndex(name);
        defs << ColumnDefinition(schema_.Fields.at(i), name);
    }
    ExecText(QStringLiteral("BEGIN IMMEDIATE"), "creating");
    ExecText(QStringLiteral("CREATE TABLE %1 (%2)").arg(Quoted(schema_.Table), defs.join(QStringLiteral(", "))),
             "creating");
    for (const QString& field : {schema_.KeyField, schema_.RangeField}) {
        if (field.isEmpty()) continue;
        ExecText(QStringLiteral("CREATE INDEX %1 ON %2(%3)")
                     .arg(Quoted(schema_.Table + QLatin1Char('_') + field), Quoted(schema_.Table), Quoted(field)),
                 "creating");
    }
    ExecText(QStringLiteral("COMMIT"), "creating");
    PrepareStatements();
    state_ = TState::Browse;
    Load();
}

void TCatalogueTable::Close()
{
    // A pending edit is posted and open batches are committed before closing, so closing never
    // silently drops a change; a failure there throws from Close.
    if (state_ == TState::Edit || state_ == TState::Insert) Post();
    while (batchDepth_ > 0) EndBatch();
    insert_.reset();
    update_.reset();
    delete_.reset();
    keyExists_.reset();
    if (db_.isOpen() && state_ != TState::Inactive) {
        QSqlQuery q(db_);
        // Checkpointing and returning to the DELETE journal fold the log back into the main file,
        // so the file stands on its own once closed.
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    state_ = TState::Inactive;
    if (db_.isValid()) {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
    }
    const bool hadRows = !rows_.empty();
    // Views hear of a reset only when rows were showing.
    if (hadRows && !Quiet()) emit AboutToReset();
    rows_.clear();
    keyIndex_.clear();
    current_ = -1;
    bof_ = eof_ = true;
    if (hadRows && !Quiet()) emit Reset();
}

void TCatalogueTable::PrepareStatements()
{
    QStringList names;
    QStringList marks;
    QStringList sets;
    for (const TFieldDef& f : schema_.Fields) {
        names << Quoted(f.Name);
        marks << QStringLiteral("?");
        sets << Quoted(f.Name) + QStringLiteral(" = ?");
    }
    const QString table = Quoted(schema_.Table);
    insert_ = std::make_unique<QSqlQuery>(db_);
    update_ = std::make_unique<QSqlQuery>(db_);
    delete_ = std::make_unique<QSqlQuery>(db_);
    keyExists_ = std::make_unique<QSqlQuery>(db_);
    // Values bind in Fields order, with the rowid last for the update; the key lookup is prepared
    // only when there is a key field.
    const bool ok =
        insert_->prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))) &&
        update_->prepare(
            QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, sets.join(QStringLiteral(", ")))) &&
        delete_->prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table)) &&
        (schema_.KeyField.isEmpty() ||
         keyExists_->prepare(
             QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(table, Quoted(schema_.KeyField))));
    if (!ok) throw ECatalogueError(insert_->lastError().text().toStdString());
}

// Loads without emitting signals, so callers send Reset. Integers become int and everything else
// text, and the cursor goes to the first row.
void TCatalogueTable::Load()
{
    QStringList names;
    for (const TFieldDef& f : schema_.Fields) names << Quoted(f.Name);
    QString sql =
        QStringLiteral("SELECT rowid, %1 FROM %2").arg(names.join(QStringLiteral(", ")), Quoted(schema_.Table));
    if (rangeField_ >= 0) sql += QStringLiteral(" WHERE %1 = ?").arg(Quoted(schema_.RangeField));
    sql += QStringLiteral(" ORDER BY rowid");
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(sql);
    // For example, a range of "" loads the rows whose range field holds empty text.
    if (rangeField_ >= 0) q.addBindValue(range_);
    Exec(q, "reading");
    rows_.clear();
    keyIndex_.clear();
    const int n = static_cast<int>(schema_.Fields.size());
    while (q.next()) {
        TRow row;
        row.RowId = q.value(0).toLongLong();
        row.Values.resize(n);
        for (int i = 0; i < n; ++i) {
            const QVariant v = q.value(i + 1);
            row.Values[i] =
                schema_.Fields[i].Type == TFieldType::Integer ? QVariant(v.toInt()) : QVariant(v.toString());
        }
        IndexKey(row);
        rows_.push_back(std::move(row));
    }
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
}

void TCatalogueTable::Reload()
{
    // AboutToReset is sent here and the matching Reset is left to the caller, except on failure,
    // where Reset is sent before rethrowing.
    if (!Quiet()) emit AboutToReset();
    try {
        Load();
    } catch (const std::exception&) {
        // The views see whatever was read before the failure.
        if (!Quiet()) emit Reset();
        throw;
    }
}

void TCatalogueTable::IndexKey(const TRow& row)
{
    // keyIndex_ may hold several rows under one key; UnindexKey removes only this row's pair.
    if (keyField_ >= 0) keyIndex_.insert(row.Values[keyField_].toString(), row.RowId);
}

void TCatalogueTable::UnindexKey(const TRow& row)
{
    if (keyField_ >= 0) keyIndex_.remove(row.Values[keyField_].toString(), row.RowId);
}

void TCatalogueTable::CheckActive() const
{
    if (state_ == TState::Inactive) {
        throw ECatalogueError(
            QStringLiteral("%1: the table is not open").arg(QFileInfo(fileName_).fileName()).toStdString());
    }
}

void TCatalogueTable::CheckBrowseMode()
{
    CheckActive();
    // Navigation and queries first post any pending edit, so moving away saves it.
    if (state_ != TState::Browse) Post();
}

void TCatalogueTable::SetRange(const QString& value)
{
    CheckBrowseMode();
    range_ = value;
    Reload();
    if (!Quiet()) {
        emit Reset();
        emit CurrentChanged();
        emit DataChanged();
    }
}

void TCatalogueTable::Refresh()
{
    CheckBrowseMode();
    // Keeps the same row by rowid if it is still loaded, otherwise the same position clamped. For
    // example, position 5 becomes 4 when only 5 rows remain, and no current row becomes row 0.
    const qint64 keep = current_ >= 0 ? rows_[current_].RowId : -1;
    const int keepRow = current_;
    Reload();
    const int at = PositionOfRowId(keep);
    if (!rows_.empty()) current_ = at >= 0 ? at : std::clamp(keepRow, 0, RecordCount() - 1);
    if (!Quiet()) {
        emit Reset();
        emit CurrentChanged();
        emit DataChanged();
    }
}

void TCatalogueTable::Moved()
{
    if (Quiet()) return;
    emit CurrentChanged();
    emit DataChanged();
}

void TCatalogueTable::MoveTo(int row)
{
    CheckBrowseMode();
    if (rows_.empty()) return;
    // An out-of-range row is clamped to the first or last row rather than refused.
    row = std::clamp(row, 0, RecordCount() - 1);
    bof_ = eof_ = false;
    if (row == current_) return;
    current_ = row;
    Moved();
}

void TCatalogueTable::First()
{
    CheckBrowseMode();
    const int before = current_;
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    // bof_ and eof_ are always set, but Moved fires only when the position changed.
    if (current_ != before) Moved();
}

void TCatalogueTable::Last()
{
    CheckBrowseMode();
    const int before = current_;
    current_ = RecordCount() - 1;
    eof_ = true;
    bof_ = rows_.empty();
    if (current_ != before) Moved();
}

void TCatalogueTable::Next()
{
    CheckBrowseMode();
    bof_ = false;
    if (current_ + 1 >= RecordCount()) {
        eof_ = true;
        return;
    }
    ++current_;
    eof_ = false;
    Moved();
}

void TCatalogueTable::Prior()
{
    CheckBrowseMode();
    eof_ = false;
    if (current_ <= 0) {
        bof_ = true;
        return;
    }
    --current_;
    bof_ = false;
    Moved();
}

int TCatalogueTable::PositionOfRowId(qint64 rowId) const
{
    // Rows are kept in stored order, which is the order of their row ids.
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), rowId,
                                     [](const TRow& r, qint64 id) { return r.RowId < id; });
    return it != rows_.end() && it->RowId == rowId ? static_cast<int>(it - rows_.begin()) : -1;
}

bool TCatalogueTable::Locate(const QString& field, const QVariant& value)
{
    CheckBrowseMode();
    const int f = FieldIndex(field);
    if (f < 0) return false;
    int found = -1;
    // Only loaded rows are searched, so with a range, rows of other ranges are never found.
    if (f == keyField_) {
        const QList<qint64> ids = keyIndex_.values(value.toString());
        // With duplicate keys, the row with the smallest rowid wins.
        if (!ids.isEmpty()) found = PositionOfRowId(*std::min_element(ids.begin(), ids.end()));
    } else {
        for (int i = 0; i < RecordCount(); ++i) {
            // The sought value is fitted to the field's type and width first, the same way stored
            // values were.
            if (rows_[i].Values[f] == Fitted(f, value)) {
                found = i;
                break;
            }
        }
    }
    if (found < 0) return false;
    bof_ = eof_ = false;
    if (found != current_) {
        current_ = found;
        Moved();
    }
    return true;
}

QVariant TCatalogueTable::FieldValue(const QString& name) const
{
    const int f = FieldIndex(name);
    if (f < 0) return QVariant();
    // During Edit or Insert the buffer is read, so a value just set is seen before Post.
    if (state_ == TState::Edit || state_ == TState::Insert) return buffer_[f];
    return current_ >= 0 ? rows_[current_].Values[f] : QVariant();
}

QVariant TCatalogueTable::Value(int row, int field) const
{
    if (row < 0 || row >= RecordCount() || field < 0 || field >= static_cast<int>(schema_.Fields.size())) return {};
    return rows_[row].Values[field];
}

QVector<QVariant> TCatalogueTable::BlankValues() const
{
    QVector<QVariant> values;
    for (const TFieldDef& f : schema_.Fields)
        values << (f.Type == TFieldType::Integer ? QVariant(0) : QVariant(QString()));
    return values;
}

QVariant TCatalogueTable::Fitted(int field, const QVariant& value) const
{
    const TFieldDef& f = schema_.Fields[field];
    // Integers are converted, anything that is not a number becoming 0; texts are cut to the
    // width, so a 300-character comment keeps 255.
    if (f.Type == TFieldType::Integer) return value.toInt();
    return value.toString().left(f.Width);
}

void TCatalogueTable::Append()
{
    CheckBrowseMode();
    // The row exists only in the buffer until Post writes it.
    buffer_ = BlankValues();
    state_ = TState::Insert;
}

void TCatalogueTable::Edit()
{
    CheckBrowseMode();
    if (current_ < 0) throw ECatalogueError("There is no row to edit");
    buffer_ = rows_[current_].Values;
    state_ = TState::Edit;
}

void TCatalogueTable::SetFieldValue(const QString& name, const QVariant& value)
{
    if (state_ != TState::Edit && state_ != TState::Insert) throw ECatalogueError("The table is not being edited");
    const int f = FieldIndex(name);
    if (f < 0) throw ECatalogueError(QStringLiteral("Field '%1' not found").arg(name).toStdString());
    buffer_[f] = Fitted(f, value);
}

void TCatalogueTable::Post()
{
    // Outside Edit and Insert, Post does nothing. The file is written first, and memory, index and
    // signals change only after that succeeds.
    if (state_ == TState::Insert) {
        for (const QVariant& v : buffer_) insert_->addBindValue(v);
        ExecOrDrop(*insert_, "adding a row");
        TRow row;
        // SQLite gives a new row a rowid above those already in the table, so appending keeps
        // rows_ in rowid order. The row joins rows_ even when its range field differs from the
        // range; EnterRow in the catalogue refreshes for that case.
        row.RowId = insert_->lastInsertId().toLongLong();
        row.Values = buffer_;
        state_ = TState::Browse;
        const int at = RecordCount();
        if (!Quiet()) emit AboutToInsert(at);
        IndexKey(row);
        rows_.push_back(std::move(row));
        current_ = at;
        bof_ = eof_ = false;
        if (!Quiet()) {
            emit Inserted(at);
            emit CurrentChanged();
            emit DataChanged();
        }
    } else if (state_ == TState::Edit) {
        TRow& row = rows_[current_];
        for (const QVariant& v : buffer_) update_->addBindValue(v);
        update_->addBindValue(row.RowId);
        ExecOrDrop(*update_, "changing a row");
        UnindexKey(row);
        row.Values = buffer_;
        IndexKey(row);
        state_ = TState::Browse;
        if (!Quiet()) {
            emit RowChanged(current_);
            emit DataChanged();
        }
    }
}

void TCatalogueTable::ExecOrDrop(QSqlQuery& query, const char* what)
{
    // A change the file refused is dropped, never tried again by a later
    // operation: the caller was told it failed and acts on that (a row added
    // behind its back would be added a second time).
    try {
        Exec(query, what);
    } catch (const std::exception&) {
        Cancel();
        throw;
    }
}

void TCatalogueTable::Cancel()
{
    // Only the state is reset; buffer_ keeps its values until the next Append or Edit.
    if (state_ == TState::Edit || state_ == TState::Insert) state_ = TState::Browse;
}

void TCatalogueTable::Delete()
{
    CheckActive();
    // A pending edit is discarded, not posted.
    Cancel();
    if (current_ < 0) throw ECatalogueError("There is no row to delete");
    // The hook runs before the row is deleted, so a throw from it keeps the row. Its file is
    // queued only after the DELETE succeeds.
    const QString file = RowDeletionHook ? RowDeletionHook() : QString();
    const int at = current_;
    delete_->addBindValue(rows_[at].RowId);
    Exec(*delete_, "deleting a row");
    if (!file.isEmpty()) pendingRemovals_ << file;
    if (!Quiet()) emit AboutToRemove(at);
    UnindexKey(rows_[at]);
    rows_.erase(rows_.begin() + at);
    // The cursor keeps its position, or moves to the new last row; deleting the last of 3 rows
    // leaves row 1 current.
    current_ = rows_.empty() ? -1 : std::min(at, RecordCount() - 1);
    bof_ = eof_ = false;
    if (rows_.empty()) bof_ = eof_ = true;
    if (!Quiet()) {
        emit Removed(at);
        emit CurrentChanged();
        emit DataChanged();
    }
    // Outside a batch the file goes at once; inside one it waits for the commit.
    if (batchDepth_ == 0) RemoveFiles();
}

void TCatalogueTable::RemoveFiles()
{
    // A file the file system refuses to delete stays; the row is gone anyway.
    for (const QString& file : std::as_const(pendingRemovals_)) {
        if (QFile::exists(file)) QFile::remove(file);
    }
    pendingRemovals_.clear();
}

bool TCatalogueTable::KeyExists(const QString& key)
{
    keyExists_->addBindValue(key);
    Exec(*keyExists_, "looking up an identifier");
    // Checks the file, not rows_, so the keys of rows outside the current range count too. finish
    // frees the statement for its next use.
    const bool found = keyExists_->next();
    keyExists_->finish();
    return found;
}

bool TCatalogueTable::KeyInTable(const QString& key)
{
    CheckActive();
    return KeyExists(key);
}

QString TCatalogueTable::NewKey()
{
    CheckActive();
    static quint32 counter = 0;
    for (;;) {
        // The counter is shared by every table and changes with each try, so every attempt hands
        // MakeUniqueId a new pair; a key found in the file is skipped.
        const QString key = MakeUniqueId(Clock().Now(), counter++);
        if (!KeyExists(key)) return key;
    }
}

int TCatalogueTable::QueryField(const QString& field)
{
    // Posts any pending edit, then resolves the name or throws.
    CheckBrowseMode();
    const int f = FieldIndex(field);
    if (f < 0) throw ECatalogueError(QStringLiteral("Field '%1' not found").arg(field).toStdString());
    return f;
}

QStringList TCatalogueTable::DistinctValues(const QString& field)
{
    const int f = QueryField(field);
    const QString name = Quoted(schema_.Fields[f].Name);
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    // Covers the whole file, whatever the range.
    q.prepare(QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(name, Quoted(schema_.Table)));
    Exec(q, "reading");
    QStringList values;
    while (q.next()) values << q.value(0).toString();
    return values;
}

bool TCatalogueTable::AnyEmpty(const QString& field)
{
    const int f = QueryField(field);
    const QString name = Quoted(schema_.Fields[f].Name);
    QSqlQuery q(db_);
    // True when any row of the file holds NULL or empty text in the field.
    q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NULL OR %2 = '' LIMIT 1").arg(Quoted(schema_.Table), name));
    Exec(q, "reading");
    return q.next();
}

void TCatalogueTable::ReplaceValues(const QString& field, const QString& from, const QString& to)
{
    const int f = QueryField(field);
    const QString name = Quoted(schema_.Fields[f].Name);
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(Quoted(schema_.Table), name));
    // Both values are fitted to the field's width, so they match what Post stored.
    q.addBindValue(Fitted(f, to));
    q.addBindValue(Fitted(f, from));
    Exec(q, "changing rows");
    Refresh();
}

std::vector<std::pair<qint64, QVector<QVariant>>> TCatalogueTable::AllRows()
{
    // Covers the whole file, whatever the range; values are fitted like stored ones and paired
    // with their rowid, in Fields order.
    CheckBrowseMode();
    QStringList names;
    for (const TFieldDef& f : schema_.Fields) names << Quoted(f.Name);
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid")
                  .arg(names.join(QStringLiteral(", ")), Quoted(schema_.Table)));
    Exec(q, "reading");
    std::vector<std::pair<qint64, QVector<QVariant>>> rows;
    const int n = static_cast<int>(schema_.Fields.size());
    while (q.next()) {
        QVector<QVariant> values(n);
        for (int i = 0; i < n; ++i) values[i] = Fitted(i, q.value(i + 1));
        rows.emplace_back(q.value(0).toLongLong(), std::move(values));
    }
    return rows;
}

void TCatalogueTable::SetValueOfRow(qint64 rowId, const QString& field, const QVariant& value)
{
    const int f = QueryField(field);
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                  .arg(Quoted(schema_.Table), Quoted(schema_.Fields[f].Name)));
    q.addBindValue(Fitted(f, value));
    q.addBindValue(rowId);
    Exec(q, "changing a row");
    // Inside a batch the caller refreshes once afterwards.
    if (batchDepth_ == 0) Refresh();
}

void TCatalogueTable::BeginBatch()
{
    CheckActive();
    // Only the outermost level opens a transaction; IMMEDIATE takes the write lock at once.
    if (batchDepth_++ == 0) ExecText(QStringLiteral("BEGIN IMMEDIATE"), "starting a batch");
}

void TCatalogueTable::Commit()
{
    QSqlQuery commit(db_);
    if (commit.exec(QStringLiteral("COMMIT"))) {
        // Files queued by deletions go only after COMMIT has succeeded.
        RemoveFiles();
        return;
    }
    // Nothing of the batch reached the file: its rows stay, and so do
    // their files; the rows shown are read again from the file.
    const QString error = Reason(commit.lastError());
    QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
    pendingRemovals_.clear();
    // The depth drops to 0 because the rollback ended the transaction that every level shared.
    batchDepth_ = 0;
    Refresh();
    throw ECatalogueError(
        QStringLiteral("%1: writing to the file failed: %2").arg(QFileInfo(fileName_).fileName(), error).toStdString());
}

void TCatalogueTable::EndBatch()
{
    if (batchDepth_ == 0) return;
    // Only the end of the outermost level commits; ending with no batch open does nothing.
    if (--batchDepth_ > 0) return;
    Commit();
}

void TCatalogueTable::Flush()
{
    CheckActive();
    if (state_ != TState::Browse) Post();
    if (batchDepth_ > 0) {
        // Commits the batch's work so far, then opens a new transaction so the rest of the batch
        // and its final commit still have one.
        Commit();
        ExecText(QStringLiteral("BEGIN IMMEDIATE"), "starting a batch");
    }
}

void TCatalogueTable::DisableControls()
{
    // Calls nest: only the first disable sends AboutToReset, and only the matching last enable
    // sends Reset, CurrentChanged and DataChanged, so views reread once.
    if (controlsDisabled_++ == 0) emit AboutToReset();
}

void TCatalogueTable::EnableControls()
{
    if (controlsDisabled_ == 0 || --controlsDisabled_ > 0) return;
    emit Reset();
    emit CurrentChanged();
    emit DataChanged();
}

TCatalogueBatch::~TCatalogueBatch()
{
    if (done_) return;
    try {
        // A batch not committed explicitly is still ended here, which commits when it is the
        // outermost.
        table_.EndBatch();
    } catch (const std::exception&) {
        // Leaving through an error, and the commit failed as well: the file
        // keeps its state from before the batch and the rows were read again.
    }
}

void TCatalogueBatch::Commit()
{
    // done_ is set first, so the destructor does nothing even when EndBatch throws.
    done_ = true;
    table_.EndBatch();
}

}  // namespace qvr
