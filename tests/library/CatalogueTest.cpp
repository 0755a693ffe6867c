// The catalogue: creating and opening its two tables, entering a recording,
// leading a row to its file, deleting rows with their files, and keeping
// unreadable table files aside.

#include "CatalogueFixture.h"
#include "platform/FileAside.h"
#include "library/catalogue/RecordingNames.h"
#include "library/catalogue/UniqueId.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

using namespace qvr;
using namespace qvr::test;

namespace {

// Reads a table file through a connection of its own, as another program would.
class TOtherReader {
public:
    // Opened read-only on its own connection, the reader sees only what the catalogue has already
    // written to the file.
    explicit TOtherReader(const QString& path)
    {
        db_ = QSqlDatabase::addDatabase("QSQLITE", "other-reader");
        db_.setDatabaseName(path);
        db_.setConnectOptions("QSQLITE_OPEN_READONLY");
        ok_ = db_.open();
    }
    // The handle is released before removeDatabase, because Qt removes a connection cleanly only
    // when no QSqlDatabase still refers to it.
    ~TOtherReader()
    {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase("other-reader");
    }
    bool Ok() const { return ok_; }
    QStringList Column(const QString& sql)
    {
        QStringList out;
        QSqlQuery q(db_);
        // A failing statement returns its error text as the only entry, so the comparison shows
        // why it failed.
        if (!q.exec(sql)) return {"error: " + q.lastError().text()};
        while (q.next()) out << q.value(0).toString();
        return out;
    }

private:
    QSqlDatabase db_;
    bool ok_ = false;
};

class CatalogueTest : public CatalogueFixture {};

TEST_F(CatalogueTest, AFirstStartMakesBothTablesWithTheirSchemasAndOnlyGeneral)
{
    TCatalogue& c = Open();
    EXPECT_TRUE(QFile::exists(home_.File("Recordings.d")));
    EXPECT_TRUE(QFile::exists(home_.File("Folders.d")));
    // FoldersCreated tells that the Folders table was made on this start, which is when General is
    // added.
    EXPECT_TRUE(report_.FoldersCreated);
    ASSERT_EQ(c.Folders().RecordCount(), 1);
    EXPECT_EQ(c.Folders().FieldText("FolderName"), "General");
    EXPECT_EQ(c.Folders().FieldText("FolderID"), report_.GeneralFolderId);
    EXPECT_EQ(c.CurrentFolderId(), report_.GeneralFolderId);
    EXPECT_EQ(c.Recordings().RecordCount(), 0);
    EXPECT_TRUE(report_.Messages.isEmpty());
    // The catalogue is closed before the files are read from outside.
    catalogue_.reset();

    TOtherReader folders(home_.File("Folders.d"));
    ASSERT_TRUE(folders.Ok());
    // The schema text must match exactly, including quoting, column order and widths.
    EXPECT_EQ(folders.Column("SELECT sql FROM sqlite_master WHERE type = 'table'"),
              QStringList{R"(CREATE TABLE "Folders" ("FolderId" VARCHAR(20), "FolderName" VARCHAR(100)))"});
    EXPECT_EQ(folders.Column("SELECT FolderName FROM Folders"), QStringList{"General"});
    TOtherReader recordings(home_.File("Recordings.d"));
    EXPECT_EQ(recordings.Column("SELECT sql FROM sqlite_master WHERE type = 'table'"),
              QStringList{R"(CREATE TABLE "Recordings" ("id" VARCHAR(10), "Channel" INTEGER, )"
                          R"("FolderId" VARCHAR(20), "DateS" VARCHAR(12), "TimeS" VARCHAR(16), )"
                          R"("Duration" VARCHAR(10), "Comment" VARCHAR(255), "FileStamp" VARCHAR(19)))"})
        << "the seven fields in their order, then the date and time the file is named after";
    // No write-ahead log file is left once the catalogue is closed.
    EXPECT_FALSE(QFile::exists(home_.File("Recordings.d-wal"))) << "a closed table is one self-contained file";
}

TEST_F(CatalogueTest, AnExistingCatalogueOpensAsItWasLeft)
{
    // General's id is noted on the first start, to compare it with the folder that is current
    // after reopening.
    const QString general = Open().CurrentFolderId();
    const QString id = Add("Smith");
    Reopen();
    EXPECT_FALSE(report_.FoldersCreated);
    // After reopening, the current folder is General again, and the saved row can be read with its
    // Id and Comment.
    EXPECT_EQ(catalogue_->CurrentFolderId(), general);
    ASSERT_EQ(catalogue_->Recordings().RecordCount(), 1);
    EXPECT_EQ(catalogue_->Recordings().FieldText("Id"), id);
    EXPECT_EQ(catalogue_->Recordings().FieldText("Comment"), "Smith");
}

TEST_F(CatalogueTest, DurationsAreMinutesAndTwoDigitSeconds)
{
    // Minutes are not capped at 59, so 6000 s gives 100:00. A negative duration gives 00:00.
    const std::pair<qint64, const char*> cases[] = {{0, "00:00"},   {9, "00:09"},   {75, "01:15"}, {180, "03:00"},
                                                    {605, "10:05"}, {6000, "100:00"}, {-3, "00:00"}};
    TCatalogue& c = Open();
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(FormatDuration(seconds), text) << seconds;
        // Each duration is also stored through AddRecording, to show that the Duration field uses
        // the same text.
        c.AddRecording(clock_.Now(), seconds, {});
        EXPECT_EQ(c.Recordings().FieldText("Duration"), text) << seconds;
        // The clock is moved on 1 s so that each row gets its own start time.
        clock_.AdvanceSeconds(1);
    }
}

