#include "core/ScreenFrame.h"
#include "platform/ui/Drawing.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include <gtest/gtest.h>

// A screen's window takes its frame and place when it first shows; moved by
// the user and shown again, it stays where it was put.
TEST(ScreenFrame, TheFirstShowFramesAndPlacesTheWindowAndLaterShowsLeaveIt) {
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto* screen = new QWidget;
    screen->resize(200, 100);
    core::frameWhenFirstShown(screen, core::FrameStyle::NoTitleBar, 120, 240);
    QMdiSubWindow* window = area.addSubWindow(screen);
    window->show();
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->pos(), QPoint(ui::twipsToPixels(240), ui::twipsToPixels(120)));

    window->move(300, 200);
    window->hide();
    window->show();
    EXPECT_EQ(window->pos(), QPoint(300, 200));
}
