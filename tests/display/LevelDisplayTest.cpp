/*
 * Tests how blocks and streams of level samples become trace points, how a sample maps to a pixel
 * row, how long streams are thinned, and how TLevelDisplay draws a block or refuses one. A block
 * is a TDisp whose element 0 is unused, with its samples from index 1. Sample 0 lands on the
 * bottom edge and 254 on the top. TScriptedPrompts catches any prompt, so the test can check that
 * a refusal goes out only through the BlockRefused signal.
 */
#include "audio/display/LevelDisplay.h"
#include "audio/display/LevelTrace.h"
#include "support/ScriptedPrompts.h"

#include <QImage>

#include <cstdlib>

#include <gtest/gtest.h>

using namespace qvr;

namespace {

QPolygon TraceOfBlock(const TDisp& a1, int width, int height)
{
    QPolygon points;
    qvr::TraceOfBlock(a1, width, height, points);
    return points;
}

TDisp Block(int n, std::uint8_t v)
{
    // Holds n samples plus the unused slot 0, so Block(1536, v) has 1537 elements.
    TDisp a(static_cast<std::size_t>(n) + 1, v);
    a[0] = 0;  // unused
    return a;
}

TEST(LevelTrace, ABlockSpansTheFullWidth)
{
    const QPolygon t = TraceOfBlock(Block(1536, 128), 474, 52);
    ASSERT_EQ(t.size(), 1536) << "a start point and 1535 segments";
    EXPECT_EQ(t.front(), QPoint(0, 26));
    // Point i sits at x = i x width / samples, rounded.
    EXPECT_EQ(t.back().x(), 474) << "1535 x 474 / 1536 = 473.69";
    EXPECT_EQ(TraceOfBlock(Block(1536, 0), 474, 52).back().y(), 52) << "0 on the bottom edge";
    EXPECT_EQ(TraceOfBlock(Block(1536, 254), 474, 52).back().y(), 0) << "254 on the top edge";
}

TEST(LevelTrace, EverySampleOfABlockOrAStreamLandsAtItsOwnPlace)
{
    // Bottom and top edges in turn, one sample in the middle: a trace that
    // ignored the samples, or took them out of order, misses them.
    TDisp a = Block(1536, 0);
    // Even elements are 254 and odd ones 0. Point i shows element i + 1, so even points sit at y
    // 52 and odd points at y 0, while element 769 (127) puts point 768 at y 26.
    for (std::size_t k = 2; k < a.size(); k += 2) a[k] = 254;
    a[769] = 127;
    const QPolygon t = TraceOfBlock(a, 474, 52);
    ASSERT_EQ(t.size(), 1536);
    for (int i = 0; i < t.size(); ++i) {
        const int expected = i == 768 ? 26 : (i % 2 == 0 ? 52 : 0);
        ASSERT_EQ(t[i].y(), expected) << "point " << i << " shows element " << i + 1;
        // 768 is half of 1536, so every x is within half a pixel of i x 474 / 1536.
        ASSERT_LE(std::abs(t[i].x() * 1536 - i * 474), 768) << "point " << i << " at x = i x 474 / 1536";
    }

    QByteArray ramp(300, '\0');
    for (int k = 0; k < ramp.size(); ++k) ramp[k] = char(k % 255);
    // 300 samples of value k mod 255 at height 254: y = 254 - value and x = k, plus one more point
    // at x 300.
    const QPolygon s = TraceOfStream(ramp, 300, 254);
    ASSERT_EQ(s.size(), 301);
    EXPECT_EQ(s[0], QPoint(0, 254));
    for (int k = 1; k < 300; ++k) ASSERT_EQ(s[k], QPoint(k, 254 - k % 255)) << k;
    EXPECT_EQ(s[300], QPoint(300, 254 - 299 % 255)) << "past the end repeats the last sample";
}

TEST(LevelTrace, VerticalPositionsRoundHalvesToEven)
{
    // 127 x 52 / 254 = 26 exactly; 1 x 127 / 254 = 0.5 rounds to 0; 3 x 127 / 254 = 1.5 rounds to 2.
    EXPECT_EQ(TraceY(127, 52), 26);
    EXPECT_EQ(TraceY(1, 127), 127);
    EXPECT_EQ(TraceY(3, 127), 125);
}

TEST(LevelTrace, StreamsLongerThanFiftyPointsAColumnAreThinned)
{
    QByteArray tenSeconds(80000, char(128));
    // 474 columns x 50 = 23700 points. 80000 samples exceed that and are taken every third sample,
    // 80000 / 3 = 26666. The 20000 samples below fit, so all are kept. size() - 1 leaves out the
    // start point.
    EXPECT_EQ(TraceOfStream(tenSeconds, 474, 52).size() - 1, 26666) << "step 3";
    EXPECT_EQ(TraceOfStream(QByteArray(20000, char(128)), 474, 52).size() - 1, 20000);
    // An empty stream gives no points at all, not even a start point.
    EXPECT_TRUE(TraceOfStream(QByteArray(), 474, 52).isEmpty());
    const QPolygon all = TraceOfStream(QByteArray(20000, char(128)), 474, 52);
    EXPECT_EQ(all.back().x(), 474);
}

TEST(LevelDisplay, ANarrowDisplayRefusesABlockWithTheMessage)
{
    test::TScriptedPrompts prompts;
    QWidget panel;
    panel.resize(34, 60);  // a paint box of 30 pixels: 1536 > 30 x 50
    TLevelDisplay display(&panel);
    QStringList refused;
    QObject::connect(&display, &TLevelDisplay::BlockRefused, [&](const QString& message) { refused << message; });
    panel.show();
    // The paint box is 4 pixels narrower than the panel.
    ASSERT_EQ(display.width(), 30);
    display.DisplayData(Block(1536, 200));
    EXPECT_EQ(refused, QStringList{"Error \"DisplayData(a1:TDisp)\" Contact Varnel Systems support"});
    EXPECT_TRUE(prompts.Shown.isEmpty()) << "the program shows it";
    panel.resize(35, 60);
    display.DisplayData(Block(1536, 200));
    // 31 x 50 = 1550 is at least 1536, so the second block is drawn without a refusal.
    EXPECT_EQ(refused.size(), 1) << "31 pixels take 1536 samples";
}

TEST(LevelDisplay, DrawsTheTraceInTheTraceColourOnTheBackground)
{
    QWidget panel;
    panel.resize(478, 60);
    TLevelDisplay display(&panel);
    panel.show();
    display.DisplayData(Block(1536, 128));
    const QImage& image = display.DisplayBitmap();
    // The trace is drawn in green on black, and 128 lands on the middle row.
    EXPECT_EQ(image.pixelColor(200, display.height() / 2), QColor(0, 255, 0)) << "flat line in the middle";
    EXPECT_EQ(image.pixelColor(200, 5), QColor(0, 0, 0));
    display.ClearDisplay();
    EXPECT_EQ(display.DisplayBitmap().pixelColor(200, display.height() / 2), QColor(0, 0, 0));

    // Low on the left half, high on the right: the trace is where the samples are.
    TDisp step = Block(1536, 20);
    // Elements 769 to 1536 are 234, so the right half of the trace is high and the left half stays
    // at 20.
    for (std::size_t k = 769; k < step.size(); ++k) step[k] = 234;
    display.DisplayData(step);
    const QImage& drawn = display.DisplayBitmap();
    const int low = TraceY(20, display.height());
    const int high = TraceY(234, display.height());
    ASSERT_NE(low, high);
    for (int x : {40, 200}) {
        EXPECT_EQ(drawn.pixelColor(x, low), QColor(0, 255, 0)) << x;
        EXPECT_EQ(drawn.pixelColor(x, high), QColor(0, 0, 0)) << x;
    }
    for (int x : {280, 440}) {
        EXPECT_EQ(drawn.pixelColor(x, high), QColor(0, 255, 0)) << x;
        EXPECT_EQ(drawn.pixelColor(x, low), QColor(0, 0, 0)) << x;
    }
}

TEST(LevelTrace, LinesJoinThePointsWithoutGapsAndStayInside)
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::black);
    const QRgb green = qRgb(0, 255, 0);
    // The last point (12, -4) lies outside the 10 x 10 image, so the drawing must clip the last
    // segment to the image.
    DrawTrace(image, QPolygon({QPoint(0, 0), QPoint(3, 9), QPoint(9, 9), QPoint(12, -4)}), green);
    for (int y = 0; y <= 9; ++y) {
        int lit = 0;
        for (int x = 0; x <= 3; ++x) lit += image.pixel(x, y) == green;
        // The steep segment from (0,0) to (3,9) must light at least one pixel in each of the ten
        // rows, not just one per column.
        EXPECT_GE(lit, 1) << "row " << y << " of the steep line";
    }
    for (int x = 3; x <= 9; ++x) EXPECT_EQ(image.pixel(x, 9), green);
    // (5,5) lies on no segment and must stay black.
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 0));
}

}  // namespace
