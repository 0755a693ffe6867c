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
#include "../audio/AudioTestSupport.h"

#include <QFileInfo>
#include <QMenu>
#include <QToolButton>

using namespace qvr;
using namespace qvr::test;

namespace {

// Fixture for the mail actions. It runs the library fixture with a log monitor, a modem over an
// in-memory port, diagnostics and the support form, and TMailActions takes references to all of
// them.
class MailActionsTest : public LibraryFixture {
protected:
    // The monitor writes Events.log in the fixture's home. Its address goes into the global
    // fmMonitor so the code under test logs to it. ModemParams is reset with port 1 so each test
    // starts from the same modem settings.
    MailActionsTest() : monitor_(home_.File("Events.log"))
    {
        fmMonitor = &monitor_;
        ModemParams = TModemParams{};
        ModemParams.Port = 1;
    }
    // The mail actions go first because they hold references to the support form, diagnostics,
    // window and library. Diagnostics goes before the modem it refers to. fmMonitor is cleared
    // here, while monitor_ still exists, so the global never points at a destroyed monitor.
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
        // Start() runs before window_ and library_ are dereferenced below.
        Start();
        auto port = std::make_unique<TMemoryComPort>();
        // The raw pointer is taken before ownership moves into the modem, so tests can still set
        // the port's open result. It stays valid only while modem_ lives.
        port_ = port.get();
        modem_ = std::make_unique<TfmModem>(std::move(port));
        diagnostics_ = std::make_unique<TDiagnostics>(*modem_, memo_, setupMessages_);
        askSupport_ = std::make_unique<TfmAskSupport>(window_.get());
        mail_ = std::make_unique<TMailActions>(*window_, *library_, *diagnostics_, memo_, *askSupport_);
        // Rows are named by letter from A: count 4 gives A, B, C, D. ids_ keeps their ids in that
        // order, so ids_[1] is row B.
        for (int i = 0; i < count; ++i) ids_ << AddWithFile(QString(QChar('A' + i)));
        Cat().Recordings().First();
    }
    void CtrlClick(int row)
    {
        // Clicks the centre of the row's cell in column 1 with Ctrl held. As the first test
        // asserts, each such click marks the row that was current and makes the clicked row
        // current.
        const QPoint at = Grid().visualRect(Grid().model()->index(row, 1)).center();
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    }
    // Locates the row by id, takes its WAV file's canonical path, then moves back to the row that
    // was current, so later actions still act on the same row. canonicalFilePath is empty once the
    // file is gone, so the path must be taken while the file exists.
    QString FileOf(const QString& id)
    {
        const int keep = Cat().Recordings().CurrentRow();
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
        // returning void.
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

TEST_F(MailActionsTest, ThreeMarkedRecordingsGiveThreeAttachmentsAndAMissingFileStopsTheMail)
{
    TStandInMail xdgEmail;
    StartWithRows(4);
    // B's and C's paths are taken now, while their files exist; C's is needed after B's file is
    // removed below.
    const QString fileB = FileOf(ids_[1]);
    const QString fileC = FileOf(ids_[2]);
    CtrlClick(1);
    CtrlClick(2);
    CtrlClick(3);  // marks A, B and C; D is current
    ASSERT_EQ(Cat().SelectedIds.Ids(), (QStringList{ids_[0], ids_[1], ids_[2]}));
    const QString fileA = FileOf(ids_[0]);
    // With marks present, only the marked rows are attached, in row order; the current row D is
    // left out.
    Actions().EmailWav1->trigger();

    ASSERT_EQ(xdgEmail.Calls().size(), 1);
    EXPECT_EQ(xdgEmail.Values(0, "--attach"), (QStringList{fileA, fileB, fileC})) << "D is not marked";
    EXPECT_EQ(xdgEmail.Values(0, "--body"),
              QStringList{"Hello,\n\n\nRecorded with Quorvel\nhttps://www.varnel.example.com/\n"});
    // The subject and the recipients are the user's to fill in.
    EXPECT_EQ(xdgEmail.Values(0, "--subject"), QStringList{});
    EXPECT_EQ(xdgEmail.Values(0, "--to"), QStringList{});
    // A hand-off clears the marks, shows no prompt, and leaves the working folder at the
    // application folder.
    EXPECT_TRUE(Cat().SelectedIds.IsEmpty());
    EXPECT_TRUE(prompts_.Shown.isEmpty());
    EXPECT_EQ(QDir::currentPath(), QFileInfo(AppDir).canonicalFilePath());

    // A message without one of its recordings is not handed over: the user
    // hears which file is missing.
    QFile::remove(fileB);
    // No marks remain after the first mail, so only the current row B is attached. Its missing
    // file must stop the hand-off: the call count stays at 1 and the one message names B's file.
    Cat().Recordings().MoveTo(1);
    Actions().EmailWav1->trigger();
    EXPECT_EQ(xdgEmail.Calls().size(), 1);
    ASSERT_EQ(prompts_.Messages().size(), 1);
    EXPECT_TRUE(prompts_.Messages()[0].contains(QFileInfo(fileB).fileName())) << prompts_.Messages()[0].toStdString();
}

// With nothing marked, the toolbar button and the last pop-up entry each make one call, and each
// attaches only the current row B.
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
    // The test requires that triggering the disabled action directly still starts no mail.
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
    // The folder name holds blanks and a comma, so the recording's own path is one that must not
    // be handed over as it stands.
    fmSettings->edWavdir = home_.File("My recordings, 2006") + "/";
    QDir().mkpath(fmSettings->edWavdir);
    StartWithRows(1);
    const QString file = FileOf(ids_[0]);
    ASSERT_TRUE(file.contains(' '));
    Actions().EmailWav1->trigger();
    const QStringList attached = xdgEmail.Values(0, "--attach");
    ASSERT_EQ(attached.size(), 1);
    // The attachment is a copy with the recording's file name, in a folder IsPlainAttachmentPath
    // accepts. Its content must match the recording's.
    EXPECT_TRUE(IsPlainAttachmentPath(attached[0])) << attached[0].toStdString();
    EXPECT_EQ(QFileInfo(attached[0]).fileName(), QFileInfo(file).fileName());
    QFile copy(attached[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "A");
    // The copy's folder is removed so the copy does not outlive the test.
    QDir(QFileInfo(attached[0]).path()).removeRecursively();
}

TEST_F(MailActionsTest, AHandOffThatFailsSaysWhy)
{
    // Constructed with {3}, the mail program's run fails. The single message must say that no mail
    // program is set up.
    TStandInMail xdgEmail({3});
    StartWithRows(1);
    Actions().EmailWav1->trigger();
    EXPECT_EQ(prompts_.Messages(),
              QStringList{"Mail interface not present\n"
                          "No mail program is set up on this desktop: choose one for e-mail in its settings."});
}

TEST_F(MailActionsTest, DiagnosticsIsLoggedAndRunsReportAProblemShowsTheDialog)
{
    StartWithRows(0);
    // No modem on COM7: the run stops at the port.
    port_->SetOpenResult(TMemoryComPort::TOpenResult::BadId);
    // ModemParams.Port is read when Diagnostics opens the port, so setting it after StartWithRows
    // still takes effect.
    ModemParams.Port = 7;
    Actions().Diagnostics->trigger();
    // mid(1) skips the monitor's first line. The click, the run's name and the open failure follow
    // in that order.
    EXPECT_EQ(monitor_.Lines().mid(1), (QStringList{"-- Options -> Diagnostics clicked", "Diagnostics",
                                                    "Com port 7 not opened: COM7 does not exist"}));
    EXPECT_EQ(prompts_.Messages(), QStringList{"Error during opening com port 7\nCOM7 does not exist"});
    Actions().ReportProblem1->trigger();
    // Report a problem shows the support form as a dialog, as the last shown prompt records.
    EXPECT_EQ(prompts_.Shown.back(), "dialog: fmAskSupport");
}

}  // namespace

namespace {

// Files over 10 MB together are offered compressed: Yes sends Opus files
// (sox cannot read Opus here: their Ogg header and size tell), No the WAV
// files as before, Cancel nothing.
TEST_F(MailActionsTest, RecordingsOverTenMegabytesAreOfferedCompressed)
{
    TStandInMail xdgEmail;
    StartWithRows(2);
    // 60 s of 48 kHz 16-bit tone each: 5.76 MB, 11.5 MB together.
    std::vector<std::uint8_t> pcm;
    // 48000 × 60 = 2,880,000 samples, each stored little-endian: low byte, then high byte.
    for (int i = 0; i < 48000 * 60; ++i) {
        // sin stays within ±1, so v stays within ±5000, well inside the int16 range.
        const auto v = static_cast<std::int16_t>(5000 * std::sin(i * 0.05));
        pcm.push_back(static_cast<std::uint8_t>(v & 0xFF));
        pcm.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    const QByteArray wav = WavBytes(PcmBlock(48000, 16, 1), pcm);
    const QString fileA = FileOf(ids_[0]);
    const QString fileB = FileOf(ids_[1]);
    // Both files are overwritten with this WAV: 2 × 5,760,000 bytes of samples plus headers, about
    // 11.5 MB, over the 10 MB limit.
    for (const QString& f : {fileA, fileB}) Touch(f, wav);
    Cat().SelectedIds.AddAll(ids_);

    // Cancel makes no call. It asks exactly once, and the question gives the 11.5 MB total.
    prompts_.AskAnswers = {TPromptButton::Cancel};
    Actions().EmailWav1->trigger();
    EXPECT_TRUE(xdgEmail.Calls().isEmpty());
    ASSERT_EQ(prompts_.Shown.filter("ask:").size(), 1);
    EXPECT_TRUE(prompts_.Shown.filter("ask:")[0].contains("11.5 MB")) << prompts_.Shown.join('\n').toStdString();

    // Both rows are marked again before each trigger, so every answer is tried on the same two
    // recordings.
    Cat().SelectedIds.AddAll(ids_);
    prompts_.AskAnswers = {TPromptButton::No};
    Actions().EmailWav1->trigger();
    ASSERT_EQ(xdgEmail.Calls().size(), 1);
    // No sends the original WAV paths.
    EXPECT_EQ(xdgEmail.Values(0, "--attach"), (QStringList{fileA, fileB}));

    Cat().SelectedIds.AddAll(ids_);
    // Yes sends Opus files written to the Mail folder of the home, not beside the recordings.
    prompts_.AskAnswers = {TPromptButton::Yes};
    Actions().EmailWav1->trigger();
    ASSERT_EQ(xdgEmail.Calls().size(), 2);
    const QStringList sent = xdgEmail.Values(1, "--attach");
    ASSERT_EQ(sent.size(), 2);
    qint64 total = 0;
    for (const QString& f : sent) {
        EXPECT_TRUE(f.endsWith(".opus")) << f.toStdString();
        EXPECT_EQ(QFileInfo(f).absolutePath(), QFileInfo(home_.File("Mail")).absoluteFilePath());
        QFile opus(f);
        ASSERT_TRUE(opus.open(QIODevice::ReadOnly));
        // An Ogg Opus stream carries the OpusHead identification header within its first page, so
        // 40 bytes are enough to find it.
        EXPECT_TRUE(opus.read(40).contains("OpusHead"));
        total += opus.size();
    }
    // 16 kbit/s for two minutes: about 240 kB.
    EXPECT_LT(total, 400'000);
    EXPECT_TRUE(QFile::exists(fileA)) << "the recordings stay as they are";
    EXPECT_EQ(QFileInfo(fileA).size(), wav.size());
}

TEST_F(MailActionsTest, SmallRecordingsAreMailedWithoutAQuestion)
{
    TStandInMail xdgEmail;
    StartWithRows(2);
    Cat().SelectedIds.AddAll(ids_);
    Actions().EmailWav1->trigger();
    // Small files skip the question: no "ask:" entry is shown and both files are attached.
    EXPECT_TRUE(prompts_.Shown.filter("ask:").isEmpty());
    ASSERT_EQ(xdgEmail.Calls().size(), 1);
    EXPECT_EQ(xdgEmail.Values(0, "--attach").size(), 2);
}

}  // namespace
