#include "platform/db/Database.h"
#include "platform/db/RawRows.h"
#include "platform/db/Recordset.h"
#include "platform/system/AppError.h"
#include "platform/system/Clock.h"
#include "platform/system/KeyDerivation.h"
#include "platform/ui/OtherDeskWait.h"
#include "support/CraftedLayout.h"
#include "support/Errors.h"
#include "support/KilledAtStep.h"
#include "support/Pictures.h"
#include "support/SecondDesk.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>

namespace {
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.filePath("main.mdb");
        auto database = db::Database::create(path);
        database->execute("CREATE TABLE Book (BookID INTEGER PRIMARY KEY, Title TEXT COLLATE NOCASE, Cost REAL)");
        database->execute("CREATE TABLE Users (UserID INTEGER PRIMARY KEY, UserName TEXT COLLATE NOCASE UNIQUE)");
        database->execute("INSERT INTO Book VALUES (1, 'Alpha', 10), (2, 'Beta', NULL)");
        database->setPassword("secret");
    }
    QTemporaryDir dir;
    QString path;
};
}

TEST_F(DatabaseTest, ReopeningKeepsEarlierHandlesAndTheirRecordsetsUsable) {
    auto first = db::Database::open(path, "secret");
    db::Recordset rs(*first, "SELECT * FROM Book ORDER BY BookID");
    auto second = db::Database::open(path, "secret");
    first.reset();   // the screen's global now points at the second handle

    ASSERT_EQ(rs.RecordCount(), 2);
    rs.Edit();
    rs.setField("Title", "Alpha 2");
    rs.Update();
    EXPECT_EQ(second->scalar("SELECT Title FROM Book WHERE BookID = 1").toString(), "Alpha 2");
    rs.MoveNext();
    EXPECT_TRUE(rs.isNull("Cost"));
    EXPECT_EQ(rs.text("Cost"), "");
    EXPECT_EQ(rs.number("Cost"), 0);
}

TEST_F(DatabaseTest, OpenFailuresCarryTheirNumbers) {
    EXPECT_EQ(errorNumberOf([&] { db::Database::open(path, "wrong"); }), err::InvalidPassword);
    EXPECT_EQ(errorNumberOf([&] { db::Database::open(dir.filePath("none.mdb"), "secret"); }), err::CannotFindFile);
    EXPECT_FALSE(QFile::exists(dir.filePath("none.mdb"))) << "opening must never create a file";

    QFile junk(dir.filePath("junk.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_EQ(errorNumberOf([&] { db::Database::open(junk.fileName()); }), err::NotADatabase);
}

TEST_F(DatabaseTest, StatementErrorsMapToTheNumbersHandlersBranchOn) {
    auto database = db::Database::open(path, "secret");
    EXPECT_EQ(errorNumberOf([&] { database->execute("SELECT Nope FROM Book"); }), err::NoSuchColumn);
    database->execute("INSERT INTO Users VALUES (1, 'admin')");
    EXPECT_EQ(errorNumberOf([&] { database->execute("INSERT INTO Users VALUES (2, 'ADMIN')"); }), err::DuplicateKey);
    EXPECT_NE(errorNumberOf([&] { database->execute("SELECT * FROM Missing"); }), 0);
}

// Rows read straight from SQLite give each value as stored, and a read that
// fails on the way throws rather than passing for the end of the rows.
TEST_F(DatabaseTest, RawRowsGiveValuesAsStoredAndAFailedReadThrows) {
    auto database = db::Database::open(path, "secret");
    database->execute("INSERT INTO Book VALUES (3, ?, 2.5)", {QString::fromUtf8("Zoë")});
    db::RawRows rows(*database, "SELECT BookID, Title, Cost, CAST('a' || char(0) || 'b' AS BLOB) FROM Book ORDER BY BookID");
    using Kind = db::RawRows::Kind;
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.kind(0), Kind::Integer);
    EXPECT_EQ(rows.integer(0), 1);
    EXPECT_EQ(rows.kind(1), Kind::Text);
    EXPECT_EQ(rows.text(1), "Alpha");
    EXPECT_EQ(rows.kind(2), Kind::Real);
    EXPECT_EQ(rows.real(2), 10);
    EXPECT_EQ(rows.kind(3), Kind::Text);
    EXPECT_EQ(rows.text(3), QByteArrayView("a\0b", 3));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.kind(2), Kind::Null);
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.text(1), QByteArrayView("Zo\xC3\xAB"));
    EXPECT_EQ(rows.text(1).data()[rows.text(1).size()], '\0');
    EXPECT_FALSE(rows.next());

    db::RawRows failing(*database, "SELECT abs(column1) FROM (VALUES (1), (-9223372036854775807 - 1))");
    ASSERT_TRUE(failing.next());
    EXPECT_EQ(failing.integer(0), 1);
    EXPECT_NE(errorNumberOf([&] { failing.next(); }), 0);
    EXPECT_EQ(errorNumberOf([&] { db::RawRows(*database, "SELECT Nope FROM Book"); }), err::NoSuchColumn);
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted) {
    auto database = db::Database::open(path, "secret");
    try {
        db::Transaction tx(*database);
        database->execute("INSERT INTO Book VALUES (3, 'Gamma', 1)");
        db::failStatementForTesting(1);
        database->execute("UPDATE Book SET Cost = 2 WHERE BookID = 3");
        tx.commit();
        FAIL() << "the injected failure did not happen";
    } catch (const AppError&) {
    }
    EXPECT_EQ(database->scalar("SELECT count(*) FROM Book").toInt(), 2);

    {
        db::Transaction tx(*database);
        database->execute("INSERT INTO Book VALUES (3, 'Gamma', 1)");
        tx.commit();
    }
    EXPECT_EQ(database->scalar("SELECT count(*) FROM Book").toInt(), 3);
}

