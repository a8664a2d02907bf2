// The issue register asked again while another desk holds the whole file (its
// commit, or a long save): what the list put off for the next turn of the
// event loop (making its first row current, which lays the view out and reads
// its next page) does not run while the new read waits.
#include "CirculationData.h"
#include "WaitFixture.h"

#include "platform/system/Clock.h"
#include "platform/system/Stillness.h"
#include "platform/ui/ScreenRegistry.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class RegisterWaitTest : public WaitTest {
protected:
    // The book checking screen, a window of its own, over 30 copies.
    void openBookChecking(QPointer<QWidget>& screen) {
        for (int i = 1; i <= 30; ++i)
            testdata::addBook(QString::number(100 + i), QStringLiteral("Atlas volume %1").arg(i));
        screen = ui::showScreen(QStringLiteral("frmBookChecking"));
        ASSERT_FALSE(screen.isNull());
        ASSERT_TRUE(screen->isWindow());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen, HungMs));
    }
};

TEST_F(RegisterWaitTest, TheListIsReadWholeOnceTheOtherDeskIsDone) {
    const qint64 group = testdata::addGroup("Class 5", 2, 14, 2);
    const qint64 card = testdata::addCard(11, "Asha", group);
    const qint64 book = testdata::addBook("100", "Atlas");
    const int vouchers = 400;   // more than the list reads at first
    for (int i = 1; i <= vouchers; ++i)
        testdata::addVoucher(i, "Issue", QDate(2026, 3, 5), i, card, book);
    QWidget* opened = ui::showScreen(QStringLiteral("frmBookIssueRegister"));
    ASSERT_NE(opened, nullptr);
    QPointer<QWidget> screen = opened;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main, HungMs));
    auto* list = mustFind<QAbstractItemView>(screen, "LV1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model() && list->model()->rowCount() > 0; }, 60000))
        << "the register lists nothing to begin with";
    auto* ok = mustFind<QPushButton>(screen, "cmdOK");
    const QPoint rows = centre(list);
    drive(
        [&](Person& p) {
            p.sync();
            // The wheel over the list meanwhile.
            runTool({"xdotool", "mousemove", QString::number(rows.x()), QString::number(rows.y()), "click", "--repeat", "3", "5"});
            p.sync();
            p.pause(1000);
            p.sync();
            p.release();
            p.sync();
        },
        [&] { return !screen.isNull() && list->model()->rowCount() > 0; },
        [&] {
            // Asked twice in one turn, as two keys typed quickly into its
            // search box ask it: the other desk begins between the two.
            ok->click();
            ASSERT_NO_FATAL_FAILURE(hold("BEGIN EXCLUSIVE"));
            ok->click();
        });
    QTest::qWait(500);

    ASSERT_FALSE(screen.isNull());
    EXPECT_EQ(boxTexts(), QStringList{});
    while (list->model()->canFetchMore({}))
        list->model()->fetchMore({});
    EXPECT_EQ(list->model()->rowCount(), vouchers);
    expectQuietFile();
}

}

// A screen in a window of its own (the book checking) that the window manager
// closes while its list waits for another desk: the close is refused, as a
// modal window refuses it, and the screen lists its rows once the desk is done.
TEST_F(RegisterWaitTest, AWindowTheManagerClosesWhileItsListWaitsStaysOpen) {
    QPointer<QWidget> screen;
    ASSERT_NO_FATAL_FAILURE(openBookChecking(screen));
    const unsigned long window = (unsigned long)screen->winId();
    auto* list = mustFind<QAbstractItemView>(screen, "LV1");
    auto* ok = mustFind<QPushButton>(screen, "cmdOK");
    drive(
        [&](Person& p) {
            p.closeByManager(window);
            p.sync();
            p.waitPastTheSilence();
            p.pause(300);
            p.sync();
            p.release();
            p.sync();
        },
        [&] { return screen.isNull() || (list->model() && list->model()->rowCount() > 0); },
        [&] {
            ASSERT_NO_FATAL_FAILURE(hold("BEGIN EXCLUSIVE"));
            ok->click();
        });
    QTest::qWait(500);   // a close handed on late would have come by now

    ASSERT_FALSE(screen.isNull()) << "the window was closed while its list waited";
    EXPECT_TRUE(screen->isVisible());
    ASSERT_NE(list->model(), nullptr);
    EXPECT_EQ(list->model()->rowCount(), 30);
    EXPECT_EQ(boxTexts(), QStringList{});
    screen->close();
    expectQuietFile();
}

// The same close while the list waits only a moment (the other desk is done
// within the second, and no wait window shows): it is kept, and the window
// closes once its handler has returned, as if the close came then.
TEST_F(RegisterWaitTest, AWindowTheManagerClosesWhileItsListWaitsAMomentClosesAfterwards) {
    QPointer<QWidget> screen;
    ASSERT_NO_FATAL_FAILURE(openBookChecking(screen));
    const unsigned long window = (unsigned long)screen->winId();
    auto* ok = mustFind<QPushButton>(screen, "cmdOK");
    int pauses = 0;
    sys::setDelayWatcherForTesting([&](int) { ++pauses; });
    drive(
        [&](Person& p) {
            p.closeByManager(window);
            p.sync();
            p.release();
            p.syncDelivered();
        },
        [&, turns = 0]() mutable {
            return screen.isNull() || !screen->isVisible() || (!sys::stillWaiting() && ++turns > 500);
        },
        [&] {
            ASSERT_NO_FATAL_FAILURE(hold("BEGIN EXCLUSIVE"));
            ok->click();
        });
    sys::setDelayWatcherForTesting({});

    EXPECT_GT(pauses, 0) << "the list did not wait";
    if (waitWindowShows == 0) {
        EXPECT_TRUE(screen.isNull() || !screen->isVisible()) << "the close made while the list waited a moment was lost";
    } else {
        // A loaded machine: the wait lasted past its second and showed its
        // window, which refuses the close.
        EXPECT_FALSE(screen.isNull()) << "a close the wait's window refused was handed on";
    }
    EXPECT_EQ(boxTexts(), QStringList{});
    expectQuietFile();
}
