// Every window of the program, shown offscreen in this run's text scale,
// keeps its texts inside their controls. ctest runs it at 100 %, 125 % and
// 150 %; the pictures go to <build>/test-artefacts/window-fit/.

#include "app/AskSupport.h"
#include "app/CallerIdWindow.h"
#include "app/phonebook/ContactForm.h"
#include "app/phonebook/PhoneBookDialog.h"
#include "app/SetupPrompts.h"
#include "app/SaveAsForm.h"
#include "app/settings/SettingsDialog.h"
#include "app/shell/AboutBox.h"
#include "audio/acm/FormatChooser.h"
#include "contacts/CallRules.h"
#include "contacts/PhoneBook.h"
#include "engine/ModemEngine.h"
#include "library/LibraryFixture.h"
#include "library/list/FindDialog.h"
#include "library/list/MoveToForm.h"
#include "library/list/SelectFolderForm.h"
#include "library/list/RecordingsModel.h"
#include "log/Monitor.h"
#include "postprocess/LabelledSlider.h"
#include "postprocess/VoEqzerForm.h"
#include "postprocess/VolLevelForm.h"
#include "setup/CapabilityReader.h"
#include "setup/InstalledModems.h"
#include "setup/ModemDiscovery.h"
#include "setup/ModemWizard.h"
#include "setup/NoModemNotice.h"
#include "setup/ProgressForm.h"
#include "setup/QueryModemWindow.h"
#include "setup/ModemWizardForm.h"
#include "profile/ProgramState.h"
#include "support/WindowFit.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace qvr;