// A file that may grow no further: SQLite answers every write that needs a new
// page as it does on a full disk (its code 13, which must not read as "Type mismatch").
TEST_F(DatabaseTest, AFullDiskIsErrorSixtyOneWhereverTheWriteFailsAndNothingIsStoredHalf) {
    auto database = db::Database::open(path, "secret");
    const QString big(64 * 1024, QLatin1Char('x'));   // needs pages the file cannot have
    struct Case {
        const char* name;
        std::function<void()> write;
    };
    const Case cases[] = {
        {"one statement", [&] { database->execute("INSERT INTO Book VALUES (10, ?, 1)", {big}); }},
        {"a statement run as a query", [&] { database->query("UPDATE Book SET Title = ? WHERE BookID = 1", {big}); }},
        {"the last of a save's statements",
         [&] {
             db::Transaction tx(*database);
             database->execute("INSERT INTO Book VALUES (10, 'Small', 1)");
             database->execute("UPDATE Book SET Cost = 5 WHERE BookID = 2");
             database->execute("INSERT INTO Book VALUES (11, ?, 1)", {big});
             tx.commit();
         }},
        {"a recordset's new row",
         [&] {
             db::Recordset rs(*database, "SELECT * FROM Book");
             rs.AddNew();
             rs.setField("BookID", 12);
             rs.setField("Title", big);
             rs.Update();
         }},
    };
    const qint64 pages = database->scalar("PRAGMA page_count").toLongLong();
    database->execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.write();
            ADD_FAILURE() << "the write found room";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), err::DiskFull) << e.description().toStdString();
            EXPECT_TRUE(e.description().startsWith("Disk full: there is no room left on the disk for '" + path + "'"))
                << e.description().toStdString();
        }
        EXPECT_EQ(database->scalar("SELECT count(*) FROM Book").toInt(), 2);
        EXPECT_EQ(database->scalar("SELECT Title || '/' || IFNULL(Cost, 'null') FROM Book WHERE BookID = 1").toString(),
                  "Alpha/10.0");
        EXPECT_TRUE(database->scalar("SELECT Cost FROM Book WHERE BookID = 2").isNull());
    }
    // Once there is room again, the same save goes through.
    database->execute("PRAGMA max_page_count = 1073741823");
    cases[2].write();
    EXPECT_EQ(database->scalar("SELECT count(*) FROM Book").toInt(), 4);
}

