#pragma once
// Where the program's windows open: inside the available area of their
// screen (whatever the text scale, and wherever a larger screen left them),
// dialogs centred on the main window at the same place every time, and as
// wide as the title bar needs to show their title whole.

#include <QObject>
#include <QRect>

class QWidget;

namespace qvr {

// The available area (without panels and docks) of the screen `window` is on.
QRect AvailableArea(const QWidget* window);

// Shrinks `window` (not below its minimum size) and moves it so that its
// frame lies inside `area`. Before its first showing its frame is taken to
// be that of `like`.
void KeepInside(QWidget* window, const QRect& area, const QWidget* like = nullptr);

// The width a title bar needs for `window`'s title as the desktop shows it
// ("Title — Quorvel"), with its icon and buttons.
int TitleBarWidth(const QWidget* window);

// Shows every dialog of the program centred on `anchor` (the main window),
// inside the available area, and wide enough for its title; its other
// windows (the log) inside the available area.
class TDialogPlacement : public QObject {
    Q_OBJECT
public:
    explicit TDialogPlacement(QWidget* anchor);
    ~TDialogPlacement() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* anchor_;
};

}  // namespace qvr
