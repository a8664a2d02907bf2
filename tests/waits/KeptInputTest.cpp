// What the person types while a handler waits, by when it came: before any
// window came up it is kept for the box it was aimed at and reaches it once
// the wait has ended by itself; what comes while a window is up, or before a
// window that comes up after the wait, and all of it once the person leaves
// the wait, is refused.
#include "WaitFixture.h"

#include "platform/system/InputThrough.h"
#include "platform/system/Stillness.h"
#include "platform/ui/ScreenRegistry.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// The handler's side of a case: it waits, and tells the person when to type.
struct Handler {
    std::atomic<int> step{0};      // the handler is ready for the person's step n
    std::atomic<int> done{0};      // the person has done step n, and the program has taken it
    std::atomic<bool> left{false};
    // Turns the wait's loop until the person has done step `n`.
    void turnUntilDone(int n) {
        step = n;
        sys::stillPause(600000, [&] { return done >= n || left; });
    }
};

// A window of the wait's own that does not take the keyboard: what is typed
// meanwhile is aimed at the screen behind it.
class WaitWindow {
public:
    WaitWindow() {
        window_.setAttribute(Qt::WA_ShowWithoutActivating);
        window_.setWindowFlags(Qt::Tool | Qt::WindowDoesNotAcceptFocus);
        window_.resize(200, 80);
        window_.show();
        through_ = std::make_unique<sys::InputThrough>(window_.windowHandle());
    }

private:
    QWidget window_;
    std::unique_ptr<sys::InputThrough> through_;
};

struct Case {
    const char* name;
    // The handler, run on the program's thread while the person acts.
    std::function<void(Handler&)> handler;
    // The person: the text typed at each step the handler asks for (an
    // "Escape" step presses Esc), each taken by the program before the next.
    std::vector<const char*> steps;
    const char* boxHolds;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"ASilentWaitKeepsWhatIsTyped", [](Handler& h) { sys::StillWait w; h.turnUntilDone(1); }, {"xyz"}, "xyz"},
    {"AWindowAfterASilentWaitRefusesIt",
     [](Handler& h) {
         {
             sys::StillWait w;
             h.turnUntilDone(1);
         }
         QWidget box;
         box.setAttribute(Qt::WA_ShowWithoutActivating);
         box.show();
         box.close();
     },
     {"xyz"}, ""},
    {"AScreenAfterASilentWaitRefusesIt",
     [](Handler& h) {
         {
             sys::StillWait w;
             h.turnUntilDone(1);
         }
         // A screen with a box of its own, which takes the keyboard.
         auto* other = new QLineEdit;
         if (QMdiArea* area = ui::mdiArea())
             area->addSubWindow(other)->show();
         other->setFocus();
     },
     {"xyz"}, ""},
    {"APopupAfterASilentWaitKeepsIt",
     [](Handler& h) {
         {
             sys::StillWait w;
             h.turnUntilDone(1);
         }
         QMenu list;
         list.addAction(QStringLiteral("one"));
         list.popup(QPoint(10, 10));
         list.hide();
     },
     {"xyz"}, "xyz"},
    {"WhatCameBeforeTheWindowIsKeptAndWhatCameWhileItShowsIsRefused",
     [](Handler& h) {
         sys::StillWait w;
         h.turnUntilDone(1);
         const WaitWindow window;
         h.turnUntilDone(2);
     },
     {"abc", "xyz"}, "abc"},
    {"AWindowOfTheWorkItselfRefusesWhatComesWhileItShows",
     [](Handler& h) {
         sys::StillWait w;
         h.turnUntilDone(1);
         // A long work's progress: no window of the wait's own.
         QWidget progress;
         progress.setAttribute(Qt::WA_ShowWithoutActivating);
         progress.setWindowFlags(Qt::Tool | Qt::WindowDoesNotAcceptFocus);
         progress.show();
         h.turnUntilDone(2);
     },
     {"abc", "xyz"}, "abc"},
    {"WhatCameAfterTheWaitsLastTurnIsRefused",
     [](Handler& h) {
         sys::StillWait w;
         const WaitWindow window;
         h.turnUntilDone(1);
         // The keys come while the handler works on without turning.
         h.step = 2;
         while (h.done < 2)
             QThread::msleep(5);
         QThread::msleep(300);
     },
     {"", "!xyz"}, ""},
    {"LeavingTheWaitRefusesWhatCameBeforeItsWindow",
     [](Handler& h) {
         sys::StillWait w([&h] { h.left = true; });
         h.turnUntilDone(1);
         const WaitWindow window;
         h.turnUntilDone(2);
     },
     {"abc", "Escape"}, ""},
};

class KeptInputTest : public WaitTest, public ::testing::WithParamInterface<Case> {};

TEST_P(KeptInputTest, WhatIsTypedDuringAWaitGoesWhereItsRuleSays) {
    const Case& c = GetParam();
    QWidget* screen = ui::showScreen(QStringLiteral("frmBooksList"));
    ASSERT_NE(screen, nullptr);
    QPointer<QLineEdit> box = mustFind<QLineEdit>(screen, "txtSearch");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    box->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(box->hasFocus());
    Handler h;
    bool handled = false;
    drive(
        [&](Person& p) {
            p.waitForMainWindow();
            for (int n = 1; n <= int(c.steps.size()); ++n) {
                while (h.step < n)
                    p.pause(5);
                // "!": the handler does not turn meanwhile, and takes nothing now.
                QString text = QString::fromLatin1(c.steps[size_t(n - 1)]);
                const bool taken = !text.startsWith(QLatin1Char('!'));
                if (!taken)
                    text.remove(0, 1);
                if (text == QLatin1String("Escape"))
                    p.keys({"Escape"});
                else if (!text.isEmpty())
                    p.type(text);
                if (taken)
                    p.sync();
                h.done = n;
            }
            while (!handled)
                p.pause(5);
            p.syncDelivered();
        },
        [&] { return handled; },
        [&] {
            c.handler(h);
            handled = true;
        });
    ASSERT_FALSE(box.isNull());
    EXPECT_EQ(box->text(), QString::fromLatin1(c.boxHolds));
    for (QWidget* w : QApplication::allWidgets()) {
        if (auto* other = qobject_cast<QLineEdit*>(w); other && other != box) {
            EXPECT_FALSE(other->text().contains(QLatin1String("xyz"))) << "it reached another box";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Wait, KeptInputTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}