TEST_F(CatalogueTest, ANewRowCarriesItsFolderDatesChannelAndComment)
{
    TCatalogue& c = Open();
    const QDateTime start(QDate(2006, 12, 14), QTime(9, 30, 5));
    c.AddRecording(start, 75, "0123 456789");
    TCatalogueTable& r = c.Recordings();
    EXPECT_EQ(r.RecordCount(), 1);
    // The Id is 9 characters long here, within the 10 allowed by the schema.
    EXPECT_EQ(r.FieldText("Id").size(), 9);
    EXPECT_EQ(r.FieldValue("Channel").toInt(), 1);
    // DateS and TimeS are written in the user's formats set by the fixture, dd.MM.yyyy and
    // HH:mm:ss.
    EXPECT_EQ(r.FieldText("DateS"), "14.12.2006");
    EXPECT_EQ(r.FieldText("TimeS"), "09:30:05");
    EXPECT_EQ(r.FieldText("FolderID"), report_.GeneralFolderId);
    EXPECT_EQ(r.FieldText("Comment"), "0123 456789");
    // The file name is made of the channel, then the date as yyyyMMdd, then the start time as
    // HHmmss, joined by underscores.
    EXPECT_EQ(c.CurrentFileName, "1_20061214_093005");

    c.AddRecording(start.addSecs(100), 5, {});
    // An empty comment is stored as one blank.
    EXPECT_EQ(r.FieldText("Comment"), " ") << "nothing to put: one blank";
    // With caller ID turned off, the comment given is not stored; a blank is stored in its place.
    settings_->cbCallerID = false;
    c.AddRecording(start.addSecs(200), 5, "0123 456789");
    EXPECT_EQ(r.FieldText("Comment"), " ") << "caller ID off";
    EXPECT_EQ(r.RecordCount(), 3);
    // CurrentRow counts from 0, so the third row is at 2.
    EXPECT_EQ(r.CurrentRow(), 2) << "the new row is current";
}

TEST_F(CatalogueTest, FileNamesComeFromChannelDateAndStartTime)
{
    struct Case {
        TDateTimeFormats formats;
        QDateTime start;
        qint64 seconds;
        const char* name;
    };
    // With 12-hour US formats, 9:30:05 PM still gives 213005 in the file name.
    const TDateTimeFormats us{QLocale(QLocale::English, QLocale::UnitedStates), "M/d/yyyy", "h:mm:ss AP"};
    const Case cases[] = {
        {DottedFormats(), {{2006, 12, 14}, {9, 30, 5}}, 60, "1_20061214_093005"},
        {us, {{2006, 12, 14}, {21, 30, 5}}, 60, "1_20061214_213005"},
        // The row's date is the day the call ended: a call across midnight is
        // filed under the next day with its start time.
        {DottedFormats(), {{2006, 12, 14}, {23, 59, 50}}, 20, "1_20061215_235950"},
        {us, {{2006, 12, 31}, {23, 0, 0}}, 7200, "1_20070101_230000"},
    };
    TCatalogue& c = Open();
    for (const Case& k : cases) {
        SetUserDateTimeFormats(k.formats);
        c.AddRecording(k.start, k.seconds, {});
        EXPECT_EQ(c.CurrentFileName, k.name);
        // RecordingPath is the storage folder, the file name and .wav.
        EXPECT_EQ(c.RecordingPath(), StorageDir() + k.name + ".wav");
    }
    // A real locale's formats read back what they wrote, with a four-digit year.
    SetUserDateTimeFormats(std::nullopt);
    const TDateTimeFormats system = SystemDateTimeFormats();
    EXPECT_TRUE(system.ShortDate.contains("yyyy")) << system.ShortDate.toStdString();
    c.AddRecording({{2006, 12, 14}, {9, 30, 5}}, 1, {});
    EXPECT_EQ(c.CurrentFileName, "1_20061214_093005");
}

TEST_F(CatalogueTest, ADateThatNoFormatReadsStopsTheFileOperationAndKeepsTheRow)
{
    TCatalogue& c = Open();
    Add("kept");
    // An empty WAV file named for the row is made, so a delete that went ahead would remove it.
    Touch(Wav(c.CurrentFileName));
    // A row of an older version whose date no locale writes.
    c.Recordings().Edit();
    c.Recordings().SetFieldValue("DateS", "someday");
    // The file stamp is cleared as well, so the row's date text is the only thing that could lead
    // to its file.
    c.Recordings().SetFieldValue("FileStamp", "");
    // Post writes the change to the file at once, so the reopen reads the edited row.
    c.Recordings().Post();
    Reopen();
    TCatalogue& again = *catalogue_;
    try {
        // RecordingFileName throws EConvertError when no format reads the date.
        again.RecordingFileName();
        ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'someday' is not a valid date");
    }
    // Deleting the row also fails with EConvertError. Afterwards the row and its WAV file are both
    // still there, after reopening too.
    EXPECT_THROW(again.Recordings().Delete(), EConvertError);
    EXPECT_EQ(again.Recordings().RecordCount(), 1);
    Reopen();
    EXPECT_EQ(catalogue_->Recordings().RecordCount(), 1);
    EXPECT_EQ(QDir(StorageDir()).entryList({"*.wav"}).size(), 1);
}

