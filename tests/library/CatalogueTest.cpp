// The catalogue: creating and opening its two tables, entering a recording,
// leading a row to its file, deleting rows with their files, and keeping
// unreadable table files aside.

#include "CatalogueFixture.h"
#include "library/catalogue/FileAside.h"
#include "library/catalogue/RecordingNames.h"
#include "library/catalogue/UniqueId.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace qvr;
using namespace qvr::test;

namespace {

// Reads a table file through a connection of its own, as another program would.
class TOtherReader {
public:
    explicit TOtherReader(const QString& path)
    {
        db_ = QSqlDatabase::addDatabase("QSQLITE", "other-reader");
        db_.setDatabaseName(path);
        db_.setConnectOptions("QSQLITE_OPEN_READONLY");
        ok_ = db_.open();
    }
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
    EXPECT_TRUE(report_.FoldersCreated);
    ASSERT_EQ(c.Folders().RecordCount(), 1);
    EXPECT_EQ(c.Folders().FieldText("FolderName"), "General");
    EXPECT_EQ(c.Folders().FieldText("FolderID"), report_.GeneralFolderId);
    EXPECT_EQ(c.CurrentFolderId(), report_.GeneralFolderId);
    EXPECT_EQ(c.Recordings().RecordCount(), 0);
    EXPECT_TRUE(prompts_.Shown.isEmpty());
    catalogue_.reset();

    TOtherReader folders(home_.File("Folders.d"));
    ASSERT_TRUE(folders.Ok());
    EXPECT_EQ(folders.Column("SELECT sql FROM sqlite_master WHERE type = 'table'"),
              QStringList{R"(CREATE TABLE "Folders" ("FolderId" VARCHAR(20), "FolderName" VARCHAR(100)))"});
    EXPECT_EQ(folders.Column("SELECT FolderName FROM Folders"), QStringList{"General"});
    TOtherReader recordings(home_.File("Recordings.d"));
    EXPECT_EQ(recordings.Column("SELECT sql FROM sqlite_master WHERE type = 'table'"),
              QStringList{R"(CREATE TABLE "Recordings" ("id" VARCHAR(10), "Channel" INTEGER, )"
                          R"("FolderId" VARCHAR(20), "DateS" VARCHAR(12), "TimeS" VARCHAR(16), )"
                          R"("Duration" VARCHAR(10), "Comment" VARCHAR(255)))"});
    EXPECT_FALSE(QFile::exists(home_.File("Recordings.d-wal"))) << "a closed table is one self-contained file";
}

TEST_F(CatalogueTest, AnExistingCatalogueOpensAsItWasLeft)
{
    const QString general = Open().CurrentFolderId();
    const QString id = Add("Smith");
    Reopen();
    EXPECT_FALSE(report_.FoldersCreated);
    EXPECT_EQ(catalogue_->CurrentFolderId(), general);
    ASSERT_EQ(catalogue_->Recordings().RecordCount(), 1);
    EXPECT_EQ(catalogue_->Recordings().FieldText("Id"), id);
    EXPECT_EQ(catalogue_->Recordings().FieldText("Comment"), "Smith");
}

TEST_F(CatalogueTest, DurationsAreMinutesAndTwoDigitSeconds)
{
    const std::pair<qint64, const char*> cases[] = {{0, "00:00"},   {9, "00:09"},   {75, "01:15"}, {180, "03:00"},
                                                    {605, "10:05"}, {6000, "100:00"}, {-3, "00:00"}};
    TCatalogue& c = Open();
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(FormatDuration(seconds), text) << seconds;
        c.AddRecording(clock_.Now(), seconds, {});
        EXPECT_EQ(c.Recordings().FieldText("Duration"), text) << seconds;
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
    EXPECT_EQ(r.FieldText("Id").size(), 9);
    EXPECT_EQ(r.FieldValue("Channel").toInt(), 1);
    EXPECT_EQ(r.FieldText("DateS"), "14.12.2006");
    EXPECT_EQ(r.FieldText("TimeS"), "09:30:05");
    EXPECT_EQ(r.FieldText("FolderID"), report_.GeneralFolderId);
    EXPECT_EQ(r.FieldText("Comment"), "0123 456789");
    EXPECT_EQ(c.CurrentFileName, "1_20061214_093005");

    c.AddRecording(start.addSecs(100), 5, {});
    EXPECT_EQ(r.FieldText("Comment"), " ") << "nothing to put: one blank";
    settings_->cbCallerID = false;
    c.AddRecording(start.addSecs(200), 5, "0123 456789");
    EXPECT_EQ(r.FieldText("Comment"), " ") << "caller ID off";
    EXPECT_EQ(r.RecordCount(), 3);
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
        EXPECT_EQ(c.RecordingPath(), StorageDir() + k.name + ".wav");
    }
    // A real locale's formats read back what they wrote, with a four-digit year.
    SetUserDateTimeFormats(std::nullopt);
    const TDateTimeFormats system = SystemDateTimeFormats();
    EXPECT_TRUE(system.ShortDate.contains("yyyy")) << system.ShortDate.toStdString();
    c.AddRecording({{2006, 12, 14}, {9, 30, 5}}, 1, {});
    EXPECT_EQ(c.CurrentFileName, "1_20061214_093005");
}

