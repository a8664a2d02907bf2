#include "platform/db/Database.h"
#include "platform/system/AppError.h"
#include "platform/system/Clock.h"
#include "platform/system/InputThrough.h"
#include "platform/system/Stillness.h"
#include "platform/ui/OtherDeskWait.h"
#include "support/Pictures.h"
#include "support/SecondDesk.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

class StillWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.filePath("main.mdb");
        auto database = db::Database::create(path);
        database->execute("CREATE TABLE Book (BookID INTEGER PRIMARY KEY, Title TEXT COLLATE NOCASE)");
        database->execute("INSERT INTO Book VALUES (1, 'Alpha')");
    }
    void TearDown() override {
        sys::setDelayWatcherForTesting({});
        sys::setInstantDelaysForTesting(true);
    }
    // Turns the event loop until what waited for the wait's end has run.
    static void settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    QTemporaryDir dir;
    QString path;
};

qint64 errorOf(const std::function<void()>& body, QString* words = nullptr) {
    try {
        body();
    } catch (const AppError& e) {
        if (words)
            *words = e.description();
        return e.number();
    }
    return 0;
}

}

// A statement waiting for another desk is in the middle of its step: code run
// from inside that wait may not use the connection (SQLite forbids it), so it
// fails loudly instead of stepping the waiting statement again; once the other
// desk is done, the waiting save goes in once, and the desk holds no lock.
TEST_F(StillWaitTest, AConnectionWhoseStatementWaitsIsNotUsedFromInsideTheWait) {
    auto database = db::Database::open(path);
    SecondDesk other(path);
    other.run("BEGIN IMMEDIATE");
    QList<qint64> inside;
    bool released = false;
    sys::setDelayWatcherForTesting([&](int) {
        if (released)
            return;
        inside << errorOf([&] { database->scalar("SELECT count(*) FROM Book"); });
        inside << errorOf([&] { db::Transaction nested(*database); });
        inside << errorOf([&] { database->execute("INSERT INTO Book VALUES (3, 'Nested')"); });
        other.run("COMMIT");
        released = true;
    });
    {
        db::Transaction tx(*database);
        database->execute("INSERT INTO Book VALUES (2, 'Saved')");
        tx.commit();
    }
    sys::setDelayWatcherForTesting({});
    EXPECT_EQ(inside, (QList<qint64>{err::InternalError, err::InternalError, err::InternalError}));
    EXPECT_EQ(database->scalar("SELECT group_concat(BookID) FROM Book").toString(), "1,2");
    EXPECT_FALSE(QFile::exists(path + "-journal"));
    // The lock is free: another desk saves at once, and this desk's next
    // transaction is one of its own, not one left half-counted.
    other.run("BEGIN IMMEDIATE");
    other.run("INSERT INTO Book VALUES (4, 'Other')");
    other.run("COMMIT");
    db::Transaction next(*database);
    database->execute("INSERT INTO Book VALUES (5, 'Next')");
    next.commit();
    EXPECT_EQ(database->scalar("SELECT count(*) FROM Book").toInt(), 4);
}

// Most saves of another desk take milliseconds: the first tries come soon
// after each other, later ones less often.
TEST_F(StillWaitTest, TheWaitBetweenTriesStartsShortAndGrows) {
    auto database = db::Database::open(path);
    SecondDesk other(path);
    other.run("BEGIN IMMEDIATE");
    QList<int> pauses;
    sys::setDelayWatcherForTesting([&](int ms) {
        pauses << ms;
        if (pauses.size() == 16)
            other.run("COMMIT");
    });
    database->execute("INSERT INTO Book VALUES (2, 'Saved')");
    sys::setDelayWatcherForTesting({});
    EXPECT_EQ(pauses, (QList<int>{1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100, 100, 100, 100, 100}));
}

