#pragma once
// The recording list on the right of the main window: the grid with its
// header bar and pop-up menu, and what the user does with its rows: the
// comment, deleting, moving and copying, marking all, searching comments.
// Which rows an operation works on:
//   Delete, Move   the current row and every marked row;
//   Copy, Email    the marked rows, or the current row alone when none is marked.

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QColor;
class QFont;
class QMenu;
class QToolButton;
class QWidget;

namespace qvr {

class TCatalogue;
class TCommentSearch;
class TFindDialog;
class TIniFile;
class TLibraryUser;
class TListHeader;
class TRecordingGrid;
struct TListActions;

class TRecordingList : public QObject {
    Q_OBJECT
public:
    // Builds the header bar and the grid into `panel` and takes over the
    // list's actions of `actions`.
    TRecordingList(TCatalogue& catalogue, const TListActions& actions, QWidget* panel, QObject* parent = nullptr);
    ~TRecordingList() override;

    TRecordingGrid& Grid() { return *grid_; }
    TListHeader& Header() { return *header_; }
    QMenu* PopupMenu() const { return popup_; }
    QAction* SelectAll1 = nullptr;  // "Select all" (Ctrl+A), pop-up menu only

    // The enabling rule, run whenever the recordings change or move while
    // the catalogue's GridEventsEnabled is on: RowActions are enabled exactly
    // when the folder has rows; NoRowsActions are disabled when it has none.
    // Components that join later (player, mail, post-processing) add theirs.
    std::vector<QAction*> RowActions;
    std::vector<QAction*> NoRowsActions;
    void UpdateActions();

    // The "Id" values an operation works on (see above), in order.
    QStringList IdsForDeleteOrMove() const;
    QStringList IdsForCopyOrEmail() const;

    // "Memo..."
    void Memo();
    // "Delete..."
    void Delete();
    // Moves the current row and the marked rows into `folderId` ("Move to..."
    // and dropping rows on the folder tree).
    void MoveRecordings(const QString& folderId);
    // "Move to..."
    void MoveTo();
    // "Copy to folder..."
    void CopyToFolder();
    // "Select all"
    void SelectAll();
    // "Search..." (Ctrl+F, the Search button): the find dialog.
    void Search();
    // One press of the find dialog's find-next button.
    void FindNext(const QString& text, bool matchCase);

    // The grid's font and text colour, and the widths of its date, time and
    // duration columns, which the header bar's sections then take.
    void ApplyFont(const QFont& font, const QColor& color);
    void SetColumnWidths(int date, int time, int duration);
    // Params/"Date", "Time", "Duration".
    void SaveColumnWidths(TIniFile& ini) const;
    // The width that shows a typical row whole: its date, time and duration
    // columns, and a comment with a caller's number and name.
    int TypicalRowWidth() const;
    static const QString kTypicalComment;

    // The Caller column: who each comment's call came from, looked up as
    // rows are shown; it stands before the comment while shown, and the
    // search finds calls by it too.
    void SetCallerLookup(std::function<QString(const QString& comment)> callerOf);
    void ShowCallerColumn(bool shown);
    bool CallerColumnShown() const;
    // The lookup now gives other names.
    void CallersChanged();
    static constexpr int kCallerWidth = 160;

    // The record navigator: First, Prior, Next, Last.
    void BindNavigator(QToolButton* first, QToolButton* prior, QToolButton* next, QToolButton* last);

    // A double click plays the row: what the player offers.
    std::function<bool()> PlayerPlaying;
    std::function<bool()> Receiving;
    std::function<void()> StopAction;
    std::function<void()> PlayAction;
    // The move dialog: a "FolderID", or empty when cancelled.
    std::function<QString()> ChooseMoveTarget;
    // Who is asked for comments, confirmations and copy targets, and told
    // how an operation ended.
    TLibraryUser* User = nullptr;

    static const QString kSearchFinished;

private:
    static constexpr int kCellMargin = 6;  // each side of a cell's text
    // The width that shows the widest of `texts` in a cell and in the header.
    int FittingWidth(const QStringList& texts) const;
    void PlayRow();
    void UpdateNavigator();
    // Runs an operation; a file or table error ends it with its message.
    void Guarded(const std::function<void()>& operation);

    TCatalogue& catalogue_;
    const TListActions& actions_;
    TRecordingGrid* grid_ = nullptr;
    TListHeader* header_ = nullptr;
    QMenu* popup_ = nullptr;
    TFindDialog* find_ = nullptr;
    std::unique_ptr<TCommentSearch> search_;
    QToolButton* navigator_[4] = {nullptr, nullptr, nullptr, nullptr};
};

}  // namespace qvr
