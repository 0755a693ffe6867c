// The recording list: marking rows with mouse and keys, the rows each
// operation works on, and the operations themselves.

#include "LibraryFixture.h"
#include "library/list/FindDialog.h"
#include "library/list/ListHeader.h"
#include "library/list/MoveToForm.h"
#include "library/list/RecordingsModel.h"
#include "library/list/SelectFolderForm.h"
#include "library/catalogue/RecordingNames.h"
#include "app/shell/MainActions.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>

using namespace qvr;
using namespace qvr::test;

namespace {

// Rows are added in letter order, so ids_[0] is A. Each row's comment and file content is its
// letter, which later checks compare against.
class RecordingListTest : public LibraryFixture {
protected:
    // Rows A to F in General, each with its file.
    void StartWithRows(int count = 6)
    {
        Start();
        for (int i = 0; i < count; ++i) ids_ << AddWithFile(QString(QChar('A' + i)));
        // Starting current on the first row puts A current.
        Cat().Recordings().First();
    }
    // The letters of the rows with these identifiers.
    QString Letters(const QStringList& ids)
    {
        QString out;
        // Keeps the order of the ids, so "CAB" shows the current row before the marked ones. An id
        // that is not one of the rows, such as the "not in this folder" entry, shows as '?'.
        for (const QString& id : ids) out += ids_.contains(id) ? QChar(char16_t('A' + ids_.indexOf(id))) : QChar('?');
        return out;
    }
    QString CurrentLetter() { return Letters({Cat().Recordings().FieldText("Id")}); }
    // Column 0 is hidden, so clicks aim at the centre of column 1.
    QPoint RowPoint(int row) { return Grid().visualRect(Grid().model()->index(row, 1)).center(); }
    void Click(int row, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, m, RowPoint(row));
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&Grid(), key, m); }
    // The focus-out event is sent straight to the grid with a chosen reason, because the reason
    // decides whether the marks survive.
    void FocusOut(Qt::FocusReason reason)
    {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(&Grid(), &out);
    }
    QString FileText(const QString& path)
    {
        QFile f(path);
        // An absent file reads as "<missing>", so a comparison shows it rather than an empty text.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<missing>");
    }
    // Finds the row by Id only to read its file name, then moves back to the row that was current.
    // Callers keep their position this way.
    QString FileOf(const QString& id)
    {
        const int keep = Cat().Recordings().CurrentRow();
        EXPECT_TRUE(Cat().Recordings().Locate("Id", id));
        const QString path = Wav(Cat().RecordingFileName());
        Cat().Recordings().MoveTo(keep);
        return path;
    }

    QStringList ids_;
};

// One user action in a marking case. Row is used only by Click, KeyCode only by Key, and Reason
// only by FocusOut.
struct TStep {
    enum Kind { Click, Key, SelectAll, FocusOut } Kind;
    int Row = 0;
    Qt::Key KeyCode = Qt::Key_unknown;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
    Qt::FocusReason Reason = Qt::OtherFocusReason;
};

TStep ClickOn(int row, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    return {TStep::Click, row, Qt::Key_unknown, m};
}
TStep Press(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    return {TStep::Key, 0, key, m};
}
TStep Lose(Qt::FocusReason reason)
{
    return {TStep::FocusOut, 0, Qt::Key_unknown, Qt::NoModifier, reason};
}
const TStep kSelectAll{TStep::SelectAll};

// Each expected field is a string of row letters. Marked is in the order of SelectedIds.
// DeleteAndMove lists the current row, then the marks without the current row again. CopyAndEmail
// is the marks, or the current row when nothing is marked.
struct TMarkingCase {
    const char* Name;
    int Start;
    std::vector<TStep> Steps;
    const char* Current;
    const char* Marked;
    const char* DeleteAndMove;
    const char* CopyAndEmail;
};

