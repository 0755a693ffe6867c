// A new storage folder: the earlier folder's recordings are offered a move.
// Each file is copied, checked and only then deleted; what stays behind
// (declined, or failed) is still found, played, mailed and deleted there.

#include "app/settings/StorageMove.h"
#include "library/CatalogueFixture.h"
#include "profile/ProgramState.h"
#include "settings/StorageFolders.h"
#include "support/FullDisk.h"

#include <QTemporaryDir>

using namespace qvr;
using namespace qvr::test;

namespace {

class StorageMoveTest : public CatalogueFixture {
protected:
    // Three recordings in the old folder, then the settings' OK with a new one.
    void RecordThreeAndChangeFolder(const QByteArray& bigThird = {})
    {
        Open();
        old_ = StorageDir();
        for (const char* comment : {"A", "B", "C"}) ids_ << AddWithFile(comment);
        third_ = Cat().CurrentFileName + ".wav";
        if (!bigThird.isEmpty()) Touch(Wav(Cat().CurrentFileName), bigThird);
        fmSettings->edWavdir = new_.path() + "/";
    }
    // Each row's file as play, mail and delete find it.
    QStringList FilesFound()
    {
        QStringList files;
        for (const QString& id : ids_) {
            EXPECT_TRUE(Cat().Recordings().Locate("Id", id));
            const QString file = Cat().PrepareRecordingFile();
            if (QFile::exists(file)) files << QFileInfo(file).absolutePath() + "/";
        }
        return files;
    }

    QTemporaryDir new_;
    QString old_;
    QString third_;
    QStringList ids_;
};

TEST_F(StorageMoveTest, AcceptedEveryRecordingMovesAndTheOldFolderIsForgotten)
{
    RecordThreeAndChangeFolder();
    prompts_.ConfirmAnswers = {true};
    OfferToMoveRecordings(Cat(), old_, StorageDir());
    EXPECT_EQ(prompts_.Shown, QStringList{"confirm: Move 3 recordings to the new folder?"});
    EXPECT_EQ(FilesFound(), QStringList(3, StorageDir()));
    EXPECT_TRUE(QDir(old_).entryList({"*.wav"}, QDir::Files).isEmpty());
    EXPECT_TRUE(EarlierStorageDirs().isEmpty());
    Cat().Recordings().First();
    EXPECT_EQ(home_.Read(QDir(AppDir).relativeFilePath(Cat().PrepareRecordingFile())), "A");
}

TEST_F(StorageMoveTest, DeclinedOrFailedTheRecordingsAreStillFoundWhereTheyAre)
{
    // Declined: nothing moves, and the old folder is searched from now on.
    RecordThreeAndChangeFolder(QByteArray(5000, 'x'));
    prompts_.ConfirmAnswers = {false};
    OfferToMoveRecordings(Cat(), old_, StorageDir());
    EXPECT_EQ(FilesFound(), QStringList(3, old_));
    EXPECT_EQ(EarlierStorageDirs(), QStringList{old_});
    // Only files of the storage folders are deleted: the old one is one of them.
    ASSERT_TRUE(Cat().Recordings().Locate("Id", ids_[0]));
    const QString first = Cat().PrepareRecordingFile();
    Cat().Recordings().Delete();
    EXPECT_FALSE(QFile::exists(first));
    ids_.removeFirst();

    // Accepted later (the folder changed again), with no room for the large
    // one: it stays, named, and is still found.
    fmSettings->edWavdir = old_;
    OfferToMoveRecordings(Cat(), new_.path() + "/", old_);  // nothing there: no question
    EXPECT_EQ(prompts_.Shown.filter("confirm:").size(), 1);
    fmSettings->edWavdir = new_.path() + "/";
    prompts_.ConfirmAnswers = {true};
    {
        const TFullDisk full(3000);
        OfferToMoveRecordings(Cat(), old_, StorageDir());
    }
    EXPECT_EQ(prompts_.Shown.filter("confirm:").back(), "confirm: Move 2 recordings to the new folder?");
    EXPECT_EQ(FilesFound(), (QStringList{StorageDir(), old_}));
    ASSERT_EQ(prompts_.Messages().size(), 1);
    EXPECT_TRUE(prompts_.Messages()[0].contains(third_)) << prompts_.Messages()[0].toStdString();
    EXPECT_EQ(EarlierStorageDirs(), QStringList{old_});
    EXPECT_TRUE(QDir(StorageDir()).entryList({"*.part"}, QDir::Files).isEmpty()) << "no half copy left";
}

}  // namespace
