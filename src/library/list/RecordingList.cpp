/*
 * Wires the grid, the header bar, the pop-up menu, the find dialog and the navigator buttons to
 * the catalogue's recordings table and its marked Ids. Each row operation reads the table cursor
 * and SelectedIds and runs inside Guarded, so a thrown std::exception reaches User as a message;
 * most operations clear the marks when they end. The catalogue's DataChanged then refreshes the
 * action enabling and the navigator buttons. User, the player callbacks and ChooseMoveTarget are
 * filled in after construction, and each is tested before use, so an unset one makes its operation
 * do nothing.
 */
#include "library/list/RecordingList.h"

#include "library/catalogue/Catalogue.h"
#include "library/catalogue/UserFormats.h"
#include "library/list/CommentSearch.h"
#include "library/list/CopyFile.h"
#include "library/list/FindDialog.h"
#include "library/list/ListHeader.h"
#include "library/list/RecordingGrid.h"
#include "library/list/RecordingsModel.h"
#include "library/LibraryActions.h"
#include "library/LibraryUser.h"
#include "settings/IniKeys.h"
#include "settings/config/IniFile.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

namespace qvr {

const QString TRecordingList::kSearchFinished = QStringLiteral("            Search finished            ");
// What caller ID gives for a call: the number and the name.
const QString TRecordingList::kTypicalComment = QStringLiteral("0123456789 | NAME = CONNECTICUT MUTUAL");

namespace {

const QString kId = QStringLiteral("Id");
const QString kFolderId = QStringLiteral("FolderID");

}  // namespace

TRecordingList::TRecordingList(TCatalogue& catalogue, const TListActions& actions, QWidget* panel, QObject* parent)
    : QObject(parent), catalogue_(catalogue), actions_(actions),
      search_(std::make_unique<TCommentSearch>(catalogue.Recordings()))
{
    // The header is made after the grid because it holds a reference to it; the layout order puts
    // the header bar above the grid.
    grid_ = new TRecordingGrid(catalogue_, panel);
    header_ = new TListHeader(*grid_, panel);
    panel->layout()->addWidget(header_);
    panel->layout()->addWidget(grid_);
    find_ = new TFindDialog(panel->window());

    SelectAll1 = new QAction(QStringLiteral("Select all"), grid_);
    SelectAll1->setObjectName(QStringLiteral("SelectAll1"));
    SelectAll1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // WidgetShortcut makes Ctrl+A act only while the grid has the keyboard focus.
    SelectAll1->setShortcutContext(Qt::WidgetShortcut);
    grid_->addAction(SelectAll1);

    const TListActions& a = actions_;
    // Pairs each action with its handler; the loop below connects every triggered signal to that
    // member function on this list.
    const std::pair<QAction*, void (TRecordingList::*)()> handlers[] = {
        {a.Memo1, &TRecordingList::Memo},       {a.Delete1, &TRecordingList::Delete},
        {a.MoveTo1, &TRecordingList::MoveTo},   {a.CopyToFolder1, &TRecordingList::CopyToFolder},
        {a.Search1, &TRecordingList::Search},   {SelectAll1, &TRecordingList::SelectAll},
    };
    for (const auto& [action, handler] : handlers) connect(action, &QAction::triggered, this, handler);
    // Search1 is in this list too, so the find dialog is disabled for an empty folder; Search
    // checks this again.
    RowActions = {a.Delete1, a.Memo1, a.CopyToFolder1, a.MoveTo1, a.Search1, SelectAll1};

    popup_ = new QMenu(grid_);
    popup_->addActions({a.Memo1, a.Delete1, a.MoveTo1, a.CopyToFolder1, SelectAll1});
    popup_->addSeparator();
    popup_->addAction(a.EmailWav1);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request gives viewport coordinates, which are mapped to the screen for the menu.
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(grid_->viewport()->mapToGlobal(at)); });

    connect(grid_, &TRecordingGrid::PlayRequested, this, &TRecordingList::PlayRow);
    connect(find_, &TFindDialog::FindNextPressed, this, &TRecordingList::FindNext);
    // The navigator buttons always follow the data, while the action enabling waits as long as
    // GridEventsEnabled is off.
    connect(&catalogue_, &TCatalogue::DataChanged, this, [this] {
        if (catalogue_.GridEventsEnabled) UpdateActions();
        UpdateNavigator();
    });
    UpdateActions();
}

TRecordingList::~TRecordingList()
{
    // The widgets belong to the window's panels but show this catalogue:
    // they go with the list, before the catalogue does.
    delete find_;
    // The header goes before the grid because it holds a reference to the grid.
    delete header_;
    delete grid_;
}