TEST_F(RecordingListTest, MarkingRulesDecideTheRowsOfEachOperation)
{
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // In these cases a ctrl-click or a shift move marks the row being left, not the row reached.
    // For example, from A, ctrl-clicks on B and then C leave C current with A and B marked. A
    // shift-click moves without adding a mark. After select all the current row is the last one,
    // F, and delete takes F first: "FABCDE".
    const TMarkingCase cases[] = {
        {"ctrl-clicks on B then C while A is current", 0, {ClickOn(1, ctrl), ClickOn(2, ctrl)}, "C", "AB", "CAB", "AB"},
        {"shift+down three times from the first row", 0,
         {Press(Qt::Key_Down, shift), Press(Qt::Key_Down, shift), Press(Qt::Key_Down, shift)},
         "D", "ABC", "DABC", "ABC"},
        {"shift+up marks the rows being left", 3, {Press(Qt::Key_Up, shift), Press(Qt::Key_Up, shift)},
         "B", "DC", "BDC", "DC"},
        {"select all", 2, {kSelectAll}, "F", "ABCDEF", "FABCDE", "ABCDEF"},
        {"select all, then a ctrl-click", 2, {kSelectAll, ClickOn(1, ctrl)}, "B", "ABCDE", "BACDE", "ABCDE"},
        {"a ctrl-click on the current row twice", 0, {ClickOn(0, ctrl), ClickOn(0, ctrl)}, "A", "", "A", "A"},
        {"a plain click empties the marks", 0, {ClickOn(1, ctrl), ClickOn(3)}, "D", "", "D", "D"},
        {"a shift-click keeps them", 0, {ClickOn(1, ctrl), ClickOn(4, shift)}, "E", "A", "EA", "A"},
        {"a plain down empties them", 0, {Press(Qt::Key_Down, shift), Press(Qt::Key_Down)}, "C", "", "C", "C"},
        {"ctrl+down moves without marking", 0, {ClickOn(2, ctrl), Press(Qt::Key_Down, ctrl)}, "D", "A", "DA", "A"},
        {"another control taking the focus empties them", 0, {ClickOn(1, ctrl), Lose(Qt::TabFocusReason)}, "B", "", "B",
         "B"},
        {"a menu or a dialog taking it keeps them", 0,
         {ClickOn(1, ctrl), Lose(Qt::PopupFocusReason), Lose(Qt::ActiveWindowFocusReason)}, "B", "A", "BA", "A"},
    };
    StartWithRows();
    for (const TMarkingCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share the same six rows. Each one starts with no marks and its own current
        // row, so no case depends on the one before.
        Cat().SelectedIds.Clear();
        Cat().Recordings().MoveTo(c.Start);
        for (const TStep& s : c.Steps) {
            switch (s.Kind) {
            case TStep::Click: Click(s.Row, s.Modifiers); break;
            case TStep::Key: Key(s.KeyCode, s.Modifiers); break;
            case TStep::SelectAll: List().SelectAll(); break;
            case TStep::FocusOut: FocusOut(s.Reason); break;
            }
        }
        EXPECT_EQ(CurrentLetter(), c.Current);
        // The grid's current index must follow the catalogue's current row after every kind of
        // step.
        EXPECT_EQ(Grid().currentIndex().row(), Cat().Recordings().CurrentRow()) << "the grid shows the current row";
        EXPECT_EQ(Letters(Cat().SelectedIds.Ids()), c.Marked);
        EXPECT_EQ(Letters(List().IdsForDeleteOrMove()), c.DeleteAndMove);
        EXPECT_EQ(Letters(List().IdsForCopyOrEmail()), c.CopyAndEmail);
    }
}