namespace {

// The screen's area without panels: every window keeps its frame inside.
QRect ScreenArea()
{
    // The available geometry leaves out panels and task bars, and it is read again on each call,
    // so it always matches the screen of this run.
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// What the desktop's title bar shows of a dialog, in a bold font, with room
// for at least its three buttons.
int TitleNeeds(const QWidget* dialog)
{
    // A copy of the dialog's font is made bold, so the dialog's own font is left unchanged.
    QFont bold = dialog->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // The title gets the program's name appended, and the buttons are counted as three squares one
    // line high: a title 200 pixels wide at a line height of 16 needs 248.
    return fm.horizontalAdvance(dialog->windowTitle() + QStringLiteral(" \u2014 Quorvel")) + 3 * fm.height();
}

// The window, library and wiring used below are members of LibraryFixture, which is also where
// home_, IniFile and settings_ come from.
class WindowFit : public test::LibraryFixture {
protected:
    // Check shows the window, waits until it is exposed, then runs pending events so layout and
    // resizing are done before the picture is taken. The picture is saved before any expectation,
    // so every failure message can name it. A failed ASSERT here ends only Check, not the test
    // that called it.
    void Check(QWidget* window, const QString& name)
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();
        const QString picture = test::SaveWindowPicture(window, name);
        const std::string at = name.toStdString() + " at " + test::ScaleName().toStdString() + ", see " +
                               picture.toStdString();
        EXPECT_EQ(test::ClippedTexts(window), QStringList{}) << at;
        EXPECT_TRUE(ScreenArea().contains(window->frameGeometry()))
            << at << ": the frame " << Text(window->frameGeometry()) << " leaves the screen's area "
            << Text(ScreenArea());
        // The title-width check applies only to QDialog windows whose title is something other
        // than the bare name "Quorvel".
        if (qobject_cast<QDialog*>(window) && window->windowTitle() != QLatin1String("Quorvel")) {
            EXPECT_GE(window->width(), TitleNeeds(window)) << at << ": the title is cut";
        }
    }
    // A rectangle at 40,30 that is 800 wide and 600 high prints as "40,30 800 x 600".
    static std::string Text(const QRect& r)
    {
        return QStringLiteral("%1,%2 %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    }
    // The main window as a start makes it: the list's font and columns
    // applied, then shown at its start placement.
    void StartUnshown()
    {
        // The window, the library over its tree and list panes, and the wiring are built in this
        // order, because each one takes the one before. Nothing is shown yet; the caller decides
        // when ShowAtStart runs.
        window_ = std::make_unique<TfmQvr>(home_.Path(), QString());
        library_ = std::make_unique<TRecordingsLibrary>(window_->pnlTree, window_->pnlList, window_->Actions,
                                                        window_->Actions);
        wiring_ = std::make_unique<TLibraryWiring>(*window_, *library_);
        library_->ApplySettings(*IniFile);
    }
};

TEST_F(WindowFit, TheMainWindowDuringACall)
{
    // Day-month-year dates with month names, as in a British locale.
    SetUserDateTimeFormats(TDateTimeFormats{QLocale(QLocale::English, QLocale::UnitedKingdom),
                                            QStringLiteral("dd MMM yyyy"), QStringLiteral("HH:mm:ss")});
    // Start() is the fixture's own start, which builds and shows the window.
    Start();
    Add(QStringLiteral("0123456789 | NAME = Jane Doe"));
    Add(QStringLiteral("5551234"));
    // The settings are applied again after the two rows are added, so the list's font and columns
    // are set while rows are present.
    library_->ApplySettings(*IniFile);
    // The three status panels get a call's timer, a two-digit port and a long modem name, and
    // Check then requires these texts to fit their panels.
    window_->SetStatusText(0, QStringLiteral(" 00:00:10"));
    window_->SetStatusText(1, QStringLiteral(" COM PORT 16"));
    window_->SetStatusText(2, QStringLiteral(" U.S. Robotics 56K Voice"));
    Check(window_.get(), QStringLiteral("main-window"));

    // The cells: the date, time and duration columns show their texts whole,
    // and the caption row is one line of text high.
    auto* grid = window_->findChild<QTableView*>();
    ASSERT_NE(grid, nullptr);
    const QFontMetrics fm(grid->font());
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        for (int column : {TRecordingsModel::kDateS, TRecordingsModel::kTimeS, TRecordingsModel::kDuration}) {
            const QString text = grid->model()->index(row, column).data().toString();
            // Four pixels of the column are kept for the cell's margins: a column 80 wide must
            // hold text no wider than 76.
            EXPECT_LE(fm.horizontalAdvance(text), grid->columnWidth(column) - 4) << text.toStdString();
        }
    }
    auto* header = window_->findChild<QHeaderView*>(QStringLiteral("HeaderControl1"));
    ASSERT_NE(header, nullptr);
    // A caption row more than two text lines high fails.
    EXPECT_LE(header->height(), 2 * header->fontMetrics().height()) << "the caption row takes the list's room";
    EXPECT_FALSE(Tree().horizontalScrollBar()->isVisible()) << "\"General\" fits the folder pane";
}

TEST_F(WindowFit, TheMainWindowAtAFirstStartShowsATypicalRowWhole)
{
    StartUnshown();
    // One row with the list's typical comment is added before the first show, so the column widths
    // are judged against it.
    Add(TRecordingList::kTypicalComment);
    window_->ShowAtStart();
    Check(window_.get(), QStringLiteral("main-window-first-start"));

    auto* grid = window_->findChild<QTableView*>();
    ASSERT_NE(grid, nullptr);
    const QFontMetrics fm(grid->font());
    for (int column : {TRecordingsModel::kDateS, TRecordingsModel::kTimeS, TRecordingsModel::kDuration,
                       TRecordingsModel::kComment}) {
        const QString text = grid->model()->index(0, column).data().toString();
        EXPECT_LE(fm.horizontalAdvance(text), grid->columnWidth(column) - 4) << text.toStdString();
        const QRect cell = grid->visualRect(grid->model()->index(0, column));
        // The cell must also end inside the viewport, which means no horizontal scrolling is
        // needed to read the comment.
        EXPECT_LE(cell.right(), grid->viewport()->width()) << text.toStdString() << ": beyond the list's edge";
    }
}

TEST_F(WindowFit, APlacementFromALargerScreenIsBroughtInside)
{
    // Where a 1920 x 1200 screen had it.
    IniFile->WriteInteger("Params", "MainLeft", 1700);
    IniFile->WriteInteger("Params", "MainTop", 1000);
    IniFile->WriteInteger("Params", "MainWid", 1900);
    IniFile->WriteInteger("Params", "MainHeight", 1150);
    StartUnshown();
    window_->ShowAtStart();
    Check(window_.get(), QStringLiteral("main-window-restored"));
}

TEST_F(WindowFit, DialogsOpenCentredOnTheMainWindowAtTheSamePlaceEachTime)
{
    Start();
    // The main window is moved away from the screen's centre, so that centring on the screen and
    // centring on the main window give different places.
    window_->move(40, 30);
    QCoreApplication::processEvents();
    TAboutBox about(window_.get());
    QRect first;
    // The same box is opened three times, and each opening must land exactly where the first one
    // did.
    for (int opening = 0; opening < 3; ++opening) {
        about.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        QCoreApplication::processEvents();
        if (opening == 0) first = about.frameGeometry();
        EXPECT_EQ(about.frameGeometry(), first) << "opening " << opening;
        about.hide();
        QCoreApplication::processEvents();
    }
    const QPoint offset = first.center() - window_->frameGeometry().center();
    // A distance of up to 2 pixels is allowed, to cover halving odd sizes when the centre is
    // worked out.
    EXPECT_LE(offset.manhattanLength(), 2) << Text(first) << " against " << Text(window_->frameGeometry());
}

TEST_F(WindowFit, TheCallerIdPopUp)
{
    TfmCallerID w;
    w.SetCaller(QStringLiteral("0123456789"), QStringLiteral("CONNECTICUT MUTUAL"));
    // It rises from below the screen's edge: where it comes to rest counts.
    w.show();
    // The test waits up to 5000 ms for the slide to finish, so the frame check sees where the
    // pop-up comes to rest.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.ShowTicks >= TfmCallerID::kSlideTicks; }, 5000));
    Check(&w, QStringLiteral("caller-id"));
    w.hide();
}

TEST_F(WindowFit, ThePhoneBookWindows)
{
    Start();
    TPhoneBook book(home_.File("Contacts.d"));
    // One contact has a name with a non-ASCII letter and a formatted number; the other has the
    // Never rule.
    book.Add(TContact{0, QStringLiteral("J\u00f3zef Chmielewski"), {QStringLiteral("+1 (407) 555-1212")}, TCallRule::Always});
    book.Add(TContact{0, QStringLiteral("Telemarketing"), {QStringLiteral("+1 555 000 0111")}, TCallRule::Never});
    TCallRules rules(book, home_.Ini());
    TPhoneBookDialog dialog(book, rules);
    Check(&dialog, QStringLiteral("phone-book"));
    TContactForm form;
    // The number is looked up by its digits alone, and the contact is found even though it was
    // stored with a plus sign, spaces, brackets and a dash.
    form.SetContact(*book.Find(u"4075551212"));
    Check(&form, QStringLiteral("contact"));
    TfmCallerID popUp;
    popUp.SetCaller(QStringLiteral("4075551212"), QStringLiteral("CHMIELEWSKI JOH"), QStringLiteral("J\u00f3zef Chmielewski"));
    popUp.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popUp.ShowTicks >= TfmCallerID::kSlideTicks; }, 5000));
    Check(&popUp, QStringLiteral("caller-id-with-contact"));
    popUp.hide();
}