void TRecordingList::Guarded(const std::function<void()>& operation)
{
    // Only std::exception is caught; without a User the message is dropped and the operation
    // simply ends.
    try {
        operation();
    } catch (const std::exception& e) {
        if (User) User->Fail(QString::fromStdString(e.what()));
    }
}

void TRecordingList::UpdateActions()
{
    const bool rows = catalogue_.Recordings().RecordCount() > 0;
    for (QAction* a : RowActions) a->setEnabled(rows);
    // NoRowsActions are only ever disabled here; nothing in this method enables them again.
    if (!rows) {
        for (QAction* a : NoRowsActions) a->setEnabled(false);
    }
}

QStringList TRecordingList::IdsForDeleteOrMove() const
{
    const TCatalogueTable& t = catalogue_.Recordings();
    // For example, a current row with Id "7" and marks "3" and "7" give ["7", "3"]; with no
    // current row, only the marks are returned.
    QStringList ids;
    if (t.CurrentRow() >= 0) ids << t.FieldText(kId);
    for (const QString& id : catalogue_.SelectedIds.Ids()) {
        if (!ids.contains(id)) ids << id;
    }
    return ids;
}

QStringList TRecordingList::IdsForCopyOrEmail() const
{
    // Marks take precedence: the current row is used only when nothing is marked.
    if (!catalogue_.SelectedIds.IsEmpty()) return catalogue_.SelectedIds.Ids();
    const TCatalogueTable& t = catalogue_.Recordings();
    return t.CurrentRow() >= 0 ? QStringList{t.FieldText(kId)} : QStringList();
}

void TRecordingList::Memo()
{
    Guarded([this] {
        TCatalogueTable& t = catalogue_.Recordings();
        if (t.CurrentRow() < 0 || !User) return;
        const std::optional<QString> text =
            User->AskText(QStringLiteral("Comment"), t.FieldText(QStringLiteral("Comment")));
        // Cancel, or a text erased by the user, leaves the comment as it was.
        if (!text || text->isEmpty()) return;
        // Edit, SetFieldValue and Post, in that order, write the field of the current row;
        // SaveTable then stores the table.
        t.Edit();
        t.SetFieldValue(QStringLiteral("Comment"), *text);
        t.Post();
        catalogue_.SaveTable(t);
    });
}

void TRecordingList::Delete()
{
    Guarded([this] {
        TCatalogueTable& t = catalogue_.Recordings();
        if (t.CurrentRow() < 0) return;
        if (!User || !User->Confirm(QStringLiteral("Delete selected record(s)?"))) return;
        // The marks are copied before anything is deleted, so the loop walks a fixed list while
        // Locate moves the cursor.
        const QStringList marked = catalogue_.SelectedIds.Ids();
        {
            TControlsDisabled quiet(t);
            TCatalogueBatch batch(t);
            // The current row goes first; a mark with the same Id then fails Locate and is
            // skipped.
            t.Delete();
            // A mark whose row is no longer in this folder is skipped.
            for (const QString& id : marked) {
                if (t.Locate(kId, id)) t.Delete();
            }
            batch.Commit();
        }
        // The marks are cleared and the table is saved only after quiet and batch have ended with
        // the block above.
        catalogue_.SelectedIds.Clear();
        catalogue_.SaveTable(t);
    });
}

void TRecordingList::MoveRecordings(const QString& folderId)
{
    Guarded([this, folderId] {
        TCatalogueTable& t = catalogue_.Recordings();
        if (t.CurrentRow() < 0) return;
        // The cursor's position number is kept and set again after Refresh; because the moved rows
        // leave the folder, that number may then name another row.
        const int recNo = t.RecNo();
        const QStringList marked = catalogue_.SelectedIds.Ids();
        {
            TControlsDisabled quiet(t);
            TCatalogueBatch batch(t);
            // The current row is changed first; for each mark after it, Locate puts the cursor on
            // that row so that Edit acts on it.
            t.Edit();
            t.SetFieldValue(kFolderId, folderId);
            t.Post();
            for (const QString& id : marked) {
                if (!t.Locate(kId, id)) continue;
                t.Edit();
                t.SetFieldValue(kFolderId, folderId);
                t.Post();
            }
            batch.Commit();
        }
        catalogue_.SelectedIds.Clear();
        catalogue_.SaveTable(t);
        t.Refresh();
        t.SetRecNo(recNo);
    });
}

void TRecordingList::MoveTo()
{
    const QString folderId = ChooseMoveTarget ? ChooseMoveTarget() : QString();
    // An empty Id, from a cancel or from an unset ChooseMoveTarget, moves nothing but still clears
    // the marks.
    if (!folderId.isEmpty()) MoveRecordings(folderId);
    else catalogue_.SelectedIds.Clear();
}

