#include "app/CallerIdWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <gtest/gtest.h>

using namespace qvr;

namespace {

void Tick(TfmCallerID& w, int ticks)
{
    for (int i = 0; i < ticks; ++i) w.tmShowTimer();
}

// At the design height of 64 the window rises 4 pixels a tick from 40 above
// the screen's bottom edge to 120 above it, 200 pixels from the right edge
// at the design width of 152; a taller window (a larger font) rises in
// proportion to its height.
int Step(const TfmCallerID& w)
{
    return (4 * w.height() + 32) / 64;
}

TEST(CallerIdWindow, SlidesUpRestsAndHidesAfterTenSeconds)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    TfmCallerID w;
    w.SetNumber("5551234");
    w.show();
    EXPECT_EQ(w.pos(), QPoint(screen.width() - w.width() - 48, screen.height() - 10 * Step(w)));
    Tick(w, 20);
    const int rest = screen.height() - 30 * Step(w);
    EXPECT_EQ(w.y(), rest) << "80 pixels over the first second at the design height";
    Tick(w, 100);
    EXPECT_EQ(w.y(), rest) << "resting";
    w.SetNumber("5559876");
    w.show();  // a second caller-ID line while it shows: only the number changes
    EXPECT_EQ(w.y(), rest);
    EXPECT_EQ(w.ShowTicks, 120);
    Tick(w, 79);
    EXPECT_TRUE(w.isVisible());
    Tick(w, 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.tmShow.isActive());
    EXPECT_EQ(w.Number(), "5559876");
}

TEST(CallerIdWindow, AtLeastTheDesignSizeAndTheTextFits)
{
    TfmCallerID w;
    w.SetNumber("5551234");
    w.show();
    EXPECT_GE(w.width(), 152);
    EXPECT_GE(w.height(), 64);
    const int right = w.x() + w.width();
    w.SetNumber("0123456789 | NAME = CONNECTICUT MUTUAL");
    for (const QLabel* label : {w.Label1, w.Label2}) {
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
            << label->text().toStdString();
        EXPECT_LE(label->fontMetrics().height(), label->contentsRect().height());
        EXPECT_TRUE(w.rect().contains(label->geometry()));
    }
    EXPECT_EQ(w.x() + w.width(), right) << "a longer number widens the window to the left";
}

TEST(CallerIdWindow, ANameLongerThanTheScreenEndsInDotsAndTheNumberShowsWhole)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QString name;
    while (name.size() < 400) name += QStringLiteral("CONNECTICUT MUTUAL ");
    TfmCallerID w;
    w.SetCaller("0123456789", name);
    w.show();
    EXPECT_LE(w.width(), available.width());
    EXPECT_GE(w.x(), available.x());
    EXPECT_LE(w.x() + w.width(), available.x() + available.width());
    EXPECT_EQ(w.Label2->text(), "0123456789");
    EXPECT_TRUE(w.Label3->text().endsWith("...")) << w.Label3->text().toStdString();
    EXPECT_TRUE(name.startsWith(w.Label3->text().chopped(3)));
    EXPECT_EQ(w.Name(), name);
    for (const QLabel* label : {w.Label1, w.Label2, w.Label3}) {
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
            << label->text().toStdString();
        EXPECT_TRUE(w.rect().contains(label->geometry()));
    }
    // The next caller's short name shows whole, in a window that fits it.
    w.SetCaller("5551234", "JANE DOE");
    EXPECT_EQ(w.Label3->text(), "JANE DOE");
    EXPECT_LT(w.width(), available.width() / 2);
    w.SetNumber("5559876");
    EXPECT_TRUE(w.Label3->isHidden()) << "no name, no name line";
}

TEST(CallerIdWindow, TheNumberIsNeverMarkup)
{
    TfmCallerID w;
    w.SetNumber("<img src=x>");
    EXPECT_EQ(w.Label2->textFormat(), Qt::PlainText);
    EXPECT_EQ(w.Label2->text(), "<img src=x>");
}

}  // namespace