// 4 March and 3 April: a day-month swap reads each as the other.
TEST_F(CatalogueTest, EveryRowLeadsToItsOwnFileWhateverTheLocaleAtStart)
{
    // en_US writes 4 March as 3/4/2026, which d/M formats such as en_AU read as 3 April.
    const TDateTimeFormats us = CatalogueFormatsFor(QLocale("en_US"));
    SetUserDateTimeFormats(us);
    TCatalogue& c = Open();
    const std::pair<QDateTime, const char*> calls[] = {{{{2026, 3, 4}, {10, 0, 0}}, "March"},
                                                      {{{2026, 4, 3}, {10, 0, 0}}, "April"},
                                                      {{{2026, 12, 15}, {21, 30, 5}}, "December"}};
    for (const auto& [start, comment] : calls) {
        c.AddRecording(start, 60, comment);
        // Each file holds its own comment, so reading a file tells which call it belongs to.
        Touch(Wav(c.CurrentFileName), comment);
    }
    EXPECT_EQ(c.Recordings().FieldText("DateS"), "12/15/2026") << "shown as the locale writes it";
    // fileOf finds a row by its comment and returns the bytes of the file PrepareRecordingFile
    // leads to, or "no file" when that file cannot be opened.
    auto fileOf = [&](const char* comment) {
        EXPECT_TRUE(catalogue_->Recordings().Locate("Comment", comment)) << comment;
        QFile f(catalogue_->PrepareRecordingFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("no file");
    };
    for (const char* locale : {"en_AU", "de_DE", "en_US"}) {
        SCOPED_TRACE(locale);
        SetUserDateTimeFormats(CatalogueFormatsFor(QLocale(locale)));
        // The catalogue is reopened under each locale. Every row must still reach its own file,
        // whichever way that locale reads the date text.
        Reopen();
        for (const auto& [start, comment] : calls) EXPECT_EQ(fileOf(comment), comment);
    }
    SetUserDateTimeFormats(CatalogueFormatsFor(QLocale("en_AU")));
    Reopen();
    ASSERT_TRUE(catalogue_->Recordings().Locate("Comment", "March"));
    // The delete runs under en_AU, which would read March's 3/4/2026 as 3 April. Only March's file
    // goes.
    catalogue_->Recordings().Delete();
    EXPECT_FALSE(QFile::exists(Wav("1_20260304_100000")));
    EXPECT_TRUE(QFile::exists(Wav("1_20260403_100000"))) << "the other month's call is not touched";
    EXPECT_TRUE(QFile::exists(Wav("1_20261215_213005")));
    // No prompt is shown for any of this.
    EXPECT_TRUE(prompts_.Shown.isEmpty());
}

// A catalogue as an older version wrote it: rows with their texts only.
struct TOlderRow {
    QString Id;
    const char* Date;
    const char* Time;
    const char* Comment;
    // The file's base name, without the folder and .wav.
    const char* File;  // its recording, or nullptr when the file is gone
};

class OlderCatalogueTest : public CatalogueFixture {
protected:
    // The catalogue is opened once so that Folders.d and General exist. Recordings.d is then
    // replaced by a seven-column table without FileStamp, filled with the rows given.
    void WriteOlder(const std::vector<TOlderRow>& rows)
    {
        const QString general = Open().CurrentFolderId();
        catalogue_.reset();
        const QString path = home_.File("Recordings.d");
        // The newly made Recordings.d is removed so that the old schema can be made in its place.
        QFile::remove(path);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "older");
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(R"(CREATE TABLE "Recordings" ("id" VARCHAR(10), "Channel" INTEGER, )"
                               R"("FolderId" VARCHAR(20), "DateS" VARCHAR(12), "TimeS" VARCHAR(16), )"
                               R"("Duration" VARCHAR(10), "Comment" VARCHAR(255)))"));
            for (const TOlderRow& r : rows) {
                // The values bind in column order: Id, the General folder, DateS, TimeS and
                // Comment. Channel is always 1 and Duration always 00:30.
                q.prepare("INSERT INTO Recordings VALUES (?, 1, ?, ?, ?, '00:30', ?)");
                for (const QVariant& v : {QVariant(r.Id), QVariant(general), QVariant(r.Date), QVariant(r.Time),
                                          QVariant(r.Comment)})
                    q.addBindValue(v);
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
                // Each file that exists holds the row's comment. Rows given nullptr get no file.
                if (r.File) Touch(Wav(r.File), r.Comment);
            }
            db.close();
        }
        // The connection is removed after the block has destroyed its handle and query.
        QSqlDatabase::removeDatabase("older");
    }
    // Each row leads to its own file, or to none that exists.
    void ExpectOwnFiles(const std::vector<TOlderRow>& rows)
    {
        TCatalogue& c = *catalogue_;
        for (const TOlderRow& r : rows) {
            ASSERT_TRUE(c.Recordings().Locate("Comment", r.Comment));
            const QString file = c.PrepareRecordingFile();
            if (r.File) EXPECT_EQ(file, Wav(r.File)) << r.Comment;
            else EXPECT_FALSE(QFile::exists(file)) << "never another row's file: " << file.toStdString();
        }
    }
};

