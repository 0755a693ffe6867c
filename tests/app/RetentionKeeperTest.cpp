// Retention in the program: the settings page tells what would go before
// OK and deletes nothing itself; the keeper runs once a day, waits while
// busy, and leaves a kept folder alone.

#include "../library/LibraryFixture.h"
#include "app/RetentionKeeper.h"
#include "app/settings/RetentionPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>

using namespace qvr;
using namespace qvr::test;

namespace {

class RetentionKeeperTest : public LibraryFixture {
protected:
    // A recording of `bytes` (a sparse file), then `days` days pass.
    QString Make(qint64 bytes, int days)
    {
        Add("caller");
        const QString file = Wav(Cat().CurrentFileName);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_TRUE(f.resize(bytes));
        clock_.AdvanceSeconds(qint64(days) * 86400);
        return file;
    }
};

TEST_F(RetentionKeeperTest, ThePageShowsWhatWouldGoNowAndDeletesNothing)
{
    Start();
    QStringList files;
    for (int i = 0; i < 12; ++i) files << Make(20'000'000, 1);
    Make(5'000'000, 0);  // today's
    clock_.AdvanceSeconds(3600);

    TRetentionKeeper keeper(*library_);
    TfmSettings draft(FormatDescription);
    TRetentionPage page(draft);
    page.Survey = [&] { return keeper.Retention().Survey(); };
    page.ShowSettings();
    EXPECT_EQ(page.lbPreview->text(), "Retention is off: no recording is deleted.");
    EXPECT_FALSE(page.seDeleteOlderDays->isEnabled());

    page.cbDeleteOlder->setChecked(true);
    page.seDeleteOlderDays->setValue(1);
    EXPECT_TRUE(draft.cbDeleteOlder);
    EXPECT_EQ(draft.seDeleteOlderDays.Value(), 1);
    EXPECT_EQ(page.lbPreview->text(), "Deleted now with these values: 12 recordings, 240 MB");
    // A size limit alone, of 1 GB: nothing over it.
    page.cbDeleteOlder->setChecked(false);
    page.cbKeepUnder->setChecked(true);
    page.seKeepUnderGb->setValue(1);
    EXPECT_EQ(page.lbPreview->text(), "Deleted now with these values: 0 recordings, 0 MB");
    for (const QString& file : files) EXPECT_TRUE(QFile::exists(file));
    // The live settings were not touched: nothing runs before OK.
    EXPECT_FALSE(settings_->cbDeleteOlder);
    EXPECT_FALSE(settings_->cbKeepUnder);
}

TEST_F(RetentionKeeperTest, RunsOnceADayNotWhileBusyAndNeverInAKeptFolder)
{
    Start();
    const QString first = Make(1000, 40);
    TRetentionKeeper keeper(*library_);
    settings_->cbDeleteOlder = true;
    settings_->seDeleteOlderDays.SetValue(30);

    bool busy = true;
    keeper.Busy = [&] { return busy; };
    keeper.Check();
    EXPECT_TRUE(QFile::exists(first)) << "a call being received or a dialog open makes it wait";
    busy = false;
    keeper.Check();
    EXPECT_FALSE(QFile::exists(first));

    // The same day: no second run, even with something old now.
    clock_.AdvanceSeconds(-40 * 86400);
    const QString second = Make(1000, 40);
    keeper.Check();
    EXPECT_TRUE(QFile::exists(second));
    // The next day it goes; unless its folder is kept.
    Select("General");
    Control().KeepNode1->trigger();
    clock_.AdvanceSeconds(86400);
    keeper.Check();
    EXPECT_TRUE(QFile::exists(second));
    Control().KeepNode1->trigger();
    keeper.RunSoon();
    QTRY_VERIFY(!QFile::exists(second));
    EXPECT_EQ(Grid().model()->rowCount(), 0);
}

}  // namespace