void TRecordingList::CopyToFolder()
{
    Guarded([this] {
        TCatalogueTable& t = catalogue_.Recordings();
        if (t.CurrentRow() < 0 || !User) return;
        // Only the folder of the chosen name counts: each file keeps its
        // catalogue name.
        const QString directory = QDir::currentPath();
        const QString caption = QStringLiteral("Copy to folder");
        if (!catalogue_.SelectedIds.IsEmpty()) {
            const std::optional<QString> chosen = User->AskSaveName(caption, QStringLiteral("Selected Files"));
            // The working directory is restored right after asking and before the cancel check, so
            // it comes back whatever the answer.
            QDir::setCurrent(directory);
            if (!chosen) return;
            // Only the folder of the answer is used: "/tmp/out/Selected Files" gives the target
            // "/tmp/out/".
            const QString target = QFileInfo(*chosen).absolutePath() + QLatin1Char('/');
            for (const QString& id : IdsForCopyOrEmail()) {
                if (!t.Locate(kId, id)) continue;
                // Called after Locate, so it prepares the located row, and its CurrentFileName
                // names the copy.
                const QString source = catalogue_.PrepareRecordingFile();
                // A copy the file system refuses is skipped; the others go on.
                CopyFileReplacing(source, target + catalogue_.CurrentFileName + QStringLiteral(".wav"));
            }
            catalogue_.SelectedIds.Clear();
            return;
        }
        // The file is prepared before asking, so CurrentFileName can give the suggested name; any
        // other name typed is replaced by it, and only the chosen folder counts.
        const QString source = catalogue_.PrepareRecordingFile();
        const QString name = catalogue_.CurrentFileName + QStringLiteral(".wav");
        const std::optional<QString> chosen = User->AskSaveName(caption, name);
        QDir::setCurrent(directory);
        if (chosen) CopyFileReplacing(source, QFileInfo(*chosen).absolutePath() + QLatin1Char('/') + name);
    });
}

void TRecordingList::SelectAll()
{
    TCatalogueTable& t = catalogue_.Recordings();
    // An empty folder has nothing to mark, so the marks are left as they are.
    if (t.RecordCount() == 0) return;
    const int id = t.FieldIndex(kId);
    QStringList ids;
    ids.reserve(t.RecordCount());
    // Ids are read by row index straight from the table, so the cursor stays where it is until
    // Last moves it to the final row.
    for (int row = 0; row < t.RecordCount(); ++row) ids << t.Value(row, id).toString();
    catalogue_.SelectedIds.AddAll(ids);
    t.Last();
}

void TRecordingList::Search()
{
    // Does nothing while Search1 is disabled, as UpdateActions makes it for an empty folder.
    if (!actions_.Search1->isEnabled()) return;
    find_->edFindText->clear();
    // Start before Execute and Stop after it bracket every FindNext made while the dialog is open.
    search_->Start();
    find_->Execute();
    search_->Stop();
}

void TRecordingList::FindNext(const QString& text, bool matchCase)
{
    // A false result from FindNext means no further match was found, and User is told
    // kSearchFinished.
    if (!search_->FindNext(text, matchCase) && User) User->Tell(kSearchFinished);
}

void TRecordingList::PlayRow()
{
    // While the player is playing, a double click stops it and plays again so the new row plays;
    // while receiving and not playing, the double click does nothing.
    if (PlayerPlaying && PlayerPlaying()) {
        if (StopAction) StopAction();
        if (PlayAction) PlayAction();
    } else if (!(Receiving && Receiving())) {
        if (PlayAction) PlayAction();
    }
}

void TRecordingList::ApplyFont(const QFont& font, const QColor& color)
{
    grid_->setFont(font);
    // The row height stays at the font height plus 4, matching what the grid sets at construction.
    grid_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
    grid_->Model().SetTextColor(color);
}

void TRecordingList::SetColumnWidths(int date, int time, int duration)
{
    // Never narrower than the texts the column shows in the grid's font: a
    // width saved for a smaller font must not cut the date short.
    QStringList dates{QStringLiteral("Date")};
    // Day 28 exists in every month, so all twelve months' short dates are measured and the widest
    // one sets the minimum.
    for (int month = 1; month <= 12; ++month) dates << FormatShortDate(QDate(2026, month, 28));
    const QStringList times{QStringLiteral("Time"), FormatTime(QTime(23, 59, 59)), FormatTime(QTime(12, 59, 59))};
    const QStringList durations{QStringLiteral("Duration"), QStringLiteral("00:00:00")};
    // For example, a saved date width of 60 with dates that need 78 gives 78, while a saved width
    // of 100 stays 100.
    grid_->setColumnWidth(TRecordingsModel::kDateS, std::max(date, FittingWidth(dates)));
    grid_->setColumnWidth(TRecordingsModel::kTimeS, std::max(time, FittingWidth(times)));
    grid_->setColumnWidth(TRecordingsModel::kDuration, std::max(duration, FittingWidth(durations)));
    // The header sections take the new widths only after the grid columns have them.
    header_->FollowColumnWidths();
}

