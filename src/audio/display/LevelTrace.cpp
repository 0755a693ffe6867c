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
    return height - RoundEven(static_cast<double>(value) * height / 254.0);
}

QPolygon TraceOfBlock(const TDisp& a1, int width, int height)
{
    QPolygon points;
    const qsizetype n = static_cast<qsizetype>(a1.size()) - 1;
    if (n < 1 || TooDense(n, width)) return points;
    const double step = static_cast<double>(width) / static_cast<double>(n);
    points.reserve(n);
    points << QPoint(0, TraceY(a1[1], height));
    for (qsizetype i = 1; i <= n - 1; ++i)
        points << QPoint(RoundEven(static_cast<double>(i) * step), TraceY(a1[static_cast<std::size_t>(i + 1)], height));
    return points;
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
        for (qsizetype k = 1; k <= size; ++k) {
            value = at(k, value);
            points << QPoint(RoundEven(static_cast<double>(k) * xscale), TraceY(value, height));
        }
    }
    return points;
}

}  // namespace qvr