TEST_F(DatabaseTest, RecordsetAddsFindsAndDeletesRows) {
    auto database = db::Database::open(path, "secret");
    db::Recordset rs(*database, "SELECT * FROM Book WHERE Title LIKE ?", {"*a"});
    ASSERT_EQ(rs.RecordCount(), 2);
    rs.AddNew();
    rs.setField("BookID", 7);
    rs.setField("Title", "It's new");
    rs.Update();
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_TRUE(rs.findFirst([](const db::Recordset& r) { return r.integer("BookID") == 7; }));
    EXPECT_EQ(rs.text("title"), "It's new");
    rs.Delete();
    EXPECT_EQ(database->scalar("SELECT count(*) FROM Book").toInt(), 2);

    db::Recordset empty(*database, "SELECT * FROM Book WHERE BookID = ?", {99});
    EXPECT_TRUE(empty.EOF_());
    EXPECT_EQ(errorNumberOf([&] { empty.field("Title"); }), err::NoCurrentRecord);
    EXPECT_EQ(errorNumberOf([&] { rs.field("Nope"); }), err::ItemNotFound);

    db::Recordset joined(*database, "SELECT Title, count(*) AS n FROM Book GROUP BY Title");
    EXPECT_EQ(errorNumberOf([&] { joined.AddNew(); }), 3027) << "a computed result cannot be written back";
}

TEST_F(DatabaseTest, ColumnsAreCheckedAgainstTheTableAlsoAfterItChanges) {
    auto database = db::Database::open(path, "secret");
    EXPECT_EQ(database->column("book", "title"), "Title");
    EXPECT_EQ(errorNumberOf([&] { database->column("Book", "Title; DROP TABLE Book"); }), err::NoSuchColumn);
    EXPECT_EQ(errorNumberOf([&] { database->column("Book", "Shelf"); }), err::NoSuchColumn);
    database->execute("ALTER TABLE Book ADD COLUMN Shelf TEXT");
    EXPECT_EQ(database->column("Book", "shelf"), "Shelf");
}

TEST_F(DatabaseTest, APasswordAcceptedOnceStillGuardsEveryOtherFileAndVerifier) {
    const QString other = dir.filePath("other.mdb");
    db::Database::create(other)->setPassword("other secret");
    EXPECT_NO_THROW(db::Database::open(path, "secret"));
    EXPECT_NO_THROW(db::Database::open(path, "secret")) << "the same file and password again";
    EXPECT_EQ(errorNumberOf([&] { db::Database::open(other, "secret"); }), err::InvalidPassword);
    EXPECT_EQ(errorNumberOf([&] { db::Database::open(path, "other secret"); }), err::InvalidPassword);
    EXPECT_NO_THROW(db::Database::open(other, "other secret"));

    // The file's password changes (as after a restore of another copy): the old one no longer opens it.
    db::Database::open(path, "secret")->setPassword("new secret");
    EXPECT_EQ(errorNumberOf([&] { db::Database::open(path, "secret"); }), err::InvalidPassword);
    EXPECT_NO_THROW(db::Database::open(path, "new secret"));
}