// Read in the formats that wrote them, whatever the locale now.
TEST_F(OlderCatalogueTest, RowsAreReadInTheFormatsThatWroteThem)
{
    // Written under en_US, but "Fifth of March" under en_AU (the older
    // version wrote in the locale of each start).
    const std::vector<TOlderRow> rows = {{"OLD1", "3/4/2026", "10:00:00 AM", "March", "1_20260304_100000"},
                                         {"OLD2", "4/3/2026", "10:00:00 AM", "April", "1_20260403_100000"},
                                         {"OLD3", "12/15/2026", "9:30:05 PM", "December", "1_20261215_213005"},
                                         {"OLD4", "5/6/2026", "8:00:00 AM", "May", "1_20260506_080000"},
                                         {"OLD5", "6/5/2026", "8:00:00 AM", "June, file gone", nullptr},
                                         {"OLD6", "5/3/2026", "11:00:00 AM", "Fifth of March", "1_20260305_110000"}};
    WriteOlder(rows);
    SetUserDateTimeFormats(CatalogueFormatsFor(QLocale("en_AU")));
    TCatalogue& c = Open();
    // These rows are read, not moved aside, even though the schema has no FileStamp column.
    EXPECT_TRUE(report_.MovedAside.isEmpty());
    ExpectOwnFiles(rows);
    ASSERT_TRUE(c.Recordings().Locate("Comment", "June, file gone"));
    // Deleting the row whose file is gone must leave May's file, which is the file its en_AU
    // reading points to.
    c.Recordings().Delete();
    ASSERT_TRUE(c.Recordings().Locate("Comment", "April"));
    // April's 4/3/2026 reads as 4 March under en_AU. Only April's own file may go, and March's
    // stays.
    c.Recordings().Delete();
    QStringList left = QDir(StorageDir()).entryList({"*.wav"});
    EXPECT_EQ(left, (QStringList{"1_20260304_100000.wav", "1_20260305_110000.wav", "1_20260506_080000.wav",
                                 "1_20261215_213005.wav"}));
    // Told once, kept: the next start under yet another locale agrees.
    SetUserDateTimeFormats(CatalogueFormatsFor(QLocale("de_DE")));
    Reopen();
    ASSERT_TRUE(catalogue_->Recordings().Locate("Comment", "March"));
    // After a reopen under de_DE, March still leads to its own file.
    EXPECT_EQ(catalogue_->PrepareRecordingFile(), Wav("1_20260304_100000"));
}

// Two calls at one time of day on 4 March and 3 April read alike in the
// formats of en_US and en_AU, files and all: when each row was added tells.
TEST_F(OlderCatalogueTest, RowsThatReadAlikeEitherWayAreToldApartByWhenTheyWereAdded)
{
    // Both rows use the same end time of day, 10:00:31, on their true dates. MakeUniqueId turns it
    // into each row's Id.
    const QTime ended(10, 0, 31);
    // For each date text, both the en_US and the en_AU reading lead to a file that exists. Only
    // the Id can tell which file is the row's own.
    const std::vector<TOlderRow> rows = {
        {MakeUniqueId(QDateTime({2026, 3, 4}, ended), 1), "3/4/2026", "10:00:17 AM", "March", "1_20260304_100017"},
        {MakeUniqueId(QDateTime({2026, 4, 3}, ended), 0), "4/3/2026", "10:00:17 AM", "April", "1_20260403_100017"}};
    WriteOlder(rows);
    SetUserDateTimeFormats(CatalogueFormatsFor(QLocale("en_AU")));
    Open();
    ExpectOwnFiles(rows);
    ASSERT_TRUE(catalogue_->Recordings().Locate("Comment", "March"));
    catalogue_->Recordings().Delete();
    // Deleting March leaves only April's file.
    EXPECT_EQ(QDir(StorageDir()).entryList({"*.wav"}), QStringList{"1_20260403_100017.wav"});
}

TEST_F(CatalogueTest, AFileNamedAfterItsIdTakesTheNewNameAtItsFirstUse)
{
    TCatalogue& c = Open();
    const QString id = Add("old rule");
    const QString name = c.CurrentFileName;
    // A file named after the row's Id is made, holding "legacy", as though the row had been
    // recorded under that naming.
    Touch(Wav(id), "legacy");
    // PrepareRecordingFile renames the Id-named file to the row's current file name and returns
    // the new path.
    EXPECT_EQ(c.PrepareRecordingFile(), Wav(name));
    EXPECT_FALSE(QFile::exists(Wav(id)));
    QFile moved(Wav(name));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "legacy");
    // With no Id-named file left, MigrateLegacyFile leaves the renamed file as it is.
    c.MigrateLegacyFile();  // nothing left to move
    EXPECT_TRUE(QFile::exists(Wav(name)));

    // Both names taken: neither file is touched.
    Touch(Wav(id), "second");
    c.MigrateLegacyFile();
    EXPECT_TRUE(QFile::exists(Wav(id)));
    QFile kept(Wav(name));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "legacy");
}

