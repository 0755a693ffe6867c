// The whole program on the simulated line, telling its calls and
// recordings to a stand-in notification service on a private session bus.

#include "app/NoticeWiring.h"
#include "app/PlayerControls.h"
#include "notify/DesktopNotices.h"
#include "app/RecorderFixture.h"
#include "library/RecordingsLibrary.h"
#include "library/tree/FolderTree.h"
#include "notify/StandInNotifications.h"

#include <gtest/gtest.h>

namespace qvr::test {
namespace {

// Runs the whole program on the simulated line. StartCall sets up one call, Recorded waits until
// it is stored, and Summarised picks notices by their summary.
class NoticesOnLine : public RecorderFixture {
protected:
    void StartCall(bool noticesOn)
    {
        WriteProfile(PlaybackPcmBlock());
        // Written before StartProgram so it is read at start. With notices off the key is not
        // written at all, which the setting-off test checks at its end.
        if (noticesOn) TIniFile(File("qvr.ini")).WriteBool("Params", "DesktopNotices", true);
        // After 2s comes a call of three rings 4s apart that sends a number and a name, with
        // clip.wav then silence as the caller's voice. The 600s wait keeps the line quiet for the
        // rest of the test.
        StartSim("wait 2s\ncall rings=3 cadence=4s number=0123456789 name=\"JANE DOE\" voice=wav:clip.wav,silence\n"
                 "wait 600s\n");
        StartProgram();
        ASSERT_TRUE(fmModem->PortOpen);
    }
    bool Recorded()
    {
        // Recorded means one catalogue row, the modem no longer receiving, and "Enabling
        // autoRecord mode" logged after the recording stopped.
        return IdleUntil([&] {
            return RowCount() == 1 && !fmModem->Receiving &&
                   LogFrom("-- Recording stopped").contains("Enabling autoRecord mode");
        }, 40000);
    }
    static QList<TStandInNotifications::TNotice> Summarised(const TStandInNotifications& service, const QString& summary)
    {
        QList<TStandInNotifications::TNotice> found;
        for (const auto& n : service.Notices) {
            if (n.Summary == summary) found << n;
        }
        return found;
    }
};

TEST_F(NoticesOnLine, ACallIsToldRingingAndRecordedAndPlayPlaysItsRecording)
{
    TStandInNotifications service;
    ASSERT_TRUE(service.Register());
    StartCall(true);
    ASSERT_TRUE(Recorded()) << Log().join('\n').toStdString();
    // The recorded notice comes over the bus, so it is waited for rather than expected at once.
    ASSERT_TRUE(WaitFor([&] { return !Summarised(service, "Call recorded").isEmpty(); }, 5000));

    const auto ringing = Summarised(service, "Incoming call");
    ASSERT_FALSE(ringing.isEmpty());
    EXPECT_EQ(ringing.last().Body, "JANE DOE\n0123456789");
    // The update reused the first notice's id, so that id is the one closed.
    EXPECT_TRUE(service.ClosedIds.contains(ringing.first().Id)) << "the ringing notice goes when the ringing ends";

    const QString id = Catalogue->Recordings().FieldText("Id");
    const auto recorded = Summarised(service, "Call recorded");
    ASSERT_EQ(recorded.size(), 1);
    const QString duration = Catalogue->Recordings().FieldText("Duration");
    // The length text is the catalogue row's own Duration value.
    EXPECT_EQ(recorded[0].Body, "JANE DOE\n0123456789\nLength: " + duration);
    EXPECT_TRUE(recorded[0].Actions.contains("play"));
    EXPECT_TRUE(recorded[0].Actions.contains("show"));

    // Another row selected meanwhile: Play plays the recording of the notice.
    Catalogue->EnterRow({"other", QDateTime(QDate(2020, 1, 2), QTime(10, 0)), 5, "555", Catalogue->CurrentFolderId()});
    ASSERT_EQ(Catalogue->Recordings().FieldText("Id"), "other");
    service.InvokeAction(recorded[0].Id, "play");
    // Play must start the player on the notice's recording and reselect its row, whatever row was
    // selected before.
    ASSERT_TRUE(IdleUntil([&] { return program->Player().Mplayer1.Mode() == TMPModes::Playing; }, 5000))
        << Log().join('\n').toStdString();
    EXPECT_EQ(Catalogue->Recordings().FieldText("Id"), id);
    EXPECT_TRUE(Log().contains("-- Playback file"));
    EXPECT_EQ(QFileInfo(program->Player().Mplayer1.FileName).fileName(), Catalogue->RecordingFileName() + ".wav");

    // Another folder shown meanwhile: Show selects the recording in its own.
    const QString general = Catalogue->CurrentFolderId();
    TCatalogueTable& folders = Catalogue->Folders();
    // A new folder row is posted and saved, then a tree node for it is made current, which moves
    // the catalogue to that folder.
    folders.Append();
    const QString other = folders.NewKey();
    folders.SetFieldValue("FolderID", other);
    folders.SetFieldValue("FolderName", "Elsewhere");
    folders.Post();
    Catalogue->SaveTable(folders);
    TFolderTree& tree = program->Library().Tree();
    tree.setCurrentItem(tree.NewNode(nullptr, 1, "Elsewhere", other));
    ASSERT_EQ(Catalogue->CurrentFolderId(), other);
    // Show must go back to the recording's own folder, select its row and make the window visible.
    service.InvokeAction(recorded[0].Id, "show");
    ASSERT_TRUE(IdleUntil([&] { return Catalogue->CurrentFolderId() == general; }, 5000));
    EXPECT_EQ(TFolderTree::FolderId(tree.currentItem()), general);
    EXPECT_EQ(Catalogue->Recordings().FieldText("Id"), id);
    EXPECT_TRUE(Window().isVisible());
}

TEST_F(NoticesOnLine, WithTheSettingOffNothingIsTold)
{
    TStandInNotifications service;
    ASSERT_TRUE(service.Register());
    StartCall(false);
    ASSERT_TRUE(Recorded()) << Log().join('\n').toStdString();
    EXPECT_EQ(Catalogue->Recordings().FieldText("Comment"), "0123456789 JANE DOE");
    // Turned on now, a notice arrives after anything sent before it.
    fmSettings->cbNotices = true;
    program->Notices().Notices().RecordingFinished({"1", "", ""}, 1, "marker");
    ASSERT_TRUE(WaitFor([&] { return !service.Notices.isEmpty(); }, 5000));
    // Exactly one: nothing from the call made while the setting was off was held back and sent
    // late.
    ASSERT_EQ(service.Notices.size(), 1);
    EXPECT_EQ(service.Notices[0].Body, "1\nLength: 00:01");
    EXPECT_FALSE(TIniFile(File("qvr.ini")).ValueExists("Params", "DesktopNotices")) << "the file is as it was";
}

TEST_F(NoticesOnLine, WithoutAServiceTheCallIsRecordedAsEver)
{
    // No service is registered here, so the notices go nowhere; recording and the Record1 action
    // must be unaffected.
    StartCall(true);
    ASSERT_TRUE(Recorded()) << Log().join('\n').toStdString();
    EXPECT_EQ(Catalogue->Recordings().FieldText("Comment"), "0123456789 JANE DOE");
    EXPECT_TRUE(Window().Actions.Record1->isEnabled());
}

}  // namespace
}  // namespace qvr::test