// The key cost is read from the file: only the program's own range is taken,
// so a planted count can neither make every open slow nor pass as ours.
TEST_F(DatabaseTest, AVerifierOfAnotherKindMatchesNoPasswordAndCostsNoDerivation) {
    struct Case { int iterations; int saltBytes; bool opens; };
    const Case cases[] = {
        {40000, 16, true},     // within the program's range
        {100000, 16, false},   // a cost above it, even with the right hash
        {5000, 16, false},     // a cost below it
        {20000, 8, false},     // a salt of another size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iterations);
        const QByteArray salt = sys::randomSalt(c.saltBytes);
        {
            auto database = db::Database::open(path, "secret");
            database->execute("UPDATE TomevaleDbKey SET Salt = ?, Iterations = ?, Hash = ?",
                              {QString::fromLatin1(salt.toHex()), c.iterations,
                               QString::fromLatin1(sys::pbkdf2Sha256("secret", salt, c.iterations).toHex())});
        }
        if (c.opens)
            EXPECT_NO_THROW(db::Database::open(path, "secret"));
        else
            EXPECT_EQ(errorNumberOf([&] { db::Database::open(path, "secret"); }), err::InvalidPassword);
        EXPECT_EQ(db::Database::openUnverified(path)->verifierSays("secret"),
                  c.opens ? db::Database::VerifierSays::Matches : db::Database::VerifierSays::Differs);
        db::Database::openUnverified(path)->setPassword("secret");
    }
    // A count that would take hours is refused at once.
    db::Database::open(path, "secret")->execute("UPDATE TomevaleDbKey SET Iterations = 2000000000");
    EXPECT_EQ(errorNumberOf([&] { db::Database::open(path, "secret"); }), err::InvalidPassword);
}

// A long statement lets its caller act (repaint a window) while it works, and
// only while the ticks are wanted; a tick that throws does not stop it.
TEST_F(DatabaseTest, ALongStatementTicksWhileItWorks) {
    auto database = db::Database::open(path, "secret");
    const QString counting = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                             "SELECT count(*) FROM n";
    int ticks = 0;
    {
        const db::StatementTicks watch(*database, [&] {
            if (++ticks == 2)
                throw std::runtime_error("a tick's own failure");
        }, 0);
        EXPECT_EQ(database->scalar(counting).toInt(), 200000);
    }
    EXPECT_GT(ticks, 2);
    const int seen = ticks;
    EXPECT_EQ(database->scalar(counting).toInt(), 200000);
    EXPECT_EQ(ticks, seen) << "ticked after its end";
}

TEST_F(DatabaseTest, KeptStatementsSeeSchemaChangesAndFailuresLeaveThemUsable) {
    auto database = db::Database::open(path, "secret");
    for (int i = 0; i < 3; ++i)
        database->execute("INSERT INTO Users (UserName) VALUES (?)", {QString("user %1").arg(i)});
    EXPECT_EQ(errorNumberOf([&] { database->execute("INSERT INTO Users (UserName) VALUES (?)", {"USER 1"}); }),
              err::DuplicateKey);
    database->execute("INSERT INTO Users (UserName) VALUES (?)", {"user 3"});
    EXPECT_EQ(database->scalar("SELECT COUNT(*) FROM Users WHERE UserName LIKE ?", {"user*"}).toInt(), 4);
    database->execute("ALTER TABLE Users ADD COLUMN Age INTEGER");
    database->execute("INSERT INTO Users (UserName) VALUES (?)", {"user 4"});
    EXPECT_EQ(database->scalar("SELECT COUNT(*) FROM Users WHERE UserName LIKE ?", {"user*"}).toInt(), 5);
    database->execute("DROP TABLE Users");
    EXPECT_NE(errorNumberOf([&] { database->execute("INSERT INTO Users (UserName) VALUES (?)", {"x"}); }), 0);
}

// Another desk's long operation holds its transaction past the few seconds an
// old time-out allowed: a save waits for it, then takes the key after its row.
TEST_F(DatabaseTest, ASaveWaitsOutAnotherDesksLongTransactionAndTakesTheKeyAfterIt) {
    auto database = db::Database::open(path, "secret");
    {
        // The other desk's row is in but not committed when the save begins:
        // key 4 shows that the save waited for its commit.
        DeskHoldingWrite other(path, {"INSERT INTO Book VALUES (3, 'Gamma', 1)"}, 3500);
        db::Transaction tx(*database);
        database->execute("INSERT INTO Book VALUES (?, 'Delta', 2)", {tx.newKey("Book", "BookID")});
        tx.commit();
    }
    QStringList titles;
    QSqlQuery q = database->query("SELECT BookID || ':' || Title FROM Book ORDER BY BookID");
    while (q.next())
        titles << q.value(0).toString();
    EXPECT_EQ(titles, (QStringList{"1:Alpha", "2:Beta", "3:Gamma", "4:Delta"}));
}

