#pragma once
// The list grid: the recordings of the current folder, one row each, the
// current row always highlighted. It follows the recordings table's cursor
// both ways and applies the marking rules of the mouse and the keys before
// it moves its current row. A left-button drag of 20 pixels drags the rows
// to the folder tree.

#include <QPoint>
#include <QTableView>

#include <functional>

class QDrag;

namespace qvr {

class TCatalogue;
class TRecordingsModel;

class TRecordingGrid : public QTableView {
    Q_OBJECT
public:
    explicit TRecordingGrid(TCatalogue& catalogue, QWidget* parent = nullptr);

    TRecordingsModel& Model() { return *model_; }
    // The column the current row is shown in (the first visible one).
    static constexpr int kCurrentColumn = 1;
    static constexpr int kDragDistance = 20;

    // The left button went down in the list and has not been released.
    bool DragArmed = false;
    // Runs a drag of rows; QDrag::exec unless a test put its own there.
    std::function<void(QDrag&)> RunDrag;

signals:
    void PlayRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void FollowTable();
    void ToggleCurrentMark();
    void KeepCurrentHighlighted();
    void DragRows();

    TCatalogue& catalogue_;
    TRecordingsModel* model_ = nullptr;
    QPoint pressAt_;
    bool following_ = false;
};

}  // namespace qvr
