/*
 * Turns sample blocks and PCM streams into point lists and draws them as one-pixel lines straight
 * into a 32-bit image. TraceOfBlock and TraceOfStream spread the samples evenly across the width
 * and place each value with TraceY; DrawTrace then joins the points with Bresenham lines.
 */
#include "audio/display/LevelTrace.h"

#include <cmath>

namespace qvr {

namespace {

// Rounds to nearest, halves to the even neighbour (the default rounding mode).
int RoundEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace

int TraceY(int value, int height)
{
    // With H = 100: 254 gives 0 (top), 128 gives 50 and 0 gives 100 (bottom).
    return height - RoundEven(static_cast<double>(value) * height / 254.0);
}

void TraceOfBlock(const TDisp& a1, int width, int height, QPolygon& points)
{
    points.clear();
    const qsizetype n = static_cast<qsizetype>(a1.size()) - 1;
    if (n < 1 || TooDense(n, width)) return;
    // Element i+1 goes at x = i × W / n: with n = 4 and W = 100, the points fall at x 0, 25, 50
    // and 75.
    const double step = static_cast<double>(width) / static_cast<double>(n);
    points.reserve(n);
    points << QPoint(0, TraceY(a1[1], height));
    for (qsizetype i = 1; i <= n - 1; ++i)
        points << QPoint(RoundEven(static_cast<double>(i) * step), TraceY(a1[static_cast<std::size_t>(i + 1)], height));
}

QPolygon TraceOfStream(const QByteArray& pcm, int width, int height)
{
    QPolygon points;
    const qsizetype size = pcm.size();
    if (size == 0) return points;
    const float xscale = static_cast<float>(width) / static_cast<float>(size);
    auto at = [&](qsizetype index, int previous) {
        // A read past the end repeats the previous value.
        return index < size ? static_cast<int>(static_cast<std::uint8_t>(pcm[index])) : previous;
    };
    int value = at(0, 128);
    points << QPoint(0, TraceY(value, height));
    // Long streams are sampled every size / (50 W) bytes: 100000 bytes across 100 pixels gives a
    // step of 20 and 5000 further points. The last read, at 100001, is past the end and repeats
    // the value before it.
    if (TooDense(size, width)) {
        const qsizetype step = size / (qint64(width) * 50);
        const qsizetype count = size / step;
        points.reserve(count + 1);
        qsizetype pos = 0;
        for (qsizetype k = 1; k <= count; ++k) {
            pos += step;
            value = at(1 + k * step, value);
            points << QPoint(RoundEven(static_cast<double>(pos) * xscale), TraceY(value, height));
        }
    } else {
        points.reserve(size + 1);
        // Short streams take every byte from index 1 on. The last read, at size, is past the end,
        // so the final point repeats the one before.
        for (qsizetype k = 1; k <= size; ++k) {
            value = at(k, value);
            points << QPoint(RoundEven(static_cast<double>(k) * xscale), TraceY(value, height));
        }
    }
    return points;
}

namespace {

// The image's pixels, looked up once for a whole trace.
struct TCanvas {
    explicit TCanvas(QImage& image)
        : bits(image.bits()), stride(image.bytesPerLine()), width(image.width()), height(image.height())
    {
    }
    uchar* bits;
    qsizetype stride;
    int width;
    int height;
};

void Plot(TCanvas& c, int x, int y, QRgb color)
{
    // Points off the image are dropped, so a trace larger than the bitmap is clipped pixel by
    // pixel.
    if (x >= 0 && y >= 0 && x < c.width && y < c.height) reinterpret_cast<QRgb*>(c.bits + y * c.stride)[x] = color;
}

// Bresenham's line, both ends included.
void Line(TCanvas& image, QPoint a, QPoint b, QRgb color)
{
    const int dx = std::abs(b.x() - a.x());
    const int dy = -std::abs(b.y() - a.y());
    const int sx = a.x() < b.x() ? 1 : -1;
    const int sy = a.y() < b.y() ? 1 : -1;
    int err = dx + dy;
    int x = a.x();
    int y = a.y();
    for (;;) {
        Plot(image, x, y, color);
        if (x == b.x() && y == b.y()) return;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace

void DrawTrace(QImage& image, const QPolygon& points, QRgb color)
{
    // Pixels are written as 32-bit QRgb values, so images in other formats are left untouched.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) return;
    TCanvas canvas(image);
    // A lone point gets one pixel; otherwise each segment starts on the end of the one before.
    if (points.size() == 1) Plot(canvas, points[0].x(), points[0].y(), color);
    for (qsizetype i = 1; i < points.size(); ++i) Line(canvas, points[i - 1], points[i], color);
}

}  // namespace qvr
