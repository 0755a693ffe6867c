/*
 * Draws the icon lists once, at construction, and keeps both in TTrayIcon, where list_ and index_
 * pick the icon shown. Apply is the only place the tray's icon is set, and every setter and each
 * timer tick ends in it. The timer steps index_ through whichever list is current. Switching lists
 * keeps index_ unless it falls outside the new list, which resets it to 0.
 */
#include "app/shell/TrayIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace qvr {

namespace {

constexpr int kSize = 32;

}  // namespace

void DrawHandset(QPainter& p, const QColor& color)
{
    QPainterPath path;
    path.moveTo(5, 12);
    path.cubicTo(8, 5, 24, 5, 27, 12);
    path.lineTo(23, 16);
    path.lineTo(19, 12);
    path.cubicTo(17, 11, 15, 11, 13, 12);
    path.lineTo(9, 16);
    path.closeSubpath();
    p.setPen(QPen(color.darker(160), 1.2));
    p.setBrush(color);
    p.drawPath(path);
    p.drawRoundedRect(QRectF(7, 18, 18, 10), 3, 3);
}

namespace {

QPixmap Blank()
{
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    return pm;
}

}  // namespace

std::vector<QIcon> DrawStaticTrayIcons()
{
    std::vector<QIcon> icons;
    // The colour order fixes the indices: the first colour becomes icon 0 and the second icon 1.
    for (const QColor& c : {QColor(40, 160, 60), QColor(140, 140, 140)}) {
        QPixmap pm = Blank();
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        DrawHandset(p, c);
        p.end();
        icons.push_back(QIcon(pm));
    }
    return icons;
}

std::vector<QIcon> DrawAnimationTrayIcons()
{
    std::vector<QIcon> icons;
    for (int frame = 0; frame < 4; ++frame) {
        QPixmap pm = Blank();
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        DrawHandset(p, QColor(40, 160, 60));
        // A red recording dot with sound waves that grow frame by frame.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(210, 30, 30));
        p.drawEllipse(QPointF(25, 6), 4.5, 4.5);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(210, 30, 30), 1.5));
        // Frame 0 has the dot alone, and frame 3 adds arcs of radius 6, 9 and 12 around the dot.
        for (int w = 0; w < frame; ++w) {
            const qreal r = 6 + 3 * w;
            // Angles are in sixteenths of a degree: starting at 180 and spanning 90 gives the
            // lower-left quarter.
            p.drawArc(QRectF(25 - r, 6 - r, 2 * r, 2 * r), 180 * 16, 90 * 16);
        }
        p.end();
        icons.push_back(QIcon(pm));
    }
    return icons;
}

TTrayIcon::TTrayIcon(QMenu* menu, QObject* parent)
    : QObject(parent), static_(DrawStaticTrayIcons()), animation_(DrawAnimationTrayIcons())
{
    tray_ = new QSystemTrayIcon(this);
    tray_->setToolTip(QStringLiteral("Quorvel"));
    tray_->setContextMenu(menu);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick) emit ShowRequested();
    });
    timer_.setInterval(kCycleMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Wraps within the current list: with four frames, 3 goes back to 0.
        index_ = (index_ + 1) % static_cast<int>(Icons().size());
        Apply();
    });
    // The tray has an icon before it is shown; it starts on animation frame 0.
    Apply();
    if (Available()) tray_->show();
}

bool TTrayIcon::Available() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

const std::vector<QIcon>& TTrayIcon::Icons() const
{
    return list_ == TIconList::Static ? static_ : animation_;
}

void TTrayIcon::SetIconList(TIconList list)
{
    list_ = list;
    // Going from animation frame 3 to the two-icon static list would otherwise index past its end.
    if (index_ >= static_cast<int>(Icons().size())) index_ = 0;
    Apply();
}

void TTrayIcon::SetIconIndex(int index)
{
    // An out-of-range index is ignored and the current icon is kept.
    if (index < 0 || index >= static_cast<int>(Icons().size())) return;
    index_ = index;
    Apply();
}

void TTrayIcon::SetCycling(bool on)
{
    if (on) timer_.start();
    else timer_.stop();
}

void TTrayIcon::Apply()
{
    tray_->setIcon(Icons()[static_cast<std::size_t>(index_)]);
}

}  // namespace qvr