int TRecordingList::FittingWidth(const QStringList& texts) const
{
    const QFontMetrics cell(grid_->font());
    const QFontMetrics caption(header_->font());
    int widest = 0;
    // Both the grid font and the header font are measured because the caption sits above the same
    // column; for example, a widest text of 60 px gives 60 + 12 = 72.
    for (const QString& t : texts) widest = std::max({widest, cell.horizontalAdvance(t), caption.horizontalAdvance(t)});
    return widest + 2 * kCellMargin;
}

void TRecordingList::SetCallerLookup(std::function<QString(const QString&)> callerOf)
{
    // The search gets a copy before the model takes the function by move; the reverse order would
    // hand the search an empty function.
    search_->CallerOf = callerOf;
    grid_->Model().SetCallerLookup(std::move(callerOf));
}

void TRecordingList::ShowCallerColumn(bool shown)
{
    // An unchanged state returns early, so a column that is already shown keeps a width set by the
    // user instead of going back to kCallerWidth.
    if (shown == CallerColumnShown()) return;
    grid_->setColumnHidden(TRecordingsModel::kCaller, !shown);
    if (shown) grid_->setColumnWidth(TRecordingsModel::kCaller, kCallerWidth);
    header_->SetCallerShown(shown);
}

bool TRecordingList::CallerColumnShown() const
{
    return !grid_->isColumnHidden(TRecordingsModel::kCaller);
}

void TRecordingList::CallersChanged()
{
    grid_->Model().CallersChanged();
}

int TRecordingList::TypicalRowWidth() const
{
    // The comment column is sized to kTypicalComment with the same fonts and margins as the other
    // columns.
    int width = FittingWidth({kTypicalComment});
    if (CallerColumnShown()) width += grid_->columnWidth(TRecordingsModel::kCaller);
    for (const int column : {TRecordingsModel::kDateS, TRecordingsModel::kTimeS, TRecordingsModel::kDuration})
        width += grid_->columnWidth(column);
    // The row header counts only while it is shown; the grid hides it at construction.
    if (grid_->verticalHeader()->isVisibleTo(grid_)) width += grid_->verticalHeader()->sizeHint().width();
    // Room for the scroll bar a long folder shows.
    return width + 2 * grid_->frameWidth() + grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_);
}

void TRecordingList::SaveColumnWidths(TIniFile& ini) const
{
    // The actual column widths are written, so any minimums raised by SetColumnWidths are saved
    // too.
    ini.WriteInteger(ini::kParams, ini::params::kDate, grid_->columnWidth(TRecordingsModel::kDateS));
    ini.WriteInteger(ini::kParams, ini::params::kTime, grid_->columnWidth(TRecordingsModel::kTimeS));
    ini.WriteInteger(ini::kParams, ini::params::kDuration, grid_->columnWidth(TRecordingsModel::kDuration));
}

void TRecordingList::BindNavigator(QToolButton* first, QToolButton* prior, QToolButton* next, QToolButton* last)
{
    navigator_[0] = first;
    navigator_[1] = prior;
    navigator_[2] = next;
    navigator_[3] = last;
    TCatalogueTable& t = catalogue_.Recordings();
    // Each button moves the cursor under Guarded, so a table error reaches User instead of
    // escaping the click handler.
    connect(first, &QToolButton::clicked, this, [this, &t] { Guarded([&t] { t.First(); }); });
    connect(prior, &QToolButton::clicked, this, [this, &t] { Guarded([&t] { t.Prior(); }); });
    connect(next, &QToolButton::clicked, this, [this, &t] { Guarded([&t] { t.Next(); }); });
    connect(last, &QToolButton::clicked, this, [this, &t] { Guarded([&t] { t.Last(); }); });
    UpdateNavigator();
}

void TRecordingList::UpdateNavigator()
{
    // Before BindNavigator there are no buttons to update.
    if (!navigator_[0]) return;
    const TCatalogueTable& t = catalogue_.Recordings();
    // For example, with 5 rows, row 0 gives back off and ahead on, and row 4 gives back on and
    // ahead off; an empty table (row -1) turns all four buttons off.
    const bool back = t.CurrentRow() > 0;
    const bool ahead = t.CurrentRow() >= 0 && t.CurrentRow() < t.RecordCount() - 1;
    navigator_[0]->setEnabled(back);
    navigator_[1]->setEnabled(back);
    navigator_[2]->setEnabled(ahead);
    navigator_[3]->setEnabled(ahead);
}

}  // namespace qvr
