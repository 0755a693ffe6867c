/*
 * A widget that keeps its picture in an RGB32 bitmap. DisplayData and DisplayStream clear the
 * bitmap, compute points with the LevelTrace functions, draw them and ask for a repaint;
 * paintEvent only copies the bitmap to the screen.
 */
#include "audio/display/LevelDisplay.h"

#include "audio/display/LevelTrace.h"
#include "platform/ColorNumber.h"
#include "settings/SettingsStore.h"

#include <QHBoxLayout>
#include <QPainter>

namespace qvr {

namespace {

QColor BackColor()
{
    // Without a settings object, the colours fall back to fixed numbers.
    return ColorFromNumber(fmSettings ? fmSettings->Shape3 : 0);
}

QColor TraceColor()
{
    return ColorFromNumber(fmSettings ? fmSettings->Shape4 : 65280);
}

}  // namespace

TLevelDisplay::TLevelDisplay(QWidget* panel) : QWidget(panel), bitmap_(panel->size(), QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("pBox"));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(this);
    // paintEvent draws the bitmap over the widget, so Qt skips erasing the background before each
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Clear();
}

void TLevelDisplay::Clear()
{
    bitmap_.fill(BackColor());
}

void TLevelDisplay::ClearDisplay()
{
    Clear();
    update();
}

void TLevelDisplay::Draw(const QPolygon& trace)
{
    DrawTrace(bitmap_, trace, TraceColor().rgb());
    update();
}

void TLevelDisplay::DisplayData(const TDisp& a1)
{
    Clear();
    // Element 0 of a1 is not drawn, so n counts elements 1 onward.
    const qsizetype n = static_cast<qsizetype>(a1.size()) - 1;
    if (TooDense(n, width())) {
        emit BlockRefused(QStringLiteral("Error \"DisplayData(a1:TDisp)\" Contact Varnel Systems support"));
        update();
        return;
    }
    TraceOfBlock(a1, width(), height(), trace_);
    Draw(trace_);
}

qsizetype TLevelDisplay::DisplayStream(const QByteArray& pcm)
{
    Clear();
    const QPolygon trace = TraceOfStream(pcm, width(), height());
    Draw(trace);
    // The count leaves out the starting point at x = 0.
    return trace.isEmpty() ? 0 : trace.size() - 1;
}

void TLevelDisplay::FollowPanelWidth(int width)
{
    // Only the width changes: the height stays as built, and the old picture is kept at the left
    // of the new bitmap.
    if (width == bitmap_.width() || width <= 0) return;
    QImage wider(width, bitmap_.height(), QImage::Format_RGB32);
    wider.fill(BackColor());
    QPainter(&wider).drawImage(0, 0, bitmap_);
    bitmap_ = wider;
    update();
}

void TLevelDisplay::paintEvent(QPaintEvent*)
{
    QPainter(this).drawImage(0, 0, bitmap_);
}

}  // namespace qvr
