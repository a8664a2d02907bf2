// Keys typed into a finder while another desk saves over and over: each key's
// look-up waits a few milliseconds now and then for the other desk's commit,
// and what is typed meanwhile arrives whole and in order, as a barcode scanner
// types it (keys 6 ms apart, then Return) and as a person does.
#include "WaitFixture.h"

#include "core/Databases.h"
#include "platform/system/Clock.h"
#include "platform/system/Stillness.h"
#include "platform/ui/ScreenRegistry.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <vector>

namespace {

struct Finder {
    const char* name;
    QLineEdit* (*open)();   // opens its screen; its first search box, or null
};

QLineEdit* booksListSearch() {
    QWidget* screen = ui::showScreen(QStringLiteral("frmBooksList"));
    return screen ? screen->findChild<QLineEdit*>(QStringLiteral("txtSearch")) : nullptr;
}

QLineEdit* issueFinderSearch() {
    QWidget* screen = ui::showScreen(QStringLiteral("frmBookIssue"));
    if (!screen)
        return nullptr;
    auto* add = screen->findChild<QPushButton*>(QStringLiteral("cmdAdd"));
    auto* open = screen->findChild<QLabel*>(QStringLiteral("Label16"));
    auto* panel = screen->findChild<QWidget*>(QStringLiteral("fraSearch1"));
    if (!add || !open || !panel)
        return nullptr;
    add->click();
    QTest::mouseClick(open, Qt::LeftButton);
    return panel->isVisible() ? panel->findChild<QLineEdit*>(QStringLiteral("txtSearch")) : nullptr;
}

struct Typed {
    const char* text;
    int msApart;   // 6: a scanner; 60: a person
};

const Typed kStrings[] = {
    {"57154194", 6},   {"838311135", 6},  {"4410027", 6},    {"90210553", 6},  {"1234567890", 6},
    {"700431", 6},     {"66120389", 6},   {"318845502", 6},  {"2209871", 6},   {"51637004", 6},
    {"hyuvumhbjd", 6}, {"chemistry", 60}, {"kalidasa", 60},  {"atlas", 60},    {"panchatantra", 60},
};

// The other desk's saves: a commit that lets this desk read meanwhile every
// 50 ms, an exclusive one every second, and an exclusive one every 50 ms,
// where every look-up may wait.
const DeskLoad kLoads[] = {
    {"CommitEvery50ms", "BEGIN IMMEDIATE", 50},
    {"ExclusiveEverySecond", "BEGIN EXCLUSIVE", 1000},
    {"ExclusiveEvery50ms", "BEGIN EXCLUSIVE", 50},
};

// Whether `arrived` is `typed` with some characters left out, none added or
// moved.
bool keepsItsOrder(const QString& arrived, const QString& typed) {
    qsizetype at = 0;
    for (const QChar c : arrived) {
        at = typed.indexOf(c, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

class TypingWaitTest : public WaitTest, public ::testing::WithParamInterface<std::tuple<Finder, DeskLoad>> {
protected:
    void TearDown() override {
        sys::setDelayWatcherForTesting({});
        WaitTest::TearDown();
    }
};

TEST_P(TypingWaitTest, WhatIsTypedWhileAnotherDeskSavesArrivesWhole) {
    // A library of a few thousand copies under varied titles.
    core::mainDb().execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "INSERT INTO Book (AccessionNo, Title, Author, Subject, Publisher, Status, SessionID) "
        "SELECT 100000 + i * 7919 % 900000, "
        "  (CASE i % 5 WHEN 0 THEN 'Chemistry for class ' WHEN 1 THEN 'Kalidasa: plays and poems, ' "
        "   WHEN 2 THEN 'Atlas of the world ' WHEN 3 THEN 'Panchatantra tales ' ELSE 'Hindi reader ' END) || i, "
        "  'Author ' || (i % 97), 'Subject ' || (i % 13), 'Publisher', 'Available', 0 FROM n");
    const auto& [finder, load] = GetParam();
    QLineEdit* found = finder.open();
    ASSERT_NE(found, nullptr) << "the finder did not open";
    QPointer<QLineEdit> box = found;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main, HungMs));
    box->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(box->hasFocus());

    int pauses = 0;   // the look-ups' waits for the other desk
    sys::setDelayWatcherForTesting([&](int) { ++pauses; });
    // Its saves change half the copies, so that each commit keeps the file a
    // moment, as a save over a network share does.
    CommittingDesk desk(schoolFile(), "UPDATE Book SET OT18 = hex(randomblob(300)) WHERE BookID % 2 = abs(random()) % 2",
                        load);
    ASSERT_TRUE(desk.running()) << "sqlite3 did not start";

    constexpr int count = int(std::size(kStrings));
    std::vector<QString> arrived(count);
    // Whether the other desk's wait showed its window while a string was typed
    // and taken, or still showed it as the string began: that wait lasted
    // past its silent second (a slow machine), and by its rule refused what
    // came meanwhile.
    std::vector<bool> windowShowed(count, false);
    // Whether no window was up from the string's first key until the program
    // had taken its last: all of it came before any window, and is kept.
    std::vector<bool> beforeAnyWindow(count, false);
    // The person and the program take turns: the program empties the box and
    // gives it the keyboard, the person types a string, then asks until the
    // program has taken all of it, or the box has stayed the same three times.
    std::atomic<int> ready{0}, asked{0}, answered{0}, done{0};
    int same = 0;
    QString last;
    // A window's timer, as the program's own are: it waits while the program does.
    QTimer turns(main);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const int i = done;
        if (box.isNull() || i >= count)
            return;
        // Answered only once the string is done with: emptying the box runs a
        // look-up that may wait, and a question asked meanwhile would be
        // taken for the next string's.
        const int question = asked;
        if (question > answered) {
            const QString text = box->text();
            same = text == last ? same + 1 : 0;
            last = text;
            if (text == QLatin1String(kStrings[i].text) || same >= 3) {
                arrived[i] = text;
                box->clear();
                last.clear();
                same = 0;
                ++done;
            }
            answered = question;
        }
        if (ready == done) {
            box->setFocus();
            ready = done + 1;
        }
    });
    turns.start(10);
    drive(
        [&](Person& p) {
            for (int i = 0; i < count; ++i) {
                while (ready <= i)
                    p.pause(5);
                p.waitForMainWindow();
                const int shown = waitWindowShows;
                const bool up = waitWindowUp();
                p.type(QString::fromLatin1(kStrings[i].text), kStrings[i].msApart);
                p.keys({"Return"});
                p.sync();
                beforeAnyWindow[i] = !up && waitWindowShows == shown;
                while (done <= i) {
                    p.syncDelivered();
                    const int question = ++asked;
                    while (answered < question && done <= i)
                        p.pause(5);
                }
                windowShowed[i] = up || waitWindowShows != shown;
            }
        },
        [&] { return box.isNull() || done == count; });
    turns.stop();
    desk.stop();

    ASSERT_FALSE(box.isNull()) << "the finder went away";
    int whole = 0;
    for (int i = 0; i < count; ++i) {
        const QString typed = QString::fromLatin1(kStrings[i].text);
        if (!beforeAnyWindow[i]) {
            // What came while a window was up is refused; the rest keeps its order.
            EXPECT_TRUE(keepsItsOrder(arrived[i], typed)) << arrived[i].toStdString() << " of " << kStrings[i].text;
            continue;
        }
        EXPECT_EQ(arrived[i].toStdString(), kStrings[i].text)
            << "typed " << kStrings[i].msApart << " ms apart" << (windowShowed[i] ? ", before a wait's window" : "");
        ++whole;
    }
    EXPECT_GT(whole, 0) << "a window was up as every string was typed: the test saw no string typed before one";
    EXPECT_GT(desk.commits(), 0);
    // A save once a second may fall between the look-ups.
    if (load.everyMs <= 50) {
        EXPECT_GT(pauses, 0) << "no look-up waited for the other desk: the test saw no wait";
    }
    EXPECT_EQ(boxTexts(), QStringList{});
    expectQuietFile();
}