// Another desk's save holds the file. From a second on the desk says so, with
// how long it has waited and the limit, on the clock service; the person may
// leave the wait (the save then rolled back, with words of its own); a save
// the other desk lets through goes on; at the limit the desk says the
// database is in use. The window goes once the desk no longer waits.
TEST_F(DatabaseTest, AWaitForAnotherDesksSaveIsShownAndMayBeLeft) {
    // The event loop turns until the wait windows are gone, for two seconds at most; how many are left.
    const auto waitWindowsOnceIdle = [] {
        const auto count = [] {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QWidgetList windows = QApplication::topLevelWidgets();
            return std::count_if(windows.begin(), windows.end(),
                                 [](QWidget* w) { return w->objectName() == "otherDeskWait"; });
        };
        const QDeadlineTimer deadline(2000);
        while (count() != 0 && !deadline.hasExpired())
            QThread::msleep(5);
        return count();
    };
    ASSERT_EQ(waitWindowsOnceIdle(), 0) << "an earlier wait's window stayed";
    auto database = db::Database::open(path, "secret");
    enum class Act { OtherDeskDone, Cancel, CloseWindow, None };
    struct Case {
        const char* name;
        Act act;
        int limitMs;   // 0: the program's own
        const char* fails;   // the start of the error's words; empty: the save goes through
    };
    const Case cases[] = {
        {"the other desk finishes", Act::OtherDeskDone, 0, ""},
        {"Cancel", Act::Cancel, 0, "You stopped waiting for the other desk's save, so this desk's work was not done"},
        {"the window closed", Act::CloseWindow, 0, "You stopped waiting for the other desk's save"},
        {"the limit", Act::None, 5000, "The database is in use by another desk."},
    };
    int key = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::setBusyTimeoutForTesting(c.limitMs);
        SecondDesk other(path);
        other.run("BEGIN IMMEDIATE");
        other.run("INSERT INTO Book VALUES (?, 'Other desk', 1)", {++key});
        qint64 waited = 0;
        QStringList said;
        bool shownEarly = false;
        bool otherOpen = true;
        sys::setDelayWatcherForTesting([&](int milliseconds) {
            QWidget* window = ui::otherDeskWaitWindow();
            if (waited < 1000 && window)
                shownEarly = true;
            waited += milliseconds;
            if (!window)
                return;
            const QString words = window->findChild<QLabel*>("lblOtherDeskWait")->text();
            if (said.isEmpty())
                savePicture(window, "other-desk-wait");
            if (said.isEmpty() || said.last() != words)
                said << words;
            if (waited < 2500)
                return;
            switch (c.act) {
            case Act::OtherDeskDone:
                if (otherOpen)
                    other.run("COMMIT");
                otherOpen = false;
                break;
            case Act::Cancel:
                window->findChild<QPushButton*>("cmdCancel")->click();
                break;
            case Act::CloseWindow:
                window->close();
                break;
            case Act::None:
                break;
            }
        });
        const int mine = ++key;
        QString error;
        try {
            db::Transaction tx(*database);
            database->execute("INSERT INTO Book VALUES (?, 'This desk', 2)", {mine});
            tx.commit();
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), err::DatabaseInUse);
            error = e.description();
        }
        sys::setDelayWatcherForTesting({});
        if (otherOpen)
            other.run("ROLLBACK");
        EXPECT_FALSE(shownEarly) << "the first second is silent";
        ASSERT_GE(said.size(), 2);
        EXPECT_EQ(said.first(), QString("Another desk is saving to the library's data, and this desk waits for it to "
                                        "finish (up to %1).\nWaited so far: 1 second.")
                                    .arg(c.limitMs ? "5 seconds" : "10 minutes"));
        EXPECT_TRUE(said[1].endsWith("Waited so far: 2 seconds.")) << said.join("|").toStdString();
        if (*c.fails)
            EXPECT_TRUE(error.startsWith(c.fails)) << error.toStdString();
        else
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(database->scalar("SELECT count(*) FROM Book WHERE BookID = ?", {mine}).toInt(), error.isEmpty() ? 1 : 0);
        if (c.act == Act::None) {
            EXPECT_GE(waited, 5000);
            EXPECT_LE(waited, 5100);
        } else {
            EXPECT_LE(waited, 2600) << "the wait went on after the person left it or the other desk finished";
        }
        // The window goes with the wait.
        EXPECT_EQ(waitWindowsOnceIdle(), 0);
        EXPECT_EQ(ui::otherDeskWaitWindow(), nullptr);
    }
    db::setBusyTimeoutForTesting(0);
}