TEST_F(RecordingListTest, MarkedRowsAreDrawnOnTheButtonFace)
{
    StartWithRows(3);
    Cat().SelectedIds.Add(ids_[1]);
    // A marked row's cells take the palette's Button colour. An unmarked row gives no background
    // at all, so the default colour shows.
    const QModelIndex marked = Grid().model()->index(1, TRecordingsModel::kComment);
    const QModelIndex plain = Grid().model()->index(2, TRecordingsModel::kComment);
    EXPECT_EQ(marked.data(Qt::BackgroundRole).value<QColor>(), QGuiApplication::palette().color(QPalette::Button));
    EXPECT_FALSE(plain.data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(marked.data().toString(), "B");
}

TEST_F(RecordingListTest, DeleteAsksThenTakesTheCurrentAndTheMarkedRowsWithTheirFiles)
{
    StartWithRows();
    Cat().Recordings().MoveTo(0);
    Click(1, Qt::ControlModifier);
    Click(2, Qt::ControlModifier);  // marks A and B, C current
    // An id that is not in the shown folder sits among the marks. The deletion still takes only
    // the three rows here, and it empties the marks afterwards.
    Cat().SelectedIds.Add("not in this folder");
    QStringList files;
    for (int i : {0, 1, 2}) files << FileOf(ids_[i]);

    // A refused confirmation deletes nothing, and the prompt text is recorded once.
    prompts_.ConfirmAnswers = {false};
    Actions().Delete1->trigger();
    EXPECT_EQ(Cat().Recordings().RecordCount(), 6);
    EXPECT_EQ(prompts_.Shown, QStringList{"confirm: Delete selected record(s)?"});

    prompts_.ConfirmAnswers = {true};
    // The toolbar button runs the same deletion as the action.
    window_->tbDelete->click();
    EXPECT_EQ(Cat().Recordings().RecordCount(), 3);
    for (const QString& f : files) EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    EXPECT_TRUE(QFile::exists(FileOf(ids_[3])));
    EXPECT_TRUE(Cat().SelectedIds.IsEmpty());
    EXPECT_EQ(Grid().model()->rowCount(), 3);
    // Restarting shows that the deletion reached the file, not only the open table.
    Restart();
    EXPECT_EQ(Cat().Recordings().RecordCount(), 3);
}

TEST_F(RecordingListTest, MoveToTakesTheCurrentAndMarkedRowsToTheChosenFolder)
{
    StartWithRows();
    Select("General");
    AddFolder(Actions().AddNode1, "Clients");
    AddFolder(Actions().AddChildNode1, "2006");
    Select("General");
    TMoveToForm form(window_.get());
    MoveToForm = &form;
    QStringList shownTree;
    // Records the dialog's own tree, one dot per level and a "-" after any collapsed node that has
    // children. It then picks the third node, 2006, and accepts.
    prompts_.DialogHandlers["MoveToForm"] = [&](QDialog&) {
        for (QTreeWidgetItem* n : form.TreeView1->Nodes()) {
            shownTree << QString(TFolderTree::Level(n), '.') + n->text(0) +
                             (n->isExpanded() || !n->childCount() ? "" : "-");
        }
        form.TreeView1->setCurrentItem(form.TreeView1->Nodes()[2]);
        return QDialog::Accepted;
    };
    // D is current. The ctrl-click on E marks D and makes E current, so the move takes E and D.
    Cat().Recordings().MoveTo(3);
    Click(4, Qt::ControlModifier);  // D marked, E current
    Actions().MoveTo1->trigger();
    MoveToForm = nullptr;
    EXPECT_EQ(form.windowTitle(), "Move");
    EXPECT_EQ(shownTree, (QStringList{"General", "Clients", ".2006"})) << "a copy of the tree, all expanded";
    EXPECT_EQ(Cat().Recordings().RecordCount(), 4);
    // A, B, C and F are left. Record number 4 now falls on F.
    EXPECT_EQ(Cat().Recordings().RecNo(), 4) << "the row number stays";
    EXPECT_EQ(CurrentLetter(), "F");
    EXPECT_TRUE(Cat().SelectedIds.IsEmpty());
    Select("Clients/2006");
    EXPECT_EQ(Cat().Recordings().RecordCount(), 2);
    // Column 0 of Value is the Id.
    EXPECT_EQ(Letters({Cat().Recordings().Value(0, 0).toString(), Cat().Recordings().Value(1, 0).toString()}), "DE");
}

TEST_F(RecordingListTest, ACancelledMoveMovesNothingAndEmptiesTheMarks)
{
    StartWithRows(3);
    TMoveToForm form(window_.get());
    MoveToForm = &form;
    Click(1, Qt::ControlModifier);
    Actions().MoveTo1->trigger();  // no handler: the dialog is cancelled
    MoveToForm = nullptr;
    EXPECT_EQ(Cat().Recordings().RecordCount(), 3);
    // A cancelled move still empties the marks.
    EXPECT_TRUE(Cat().SelectedIds.IsEmpty());
}

TEST_F(RecordingListTest, CopyWritesEachFileUnderItsCatalogueNameIntoTheChosenFolder)
{
    StartWithRows();
    QTemporaryDir target;
    // One row: the typed name counts only for its folder.
    Cat().Recordings().MoveTo(0);
    const QString nameA = QFileInfo(FileOf(ids_[0])).fileName();
    // The target already holds a file under A's name with F's content. After the copy it holds
    // "A".
    QFile::copy(FileOf(ids_[5]), target.filePath(nameA));  // an older copy is replaced
    prompts_.TextAnswers = {target.filePath("x.wav")};
    Actions().CopyToFolder1->trigger();
    EXPECT_EQ(prompts_.Shown, QStringList{"save: Copy to folder"});
    EXPECT_FALSE(QFile::exists(target.filePath("x.wav")));
    EXPECT_EQ(FileText(target.filePath(nameA)), "A");

    // Marked rows: B, D (whose file is gone) and E (named after its Id).
    const QString fileB = FileOf(ids_[1]);
    // D's file is removed, so its copy fails without a message.
    QFile::remove(FileOf(ids_[3]));
    const QString fileE = FileOf(ids_[4]);
    // E's file is renamed to its Id. After the copy, fileE exists again under its catalogue name.
    QFile::rename(fileE, Wav(ids_[4]));
    Cat().Recordings().MoveTo(1);
    Click(3, Qt::ControlModifier);
    Click(4, Qt::ControlModifier);
    Click(5, Qt::ControlModifier);  // marks B, D, E
    // For marked rows, only the folder part of the typed path is used, not the name "Selected
    // Files".
    prompts_.TextAnswers = {target.filePath("Selected Files")};
    // The copy must not leave the process in another working directory.
    const QString before = QDir::currentPath();
    Actions().CopyToFolder1->trigger();
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_EQ(FileText(target.filePath(QFileInfo(fileB).fileName())), "B");
    EXPECT_EQ(FileText(target.filePath(QFileInfo(fileE).fileName())), "E") << "the old name is migrated first";
    EXPECT_TRUE(QFile::exists(fileE));
    // The three files are A's from the first copy, B and E.
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files).size(), 3) << "the missing file is skipped";
    EXPECT_TRUE(Cat().SelectedIds.IsEmpty());
    EXPECT_TRUE(prompts_.Messages().isEmpty());
}