void PrintTo(const Finder& finder, std::ostream* out) { *out << finder.name; }

const Finder kFinders[] = {{"BooksList", booksListSearch}, {"IssueFinder", issueFinderSearch}};

INSTANTIATE_TEST_SUITE_P(Finder, TypingWaitTest, ::testing::Combine(::testing::ValuesIn(kFinders), ::testing::ValuesIn(kLoads)),
                         [](const ::testing::TestParamInfo<std::tuple<Finder, DeskLoad>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}

namespace {

// Another desk holds the whole file 1.6 s, and keys come 100 ms apart into the
// Books List's first box from 50 ms on: the first key's look-up waits past its
// silent second and shows its window; what came before the window reaches the
// box whole, in order, once the other desk is done.
TEST_F(TypingWaitTest, WhatIsTypedBeforeAWaitsWindowReachesTheBoxWhole) {
    QLineEdit* found = booksListSearch();
    ASSERT_NE(found, nullptr);
    QPointer<QLineEdit> box = found;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    box->setFocus();
    QApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(hold("BEGIN EXCLUSIVE"));
    QElapsedTimer held;
    held.start();
    std::atomic<int> shownOnceTaken{-1};
    drive(
        [&](Person& p) {
            p.pause(50);
            p.type(QStringLiteral("abcdefg"), 100);
            p.sync();
            shownOnceTaken = waitWindowShows.load();
            p.waitForWaitWindow();
            if (const qint64 left = 1600 - held.elapsed(); left > 0)
                p.pause(int(left));
            p.release();
            p.syncDelivered();
        },
        [&, turns = 0]() mutable {
            return box.isNull() || box->text() == QLatin1String("abcdefg") || (!sys::stillWaiting() && ++turns > 500);
        });
    ASSERT_FALSE(box.isNull());
    EXPECT_GT(waitWindowShows, 0) << "the look-up's wait showed no window";
    if (shownOnceTaken == 0) {
        EXPECT_EQ(box->text(), "abcdefg");
    } else {   // a loaded machine: the window came before the last keys
        EXPECT_TRUE(keepsItsOrder(box->text(), QStringLiteral("abcdefg"))) << box->text().toStdString();
    }
    EXPECT_EQ(boxTexts(), QStringList{});
    expectQuietFile();
}

// Keys and a click made while a look-up waits a moment for another desk (less
// than the second after which a wait says so): all are kept and reach their
// controls, in order, once the look-up is done.
TEST_F(TypingWaitTest, AClickMadeWhileALookUpWaitsReachesItsControlAfterwards) {
    QLineEdit* found = booksListSearch();
    ASSERT_NE(found, nullptr);
    QPointer<QLineEdit> box = found;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main, HungMs));
    auto* all = mustFind<QCheckBox>(box->window(), "chkSelectAll");
    ASSERT_FALSE(all->isChecked());
    box->setFocus();
    QApplication::processEvents();
    const QPoint allAt = centre(all);
    ASSERT_NO_FATAL_FAILURE(hold("BEGIN EXCLUSIVE"));
    int pauses = 0;
    sys::setDelayWatcherForTesting([&](int) { ++pauses; });
    drive(
        [&](Person& p) {
            p.type(QStringLiteral("71"));
            p.click(allAt);
            p.sync();
            p.release();
            p.sync();
        },
        // Once all has come, or the loop has turned a good while after the
        // person is done and nothing waits.
        [&, turns = 0]() mutable {
            return box.isNull() || (box->text() == QLatin1String("71") && all->isChecked()) ||
                   (!sys::stillWaiting() && ++turns > 500);
        });

    ASSERT_FALSE(box.isNull());
    EXPECT_GT(pauses, 0) << "the look-up did not wait";
    if (waitWindowShows == 0) {
        EXPECT_EQ(box->text(), "71");
        EXPECT_TRUE(all->isChecked()) << "the click made during the wait was lost";
    } else {
        // A loaded machine: the wait lasted past its second and showed its
        // window, which refuses what was kept.
        EXPECT_FALSE(all->isChecked()) << "a click the wait's window refused was handed on";
    }
    EXPECT_EQ(boxTexts(), QStringList{});
    expectQuietFile();
}

}