// The layout's size is read from the file's own b-tree: a tree SQLite would
// not read is damaged, and one with more rows or pages than the bounds allow
// is told so, wherever in the tree the rows lie.
TEST_F(DatabaseTest, TheLayoutSizeIsReadFromTheTreesPages) {
    using crafted::TreePage;
    using Size = db::LayoutSize;
    constexpr qint64 MaxRows = 100;   // up to 202 pages
    const auto inner = [](std::vector<quint32> children) {
        TreePage p;
        p.children = std::move(children);
        return p;
    };
    const auto leaf = [](int rows) {
        TreePage p;
        p.rows = rows;
        return p;
    };
    // Pages 1 to `depth - 1` each lead to the next, the last a leaf.
    const auto chain = [=](quint32 depth) {
        return [=](quint32 n) { return n < depth ? inner({n + 1}) : leaf(1); };
    };
    struct Case { const char* name; quint32 pages; std::function<TreePage(quint32)> page; Size size; };
    const Case cases[] = {
        {"the first page leads to itself", 1, [&](quint32) { return inner({1}); }, Size::Unreadable},
        {"a page reached twice", 2, [&](quint32 n) { return n == 1 ? inner({2, 2}) : leaf(1); }, Size::Unreadable},
        {"a page leads back to its parent", 3, [&](quint32 n) { return n == 1 ? inner({2, 3}) : n == 2 ? inner({1}) : leaf(1); },
         Size::Unreadable},
        {"a child beyond the file's end", 2, [&](quint32 n) { return n == 1 ? inner({2, 3}) : leaf(1); }, Size::Unreadable},
        {"rows up to the bound", 3, [&](quint32 n) { return n == 1 ? inner({2, 3}) : leaf(n == 2 ? 99 : 1); }, Size::Within},
        {"a row more, in the right-most child", 3, [&](quint32 n) { return n == 1 ? inner({2, 3}) : leaf(n == 2 ? 99 : 2); },
         Size::Beyond},
        {"a row more, in a right-most child further down", 5,
         [&](quint32 n) { return n == 1 ? inner({2, 3}) : n == 3 ? inner({4, 5}) : leaf(n == 5 ? 3 : 49); }, Size::Beyond},
        {"as deep as SQLite reads", 20, chain(20), Size::Within},
        {"a page deeper", 21, chain(21), Size::Unreadable},
        {"more pages than the rows take", 205,
         [&](quint32 n) {
             std::vector<quint32> all;
             for (quint32 c = 2; c <= 205; ++c)
                 all.push_back(c);
             return n == 1 ? inner(all) : leaf(0);
         },
         Size::Beyond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath("tree.mdb");
        ASSERT_TRUE(crafted::writeLayoutTree(file, 4096, c.pages, c.page));
        EXPECT_EQ(db::layoutSize(file, MaxRows, 1 << 20), c.size);
    }
}

// A cell that leaves less than a child's number before its page's end, or
// starts past it, is damage, and nothing beyond the page is read: here the
// page's last bytes, read on past its end, would name a leaf of the file. A
// row's size that runs past the page's end is damage too.
TEST_F(DatabaseTest, ACellAtThePagesEndIsDamageAndNothingPastThePageIsRead) {
    using crafted::TreePage;
    using Size = db::LayoutSize;
    constexpr quint32 PageSize = 512;
    constexpr quint32 Pages = 256;
    // Page 1 leads to page 2 through its one cell and to page 3 as its right-most child.
    const auto tree = [](quint32 n) {
        TreePage p;
        if (n == 1)
            p.children = {2, 3};
        else
            p.rows = 1;
        return p;
    };
    struct Case {
        const char* name;
        quint32 page;          // the page whose first cell pointer is changed
        quint32 pointer;       // its new value
        QByteArray tail;       // the page's last bytes
        Size size;
    };
    const QByteArray leaf256("\x00\x00\x01\x00", 4);   // page 256, the page's end and the bytes after it zero
    const Case cases[] = {
        {"a child's number in the page's last four bytes", 1, PageSize - 4, QByteArray("\x00\x00\x00\x02", 4), Size::Within},
        {"three bytes of it on the page", 1, PageSize - 3, leaf256.left(3), Size::Unreadable},
        {"two bytes of it on the page", 1, PageSize - 2, leaf256.left(2), Size::Unreadable},
        {"one byte of it on the page", 1, PageSize - 1, leaf256.left(1), Size::Unreadable},
        {"the cell at the page's end", 1, PageSize, {}, Size::Unreadable},
        {"the cell far past the page", 1, 0xFFFF, {}, Size::Unreadable},
        {"a row whose size runs past the page", 2, PageSize - 1, QByteArray("\x81"), Size::Unreadable},
        {"a row whose size ends on the page's last byte", 2, PageSize - 2, QByteArray("\x81\x01"), Size::Within},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath("cells.mdb");
        ASSERT_TRUE(crafted::writeLayoutTree(file, PageSize, Pages, tree));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            const qint64 start = qint64(c.page - 1) * PageSize;
            const qint64 pointers = start + (c.page == 1 ? 100 : 0) + (c.page == 1 ? 12 : 8);
            const char pointer[2] = {char(c.pointer >> 8), char(c.pointer & 0xFF)};
            ASSERT_TRUE(f.seek(pointers) && f.write(pointer, 2) == 2);
            ASSERT_TRUE(f.seek(start + PageSize - c.tail.size()) && f.write(c.tail) == c.tail.size());
        }
        EXPECT_EQ(db::layoutSize(file, 1000, 1 << 20), c.size);
    }
}

