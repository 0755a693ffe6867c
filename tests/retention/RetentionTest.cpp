// Retention on a real catalogue: rows and files go together through the
// catalogue's deletion, oldest first, one log line each; kept folders and
// files in use stay; the folder shown stays shown.

#include "../library/CatalogueFixture.h"
#include "profile/ProgramState.h"
#include "retention/Retention.h"
#include "settings/config/IniFile.h"

#include <QFileInfo>

using namespace qvr;
using namespace qvr::test;

namespace {

class RetentionTest : public CatalogueFixture {
protected:
    RetentionTest()
    {
        Open();
        general_ = Cat().CurrentFolderId();
        TCatalogueTable& folders = Cat().Folders();
        folders.Append();
        family_ = folders.NewKey();
        folders.SetFieldValue(TCatalogue::kFolderId, family_);
        folders.SetFieldValue("FolderName", "Family");
        folders.Post();
        Cat().SaveTable(folders);
        Cat().LocateFolder(general_);
    }

    struct Made {
        QString Id;
        QString File;
    };
    // A recording in `folder` with a file of `bytes`, then `days` days pass.
    Made Make(const QString& folder, qint64 bytes, int days)
    {
        Cat().LocateFolder(folder);
        const QString id = Add("caller");
        const QString file = Wav(Cat().CurrentFileName);
        Touch(file, QByteArray(static_cast<int>(bytes), 'x'));
        clock_.AdvanceSeconds(qint64(days) * 86400);
        return {id, file};
    }
    bool Catalogued(const QString& id) { return Cat().HasRecording(id); }

    QString general_;
    QString family_;
};

TEST_F(RetentionTest, OldRecordingsGoRowAndFileButKeptInUseAndUnreachableOnesStay)
{
    // Old, but its file is not there (a storage drive not mounted): its row stays.
    const Made unmounted = Make(general_, 100, 1);
    QFile::remove(unmounted.File);
    const Made old1 = Make(general_, 100, 1);
    const Made kept = Make(family_, 100, 1);
    const Made playing = Make(general_, 100, 1);
    const Made old2 = Make(general_, 100, 100);
    const Made fresh = Make(general_, 100, 0);
    Cat().LocateFolder(general_);
    Cat().Recordings().Locate("Id", fresh.Id);

    TRetention retention(Cat());
    retention.KeptFolders = [this] { return QStringList{family_}; };
    retention.InUse = [&](const QString& file) { return QFileInfo(file) == QFileInfo(playing.File); };
    const TRetentionPolicy policy{30, 0};
    EXPECT_EQ(DescribeTotal(retention.Preview(policy, clock_.Now())), "2 recordings, 1 MB");
    // A preview deletes nothing.
    EXPECT_TRUE(QFile::exists(old1.File));

    const QStringList lines = retention.Run(policy, clock_.Now());
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    // Oldest first, each naming its file and why it went.
    EXPECT_TRUE(lines[0].startsWith("Retention deleted the recording of ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(old1.File)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(old2.File)) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith("older than 30 days")) << lines[1].toStdString();
    for (const Made& gone : {old1, old2}) {
        EXPECT_FALSE(Catalogued(gone.Id));
        EXPECT_FALSE(QFile::exists(gone.File));
    }
    for (const Made& stays : {kept, playing, fresh}) {
        EXPECT_TRUE(Catalogued(stays.Id));
        EXPECT_TRUE(QFile::exists(stays.File));
    }
    EXPECT_TRUE(Catalogued(unmounted.Id));
    // The user's folder and row are where they were.
    EXPECT_EQ(Cat().CurrentFolderId(), general_);
    EXPECT_EQ(Cat().Recordings().FieldText("Id"), fresh.Id);
    // Nothing more to do: a second run deletes nothing.
    EXPECT_TRUE(retention.Run(policy, clock_.Now()).isEmpty());
}

TEST_F(RetentionTest, TheSizeLimitTakesTheOldestUntilTheFilesFit)
{
    const Made a = Make(general_, 600, 1);
    const Made kept = Make(family_, 600, 1);
    const Made b = Make(family_, 600, 1);  // in Family, but Family is not kept this time
    const Made c = Make(general_, 600, 1);
    TRetention retention(Cat());
    const QStringList lines = retention.Run({0, 1300}, clock_.Now());
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith("storage folder over 0 GB")) << lines[0].toStdString();
    EXPECT_FALSE(QFile::exists(a.File));
    EXPECT_FALSE(QFile::exists(kept.File));
    EXPECT_TRUE(QFile::exists(b.File));
    EXPECT_TRUE(QFile::exists(c.File));
}

TEST_F(RetentionTest, ARecordingBeingWrittenOrPostProcessedIsNotTakenForSize)
{
    const Made edited = Make(general_, 5000, 1);
    const Made other = Make(general_, 10, 1);
    TRetention retention(Cat());
    retention.InUse = [&](const QString& file) { return QFileInfo(file) == QFileInfo(edited.File); };
    const QStringList lines = retention.Run({0, 100}, clock_.Now());
    // Only the other one could make room, even though it does not make enough.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(QFile::exists(edited.File));
    EXPECT_FALSE(QFile::exists(other.File));
}

TEST_F(RetentionTest, NothingHappensWithBothSettingsOff)
{
    const Made old = Make(general_, 100, 9000);
    TRetention retention(Cat());
    EXPECT_TRUE(retention.Run(RetentionPolicyOf(*settings_), clock_.Now()).isEmpty());
    EXPECT_TRUE(QFile::exists(old.File));
    settings_->cbDeleteOlder = true;
    settings_->seDeleteOlderDays.SetValue(30);
    EXPECT_EQ(RetentionPolicyOf(*settings_).MaxAgeDays, 30);
    EXPECT_EQ(RetentionPolicyOf(*settings_).MaxBytes, 0);
}

}  // namespace

namespace {

TEST_F(RetentionTest, TheSettingsAreWrittenOnlyOnceUsedAndReadBack)
{
    settings_->SaveSettings(false);
    EXPECT_FALSE(IniFile->ValueExists("Params", "DeleteOlder")) << "a user who never used them keeps his file";
    settings_->cbKeepUnder = true;
    settings_->seKeepUnderGb.SetValue(20);
    settings_->SaveSettings(false);
    EXPECT_EQ(IniFile->ReadString("Params", "KeepUnder", ""), "1");
    EXPECT_EQ(IniFile->ReadString("Params", "KeepUnderGB", ""), "20");
    EXPECT_EQ(IniFile->ReadString("Params", "DeleteOlder", ""), "0");

    TfmSettings again(FormatDescription);
    EXPECT_TRUE(again.cbKeepUnder);
    EXPECT_FALSE(again.cbDeleteOlder);
    EXPECT_EQ(RetentionPolicyOf(again).MaxBytes, 20'000'000'000);
    // Turned off again, they stay written as off.
    again.cbKeepUnder = false;
    again.SaveSettings(false);
    EXPECT_EQ(IniFile->ReadString("Params", "KeepUnder", ""), "0");
    EXPECT_FALSE(TfmSettings(FormatDescription).cbKeepUnder);
}

}  // namespace
