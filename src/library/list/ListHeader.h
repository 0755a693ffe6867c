#pragma once
// The header bar above the list grid: "Date", "Time", "Duration" and
// "Memo", with "Caller" before "Memo" while the list shows its callers.
// Resizing a section sets the width of the grid column below it, so each
// section stays above its column.

#include <QHeaderView>
#include <QList>

class QTableView;

namespace qvr {

class TListHeader : public QHeaderView {
    Q_OBJECT
public:
    TListHeader(QTableView& grid, QWidget* parent = nullptr);

    // Every section but the last takes the width of its grid column.
    void FollowColumnWidths();
    void SetCallerShown(bool shown);
    // One line of captions high (a scroll area's minimum would be taller).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QTableView& grid_;
    QList<int> columns_;  // the grid column below each section
};

}  // namespace qvr
