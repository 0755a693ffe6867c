// "Email wav file to..." hands the chosen recordings to the mail program (a
// stand-in xdg-email that records its arguments); "Diagnostics" and "Report
// a problem..." are wired to their modules.

#include "app/AskSupport.h"
#include "app/MailActions.h"
#include "app/SetupPrompts.h"
#include "engine/ModemEngine.h"
#include "engine/serial/MemoryComPort.h"
#include "library/LibraryFixture.h"
#include "log/Monitor.h"
#include "platform/MailHandOff.h"
#include "setup/Diagnostics.h"
#include "setup/QueryMemo.h"
#include "support/StandInMail.h"

#include <QFileInfo>
#include <QMenu>
#include <QToolButton>

using namespace qvr;
using namespace qvr::test;

namespace {

class MailActionsTest : public LibraryFixture {
protected:
    MailActionsTest() : monitor_(home_.File("Events.log"))
    {
        fmMonitor = &monitor_;
        ModemParams = TModemParams{};
        ModemParams.Port = 1;
    }
    ~MailActionsTest() override
    {
        mail_.reset();
        askSupport_.reset();
        diagnostics_.reset();
        modem_.reset();
        Stop();
        fmMonitor = nullptr;
    }

    // Rows A to `count` in General with their files, the first current.
    void StartWithRows(int count)
    {
        Start();
        auto port = std::make_unique<TMemoryComPort>();
        port_ = port.get();
        modem_ = std::make_unique<TfmModem>(std::move(port));
        diagnostics_ = std::make_unique<TDiagnostics>(*modem_, memo_, setupMessages_);
        askSupport_ = std::make_unique<TfmAskSupport>(window_.get());
        mail_ = std::make_unique<TMailActions>(*window_, *library_, *diagnostics_, memo_, *askSupport_);
        for (int i = 0; i < count; ++i) ids_ << AddWithFile(QString(QChar('A' + i)));
        Cat().Recordings().First();
    }
    void CtrlClick(int row)
    {
        const QPoint at = Grid().visualRect(Grid().model()->index(row, 1)).center();
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    }
    QString FileOf(const QString& id)
    {
        const int keep = Cat().Recordings().CurrentRow();
        EXPECT_TRUE(Cat().Recordings().Locate("Id", id));
        const QString path = QFileInfo(Wav(Cat().RecordingFileName())).canonicalFilePath();
        Cat().Recordings().MoveTo(keep);
        return path;
    }