TEST_F(RecordingListTest, ACopyIntoTheStorageFolderItselfLeavesEachFileUntouched)
{
    StartWithRows(3);
    QTemporaryDir elsewhere;
    const QString alias = elsewhere.filePath("calls");
    // A symbolic link gives the storage folder a second name, so the check also covers a target
    // that names the folder by another path.
    ASSERT_TRUE(QFile::link(QDir(StorageDir()).absolutePath(), alias));
    // Left alone means not written at all: a copy would bear today's time.
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
    for (const QString& id : ids_) {
        QFile f(FileOf(id));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // The storage folder by its own name and by another one.
    for (const QString& folder : {StorageDir(), alias + "/"}) {
        SCOPED_TRACE(folder.toStdString());
        Cat().Recordings().MoveTo(0);
        prompts_.TextAnswers = {folder + "x.wav"};
        Actions().CopyToFolder1->trigger();
        Click(1, Qt::ControlModifier);
        Click(2, Qt::ControlModifier);  // marks A and B
        prompts_.TextAnswers = {folder + "Selected Files"};
        Actions().CopyToFolder1->trigger();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(FileText(FileOf(ids_[i])), QString(QChar('A' + i)));
            EXPECT_EQ(QFileInfo(FileOf(ids_[i])).lastModified(), old) << i;
        }
    }
    // Only the three original files remain after both rounds, one row copy and one marked copy in
    // each.
    EXPECT_EQ(QDir(StorageDir()).entryList(QDir::Files).size(), 3) << "no copy, no temporary left behind";
    EXPECT_TRUE(prompts_.Messages().isEmpty());
}