TEST_F(WindowFit, TheDialogs)
{
    Start();
    TAboutBox about;
    Check(&about, QStringLiteral("about"));
    TFindDialog find;
    Check(&find, QStringLiteral("search"));
    TMoveToForm moveTo;
    Check(&moveTo, QStringLiteral("move-to"));
    TfmSelectFolder selectFolder;
    Check(&selectFolder, QStringLiteral("select-folder"));
    // These fields describe mono 8-bit PCM at 8000 Hz: 8000 × 1 × 8 / 8 gives 8000 bytes per
    // second, and each block is 1 byte.
    acm::TFormatFields pcm;
    pcm.Tag = 1;
    pcm.Channels = 1;
    pcm.SamplesPerSec = 8000;
    pcm.AvgBytesPerSec = 8000;
    pcm.BlockAlign = 1;
    pcm.BitsPerSample = 8;
    TFormatChooser chooser(nullptr, QStringLiteral("Sound Selection"), pcm);
    Check(&chooser, QStringLiteral("format-chooser"));
    TfmMonitor monitor(home_.File("Events.log"));
    monitor.Log(QStringLiteral("-- Recording started"));
    Check(&monitor, QStringLiteral("log"));
    TfmAskSupport askSupport;
    askSupport.Memo1->setPlainText(QStringLiteral("The modem hangs up after two rings."));
    Check(&askSupport, QStringLiteral("report-a-problem"));
    TfmVolLevel volLevel;
    // The slider is set to -50 before the check, so the window is judged with a value already
    // chosen.
    volLevel.trb->setValue(-50);
    Check(&volLevel, QStringLiteral("volume-level"));
    // The slider's value labels sit inside its panel, one clear of the next.
    const std::vector<QLabel*>& labels = volLevel.trbPanel->Labels();
    // Each value label must lie inside the slider's panel, and no label may overlap the one before
    // it.
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_TRUE(volLevel.trbPanel->rect().contains(labels[i]->geometry())) << labels[i]->text().toStdString();
        if (i > 0) {
            EXPECT_FALSE(labels[i]->geometry().intersects(labels[i - 1]->geometry()));
        }
    }
    TfmVoEqzer voEqzer;
    Check(&voEqzer, QStringLiteral("voice-equalizer"));
    TSaveAsForm saveAs;
    // The form is prepared with a count of 3 and a long folder path, and both must fit its texts.
    saveAs.Prepare(3, QStringLiteral("/home/someone/Recordings shared with the family"));
    Check(&saveAs, QStringLiteral("save-as"));
}