TEST_F(CatalogueTest, DeletingARowDeletesItsFileAndAMissingFileIsNoObstacle)
{
    TCatalogue& c = Open();
    // There are three rows: one with a file named after its Id, one with no file, and one with a
    // file under its current name.
    const QString legacyId = Add("legacy file");
    Touch(Wav(legacyId));
    Add("file gone");
    const QString current = Add("current file");
    const QString currentFile = Wav(c.CurrentFileName);
    Touch(currentFile);
    // A WAV file that belongs to no row must survive every delete.
    const QString other = Wav("1_20000101_000000");
    Touch(other);

    TCatalogueTable& r = c.Recordings();
    for (const QString& id : {current, legacyId}) {
        ASSERT_TRUE(r.Locate("Id", id));
        r.Delete();
    }
    // After the two deletes, the only row left is the one whose file never existed.
    r.First();
    r.Delete();  // its file never existed
    EXPECT_EQ(r.RecordCount(), 0);
    EXPECT_FALSE(QFile::exists(currentFile));
    EXPECT_FALSE(QFile::exists(Wav(legacyId)));
    EXPECT_TRUE(QFile::exists(other));
    // A missing file shows no prompt.
    EXPECT_TRUE(prompts_.Shown.isEmpty());
    Reopen();
    EXPECT_EQ(catalogue_->Recordings().RecordCount(), 0);
}

TEST_F(CatalogueTest, ADamagedTableFileIsKeptAsideAndTheTableStartsAfresh)
{
    const QByteArray junk = "this is no table of ours";
    for (const QString& name : {QString("Recordings.d"), QString("Folders.d")}) {
        SCOPED_TRACE(name.toStdString());
        {
            Open();
            Add("before");
        }
        catalogue_.reset();
        QFile::remove(home_.File(name));
        // The table file is replaced by bytes that are not an SQLite database.
        home_.Write(name, junk);
        prompts_.Shown.clear();

        TCatalogue& c = Open();
        ASSERT_EQ(report_.MovedAside.size(), 1);
        const QString aside = report_.MovedAside[0];
        // The name kept aside carries the fixed clock's date, 20061214.
        EXPECT_TRUE(aside.startsWith(home_.File(name + ".unreadable-20061214-")));
        // The text as ever, then where the file went and why; the program shows it.
        EXPECT_TRUE(prompts_.Shown.isEmpty());
        const QStringList shown = report_.Messages;
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith("Can not open " + name + " file. Restoring backup\n" + home_.File(name) +
                                        ": file is not a database"))
            << shown[0].toStdString();
        EXPECT_TRUE(shown[0].endsWith(". Kept as " + aside)) << shown[0].toStdString();
        ASSERT_EQ(report_.LogLines.size(), 1);
        EXPECT_TRUE(report_.LogLines[0].startsWith(name + " could not be opened (file is not a database"));
        EXPECT_TRUE(report_.LogLines[0].endsWith(") and was moved aside to " + aside));
        QFile kept(aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), junk) << "moved, never deleted";
        // Folders are made again only when Folders.d was the file replaced.
        EXPECT_EQ(report_.FoldersCreated, name == "Folders.d");
        // The fresh table works like a new one.
        c.AddRecording(clock_.Now(), 3, "after");
        EXPECT_EQ(c.Recordings().FieldText("Comment"), "after");
        catalogue_.reset();
        // The files kept aside are removed, so the next round starts without them.
        for (const QString& file : QDir(home_.Path()).entryList({"*.unreadable-*"})) QFile::remove(home_.File(file));
    }
}