TEST_F(RecordingListTest, AFailedCommitOfADeletionKeepsEveryRowAndFile)
{
    StartWithRows(3);
    // A change the file refuses at the commit: a deferred constraint that
    // the deletion's own transaction breaks.
    QSqlDatabase db;
    // Finds the catalogue's own connection to the Recordings file by its name prefix.
    for (const QString& name : QSqlDatabase::connectionNames()) {
        if (name.startsWith("qvr-catalogue-Recordings-")) db = QSqlDatabase::database(name);
    }
    ASSERT_TRUE(db.isOpen());
    QSqlQuery q(db);
    // With foreign keys on and the constraint deferred, an orphan Child row is accepted when it is
    // inserted and rejected only at COMMIT. This makes the deletion's commit fail after its
    // deletes have succeeded.
    ASSERT_TRUE(q.exec("PRAGMA foreign_keys = ON"));
    ASSERT_TRUE(q.exec("CREATE TABLE Parent (id INTEGER PRIMARY KEY)"));
    ASSERT_TRUE(q.exec("CREATE TABLE Child (p INTEGER REFERENCES Parent(id) DEFERRABLE INITIALLY DEFERRED)"));
    TCatalogueTable& rows = Cat().Recordings();
    const auto hook = rows.RowDeletionHook;
    // Wraps the existing hook. The orphan row goes into the deletion's own transaction, then the
    // original hook runs and its result is returned.
    rows.RowDeletionHook = [&] {
        QSqlQuery(db).exec("INSERT INTO Child VALUES (1)");
        return hook();
    };
    QStringList files;
    for (const QString& id : ids_) files << FileOf(id);
    rows.MoveTo(0);
    Click(1, Qt::ControlModifier);
    Click(2, Qt::ControlModifier);  // marks A and B, C current
    prompts_.ConfirmAnswers = {true};
    Actions().Delete1->trigger();
    // Puts the original hook back so Restart and later deletions run unchanged.
    rows.RowDeletionHook = hook;

    ASSERT_EQ(prompts_.Messages().size(), 1);
    EXPECT_TRUE(prompts_.Messages()[0].startsWith("Recordings.d: writing to the file failed"))
        << prompts_.Messages()[0].toStdString();
    // All three rows and all three files are still there after the failed commit.
    EXPECT_EQ(rows.RecordCount(), 3) << "read again from the file";
    EXPECT_EQ(Grid().model()->rowCount(), 3);
    for (const QString& f : files) EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    Restart();
    EXPECT_EQ(Cat().Recordings().RecordCount(), 3) << "nothing of the batch reached the file";
}

// Rows recorded under one locale are deleted, copied (and mailed: the same
// file) by their own files under others, a day-month swap among them.
TEST_F(RecordingListTest, RowsRecordedUnderOneLocaleLeadToTheirOwnFilesUnderAnother)
{
    // The rows are recorded under US month-day formats, so 4 March and 3 April differ only in the
    // order of day and month.
    SetUserDateTimeFormats(CatalogueFormatsFor(QLocale("en_US")));
    Start();
    const std::pair<QDate, const char*> calls[] = {{{2026, 3, 4}, "March"}, {{2026, 4, 3}, "April"},
                                                   {{2026, 12, 15}, "December"}};
    for (const auto& [day, comment] : calls) {
        Cat().AddRecording(QDateTime(day, QTime(10, 0, 0)), 60, comment);
        Touch(Wav(Cat().CurrentFileName), comment);
    }
    Stop();
    QTemporaryDir target;
    for (const char* locale : {"en_AU", "de_DE"}) {
        SCOPED_TRACE(locale);
        SetUserDateTimeFormats(CatalogueFormatsFor(QLocale(locale)));
        Start();
        for (const auto& [day, comment] : calls) {
            // The row deleted under an earlier locale is skipped.
            if (!Cat().Recordings().Locate("Comment", comment)) continue;  // deleted under the locale before
            prompts_.TextAnswers = {target.filePath("x.wav")};
            Actions().CopyToFolder1->trigger();
            // The expected file name is built from the date and time themselves, not from the text
            // shown under the current locale. Under en_AU and de_DE each row must still reach its
            // own file.
            const QString name = RecordingFileNameFor(1, day, QTime(10, 0, 0)) + ".wav";
            EXPECT_EQ(FileText(target.filePath(name)), comment);
            EXPECT_EQ(Cat().PrepareRecordingFile(), Wav(RecordingFileNameFor(1, day, QTime(10, 0, 0))));
        }
        // en_AU deletes March and de_DE deletes April, which leaves only December's file.
        ASSERT_TRUE(Cat().Recordings().Locate("Comment", locale == std::string("en_AU") ? "March" : "April"));
        prompts_.ConfirmAnswers = {true};
        Actions().Delete1->trigger();
        Stop();
    }
    EXPECT_TRUE(prompts_.Messages().isEmpty());
    EXPECT_EQ(QDir(StorageDir()).entryList({"*.wav"}), QStringList{"1_20261215_100000.wav"})
        << "each deletion took its own row's file";
}

