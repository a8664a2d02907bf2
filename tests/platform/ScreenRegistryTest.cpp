/*
 * Tests how named screens are registered with a factory and shown in the area given to setMdiArea.
 * A Shared screen is built once and returned again while it stays open, while a NewEachTime
 * screen, or a showNewScreen call, builds another window each time. A TopLevel screen stays out of
 * the area. Each test ends by clearing the area and calling resetOpenScreensForTesting, so the
 * next one starts with nothing open.
 */
#include "platform/ui/ScreenRegistry.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

TEST(ScreenRegistry, SharedScreensOpenOnceAndOthersEachTime) {
    QMdiArea area;
    ui::setMdiArea(&area);
    int made = 0;
    // With no instance argument the screen acts as shared, since the second show below returns the
    // first widget. The counter records each factory call.
    ui::registerScreen("frmShared", [&] { ++made; return new QWidget; });
    ui::registerScreen("frmMany", [&] { ++made; return new QWidget; }, ui::Instance::NewEachTime);

    QWidget* first = ui::showScreen("frmShared");
    EXPECT_EQ(ui::showScreen("frmShared"), first);
    ui::showScreen("frmMany");
    ui::showScreen("frmMany");
    // Three builds: frmShared once, reused on its second show, and frmMany twice.
    EXPECT_EQ(made, 3);
    EXPECT_EQ(area.subWindowList().size(), 3);
    // An unregistered name yields nullptr, not a window.
    EXPECT_EQ(ui::showScreen("frmNotYetBuilt"), nullptr);

    ui::closeScreen("frmShared");
    // The closed screen only counts as gone once deferred deletes are flushed, so openScreen is
    // asked after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ui::openScreen("frmShared"), nullptr);
    EXPECT_NE(ui::showScreen("frmShared"), nullptr);
    // Showing again after the close builds a fresh widget, the fourth factory call.
    EXPECT_EQ(made, 4);
    ui::setMdiArea(nullptr);
    ui::resetOpenScreensForTesting();
}

TEST(ScreenRegistry, NewWindowOfASharedScreenLeavesTheSharedOneAlone) {
    QMdiArea area;
    ui::setMdiArea(&area);
    int made = 0;
    ui::registerScreen("frmSharedList", [&] { ++made; return new QWidget; });

    QWidget* shared = ui::showScreen("frmSharedList");
    QWidget* second = ui::showNewScreen("frmSharedList");
    QWidget* third = ui::showNewScreen("frmSharedList");
    EXPECT_EQ(made, 3);
    EXPECT_NE(second, shared);
    EXPECT_NE(third, second);
    EXPECT_EQ(area.subWindowList().size(), 3);
    // The window shown last becomes the active subwindow.
    EXPECT_EQ(area.activeSubWindow()->widget(), third);
    // The menu's opener still finds the shared window, not one of the others.
    EXPECT_EQ(ui::openScreen("frmSharedList"), shared);
    EXPECT_EQ(ui::showScreen("frmSharedList"), shared);
    EXPECT_EQ(ui::showNewScreen("frmNotYetBuilt"), nullptr);
    ui::setMdiArea(nullptr);
    ui::resetOpenScreensForTesting();
}

TEST(ScreenRegistry, ATopLevelScreenIsAWindowOfItsOwn) {
    QMdiArea area;
    ui::setMdiArea(&area);
    ui::registerScreen("frmOwnWindow", [] { return new QWidget; }, ui::Instance::Shared, ui::Placement::TopLevel);
    QWidget* own = ui::showScreen("frmOwnWindow");
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isWindow());
    // A TopLevel screen adds no subwindow to the area.
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_EQ(ui::showScreen("frmOwnWindow"), own);
    // It is no subwindow of the area, so the test closes it itself.
    own->close();
    ui::setMdiArea(nullptr);
    ui::resetOpenScreensForTesting();
}

// A window opening over another is drawn alone: the window behind it is not
// drawn again where it still shows. Over a maximised window the new one opens
// maximised and in front.
TEST(ScreenRegistry, AWindowOpeningOverAnotherLeavesTheOneBehindAsItWas) {
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            // Only counts paints and returns false, so the widget still paints normally.
            count += e->type() == QEvent::Paint;
            return false;
        }
    };
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised);
        QMdiArea area;
        area.resize(500, 400);
        area.show();
        ui::setMdiArea(&area);
        auto sized = [] {
            auto* w = new QWidget;
            // At least 420x330 inside a 500x400 area, so the front window covers most of the one
            // behind.
            w->setMinimumSize(420, 330);
            return w;
        };
        ui::registerScreen("frmBehind", sized);
        ui::registerScreen("frmFront", sized);
        QWidget* behind = ui::showScreen("frmBehind");
        if (maximised)
            behind->parentWidget()->showMaximized();
        // Lets pending show and paint events finish first, so only paints caused by opening the
        // front window are counted.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        Paints paints;
        behind->installEventFilter(&paints);
        QWidget* front = ui::showScreen("frmFront");
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(paints.count, 0);
        EXPECT_EQ(area.activeSubWindow()->widget(), front);
        EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder).last()->widget(), front);
        // The front window opens maximised only when the one behind was.
        EXPECT_EQ(front->parentWidget()->isMaximized(), maximised);
        ui::setMdiArea(nullptr);
        ui::resetOpenScreensForTesting();
    }
}