// A crafted tree of 2,002 inner pages of 64 KB, each of whose 32,000 pointers
// leads to the next (131 MB), is refused at once, in memory of a few pages.
TEST_F(DatabaseTest, ALayoutTreeOfFullPagesIsRefusedAtOnceInLittleMemory) {
    const QString file = dir.filePath("chain.mdb");
    ASSERT_TRUE(crafted::writeChainOfFullPages(file, 65536, 2002));
    // What the process reads meanwhile (the kernel's count): a few pages;
    // walking the chain would read all 131 MB of it.
    const auto bytesRead = [] {
        QFile io(QStringLiteral("/proc/self/io"));
        if (!io.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray& line : io.readAll().split('\n'))
            if (line.startsWith("rchar:"))
                return line.mid(6).trimmed().toLongLong();
        return qint64(-1);
    };
    const qint64 before = bytesRead();
    ASSERT_GE(before, 0);
    EXPECT_EQ(db::layoutSize(file, 1000, 1 << 20), db::LayoutSize::Unreadable);
    EXPECT_LT(bytesRead() - before, 4 << 20);
#if !defined(__SANITIZE_ADDRESS__)   // its shadow memory takes the whole address space
    // Again in a process whose address space may grow by 32 MB at most.
    EXPECT_TRUE(endedInChildProcess([&] {
        QFile statm("/proc/self/statm");
        long pages = 0;
        if (!statm.open(QIODevice::ReadOnly) || (pages = statm.readAll().split(' ').value(0).toLong()) <= 0)
            return;
        const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(32) << 20);
        const struct rlimit bound {limit, limit};
        if (::setrlimit(RLIMIT_AS, &bound) == 0 && db::layoutSize(file, 1000, 1 << 20) == db::LayoutSize::Unreadable)
            ::_exit(0);
    }));
#endif
    QFile::remove(file);
}
