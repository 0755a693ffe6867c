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

TEST(CallerIdWindow, SlidesUpRestsAndHidesAfterTenSeconds)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    TfmCallerID w;
    w.SetNumber("5551234");
    w.show();
    EXPECT_EQ(w.pos(), QPoint(screen.width() - 200, screen.height() - 40));
    Tick(w, 20);
    EXPECT_EQ(w.y(), screen.height() - 120) << "80 pixels over the first second";
    Tick(w, 100);
    EXPECT_EQ(w.y(), screen.height() - 120) << "resting";
    w.SetNumber("5559876");
    w.show();  // a second caller-ID line while it shows: only the number changes
    EXPECT_EQ(w.y(), screen.height() - 120);
    EXPECT_EQ(w.ShowTicks, 120);
    Tick(w, 79);
    EXPECT_TRUE(w.isVisible());
    Tick(w, 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.tmShow.isActive());
    EXPECT_EQ(w.Number(), "5559876");
}

TEST(CallerIdWindow, TheNumberIsNeverMarkup)
{
    TfmCallerID w;
    w.SetNumber("<img src=x>");
    EXPECT_EQ(w.Label2->textFormat(), Qt::PlainText);
    EXPECT_EQ(w.Label2->text(), "<img src=x>");
}

}  // namespace