TEST_F(CatalogueTest, ABrokenPageInsideTheFileIsFoundAtOpenAndTheRowsAreReadBack)
{
    Open();
    QStringList comments;
    // 50 rows give the index enough entries to fill a page of its own.
    for (int i = 0; i < 50; ++i) {
        comments << QString("call %1").arg(i);
        Add(comments.back());
    }
    catalogue_.reset();
    const QString path = home_.File("Recordings.d");
    int page = 0;
    int pageSize = 0;
    {
        TOtherReader reader(path);
        // The rootpage of the index Recordings_Id is read, along with the page size, to find where
        // that page lies in the file.
        page = reader.Column("SELECT rootpage FROM sqlite_master WHERE name = 'Recordings_Id'").value(0).toInt();
        pageSize = reader.Column("PRAGMA page_size").value(0).toInt();
    }
    // Page 1 holds the database header, so the damage must be to a later page; the file still
    // opens.
    ASSERT_GT(page, 1);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Pages are numbered from 1, so page n starts at (n - 1) times the page size.
        ASSERT_TRUE(f.seek(qint64(page - 1) * pageSize));
        // The whole index page is overwritten with the byte 0x5a.
        f.write(QByteArray(pageSize, '\x5a'));
    }
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    // The damaged bytes are kept to compare with the copy moved aside.
    const QByteArray bytes = damaged.readAll();
    damaged.close();

    TCatalogue& c = Open();
    ASSERT_EQ(report_.MovedAside.size(), 1);
    ASSERT_EQ(report_.Messages.size(), 1);
    const QString message = report_.Messages[0];
    EXPECT_TRUE(message.startsWith("Can not open Recordings.d file. Restoring backup\n" + path +
                                   ": the file is damaged"))
        << message.toStdString();
    // The message ends with the name of the kept copy and the number of rows saved from it, here
    // 50.
    EXPECT_TRUE(message.endsWith(". Kept as " + report_.MovedAside[0] + "; 50 rows were read back from it"));
    QFile kept(report_.MovedAside[0]);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes) << "kept exactly as it was found";
    QStringList read;
    TCatalogueTable& r = c.Recordings();
    for (r.First(); !r.Eof(); r.Next()) read << r.FieldText("Comment");
    // The rows read back keep their comments and their order.
    EXPECT_EQ(read, comments);
    c.AddRecording(clock_.Now(), 3, "after");
    Reopen();
    // The new file opens without problems, and it holds the 50 rows read back plus the one added
    // after them.
    EXPECT_TRUE(report_.MovedAside.isEmpty()) << "the new file is whole";
    EXPECT_EQ(catalogue_->Recordings().RecordCount(), 51);
}

TEST_F(CatalogueTest, AFileOutOfReachIsNeverSetAsideAndStopsTheStartSayingWhy)
{
    Open();
    Add("kept");
    catalogue_.reset();
    const QString path = home_.File("Recordings.d");
    {
        // Another program holds the file locked.
        QSqlDatabase locker = QSqlDatabase::addDatabase("QSQLITE", "locker");
        locker.setDatabaseName(path);
        ASSERT_TRUE(locker.open());
        QSqlQuery lock(locker);
        // BEGIN EXCLUSIVE takes the lock on the file. The DELETE matches no rows, so the rollback
        // leaves the data unchanged.
        ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));
        ASSERT_TRUE(lock.exec("DELETE FROM Recordings WHERE 0"));
        try {
            Open();
            ADD_FAILURE() << "opened a locked file";
        } catch (const ECatalogueError& e) {
            const QString text = e.what();
            // A locked file stops the start with an ECatalogueError that names the file and
            // SQLite's reason.
            EXPECT_TRUE(text.startsWith("Can not open Recordings.d file\n" + path + ": database is locked"))
                << e.what();
        }
        lock.exec("ROLLBACK");
        locker.close();
    }
    QSqlDatabase::removeDatabase("locker");
    EXPECT_TRUE(prompts_.Shown.isEmpty());
    // A file that could not be reached is not taken for a damaged one, so nothing is moved aside.
    EXPECT_TRUE(QDir(home_.Path()).entryList({"*.unreadable-*"}).isEmpty()) << "nothing moved aside";
    catalogue_.reset();
    // Once the lock is released, the file opens with its row.
    Open();
    ASSERT_EQ(catalogue_->Recordings().RecordCount(), 1);
    EXPECT_EQ(catalogue_->Recordings().FieldText("Comment"), "kept");
}

