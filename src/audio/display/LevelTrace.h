#pragma once
// Where the points of a level trace fall: 8-bit unsigned samples (128 is
// silence) drawn across a box W pixels wide and H high, 0 on the bottom
// edge and 254 on the top. Plain functions so the geometry is tested alone.

#include "profile/Disp.h"

#include <QByteArray>
#include <QImage>
#include <QPolygon>

namespace qvr {

// H - round(v x H / 254), halves to even.
int TraceY(int value, int height);

// One block across the full width: element 1 at x = 0, element n at x = W.
// Empty when there are more than 50 samples per pixel column. Fills
// `points`, reusing its memory: the live call draws a block five times a
// second.
void TraceOfBlock(const TDisp& a1, int width, int height, QPolygon& points);

// A whole PCM stream across the full width: every sample, or about 50
// points per pixel column for a longer stream.
QPolygon TraceOfStream(const QByteArray& pcm, int width, int height);

// Draws 1-pixel lines joining the points in order, clipped to the image.
// Ours rather than QPainter's: the live call draws a block five times a
// second and a painter's path costs more than the rest of the voice path.
void DrawTrace(QImage& image, const QPolygon& points, QRgb color);

// True when a block of n samples is too dense for a box `width` wide.
inline bool TooDense(qsizetype samples, int width)
{
    return qint64(width) * 50 < samples;
}

}  // namespace qvr