TEST_F(CatalogueTest, ADateThatNoLongerParsesStopsTheFileOperationAndKeepsTheRow)
{
    TCatalogue& c = Open();
    Add("kept");
    Touch(Wav(c.CurrentFileName));
    SetUserDateTimeFormats(TDateTimeFormats{QLocale::c(), "yyyy-MM-dd", "HH:mm:ss"});
    try {
        c.RecordingFileName();
        ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'14.12.2006' is not a valid date");
    }
    EXPECT_THROW(c.Recordings().Delete(), EConvertError);
    EXPECT_EQ(c.Recordings().RecordCount(), 1);
    Reopen();
    EXPECT_EQ(catalogue_->Recordings().RecordCount(), 1);
    SetUserDateTimeFormats(DottedFormats());
    EXPECT_TRUE(QFile::exists(Wav(catalogue_->RecordingFileName())));
}

TEST_F(CatalogueTest, AFileNamedAfterItsIdTakesTheNewNameAtItsFirstUse)
{
    TCatalogue& c = Open();
    const QString id = Add("old rule");
    const QString name = c.CurrentFileName;
    Touch(Wav(id), "legacy");
    EXPECT_EQ(c.PrepareRecordingFile(), Wav(name));
    EXPECT_FALSE(QFile::exists(Wav(id)));
    QFile moved(Wav(name));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "legacy");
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
    const QString legacyId = Add("legacy file");
    Touch(Wav(legacyId));
    Add("file gone");
    const QString current = Add("current file");
    const QString currentFile = Wav(c.CurrentFileName);
    Touch(currentFile);
    const QString other = Wav("1_20000101_000000");
    Touch(other);

    TCatalogueTable& r = c.Recordings();
    for (const QString& id : {current, legacyId}) {
        ASSERT_TRUE(r.Locate("Id", id));
        r.Delete();
    }
    r.First();
    r.Delete();  // its file never existed
    EXPECT_EQ(r.RecordCount(), 0);
    EXPECT_FALSE(QFile::exists(currentFile));
    EXPECT_FALSE(QFile::exists(Wav(legacyId)));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_TRUE(prompts_.Shown.isEmpty());
    Reopen();
    EXPECT_EQ(catalogue_->Recordings().RecordCount(), 0);
}

TEST_F(CatalogueTest, AnUnreadableTableFileIsKeptAsideAndTheTableStartsAfresh)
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
        home_.Write(name, junk);
        prompts_.Shown.clear();

        TCatalogue& c = Open();
        EXPECT_EQ(prompts_.Messages(), QStringList{"Can not open " + name + " file. Restoring backup"});
        ASSERT_EQ(report_.MovedAside.size(), 1);
        const QString aside = report_.MovedAside[0];
        EXPECT_TRUE(aside.startsWith(home_.File(name + ".unreadable-20061214-")));
        QFile kept(aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), junk) << "moved, never deleted";
        EXPECT_EQ(report_.FoldersCreated, name == "Folders.d");
        // The fresh table works like a new one.
        c.AddRecording(clock_.Now(), 3, "after");
        EXPECT_EQ(c.Recordings().FieldText("Comment"), "after");
        catalogue_.reset();
        for (const QString& file : QDir(home_.Path()).entryList({"*.unreadable-*"})) QFile::remove(home_.File(file));
    }
}

