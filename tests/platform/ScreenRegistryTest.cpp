#include "platform/ui/ScreenRegistry.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

TEST(ScreenRegistry, SharedScreensOpenOnceAndOthersEachTime) {
    QMdiArea area;
    ui::setMdiArea(&area);
    int made = 0;
    ui::registerScreen("frmShared", [&] { ++made; return new QWidget; });
    ui::registerScreen("frmMany", [&] { ++made; return new QWidget; }, ui::Instance::NewEachTime);

    QWidget* first = ui::showScreen("frmShared");
    EXPECT_EQ(ui::showScreen("frmShared"), first);
    ui::showScreen("frmMany");
    ui::showScreen("frmMany");
    EXPECT_EQ(made, 3);
    EXPECT_EQ(area.subWindowList().size(), 3);
    EXPECT_EQ(ui::showScreen("frmNotYetBuilt"), nullptr);

    ui::closeScreen("frmShared");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ui::openScreen("frmShared"), nullptr);
    EXPECT_NE(ui::showScreen("frmShared"), nullptr);
    EXPECT_EQ(made, 4);
    ui::setMdiArea(nullptr);
    ui::resetOpenScreensForTesting();
}