// Esc leaves a wait for another desk as its Cancel does: nothing of the work
// is done. The wait's window and the refusal say what was left: a save's work
// not saved, a list's or a look-up's read not made (no word of a save there).
TEST_F(StillWaitTest, EscLeavesAWaitForAnotherDeskAndTheWordsFitTheWork) {
    const struct {
        const char* work;
        const char* otherDesk;   // how the other desk holds the file
        std::function<void(db::Database&)> run;
        const char* note;    // the wait window's word on Cancel
        const char* words;   // the refusal's first words
    } cases[] = {
        {"a save", "BEGIN IMMEDIATE",
         [](db::Database& d) {
             db::Transaction tx(d);
             d.execute("INSERT INTO Book VALUES (2, 'Saved')");
             tx.commit();
         },
         "Cancel stops waiting: this desk's work is then not saved, and what you typed stays on the screen.",
         "You stopped waiting for the other desk's save, so this desk's work was not done and nothing of it was saved."},
        {"a list", "BEGIN EXCLUSIVE", [](db::Database& d) { d.scalar("SELECT count(*) FROM Book"); },
         "Cancel stops waiting: this desk then shows nothing new, and nothing is changed.",
         "You stopped waiting for the other desk's save, so this desk did not read what it was to show; nothing was "
         "changed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.work);
        auto database = db::Database::open(path);
        SecondDesk other(path);
        other.run(c.otherDesk);
        QString note;
        int escapes = 0;
        sys::setDelayWatcherForTesting([&](int) {
            QWidget* window = ui::otherDeskWaitWindow();
            if (!window)
                return;
            // A second in, the wait says so; Esc on its window leaves it.
            if (auto* said = window->findChild<QLabel*>(QStringLiteral("lblCancelNote")))
                note = said->text();
            savePicture(window, QStringLiteral("other-desk-wait-%1").arg(QString::fromLatin1(c.work).replace(' ', '-')));
            QTest::keyClick(window, Qt::Key_Escape);
            ++escapes;
        });
        QString words;
        const qint64 number = errorOf([&] { c.run(*database); }, &words);
        sys::setDelayWatcherForTesting({});
        other.run("ROLLBACK");
        EXPECT_EQ(number, err::DatabaseInUse);
        EXPECT_TRUE(words.startsWith(QLatin1String(c.words))) << words.toStdString();
        EXPECT_EQ(note, QLatin1String(c.note));
        EXPECT_EQ(database->scalar("SELECT count(*) FROM Book").toInt(), 1);
        EXPECT_EQ(escapes, 1) << "the wait went on after Esc";
        // The window closes at the next turn of the loop.
        EXPECT_TRUE(QTest::qWaitFor([] { return !ui::otherDeskWaitWindow(); }, 60000));
    }
}

// While a handler waits (here a fixed pause, with real time passing), the
// program is still: keys and clicks on a window are refused and never handed
// on later, a timer of a window, a deferred delete and a queued step of the
// program wait until the handler is done; the wait's own window takes its keys.
// The delete is one a dialog asked for before the wait, which Qt would
// otherwise carry out in the wait's first turn.
TEST_F(StillWaitTest, WhileAHandlerWaitsNothingButTheWaitsOwnWindowRuns) {
    sys::setInstantDelaysForTesting(false);
    QWidget screen;
    auto* remarks = new QLineEdit(&screen);
    auto* doomed = new QWidget(&screen);
    const QPointer<QWidget> doomedAlive(doomed);
    auto* tick = new QTimer(&screen);
    tick->setSingleShot(true);
    tick->setInterval(5);
    int ticks = 0;
    QObject::connect(tick, &QTimer::timeout, [&] { ++ticks; });
    QWidget waitWindow;
    auto* cancelBox = new QLineEdit(&waitWindow);
    screen.show();
    waitWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    {
        QEventLoop dialog;
        QMetaObject::invokeMethod(&dialog, [&] {
            doomed->deleteLater();
            dialog.quit();
        }, Qt::QueuedConnection);
        dialog.exec();
    }
    ASSERT_FALSE(doomedAlive.isNull()) << "deleted before the wait";
    int stepsRun = 0;
    bool ranInside = false;
    sys::setDelayWatcherForTesting([&](int) {
        const sys::InputThrough own(waitWindow.windowHandle());
        QTest::keyClicks(remarks, "XYZ");
        QTest::mouseClick(remarks, Qt::LeftButton);
        QTest::keyClicks(cancelBox, "ok");
        tick->start();
        sys::later(&screen, [&] { ++stepsRun; });
        sys::whenStillOver(&screen, [&] { ++stepsRun; });
        // The pause itself, with the loop turning while time passes.
        sys::stillPause(60, [&] {
            ranInside = ranInside || ticks > 0 || !doomedAlive || stepsRun > 0;
            return false;
        });
    });
    sys::delay(10);
    sys::setDelayWatcherForTesting({});
    EXPECT_FALSE(ranInside) << "a timer, a delete or a step ran inside the wait";
    EXPECT_EQ(cancelBox->text(), "ok") << "the wait's own window takes its keys";
    settle();
    // Its interval comes round again once the program no longer waits.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 10000));
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(doomedAlive.isNull());
    EXPECT_EQ(stepsRun, 2);
    EXPECT_EQ(remarks->text(), "") << "keys typed during the wait were handed on";
}

// A box a wait shows of its own (an error it must tell) takes the person's
// keys, or the program could never go on; the windows behind it take none.
TEST_F(StillWaitTest, ABoxShownInAWaitTakesItsKeys) {
    QWidget screen;
    auto* remarks = new QLineEdit(&screen);
    screen.show();
    QWidget hands;   // the person's, as the wait's own window
    hands.show();
    int answer = -1;
    bool refused = false;
    sys::setDelayWatcherForTesting([&](int) {
        const sys::InputThrough own(hands.windowHandle());
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Tomevale"), QStringLiteral("Said in the wait."),
                        QMessageBox::Ok);
        QTimer turn(&hands);
        int turns = 0;
        QObject::connect(&turn, &QTimer::timeout, [&] {
            if (!box.isVisible())
                return;
            if (++turns == 1) {
                QTest::keyClicks(remarks, "XYZ");
                QTest::keyClick(&box, Qt::Key_Return);
            } else {
                // Still up after its Return: it took nothing.
                refused = true;
                box.hide();
            }
        });
        turn.start(10);
        answer = box.exec();
    });
    sys::delay(10);
    sys::setDelayWatcherForTesting({});
    EXPECT_FALSE(refused) << "the box took no key";
    EXPECT_EQ(answer, int(QMessageBox::Ok));
    EXPECT_EQ(remarks->text(), "");
}