    TfmMonitor monitor_;
    TPlainQueryMemo memo_;
    TSetupPrompts setupMessages_;
    TMemoryComPort* port_ = nullptr;
    std::unique_ptr<TfmModem> modem_;
    std::unique_ptr<TDiagnostics> diagnostics_;
    std::unique_ptr<TfmAskSupport> askSupport_;
    std::unique_ptr<TMailActions> mail_;
    QStringList ids_;
};

TEST_F(MailActionsTest, ThreeMarkedRecordingsWithOneFileDeletedGiveTwoAttachments)
{
    TStandInMail xdgEmail;
    StartWithRows(4);
    const QString fileC = FileOf(ids_[2]);
    QFile::remove(FileOf(ids_[1]));
    CtrlClick(1);
    CtrlClick(2);
    CtrlClick(3);  // marks A, B and C; D is current
    ASSERT_EQ(Cat().SelectedIds.Ids(), (QStringList{ids_[0], ids_[1], ids_[2]}));
    const QString fileA = FileOf(ids_[0]);
    Actions().EmailWav1->trigger();

    ASSERT_EQ(xdgEmail.Calls().size(), 1);
    EXPECT_EQ(xdgEmail.Values(0, "--attach"), (QStringList{fileA, fileC})) << "B's file is gone, D is not marked";
    EXPECT_EQ(xdgEmail.Values(0, "--body"),
              QStringList{"Hello,\n\n\nRecorded with Quorvel\nhttps://www.varnel.example.com/\n"});
    // The subject and the recipients are the user's to fill in.
    EXPECT_EQ(xdgEmail.Values(0, "--subject"), QStringList{});
    EXPECT_EQ(xdgEmail.Values(0, "--to"), QStringList{});
    EXPECT_TRUE(Cat().SelectedIds.IsEmpty());
    EXPECT_TRUE(prompts_.Shown.isEmpty());
    EXPECT_EQ(QDir::currentPath(), QFileInfo(AppDir).canonicalFilePath());
}

TEST_F(MailActionsTest, WithoutMarksTheCurrentRowAloneIsAttachedFromTheButtonAndThePopUp)
{
    TStandInMail xdgEmail;
    StartWithRows(3);
    Cat().Recordings().MoveTo(1);
    window_->tbEmail->click();
    List().PopupMenu()->actions().back()->trigger();  // "Email wav file to..."
    ASSERT_EQ(xdgEmail.Calls().size(), 2);
    EXPECT_EQ(xdgEmail.Values(0, "--attach"), QStringList{FileOf(ids_[1])});
    EXPECT_EQ(xdgEmail.Values(1, "--attach"), QStringList{FileOf(ids_[1])});
}

TEST_F(MailActionsTest, AFolderWithoutRecordingsHasNothingToMail)
{
    TStandInMail xdgEmail;
    StartWithRows(0);
    EXPECT_FALSE(Actions().EmailWav1->isEnabled());
    EXPECT_FALSE(window_->tbEmail->isEnabled());
    Actions().EmailWav1->trigger();
    EXPECT_TRUE(xdgEmail.Calls().isEmpty());
    AddWithFile("A");
    EXPECT_TRUE(Actions().EmailWav1->isEnabled());
    EXPECT_TRUE(window_->tbEmail->isEnabled());
    EXPECT_TRUE(Actions().Diagnostics->isEnabled());
    EXPECT_TRUE(Actions().ReportProblem1->isEnabled());
}

TEST_F(MailActionsTest, ARecordingFolderWithBlanksInItsPathStillGivesOneFileAnAttachment)
{
    TStandInMail xdgEmail;
    fmSettings->edWavdir = home_.File("My recordings, 2006") + "/";
    QDir().mkpath(fmSettings->edWavdir);
    StartWithRows(1);
    const QString file = FileOf(ids_[0]);
    ASSERT_TRUE(file.contains(' '));
    Actions().EmailWav1->trigger();
    const QStringList attached = xdgEmail.Values(0, "--attach");
    ASSERT_EQ(attached.size(), 1);
    EXPECT_TRUE(IsPlainAttachmentPath(attached[0])) << attached[0].toStdString();
    EXPECT_EQ(QFileInfo(attached[0]).fileName(), QFileInfo(file).fileName());
    QFile copy(attached[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "A");
    QDir(QFileInfo(attached[0]).path()).removeRecursively();
}

TEST_F(MailActionsTest, AHandOffThatFailsSaysWhy)
{
    TStandInMail xdgEmail({3});
    StartWithRows(1);
    Actions().EmailWav1->trigger();
    EXPECT_EQ(prompts_.Messages(),
              QStringList{"MAPI Error 1: User cancelled request\n"
                          "No mail program is set up on this desktop: choose one for e-mail in its settings."});
}

TEST_F(MailActionsTest, DiagnosticsIsLoggedAndRunsReportAProblemShowsTheDialog)
{
    StartWithRows(0);
    // No modem on COM7: the run stops at the port.
    port_->SetOpenResult(TMemoryComPort::TOpenResult::BadId);
    ModemParams.Port = 7;
    Actions().Diagnostics->trigger();
    EXPECT_EQ(monitor_.Lines().mid(1), (QStringList{"-- Options -> Diagnostics clicked", "Diagnostics",
                                                    "Com port 7 not opened: COM7 does not exist"}));
    EXPECT_EQ(prompts_.Messages(), QStringList{"Error during opening com port 7\nCOM7 does not exist"});
    Actions().ReportProblem1->trigger();
    EXPECT_EQ(prompts_.Shown.back(), "dialog: fmAskSupport");
}

}  // namespace