TEST_F(CatalogueTest, AFileMovedAsideTakesItsCompanionsAndNeverReplacesAnotherFile)
{
    const QDateTime now(QDate(2006, 12, 14), QTime(9, 30, 5));
    const QString path = home_.File("Recordings.d");
    for (const char* content : {"first", "second"}) {
        home_.Write("Recordings.d", content);
        home_.Write("Recordings.d-journal", content);
        home_.Write("Recordings.d-wal", content);
        const QString aside = MoveFileAside(path, now);
        EXPECT_EQ(aside, path + (content == std::string("first") ? ".unreadable-20061214-093005"
                                                                 : ".unreadable-20061214-093005-2"));
        for (const char* companion : {"", "-journal", "-wal"}) {
            EXPECT_FALSE(QFile::exists(path + companion));
            QFile f(aside + companion);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << companion;
            EXPECT_EQ(f.readAll(), content);
        }
    }
    EXPECT_EQ(MoveFileAside(home_.File("none.d"), now), "") << "nothing to move";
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
    EXPECT_EQ(c.CurrentFolderId(), clients);
    const QString a = Add("A");
    const QString b = Add("B");
    ASSERT_TRUE(c.LocateFolder(general));
    const QString g = Add("G");
    EXPECT_EQ(c.Recordings().RecordCount(), 1);
    EXPECT_FALSE(c.LocateFolder("no such folder"));
    EXPECT_EQ(c.CurrentFolderId(), general) << "an unknown folder leaves the current one";
    EXPECT_FALSE(c.Recordings().Locate("Id", a)) << "searches stay within the folder";

    ASSERT_TRUE(c.LocateFolder(clients));
    TCatalogueTable& r = c.Recordings();
    EXPECT_EQ(r.RecordCount(), 2);
    EXPECT_EQ(r.RecNo(), 1);
    EXPECT_TRUE(r.Bof());
    EXPECT_EQ(r.FieldText("Id"), a);
    r.Next();
    EXPECT_EQ(r.FieldText("Id"), b);
    EXPECT_FALSE(r.Eof());
    r.Next();
    EXPECT_TRUE(r.Eof());
    EXPECT_EQ(r.RecNo(), 2);

    // A row moved into another folder joins it in stored order.
    ASSERT_TRUE(c.LocateFolder(general));
    r.Edit();
    r.SetFieldValue("FolderID", clients);
    r.Post();
    c.SaveTable(r);
    ASSERT_TRUE(c.LocateFolder(clients));
    QStringList ids;
    for (r.First(); !r.Eof(); r.Next()) ids << r.FieldText("Id");
    EXPECT_EQ(ids, (QStringList{a, b, g}));
}

TEST_F(CatalogueTest, FieldsKeepTheirWidthsAndNamesMatchWithoutRegardToCase)
{
    TCatalogue& c = Open();
    c.AddRecording(clock_.Now(), 1, QString(300, 'x'));
    TCatalogueTable& r = c.Recordings();
    EXPECT_EQ(r.FieldText("comment").size(), 255);
    EXPECT_EQ(r.FieldText("FOLDERID"), r.FieldText("FolderId"));
    EXPECT_EQ(r.FieldIndex("channel"), 6);
}

TEST_F(CatalogueTest, IdentifiersAreFreshEvenWithinOneSecond)
{
    TCatalogue& c = Open();
    QSet<QString> ids;
    {
        TCatalogueBatch batch(c.Recordings());
        for (int i = 0; i < 300; ++i) {
            c.AddRecording(clock_.Now(), 1, {});
            ids.insert(c.Recordings().FieldText("Id"));
        }
        batch.Commit();
    }
    EXPECT_EQ(ids.size(), 300);
    for (const QString& id : ids) EXPECT_LE(id.size(), 10);
    // Spilling over the counter keeps them distinct.
    EXPECT_NE(MakeUniqueId(clock_.Now(), 46655), MakeUniqueId(clock_.Now(), 46656));
    const QString next = c.Recordings().NewKey();
    EXPECT_FALSE(ids.contains(next));
}

TEST_F(CatalogueTest, EveryChangeIsInTheFileAtOnce)
{
    TCatalogue& c = Open();
    const QString id = Add("first");
    TOtherReader other(home_.File("Recordings.d"));
    ASSERT_TRUE(other.Ok());
    EXPECT_EQ(other.Column("SELECT Comment FROM Recordings"), QStringList{"first"});
    c.Recordings().Edit();
    c.Recordings().SetFieldValue("Comment", "changed");
    c.Recordings().Post();
    EXPECT_EQ(other.Column("SELECT Comment FROM Recordings"), QStringList{"changed"});
    c.Recordings().Delete();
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
        c.Recordings().Delete();
        EXPECT_TRUE(QFile::exists(file)) << "the row is not gone from the file yet";
        batch.Commit();
    }
    EXPECT_FALSE(QFile::exists(file));
}

}  // namespace