TEST_F(RecordingListTest, MemoChangesTheCommentUnlessTheTextIsEmptyOrCancelled)
{
    StartWithRows(2);
    Cat().Recordings().MoveTo(1);
    // The answers are a text, an empty text, and a cancel (no value). Only the first changes the
    // comment.
    prompts_.TextAnswers = {QString("Mr Smith"), QString(""), std::nullopt};
    Actions().Memo1->trigger();
    EXPECT_EQ(prompts_.Shown, QStringList{"input: Comment|"});
    EXPECT_EQ(Cat().Recordings().FieldText("Comment"), "Mr Smith");
    Actions().Memo1->trigger();
    Actions().Memo1->trigger();
    EXPECT_EQ(Cat().Recordings().FieldText("Comment"), "Mr Smith");
    EXPECT_EQ(Grid().model()->index(1, TRecordingsModel::kComment).data().toString(), "Mr Smith");
    Restart();
    EXPECT_EQ(Cat().Recordings().Value(1, TRecordingsModel::kComment).toString(), "Mr Smith");
}

TEST_F(RecordingListTest, SearchFindsCommentsDownwardsWithOrWithoutMatchCase)
{
    Start();
    for (const char* comment : {"Smith", "jones", "SMITHERS", "Blacksmith", "none"}) Add(comment);
    struct Run {
        QString Text;
        bool MatchCase;
        int Presses;
    };
    Run run;
    QStringList seen;
    // Sets the find text and case, presses Find Next the given number of times, and after each
    // press records the current row. The row gets an "end@" prefix when a message was shown.
    prompts_.DialogHandlers["FindDialog"] = [&](QDialog& d) {
        auto& find = static_cast<TFindDialog&>(d);
        EXPECT_TRUE(find.edFindText->text().isEmpty()) << "the find text starts empty";
        find.edFindText->setText(run.Text);
        find.cbMatchCase->setChecked(run.MatchCase);
        for (int i = 0; i < run.Presses; ++i) {
            prompts_.Shown.clear();
            find.btnFindNext->click();
            seen << (prompts_.Messages().isEmpty() ? QString::number(Cat().Recordings().CurrentRow())
                                                   : "end@" + QString::number(Cat().Recordings().CurrentRow()));
        }
        return QDialog::Rejected;
    };
    // Rows 0 to 4 hold Smith, jones, SMITHERS, Blacksmith and none. The start on row 2 does not
    // matter: the first hit, 0, shows that each search starts from the top.
    Cat().Recordings().MoveTo(2);
    run = {"smith", false, 5};
    Actions().Search1->trigger();
    // Ignoring case, "smith" hits rows 0, 2 and 3. After that each press ends on the last row, 4,
    // with the message.
    EXPECT_EQ(seen, (QStringList{"0", "2", "3", "end@4", "end@4"}));
    seen.clear();
    run = {"smith", true, 2};
    window_->tbSearch->click();
    EXPECT_EQ(seen, (QStringList{"3", "end@4"})) << "from the top again, matching the case";
    seen.clear();
    run = {"Smith", true, 3};
    Actions().Search1->trigger();
    // With case matched, "Smith" is found only in row 0. SMITHERS and Blacksmith do not match.
    EXPECT_EQ(seen, (QStringList{"0", "end@4", "end@4"}));
    prompts_.Shown.clear();
    run = {"x", false, 1};
    Actions().Search1->trigger();
    EXPECT_EQ(prompts_.Messages(), QStringList{TRecordingList::kSearchFinished});
    // The message is padded with 12 spaces on each side.
    EXPECT_EQ(TRecordingList::kSearchFinished, QString(12, ' ') + "Search finished" + QString(12, ' '));
}