// A step the program queued while a handler waited runs once that handler has
// returned to the event loop, not inside a dialog the handler opens next.
TEST_F(StillWaitTest, AStepQueuedInAWaitRunsOnlyOnceItsHandlerHasReturned) {
    sys::setInstantDelaysForTesting(false);
    QWidget screen;
    int ran = 0;
    int ranBeforeReturn = -1;
    sys::setDelayWatcherForTesting([&](int) { sys::later(&screen, [&] { ++ran; }); });
    QEventLoop program;
    QTimer::singleShot(0, &program, [&] {
        sys::delay(30);
        sys::setDelayWatcherForTesting({});
        QEventLoop dialog;
        QTimer::singleShot(60, &dialog, &QEventLoop::quit);
        dialog.exec();
        ranBeforeReturn = ran;
        QTimer::singleShot(60, &program, &QEventLoop::quit);
    });
    program.exec();
    EXPECT_EQ(ranBeforeReturn, 0) << "the step ran inside the dialog";
    EXPECT_EQ(ran, 1);
}

// Esc leaves the wait the person meets, the innermost, not the one around it
// (another desk's save inside the start's wait).
TEST_F(StillWaitTest, EscLeavesTheInnermostWait) {
    QWidget screen;
    auto* box = new QLineEdit(&screen);
    screen.show();
    QStringList left;
    {
        const sys::StillWait outer([&] { left << "outer"; });
        const sys::StillWait inner([&] { left << "inner"; });
        QTest::keyClick(box, Qt::Key_Escape);
    }
    EXPECT_EQ(left, QStringList{"inner"});
}

// A pause lasts as long as it is asked to, at the least: the slip's and the
// prints' pauses give the rows written time to be read.
TEST_F(StillWaitTest, APauseLastsItsLength) {
    sys::setInstantDelaysForTesting(false);
    QElapsedTimer paused;
    paused.start();
    sys::delay(400);
    EXPECT_GE(paused.elapsed(), 400);
}

// A connection asked to close while its statement waits for another desk (the
// program ending, a restore replacing the file) closes once that statement is
// done: SQLite finishes the statement as it means to, and its row is stored.
TEST_F(StillWaitTest, AConnectionAskedToCloseWhileItsStatementWaitsClosesAfterIt) {
    auto database = db::Database::open(path);
    SecondDesk other(path);
    other.run("BEGIN IMMEDIATE");
    bool asked = false;
    sys::setDelayWatcherForTesting([&](int) {
        if (asked)
            return;
        asked = true;
        db::closeAllConnections();
        other.run("COMMIT");
    });
    QString words;
    const qint64 number = errorOf([&] { database->execute("INSERT INTO Book VALUES (2, 'Saved')"); }, &words);
    sys::setDelayWatcherForTesting({});
    EXPECT_EQ(number, 0) << words.toStdString();
    settle();
    EXPECT_FALSE(QFile::exists(path + "-journal"));
    EXPECT_EQ(db::Database::open(path)->scalar("SELECT group_concat(BookID) FROM Book").toString(), "1,2");
}
