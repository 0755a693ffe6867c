#pragma once
// The notification-area icon: two lists of 32 x 32 icons, a static one and
// an animation that cycles every 500 ms while a call is recorded.

#include <QIcon>
#include <QObject>
#include <QTimer>

#include <vector>

class QMenu;
class QPainter;
class QSystemTrayIcon;

namespace qvr {

// A telephone handset across a 32 x 32 box: the program's picture.
void DrawHandset(QPainter& p, const QColor& color);

std::vector<QIcon> DrawStaticTrayIcons();    // 0: modem on, 1: modem off
std::vector<QIcon> DrawAnimationTrayIcons(); // recording frames

class TTrayIcon : public QObject {
    Q_OBJECT
public:
    enum class TIconList { Static, Animation };

    TTrayIcon(QMenu* menu, QObject* parent);

    // False where the desktop shows no tray (then the window minimises normally).
    bool Available() const;

    void SetIconList(TIconList list);
    void SetIconIndex(int index);
    void SetCycling(bool on);

    TIconList IconList() const { return list_; }
    int IconIndex() const { return index_; }
    bool Cycling() const { return timer_.isActive(); }

    static constexpr int kCycleMs = 500;

signals:
    void ShowRequested();

private:
    void Apply();
    const std::vector<QIcon>& Icons() const;

    QSystemTrayIcon* tray_ = nullptr;
    std::vector<QIcon> static_;
    std::vector<QIcon> animation_;
    TIconList list_ = TIconList::Animation;
    int index_ = 0;
    QTimer timer_;
};

}  // namespace qvr