TEST_F(RecordingListTest, ActionsFollowWhetherTheFolderHasRowsWhileGridEventsAreOn)
{
    Start();
    const TMainActions& a = Actions();
    const std::vector<QAction*> rowActions = {a.Delete1, a.Memo1,   a.CopyToFolder1, a.MoveTo1,
                                              a.Search1, List().SelectAll1};
    auto all = [&](bool on) {
        for (QAction* action : rowActions) EXPECT_EQ(action->isEnabled(), on) << action->objectName().toStdString();
    };
    all(false);
    // Previous1 is turned on by hand, so the next check shows that UpdateActions turns it off in a
    // folder with no rows.
    a.Previous1->setEnabled(true);
    List().UpdateActions();
    EXPECT_FALSE(a.Previous1->isEnabled()) << "no rows: rewind off too";
    EXPECT_FALSE(window_->tbDelete->isEnabled());

    // What recording control does around a recording.
    Cat().GridEventsEnabled = false;
    // While grid events are off, adding a row leaves every row action off. The file name comes
    // from the fixture's clock, 09:30:05 on 14 December 2006.
    Cat().AddRecording(clock_.Now(), 42, "0123");
    all(false);
    EXPECT_EQ(Cat().CurrentFileName, "1_20061214_093005");
    Cat().GridEventsEnabled = true;
    Cat().SelectedIds.Clear();
    // After grid events are turned back on, it is RunDataChange that turns the actions on and
    // makes the new row current.
    Cat().RunDataChange();
    all(true);
    EXPECT_TRUE(window_->tbDelete->isEnabled());
    EXPECT_TRUE(window_->tbSearch->isEnabled());
    EXPECT_EQ(Grid().currentIndex().row(), 0) << "the new row is shown, current";
    EXPECT_FALSE(a.EmailWav1->isEnabled()) << "mail is not wired in yet";

    Select("General");
    // The new folder is shown empty, so the row actions go off again.
    AddFolder(a.AddNode1, "Empty");
    all(false);
}

