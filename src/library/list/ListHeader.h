#pragma once
// The header bar above the list grid: "Date", "Time", "Duration" and
// "Memo". Resizing section k sets the width of grid column k + 1 (column 0
// is the hidden "Id"), so each section stays above its column.

#include <QHeaderView>

class QTableView;

namespace qvr {

class TListHeader : public QHeaderView {
    Q_OBJECT
public:
    TListHeader(QTableView& grid, QWidget* parent = nullptr);

    // Sections 0 to 2 take the widths of grid columns 1 to 3.
    void FollowColumnWidths();
    // One line of captions high (a scroll area's minimum would be taller).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QTableView& grid_;
};

}  // namespace qvr
