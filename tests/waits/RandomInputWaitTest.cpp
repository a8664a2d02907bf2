// A run of keys, clicks, window-manager closes and timer expiries, drawn at
// random (a fixed seed), sent to a group screen whose save waits for another
// desk. Whatever the run, the program lives on, every success box stands for
// a stored row, and the desk leaves no journal and no lock behind. (A key may
// leave the wait, as Esc and the wait window's Cancel do; what follows then
// reaches the program as at any time, boxes included.)
#include "WaitFixture.h"

#include "core/Databases.h"
#include "core/EndProgram.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/ScreenRegistry.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

namespace {

class RandomInputWaitTest : public WaitTest {
protected:
    void TearDown() override {
        core::setEndProgramForTesting({});
        WaitTest::TearDown();
    }
};

TEST_F(RandomInputWaitTest, TheProgramComesOutWholeWhateverThePersonDoes) {
    int ended = 0;   // a close of the main window, once the wait is over, may end the program
    core::setEndProgramForTesting([&] { ++ended; });
    QWidget* opened = ui::showScreen(QStringLiteral("frmGroup"));
    ASSERT_NE(opened, nullptr);
    QPointer<QWidget> screen = opened;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main, HungMs));
    auto* save = mustFind<QPushButton>(screen, "cmdAdd");
    save->click();
    QTest::keyClicks(mustFind<QLineEdit>(screen, "txtGroupName"), "Random Group");
    QTest::keyClicks(mustFind<QLineEdit>(screen, "txtRemarks"), "rem");
    QApplication::processEvents();

    // Timers that reach the screen and the database, as a screen's and a
    // list's do; they fall due while the save waits.
    QRandomGenerator random(20261216);
    std::vector<std::unique_ptr<QTimer>> timers;
    auto* remarks = mustFind<QLineEdit>(screen, "txtRemarks");
    const std::function<void()> reach[] = {
        [remarks = QPointer<QLineEdit>(remarks)] { if (remarks) remarks->insert("T"); },
        [save = QPointer<QPushButton>(save)] { if (save) save->click(); },
        [] { core::mainDb().scalar("SELECT COUNT(*) FROM Group1"); },
    };
    for (int i = 0; i < 6; ++i) {
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        timer->setInterval(100 + int(random.bounded(1500)));
        QObject::connect(timer.get(), &QTimer::timeout, [&, f = reach[i % 3]] { ui::errorTrap([&] { f(); }); });
        timers.push_back(std::move(timer));
    }

    // Where the person may click: anywhere on the screen that waits.
    auto* frame = qobject_cast<QMdiSubWindow*>(screen->parentWidget());
    ASSERT_NE(frame, nullptr);
    const QRect area(frame->mapToGlobal(QPoint(0, 0)), frame->size());
    const QPoint saveAt = centre(save);
    const QStringList keys = {"a", "Z", "5", "space", "Return", "Tab", "BackSpace", "Escape", "alt+F4", "ctrl+s", "alt+s", "Delete"};
    struct Step {
        int kind;   // 0 click, 1 key, 2 the main window's close by the manager
        QPoint at;
        QString key;
    };
    std::vector<Step> steps;
    for (int i = 0; i < 40; ++i) {
        const int kind = int(random.bounded(10)) < 5 ? 0 : (random.bounded(10) < 9 ? 1 : 2);
        steps.push_back({kind, QPoint(area.left() + int(random.bounded(area.width())), area.top() + int(random.bounded(area.height()))),
                         keys[int(random.bounded(keys.size()))]});
    }

    ASSERT_NO_FATAL_FAILURE(hold());
    for (auto& timer : timers)
        timer->start();
    drive(
        [&](Person& p) {
            p.click(saveAt);
            for (const Step& s : steps) {
                if (s.kind == 0)
                    p.click(s.at);
                else if (s.kind == 1)
                    p.keys({s.key});
                else
                    p.closeMainWindowByManager();
            }
            p.sync();
            p.pause(1600);   // every timer has fallen due
            p.sync();
            p.release();
            p.sync();
        },
        [&] { return !seen.empty(); });
    QTest::qWait(2000);   // what was put off has run

    ASSERT_TRUE(main->isVisible()) << "the program's window went away";
    const auto added = std::count_if(seen.begin(), seen.end(), [](const SeenBox& b) { return b.text == "New Group has been Added."; });
    EXPECT_EQ(added, storedCount(schoolFile(), "SELECT COUNT(*) FROM Group1 WHERE GroupName = 'Random Group'"))
        << boxTexts().join(" | ").toStdString();
    expectQuietFile();
}

}