TEST_F(RecordingListTest, ColumnWidthsComeFromTheConfigurationAndGoBackAtClose)
{
    Start();
    window_->hide();
    // Only the Date width is stored. Time and Duration take 70.
    IniFile->WriteInteger("Params", "Date", 90);
    IniFile->WriteInteger("Fonts", "FontSize", 7);
    IniFile->WriteInteger("Fonts", "FontColor", 0x0000FF);
    library_->ApplySettings(*IniFile);
    EXPECT_EQ(Grid().columnWidth(1), 90);
    EXPECT_EQ(Grid().columnWidth(2), 70);
    EXPECT_EQ(Grid().columnWidth(3), 70);
    // The header's sections 0 to 2 stand for the grid's columns 1 to 3.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(List().Header().sectionSize(i), Grid().columnWidth(i + 1)) << i;
    EXPECT_EQ(Grid().font().pointSize(), 7);
    EXPECT_EQ(Tree().font().pointSize(), 7);
    EXPECT_EQ(List().Header().model()->headerData(3, Qt::Horizontal).toString(), "Memo");
    for (int c : {0, 5, 6}) EXPECT_TRUE(Grid().isColumnHidden(c)) << c;
    EXPECT_TRUE(Grid().horizontalHeader()->isHidden());
    EXPECT_EQ(Grid().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    Select("General");
    // Switching to the new folder resets the grid. The hidden columns and the widths must survive
    // the reset.
    AddFolder(Actions().AddNode1, "Other");  // the grid is reset to another folder
    Add("call");
    ASSERT_EQ(Grid().model()->rowCount(), 1);
    // 0x0000FF: red in the low byte.
    EXPECT_EQ(Grid().model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    Select("General");
    for (int c : {0, 5, 6}) EXPECT_TRUE(Grid().isColumnHidden(c)) << "after a folder switch " << c;
    EXPECT_EQ(Grid().columnWidth(1), 90) << "widths stay through folder switches";
    // Header section 1 belongs to grid column 2, the time.
    List().Header().resizeSection(1, 64);
    EXPECT_EQ(Grid().columnWidth(2), 64) << "a section drags its column along";
    // Widths are written back on the close event: Date 90, Time 64 as dragged, Duration 70.
    QCloseEvent close;
    QApplication::sendEvent(window_.get(), &close);
    ASSERT_TRUE(close.isAccepted());
    EXPECT_EQ(IniFile->ReadInteger("Params", "Date", 0), 90);
    EXPECT_EQ(IniFile->ReadInteger("Params", "Time", 0), 64);
    EXPECT_EQ(IniFile->ReadInteger("Params", "Duration", 0), 70);
    EXPECT_TRUE(QFile::exists(home_.File("Tree.ini"))) << "the close steps save the tree";
}

TEST_F(RecordingListTest, StoredWidthsNeverCutTheTextsShort)
{
    Start();
    // Stored widths of 20 at a 14-point font are too narrow. Each column and header section is
    // widened beyond its widest text and its caption.
    IniFile->WriteInteger("Params", "Date", 20);
    IniFile->WriteInteger("Params", "Time", 20);
    IniFile->WriteInteger("Params", "Duration", 20);
    IniFile->WriteInteger("Fonts", "FontSize", 14);
    library_->ApplySettings(*IniFile);
    const QFontMetrics cell(Grid().font());
    const QFontMetrics caption(List().Header().font());
    struct Column {
        int index;
        QString widest;
        QString caption;
    };
    for (const Column& c : {Column{1, FormatShortDate(QDate(2026, 12, 28)), "Date"},
                            Column{2, FormatTime(QTime(23, 59, 59)), "Time"}, Column{3, "00:00:00", "Duration"}}) {
        EXPECT_GT(Grid().columnWidth(c.index), cell.horizontalAdvance(c.widest)) << c.caption.toStdString();
        EXPECT_GT(List().Header().sectionSize(c.index - 1), caption.horizontalAdvance(c.caption));
    }
}

TEST_F(RecordingListTest, ADoubleClickPlaysUnlessACallIsBeingRecorded)
{
    StartWithRows(2);
    QStringList calls;
    bool playing = false;
    bool receiving = false;
    window_->Hooks.PlayerPlaying = [&] { return playing; };
    window_->Hooks.Receiving = [&] { return receiving; };
    window_->Hooks.StopAction = [&] { calls << "stop"; };
    Actions().Play1->setEnabled(true);
    QObject::connect(Actions().Play1, &QAction::triggered, [&] { calls << "play"; });
    // Each of the four double-clicks comes with one mix of playing and receiving. The expected
    // list holds every stop and play call in order.
    for (auto [p, r] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        playing = p;
        receiving = r;
        QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(1));
    }
    EXPECT_EQ(calls, (QStringList{"play", "stop", "play", "stop", "play"}));
}

TEST_F(RecordingListTest, TheNavigatorMovesThroughTheList)
{
    StartWithRows(3);
    // On the first row, first and prior are off.
    EXPECT_FALSE(window_->tbFirst->isEnabled());
    EXPECT_FALSE(window_->tbPrior->isEnabled());
    EXPECT_TRUE(window_->tbNext->isEnabled());
    window_->tbLast->click();
    EXPECT_EQ(CurrentLetter(), "C");
    EXPECT_FALSE(window_->tbNext->isEnabled());
    window_->tbPrior->click();
    EXPECT_EQ(CurrentLetter(), "B");
    EXPECT_EQ(Grid().currentIndex().row(), 1);
}

TEST_F(RecordingListTest, CtrlAInTheListMarksEveryRow)
{
    StartWithRows(3);
    // Ctrl+A reaches the list only when the window is active and the grid has focus. It marks
    // every row and leaves the last row current.
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    Grid().setFocus();
    QTest::keyClick(&Grid(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Letters(Cat().SelectedIds.Ids()), "ABC");
    EXPECT_EQ(CurrentLetter(), "C");
}

TEST_F(RecordingListTest, ThePopUpMenuHoldsTheListsItemsInOrder)
{
    Start();
    QStringList items;
    // Separators show as "-", so the order and the break before the mail item are both checked.
    for (QAction* a : List().PopupMenu()->actions()) items << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(items, (QStringList{"Memo...", "Delete...", "Move to...", "Copy to folder...", "Select all", "-",
                                  "Email wav file to..."}));
    EXPECT_EQ(List().SelectAll1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
}

TEST(SelectFolderForm, GivesTheChosenFolderOrNothing)
{
    test::TScriptedPrompts prompts;
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("inner");
    TfmSelectFolder form;
    EXPECT_EQ(form.windowTitle(), "Select folder");
    // The handler picks the inner folder and accepts. With no handler the dialog is cancelled and
    // Execute gives an empty string.
    prompts.DialogHandlers["fmSelectFolder"] = [&](QDialog&) {
        form.SelectPath(dir.filePath("inner"));
        return QDialog::Accepted;
    };
    EXPECT_EQ(form.Execute(dir.path()), dir.filePath("inner"));
    prompts.DialogHandlers.clear();
    EXPECT_EQ(form.Execute(dir.path()), "");
}

}  // namespace
