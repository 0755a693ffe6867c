#include "library/list/RecordingGrid.h"

#include "library/DragFormats.h"
#include "library/catalogue/Catalogue.h"
#include "library/list/RecordingsModel.h"

#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace qvr {

TRecordingGrid::TRecordingGrid(TCatalogue& catalogue, QWidget* parent) : QTableView(parent), catalogue_(catalogue)
{
    setObjectName(QStringLiteral("dbGrid1"));
    model_ = new TRecordingsModel(catalogue_.Recordings(), catalogue_.SelectedIds, this);
    setModel(model_);
    for (int c : {TRecordingsModel::kId, TRecordingsModel::kFolderId, TRecordingsModel::kChannel,
                  TRecordingsModel::kCaller})
        setColumnHidden(c, true);
    // The caller, when shown, stands before the comment.
    horizontalHeader()->moveSection(horizontalHeader()->visualIndex(TRecordingsModel::kCaller),
                                    horizontalHeader()->visualIndex(TRecordingsModel::kComment));
    // The header bar above the grid stands for its title row.
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setTabKeyNavigation(false);
    // The current row stays highlighted when the list has no focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);

    TCatalogueTable& table = catalogue_.Recordings();
    connect(&table, &TCatalogueTable::CurrentChanged, this, &TRecordingGrid::FollowTable);
    connect(&table, &TCatalogueTable::Reset, this, &TRecordingGrid::FollowTable);
    FollowTable();
}

void TRecordingGrid::FollowTable()
{
    const int row = catalogue_.Recordings().CurrentRow();
    const QModelIndex at = row >= 0 ? model_->index(row, kCurrentColumn) : QModelIndex();
    if (at == currentIndex()) return;
    following_ = true;
    setCurrentIndex(at);
    if (at.isValid()) scrollTo(at);
    following_ = false;
}

void TRecordingGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    KeepCurrentHighlighted();
    if (!following_ && current.isValid()) catalogue_.Recordings().MoveTo(current.row());
}

void TRecordingGrid::KeepCurrentHighlighted()
{
    // The whole current row is highlighted, whatever moved it (or clicked
    // beside the rows).
    const QModelIndex current = currentIndex();
    if (current.isValid() && !selectionModel()->isRowSelected(current.row(), {}))
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TRecordingGrid::ToggleCurrentMark()
{
    const TCatalogueTable& table = catalogue_.Recordings();
    if (table.CurrentRow() >= 0) catalogue_.SelectedIds.Toggle(table.FieldText(QStringLiteral("Id")));
}

void TRecordingGrid::mousePressEvent(QMouseEvent* event)
{
    // The marks see the row that was current before the press.
    if (event->button() == Qt::LeftButton) {
        DragArmed = true;
        pressAt_ = event->position().toPoint();
        const Qt::KeyboardModifiers m = event->modifiers();
        if (m & Qt::ControlModifier) ToggleCurrentMark();
        else if (!(m & (Qt::ShiftModifier | Qt::AltModifier))) catalogue_.SelectedIds.Clear();
    }
    // Then the press moves the current row as a plain click does.
    QMouseEvent plain(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                      event->button(), event->buttons(), Qt::NoModifier);
    QTableView::mousePressEvent(&plain);
    KeepCurrentHighlighted();
}

void TRecordingGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    // With the button held the current row stays put: it is what a drag moves.
    if (DragArmed && catalogue_.Recordings().RecordCount() > 0 &&
        (event->position().toPoint() - pressAt_).manhattanLength() >= kDragDistance) {
        DragRows();
    }
}

void TRecordingGrid::DragRows()
{
    auto* data = new QMimeData;
    data->setData(kRecordingsDragFormat, catalogue_.Recordings().FieldText(QStringLiteral("Id")).toUtf8());
    QDrag drag(this);
    drag.setMimeData(data);
    if (RunDrag) RunDrag(drag);
    else drag.exec(Qt::MoveAction);
    // The button was released during the drag.
    DragArmed = false;
}

void TRecordingGrid::mouseReleaseEvent(QMouseEvent* event)
{
    DragArmed = false;
    QTableView::mouseReleaseEvent(event);
}

void TRecordingGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) emit PlayRequested();
}

void TRecordingGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key != Qt::Key_Down && key != Qt::Key_Up) {
        QTableView::keyPressEvent(event);
        return;
    }
    // The marks see the row being left.
    const Qt::KeyboardModifiers m = event->modifiers() & ~Qt::KeypadModifier;
    if (m == Qt::ShiftModifier) ToggleCurrentMark();
    else if (m == Qt::NoModifier) catalogue_.SelectedIds.Clear();
    QKeyEvent plain(event->type(), key, Qt::NoModifier, event->text(), event->isAutoRepeat(), event->count());
    QTableView::keyPressEvent(&plain);
}

void TRecordingGrid::focusOutEvent(QFocusEvent* event)
{
    // A menu, a dialog or another window taking the keyboard leaves the marks
    // for the command they serve; another control of the window empties them.
    const Qt::FocusReason r = event->reason();
    if (r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason && r != Qt::MenuBarFocusReason)
        catalogue_.SelectedIds.Clear();
    QTableView::focusOutEvent(event);
}

}  // namespace qvr
