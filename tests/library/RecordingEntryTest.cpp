// Entering a recording is one step as far as the catalogue can tell: a kill
// between any two of its steps, or a catalogue that refuses the row for a
// while, still leaves exactly one row per call, with its file and caller.

#include "CatalogueFixture.h"

#include "library/catalogue/RecordingEntry.h"
#include "settings/StorageFolders.h"
#include "support/FullDisk.h"

using namespace qvr;
using namespace qvr::test;

namespace {

// Thrown from the AfterStep hook to stop Enter right after a chosen step, standing for a kill at
// that point. The test expects it to come out of Enter.
struct TKilled {};

using TStep = TRecordingEntry::TStep;

class RecordingEntryTest : public CatalogueFixture {
protected:
    // A call from 23:59:58 on 15 December 2024 into the next day.
    TRecordingRow Call()
    {
        TRecordingRow row;
        row.Start = QDateTime(QDate(2024, 12, 15), QTime(23, 59, 58));
        row.Seconds = 75;
        row.Comment = QStringLiteral("0123 456\r\nNAME = O'NEIL");
        row.FolderId = Cat().CurrentFolderId();
        return row;
    }
    QString Temp() const { return StorageDir() + "Recorded.wav"; }
    // An entry still in progress leaves a "*.entry" journal in the storage folder, so an empty
    // list means nothing is pending.
    QStringList Journals() const { return QDir(StorageDir()).entryList({"*.entry"}, QDir::Files); }
    // What the next start finds, and what a second look changes (nothing).
    void ExpectOneRowWithItsFileAndCaller()
    {
        // Each look reopens the catalogue and runs Resume. Resume returns 0 here, and 1 in the
        // other tests while a journal stays unfinished. The second look shows that a Resume with
        // nothing pending changes neither the row nor the file.
        for (int look = 0; look < 2; ++look) {
            SCOPED_TRACE(look);
            Reopen();
            TRecordingEntry entry(Cat());
            EXPECT_EQ(entry.Resume(StorageDir()), 0);
            ASSERT_EQ(Cat().Recordings().RecordCount(), 1);
            Cat().Recordings().First();
            EXPECT_EQ(Cat().Recordings().FieldText("Comment"), Call().Comment);
            EXPECT_EQ(Cat().Recordings().FieldText("DateS"), "15.12.2024") << "the day the call started";
            EXPECT_EQ(Cat().Recordings().FieldText("TimeS"), "23:59:58");
            EXPECT_EQ(Cat().Recordings().FieldText("Duration"), "01:15");
            // The stored file name comes from the start time: 15 December 2024 at 23:59:58 gives
            // 1_20241215_235958.
            EXPECT_EQ(Cat().RecordingPath(), Wav("1_20241215_235958"));
            QFile file(Cat().RecordingPath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), "the call's audio");
            EXPECT_FALSE(QFile::exists(Temp()));
            EXPECT_TRUE(Journals().isEmpty());
        }
    }
};

class KilledWhileEntering : public RecordingEntryTest, public testing::WithParamInterface<TStep> {};

TEST_P(KilledWhileEntering, TheNextStartLeavesExactlyOneRowWithItsFileAndCaller)
{
    Open();
    Touch(Temp(), "the call's audio");
    TRecordingEntry entry(Cat());
    // Enter calls AfterStep after each of its steps. Throwing at the step given by the parameter
    // stops it there, with the journal, file and row left in whatever state that step reached.
    entry.AfterStep = [](TStep step) {
        if (step == GetParam()) throw TKilled{};
    };
    EXPECT_THROW(entry.Enter(Temp(), Call(), StorageDirs()), TKilled);
    ExpectOneRowWithItsFileAndCaller();
}

// Done is the stop after the last step, so a kill after a finished entry is covered too.
INSTANTIATE_TEST_SUITE_P(AfterEachStep, KilledWhileEntering,
                         testing::Values(TStep::JournalWritten, TStep::FileNamed, TStep::RowAdded, TStep::Done));

TEST_F(RecordingEntryTest, ARowTheCatalogueRefusesIsEnteredOnceItHasRoom)
{
    Open();
    Touch(Temp(), "the call's audio");
    TRecordingEntry entry(Cat());
    QString error;
    {
        // Room for the journal, none for the catalogue's next page.
        const TFullDisk full(1024);
        // With no room for the row, Enter fails and fills the error text. A Resume run while the
        // disk is still full leaves the one journal pending.
        EXPECT_FALSE(entry.Enter(Temp(), Call(), StorageDirs(), &error));
        EXPECT_EQ(entry.Resume(StorageDir()), 1) << "still no room";
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Cat().Recordings().RecordCount(), 0);
    // Once the full disk goes out of scope there is room again. The kept journal is the only thing
    // that lets the next start enter the row.
    EXPECT_EQ(Journals().size(), 1);
    EXPECT_TRUE(TRecordingEntry::Pending(StorageDir()));
    ExpectOneRowWithItsFileAndCaller();
}

TEST_F(RecordingEntryTest, AJournalThatNamesAPathOutsideItsFolderIsLeftAlone)
{
    Open();
    QTemporaryDir elsewhere;
    Touch(elsewhere.filePath("victim.wav"), "not ours");
    // The journal's temp path climbs out of the storage folder with "../.." to reach a file
    // elsewhere. Resume must count it as unfinished, report one error, and neither move that file
    // nor add a row.
    const QByteArray journal = QStringLiteral(R"({"temp":"../../%1","name":"1_20241215_235958","id":"X1",)"
                                              R"("start":"2024-12-15T23:59:58","seconds":5,"comment":"","folder":""})")
                                   .arg(elsewhere.filePath("victim.wav"))
                                   .toUtf8();
    Touch(StorageDir() + "1_20241215_235958.entry", journal);
    TRecordingEntry entry(Cat());
    QStringList errors;
    EXPECT_EQ(entry.Resume(StorageDir(), &errors), 1);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(QFile::exists(elsewhere.filePath("victim.wav")));
    EXPECT_EQ(Cat().Recordings().RecordCount(), 0);
}

}  // namespace