TEST_F(WindowFit, TheModemSetUpWindows)
{
    Start();  // a first start shows them over the main window
    // This modem list overrides Modems() to return an empty vector, so discovery finds no
    // installed modems.
    struct TOneModem final : TInstalledModemList {
        std::vector<TInstalledModem> Modems() const override { return {}; }
    } installed;
    TfmModem modem;
    TfmQueryModem query;
    // Two capability lines are put into the query window, the second shorter than the first.
    query.Append(QStringLiteral("128,\"8-BIT LINEAR\",8,0,(7200,8000,11025),(0),(0)\n"
                                  "129,\"IMA ADPCM\",4,0,(7200,8000),(0),(0)"));
    Check(&query, QStringLiteral("query-modem"));
    TSetupPrompts messages;
    TfmParse parse(modem, query, messages);
    TModemDiscovery discovery(modem, installed);
    TModemWizard wizard(modem, parse, discovery, messages);
    TSpecModemForm form(discovery, wizard);
    form.lboxModems->addItem(QStringLiteral("U.S. Robotics 56K Voice Faxmodem"));
    form.lboxModems->setCurrentRow(0);
    Check(&form, QStringLiteral("modem-initialisation"));
    // The form is hidden before the progress window is shown, so only one of them is on screen at
    // a time.
    form.hide();
    TProgressForm progress;
    progress.Begin(QStringLiteral("Finding modems... "));
    progress.SetPosition(40);
    Check(&progress, QStringLiteral("progress"));
    // End closes the progress run that Begin opened, and runs after the check.
    progress.End();
    TfmNoModem notice;
    notice.ShowNotice(0);
    Check(&notice, QStringLiteral("no-modem-notice"));
}

TEST_F(WindowFit, EveryPageOfTheSettings)
{
    // A modem with a long name and its longest coding line.
    IniFile->WriteString("Modem", "Model", "U.S. Robotics 56K Voice Faxmodem");
    IniFile->WriteInteger("Modem", "port", 16);
    TCompressionRec coding;
    coding.Name = QStringLiteral("UNSIGNED PCM");
    coding.bps = QStringLiteral("16");
    coding.vsr = QStringLiteral("11025");
    ASSERT_TRUE(WriteCompressionRecords(home_.File("Compressions.d"), {coding}));
    // The flag is set before the dialog is built, so every page it builds is shown in the check.
    VoiceFeatures = true;
    TfmModem modem;
    TSettingsDialog dialog(*settings_, modem, nullptr);
    dialog.FormShow();
    // Every page is made current in turn and checked on its own; its picture is named by its
    // position counted from 1, such as settings-1.
    for (int page = 0; page < dialog.PageControl1->count(); ++page) {
        dialog.PageControl1->setCurrentIndex(page);
        Check(&dialog, QStringLiteral("settings-%1").arg(page + 1));
    }
    dialog.hide();
}

}  // namespace
