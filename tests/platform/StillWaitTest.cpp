#include "platform/db/Database.h"
#include "platform/system/AppError.h"
#include "platform/system/Clock.h"
#include "platform/system/InputThrough.h"
#include "platform/system/Stillness.h"
#include "support/SecondDesk.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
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

// Esc leaves a wait for another desk as its Cancel does, even before the
// wait's window shows: nothing of the save is stored.
TEST_F(StillWaitTest, EscLeavesAWaitForAnotherDesk) {
    auto database = db::Database::open(path);
    QWidget screen;
    auto* box = new QLineEdit(&screen);
    screen.show();
    SecondDesk other(path);
    other.run("BEGIN IMMEDIATE");
    int pauses = 0;
    sys::setDelayWatcherForTesting([&](int) {
        if (++pauses == 3)
            QTest::keyClick(box, Qt::Key_Escape);
    });
    QString words;
    const qint64 number = errorOf(
        [&] {
            db::Transaction tx(*database);
            database->execute("INSERT INTO Book VALUES (2, 'Saved')");
            tx.commit();
        },
        &words);
    sys::setDelayWatcherForTesting({});
    other.run("ROLLBACK");
    EXPECT_EQ(number, err::DatabaseInUse);
    EXPECT_TRUE(words.startsWith("You stopped waiting for the other desk's save")) << words.toStdString();
    EXPECT_EQ(pauses, 3) << "the wait went on after Esc";
    EXPECT_EQ(database->scalar("SELECT count(*) FROM Book").toInt(), 1);
}

// While a handler waits (here a fixed pause, with real time passing), the
// program is still: keys and clicks on a window are refused and never handed
// on later, a timer of a window, a deferred delete and a queued step of the
// program wait until the handler is done; the wait's own window takes its keys.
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
    int stepsRun = 0;
    bool ranInside = false;
    sys::setDelayWatcherForTesting([&](int) {
        const sys::InputThrough own(waitWindow.windowHandle());
        QTest::keyClicks(remarks, "XYZ");
        QTest::mouseClick(remarks, Qt::LeftButton);
        QTest::keyClicks(cancelBox, "ok");
        tick->start();
        doomed->deleteLater();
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
