#include "app/shell/WindowPlacement.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QVariant>

#include <algorithm>

namespace qvr {

namespace {

// The frame the desktop draws around `window`. Before a window is first
// shown nobody knows it yet: then that of `like` (another window of the
// program, framed alike), else a title bar as the style draws one.
QMargins FrameMargins(const QWidget* window, const QWidget* like = nullptr)
{
    const auto margins = [](const QWidget* w) {
        const QRect frame = w->frameGeometry();
        const QRect inner = w->geometry();
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom());
    };
    const QMargins own = margins(window);
    if (!own.isNull() || window->testAttribute(Qt::WA_WState_Visible)) return own;
    if (like && like->isVisible() && !margins(like).isNull()) return margins(like);
    return QMargins(0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window), 0, 0);
}

void WidenForTitle(QWidget* dialog)
{
    const int need = TitleBarWidth(dialog);
    if (dialog->width() >= need) return;
    QLayout* layout = dialog->layout();
    auto* column = qobject_cast<QBoxLayout*>(layout);
    if (column && (column->direction() == QBoxLayout::TopToBottom || column->direction() == QBoxLayout::BottomToTop)) {
        // A strut also holds against a layout that fixes the dialog's size.
        const QMargins m = column->contentsMargins();
        const int strut = need - m.left() - m.right();
        if (strut > dialog->property("qvrTitleStrut").toInt()) {
            column->addStrut(strut);
            dialog->setProperty("qvrTitleStrut", strut);
        }
        column->activate();
    } else {
        dialog->setMinimumWidth(need);
    }
    // A dialog made fixed in size stays fixed, at the width its title needs.
    if (dialog->maximumWidth() < need) {
        const bool fixed = dialog->minimumWidth() == dialog->maximumWidth();
        dialog->setMaximumWidth(need);
        if (fixed) dialog->setMinimumWidth(need);
    }
    if (dialog->width() < need) dialog->resize(need, dialog->height());
}

}  // namespace

QRect AvailableArea(const QWidget* window)
{
    QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center());
    if (!screen) screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void KeepInside(QWidget* window, const QRect& area, const QWidget* like)
{
    if (area.isEmpty()) return;
    const QMargins m = FrameMargins(window, like);
    const QSize room = area.size().shrunkBy(m);
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size()) window->resize(size);
    // pos() and move() place a window's frame.
    const QSize frame = size.grownBy(m);
    const int x = std::clamp(window->x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
    const int y = std::clamp(window->y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
    if (QPoint(x, y) != window->pos()) window->move(x, y);
}

int TitleBarWidth(const QWidget* window)
{
    // The desktop shows the application's name after the window's title.
    QString title = window->windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !title.contains(program))
        title = title.isEmpty() ? program : title + QStringLiteral(" \u2014 ") + program;
    QFont font = window->font();
    font.setBold(true);
    const QFontMetrics fm(font);
    // The window's icon, its three buttons and the gaps between them.
    return fm.horizontalAdvance(title) + 6 * fm.height();
}

TDialogPlacement::TDialogPlacement(QWidget* anchor) : QObject(anchor), anchor_(anchor)
{
    qApp->installEventFilter(this);
}

TDialogPlacement::~TDialogPlacement()
{
    qApp->removeEventFilter(this);
}

bool TDialogPlacement::eventFilter(QObject* watched, QEvent* event)
{
    // Before the dialog's own show handler, which would place it anew from
    // a frame it does not know yet: each opening then lands elsewhere.
    if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || window == anchor_ || window->windowType() == Qt::Popup ||
        window->windowType() == Qt::ToolTip)
        return false;
    // A notice that slides in from the screen's edge places itself.
    if (window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) return false;
    WidenForTitle(window);
    auto* dialog = qobject_cast<QDialog*>(window);
    if (!dialog) {
        KeepInside(window, AvailableArea(anchor_), anchor_);
        return false;
    }
    const QRect area = AvailableArea(anchor_);
    const QRect around = anchor_->isVisible() ? anchor_->frameGeometry() : area;
    const QSize frame = dialog->size().grownBy(FrameMargins(dialog, anchor_));
    dialog->move(around.center() - QPoint(frame.width() / 2, frame.height() / 2));
    KeepInside(dialog, area, anchor_);
    return false;
}

}  // namespace qvr