TEST_F(CatalogueTest, ADamagedFileThatCannotBeMovedAsideStopsTheStart)
{
    const QString path = home_.File("Recordings.d");
    home_.Write("Recordings.d", "this is no table of ours");
    // The file itself is writable for everyone, so only the folder's permissions stand in the way
    // of moving it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                                    QFile::ReadOther | QFile::WriteOther);
    // A folder the program may not write to: as root, the check runs in a
    // child that gives up root, which ignores file permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(home_.Path()).constData(), 0755), 0);
    // attempt returns "opened" when Open succeeds, or the error text when it throws.
    auto attempt = [this]() -> std::string {
        try {
            Open();
            return "opened";
        } catch (const ECatalogueError& e) {
            return e.what();
        }
    };
    const std::string expected = "Can not open Recordings.d file\n" + path.toStdString() +
                                 ": file is not a database";
    // The root branch runs the check in a child under EXPECT_EXIT. The child switches to uid and
    // gid 65534 and exits with 3 if that fails. It exits with 0 only when the error starts as
    // expected and mentions "moved aside".
    if (::geteuid() == 0) {
        EXPECT_EXIT(
            {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::exit(3);
                const std::string error = attempt();
                std::fprintf(stderr, "%s\n", error.c_str());
                std::exit(error.rfind(expected, 0) == 0 && error.find("moved aside") != std::string::npos ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    } else {
        const std::string error = attempt();
        // rfind with position 0 checks that the error text starts with the expected text.
        EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
        EXPECT_NE(error.find("it can not be moved aside either"), std::string::npos) << error;
    }
    ::chmod(QFile::encodeName(home_.Path()).constData(), 0700);
    // The damaged file is left exactly as it was.
    EXPECT_EQ(home_.Read("Recordings.d"), "this is no table of ours");
    EXPECT_FALSE(QFile::exists(home_.File("Folders.d"))) << "start-up stopped at the first table";
}

TEST_F(CatalogueTest, AFileMovedAsideTakesItsCompanionsAndNeverReplacesAnotherFile)
{
    const QDateTime now(QDate(2006, 12, 14), QTime(9, 30, 5));
    const QString path = home_.File("Recordings.d");
    for (const char* content : {"first", "second"}) {
        home_.Write("Recordings.d", content);
        home_.Write("Recordings.d-journal", content);
        home_.Write("Recordings.d-wal", content);
        // The first move takes the name with the date and time. The second finds that name taken
        // and adds -2 to it.
        const QString aside = MoveFileAside(path, now);
        EXPECT_EQ(aside, path + (content == std::string("first") ? ".unreadable-20061214-093005"
                                                                 : ".unreadable-20061214-093005-2"));
        // The -journal and -wal files move along with the main file, under the same new name
        // followed by their suffix.
        for (const char* companion : {"", "-journal", "-wal"}) {
            EXPECT_FALSE(QFile::exists(path + companion));
            QFile f(aside + companion);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << companion;
            EXPECT_EQ(f.readAll(), content);
        }
    }
    // When there is no file to move, MoveFileAside returns an empty text.
    EXPECT_EQ(MoveFileAside(home_.File("none.d"), now), "") << "nothing to move";
}

// A full disk refused the row; once there is room again nothing may add it
// behind the back of the recorder, which keeps the file to enter it later.
TEST_F(CatalogueTest, ARowTheFileRefusedIsNeverAddedLater)
{
    TCatalogue& c = Open();
    Add("before");
    QSqlDatabase db;
    // The catalogue's own connection to Recordings.d is found by its name prefix.
    for (const QString& name : QSqlDatabase::connectionNames()) {
        if (name.startsWith("qvr-catalogue-Recordings-")) db = QSqlDatabase::database(name);
    }
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("CREATE TABLE Full (x INTEGER)"));
    // While Full holds a row, the trigger makes every insert into Recordings fail with SQLite's
    // disk-full text.
    ASSERT_TRUE(q.exec("CREATE TRIGGER NoRoom BEFORE INSERT ON Recordings WHEN (SELECT count(*) FROM Full) > 0 "
                       "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    ASSERT_TRUE(q.exec("INSERT INTO Full VALUES (1)"));
    try {
        c.AddRecording(clock_.Now(), 30, "refused");
        ADD_FAILURE() << "added on a full disk";
    } catch (const ECatalogueError& e) {
        // The error names the table file, the step that failed and SQLite's reason.
        EXPECT_STREQ(e.what(), "Recordings.d: adding a row failed: database or disk is full");
    }
    ASSERT_TRUE(q.exec("DELETE FROM Full"));  // room again
    // After Refresh, the table is read again from the file once there is room.
    c.Recordings().Refresh();
    c.AddRecording(clock_.Now(), 30, "after");
    Reopen();
    QStringList comments;
    TCatalogueTable& r = catalogue_->Recordings();
    for (r.First(); !r.Eof(); r.Next()) comments << r.FieldText("Comment");
    // Only the rows that were accepted are in the file: the refused row was not written later by
    // the next add.
    EXPECT_EQ(comments, (QStringList{"before", "after"}));
}

TEST_F(CatalogueTest, RecordingsFollowTheCurrentFolder)
{
    TCatalogue& c = Open();
    const QString general = c.CurrentFolderId();
    TCatalogueTable& f = c.Folders();
    f.Append();
    const QString clients = f.NewKey();
    f.SetFieldValue("FolderID", clients);
    f.SetFieldValue("FolderName", "Clients");
    f.Post();
    c.SaveTable(f);
    // Saving a new folder makes it current.
    EXPECT_EQ(c.CurrentFolderId(), clients);
    const QString a = Add("A");
    const QString b = Add("B");
    ASSERT_TRUE(c.LocateFolder(general));
    const QString g = Add("G");
    // Recordings lists only the rows of the current folder, so General shows just G.
    EXPECT_EQ(c.Recordings().RecordCount(), 1);
    EXPECT_FALSE(c.LocateFolder("no such folder"));
    EXPECT_EQ(c.CurrentFolderId(), general) << "an unknown folder leaves the current one";
    // Locate searches only the current folder's rows, so A is not found from General.
    EXPECT_FALSE(c.Recordings().Locate("Id", a)) << "searches stay within the folder";

    ASSERT_TRUE(c.LocateFolder(clients));
    TCatalogueTable& r = c.Recordings();
    EXPECT_EQ(r.RecordCount(), 2);
    // RecNo counts from 1.
    EXPECT_EQ(r.RecNo(), 1);
    EXPECT_TRUE(r.Bof());
    EXPECT_EQ(r.FieldText("Id"), a);
    r.Next();
    EXPECT_EQ(r.FieldText("Id"), b);
    EXPECT_FALSE(r.Eof());
    r.Next();
    EXPECT_TRUE(r.Eof());
    // Moving past the last row sets Eof, and RecNo stays at the last row.
    EXPECT_EQ(r.RecNo(), 2);

    // A row moved into another folder joins it in stored order.
    ASSERT_TRUE(c.LocateFolder(general));
    // G, the only row in General, is current and is moved into Clients.
    r.Edit();
    r.SetFieldValue("FolderID", clients);
    r.Post();
    c.SaveTable(r);
    ASSERT_TRUE(c.LocateFolder(clients));
    QStringList ids;
    for (r.First(); !r.Eof(); r.Next()) ids << r.FieldText("Id");
    // G joins Clients after A and B.
    EXPECT_EQ(ids, (QStringList{a, b, g}));
}

TEST_F(CatalogueTest, FieldsKeepTheirWidthsAndNamesMatchWithoutRegardToCase)
{
    TCatalogue& c = Open();
    // A 300-character comment is cut to the 255 characters of the Comment field.
    c.AddRecording(clock_.Now(), 1, QString(300, 'x'));
    TCatalogueTable& r = c.Recordings();
    EXPECT_EQ(r.FieldText("comment").size(), 255);
    // Field names match whatever their case.
    EXPECT_EQ(r.FieldText("FOLDERID"), r.FieldText("FolderId"));
    EXPECT_EQ(r.FieldIndex("channel"), 6);
}

TEST_F(CatalogueTest, IdentifiersAreFreshEvenWithinOneSecond)
{
    TCatalogue& c = Open();
    QSet<QString> ids;
    {
        // All 300 rows are added in one batch and in one second, since the clock never moves.
        TCatalogueBatch batch(c.Recordings());
        for (int i = 0; i < 300; ++i) {
            c.AddRecording(clock_.Now(), 1, {});
            ids.insert(c.Recordings().FieldText("Id"));
        }
        batch.Commit();
    }
    EXPECT_EQ(ids.size(), 300);
    // Every Id fits the 10 characters of the id field.
    for (const QString& id : ids) EXPECT_LE(id.size(), 10);
    // NewKey gives an Id that none of the 300 rows holds.
    const QString next = c.Recordings().NewKey();
    EXPECT_FALSE(ids.contains(next));
}

TEST_F(CatalogueTest, IdentifiersStayFreshWhenTheCounterWrapsWithinOneSecond)
{
    const QDateTime now = clock_.Now();
    // The counter has three base-36 digits, so 46656 (36^3) gives the same Id as 0.
    ASSERT_EQ(MakeUniqueId(now, 46656), MakeUniqueId(now, 0)) << "three base-36 digits: the counter wraps";
    Open();
    catalogue_.reset();
    // Every identifier this second can give is taken but two, one on each
    // side of the wrap: wherever the counter stands, it has to wrap to find
    // at least one of them.
    const QStringList free{MakeUniqueId(now, 7), MakeUniqueId(now, 46650)};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "taken");
        db.setDatabaseName(home_.File("Recordings.d"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("BEGIN"));
        q.prepare("INSERT INTO Recordings (id, FileStamp) VALUES (?, 'x')");
        for (quint32 n = 0; n < 46656; ++n) {
            const QString id = MakeUniqueId(now, n);
            if (free.contains(id)) continue;
            q.addBindValue(id);
            ASSERT_TRUE(q.exec());
        }
        ASSERT_TRUE(q.exec("COMMIT"));
        db.close();
    }
    QSqlDatabase::removeDatabase("taken");
    TCatalogueTable& r = Open().Recordings();
    QStringList given;
    for (int i = 0; i < 2; ++i) {
        // Each Id is appended and posted before the next NewKey, so the second call finds the
        // first one taken.
        given << r.NewKey();
        r.Append();
        r.SetFieldValue("Id", given.back());
        r.Post();
    }
    given.sort();
    // The two Ids given are exactly the two left free, found on both sides of the wrap.
    EXPECT_EQ(given, free);
}

TEST_F(CatalogueTest, EveryChangeIsInTheFileAtOnce)
{
    TCatalogue& c = Open();
    const QString id = Add("first");
    TOtherReader other(home_.File("Recordings.d"));
    ASSERT_TRUE(other.Ok());
    // The reader's own connection sees the added row straight away.
    EXPECT_EQ(other.Column("SELECT Comment FROM Recordings"), QStringList{"first"});
    c.Recordings().Edit();
    c.Recordings().SetFieldValue("Comment", "changed");
    c.Recordings().Post();
    // Post writes the edit to the file at once.
    EXPECT_EQ(other.Column("SELECT Comment FROM Recordings"), QStringList{"changed"});
    c.Recordings().Delete();
    // Delete also takes effect in the file at once.
    EXPECT_EQ(other.Column("SELECT count(*) FROM Recordings"), QStringList{"0"});
}

TEST_F(CatalogueTest, FilesOfRowsDeletedInABatchGoOnlyOnceTheBatchIsCommitted)
{
    TCatalogue& c = Open();
    Add("one");
    const QString file = Wav(c.CurrentFileName);
    Touch(file);
    {
        TCatalogueBatch batch(c.Recordings());
        // Inside the batch, the delete removes the row but leaves its file.
        c.Recordings().Delete();
        EXPECT_TRUE(QFile::exists(file)) << "the row is not gone from the file yet";
        batch.Commit();
    }
    // The file goes only when the batch commits.
    EXPECT_FALSE(QFile::exists(file));
}

}  // namespace
