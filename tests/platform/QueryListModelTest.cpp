#include "platform/db/Database.h"
#include "platform/ui/ListScreen.h"
#include "platform/ui/QueryListModel.h"
#include "support/SecondDesk.h"

#include <QColor>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>

#include <limits>

#include <gtest/gtest.h>

namespace {

// Runs the event loop until what a change posted (layouts, paints) is done.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Counts the paints of one widget.
struct PaintCounter : QObject {
    explicit PaintCounter(QWidget* widget) : watched(widget) { widget->installEventFilter(this); }
    QWidget* watched;
    int paints = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == watched && e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Titles of mixed case, Nulls and ties, so that the list's own placing of a
// saved row must agree with the database's order.
class QueryListModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        database = db::Database::create(dir.filePath("list.mdb"));
        database->execute("CREATE TABLE Book (BookID INTEGER PRIMARY KEY, Title TEXT COLLATE NOCASE, "
                          "Shelf INTEGER, SessionID INTEGER)");
        database->execute("CREATE INDEX BookTitle ON Book (SessionID, Title, BookID)");
        db::Transaction t(*database);
        for (int i = 1; i <= 1000; ++i) {
            QVariant title = (i % 97 == 0) ? QVariant() : QVariant(QString((i % 2) ? "title %1" : "Title %1").arg(i % 300, 3, 10, QChar('0')));
            database->execute("INSERT INTO Book VALUES (?, ?, ?, ?)", {i, title, i % 7, i % 10 == 0 ? 2 : 1});
        }
        t.commit();
    }

    void open(ui::QueryListModel& model, const QList<ui::ListOrder>& order = {{"Title"}}) {
        model.setColumns({{"ID", "BookID", 1}, {"Title", "Title", 3000}, {"Shelf", "Shelf", 500}});
        model.setQuery(*database, "SELECT BookID, Title, Shelf FROM Book WHERE SessionID = ?", {1}, "BookID", order);
    }

    // The keys a fresh query gives, in its order.
    QList<qint64> freshKeys(const QString& orderBy = "Title, BookID") {
        QList<qint64> keys;
        auto q = database->query("SELECT BookID FROM Book WHERE SessionID = 1 ORDER BY " + orderBy);
        while (q.next())
            keys << q.value(0).toLongLong();
        return keys;
    }

    static QList<qint64> keysOf(ui::QueryListModel& model) {
        model.fetchAll();
        QList<qint64> keys;
        for (int r = 0; r < model.rowCount(); ++r)
            keys << model.keyAt(r);
        return keys;
    }

    QTemporaryDir dir;
    db::DatabasePtr database;
};

}

TEST_F(QueryListModelTest, OpensWithOnePageAndReadsTheRestAsAsked) {
    ui::QueryListModel model;
    open(model);
    EXPECT_LT(model.rowCount(), 900) << "only the first page is read on open";
    EXPECT_TRUE(model.canFetchMore());
    EXPECT_EQ(model.recordCount(), 900);
    EXPECT_EQ(model.text(0, 1), "") << "a Null title shows empty and sorts first";
    EXPECT_EQ(keysOf(model), freshKeys());
    EXPECT_EQ(model.recordCount(), 900);
    EXPECT_FALSE(model.canFetchMore());
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Title");
    EXPECT_EQ(model.value(model.rowOfKey(5), "shelf").toInt(), 5);
}

TEST_F(QueryListModelTest, SavedUpdatedAndDeletedRowsChangeInPlaceWithoutARefill) {
    // Each step writes the database, then tells the list about the one key.
    struct Step {
        const char* what;
        const char* sql;
        QVariantList params;
        qint64 key;
        bool removed;
    };
    const Step steps[] = {
        {"new row inside the fetched part", "INSERT INTO Book VALUES (2001, 'TITLE 000a', 1, 1)", {}, 2001, false},
        {"new row beyond the fetched part", "INSERT INTO Book VALUES (2002, 'zz last', 1, 1)", {}, 2002, false},
        {"new Null title", "INSERT INTO Book VALUES (2003, NULL, 1, 1)", {}, 2003, false},
        {"changed without moving", "UPDATE Book SET Shelf = 99 WHERE BookID = 3", {}, 3, false},
        {"changed to the far end", "UPDATE Book SET Title = 'zzz moved' WHERE BookID = 1", {}, 1, false},
        {"changed to the front", "UPDATE Book SET Title = 'AAA' WHERE BookID = 999", {}, 999, false},
        {"no longer in the result", "UPDATE Book SET SessionID = 2 WHERE BookID = 7", {}, 7, false},
        {"deleted", "DELETE FROM Book WHERE BookID = 11", {}, 11, true},
        {"deleted, never fetched", "DELETE FROM Book WHERE BookID = 299", {}, 299, true},
    };
    ui::QueryListModel model;
    open(model);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    for (const Step& s : steps) {
        database->execute(s.sql, s.params);
        if (s.removed)
            model.removeKey(s.key);
        else
            model.refreshKey(s.key);
        EXPECT_EQ(model.recordCount(), freshKeys().size()) << s.what;
    }
    EXPECT_EQ(model.value(model.rowOfKey(3), "Shelf").toInt(), 99);
    EXPECT_EQ(model.keyAt(0), 97) << "Null titles first, by key";
    EXPECT_EQ(keysOf(model), freshKeys()) << "each row once, in the database's order";
    EXPECT_EQ(resets.count(), 0);

    // Once everything is fetched a new row goes straight to its place.
    database->execute("INSERT INTO Book VALUES (2004, 'zzzz', 1, 1)");
    model.refreshKey(2004);
    EXPECT_EQ(model.keyAt(model.rowCount() - 1), 2004);
    EXPECT_EQ(model.recordCount(), freshKeys().size());
}

TEST_F(QueryListModelTest, DescendingOrderAndHeaderSortKeepTheDatabasesOrder) {
    ui::QueryListModel model;
    open(model, {{"Shelf", Qt::DescendingOrder}, {"Title"}});
    database->execute("INSERT INTO Book VALUES (3001, 'mid', 3, 1)");
    model.refreshKey(3001);
    EXPECT_EQ(keysOf(model), freshKeys("Shelf DESC, Title, BookID"));

    model.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(keysOf(model), freshKeys("Title DESC, BookID"));
}

TEST_F(QueryListModelTest, CheckMarksAreKeptPerKeyAcrossFetchingSortingAndEdits) {
    ui::QueryListModel model;
    model.setCheckable(true);
    open(model);
    QSignalSpy changes(&model, &ui::QueryListModel::checksChanged);

    ASSERT_TRUE(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    const qint64 first = model.keyAt(0);
    model.setChecked(501, true);  // not fetched yet
    EXPECT_EQ(model.checkedCount(), 2);
    EXPECT_EQ(changes.count(), 2);
    model.sort(2);
    EXPECT_EQ(model.checkedKeys().size(), 2);
    model.fetchAll();
    EXPECT_EQ(model.data(model.index(model.rowOfKey(501), 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);

    ui::QueryListModel all;
    all.setCheckable(true);
    open(all);
    all.setAllChecked(true);
    EXPECT_EQ(all.checkedCount(), 900) << "Select All takes rows not yet fetched";
    all.setChecked(all.keyAt(1), false);
    database->execute("DELETE FROM Book WHERE BookID = ?", {first});
    all.removeKey(first);
    EXPECT_EQ(all.checkedCount(), 898);
    EXPECT_EQ(all.checkedKeys().size(), 898);
}

TEST_F(QueryListModelTest, CheckedRowsComeInListOrderWithoutFetchingTheRest) {
    ui::QueryListModel model;
    model.setCheckable(true);
    open(model);
    const int shown = model.rowCount();
    const QList<qint64> byTitle = freshKeys();
    const auto keysIn = [](const QList<qint64>& order, const QSet<qint64>& wanted, bool except) {
        QList<qint64> keys;
        for (const qint64 key : order)
            if (wanted.contains(key) != except)
                keys << key;
        return keys;
    };
    // A row of the first page (its title Null), rows not fetched, and a key of another session.
    const QSet<qint64> ticked{byTitle[700], byTitle[0], byTitle[400], 10};
    for (const qint64 key : ticked)
        model.setChecked(key, true);
    const QList<ui::QueryListModel::CheckedRow> rows = model.checkedRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].texts, (QStringList{QString::number(byTitle[0]), "", QString::number(byTitle[0] % 7)}));
    const QString title = database->scalar("SELECT Title FROM Book WHERE BookID = ?", {byTitle[400]}).toString();
    EXPECT_EQ(rows[1].texts.value(1), title);

    struct Case {
        const char* what;
        QList<ui::ListOrder> order;
        QString orderBy;
        bool all;   // Select All, the ticked keys then unticked, and a copy saved beyond the rows read
    };
    for (const Case& c : {Case{"ticked rows, by title", {{"Title"}}, "Title, BookID", false},
                          Case{"ticked rows, another order", {{"Shelf", Qt::DescendingOrder}}, "Shelf DESC, BookID", false},
                          Case{"all but the unticked", {{"Shelf", Qt::DescendingOrder}}, "Shelf DESC, BookID", true}}) {
        SCOPED_TRACE(c.what);
        model.setOrder(c.order);
        if (c.all) {
            model.setAllChecked(true);
            for (const qint64 key : ticked)
                model.setChecked(key, false);
            database->execute("INSERT INTO Book VALUES (1001, 'title 150b', 3, 1)");
            model.refreshKey(1001);
        }
        EXPECT_EQ(model.checkedKeys(), keysIn(freshKeys(c.orderBy), ticked, c.all));
        EXPECT_EQ(model.rowCount(), shown) << "the rows not checked stay unread";
    }
    open(model);
    EXPECT_TRUE(model.checkedRows().isEmpty()) << "a new query starts with no row checked";
}

// A copy saved (unchanged in its order) as the last row of the next page is
// met twice as that page is read: once by its save, once by the statement,
// which then ends a row short and the next statement's rows are read ahead.
// Select All counts the rows read ahead among the checked.
TEST_F(QueryListModelTest, SelectAllKeepsTheRowsReadAheadOfTheList) {
    ui::QueryListModel model;
    model.setCheckable(true);
    open(model);
    const int shown = model.rowCount();
    model.setAllChecked(true);
    model.refreshKey(freshKeys()[2 * shown - 1]);
    model.fetchMore();
    const int read = model.rowCount();
    ASSERT_TRUE(model.canFetchMore());
    EXPECT_EQ(model.checkedKeys(), freshKeys());
    EXPECT_EQ(model.rowCount(), read) << "the rows not read stay unread";
}

// A Print List of a list scrolled part way, with rows saved meanwhile, prints
// what the list shows once scrolled to its end, row by row: the rows shown,
// those read ahead of the view, the rest from the database with the saved rows
// at their places (also after the last row the database gives), each once, and
// as many as the list's count says. The list reads none of them in.
TEST_F(QueryListModelTest, APrintOfAScrolledListWithRowsSavedMeanwhileIsTheListRowByRow) {
    ui::QueryListModel model;
    open(model);
    const int page = model.rowCount();
    const QList<qint64> byTitle = freshKeys();
    // A copy saved unchanged as the last row of the next page: that page's
    // statement ends a row short, and the next statement's rows are read ahead.
    model.refreshKey(byTitle[2 * page - 1]);
    model.fetchMore();   // the view scrolled to its end
    const int shown = model.rowCount();
    ASSERT_TRUE(model.canFetchMore());

    struct Save {
        const char* what;
        QString sql;
        qint64 key;
        bool removed = false;
    };
    const Save saves[] = {
        {"the last row shown, now sorting last: it stays where it shows", "UPDATE Book SET Title = 'zzz shown last' WHERE BookID = ?",
         byTitle[shown - 1]},
        {"a row read ahead, changed in place", "UPDATE Book SET Shelf = 77 WHERE BookID = ?", byTitle[shown + 3]},
        {"a row read ahead, moved among the unread", "UPDATE Book SET Title = 'title 250 moved' WHERE BookID = ?",
         byTitle[shown + 5]},
        {"new among the rows read ahead", "INSERT INTO Book VALUES (?, 'title 000 new', 4, 1)", 3001},
        {"new beyond the rows read ahead", "INSERT INTO Book VALUES (?, 'title 150 new', 4, 1)", 3002},
        {"new after the last row", "INSERT INTO Book VALUES (?, 'zzzz saved last', 4, 1)", 3003},
        {"an unread row moved into the rows shown", "UPDATE Book SET Title = NULL WHERE BookID = ?", byTitle[700]},
        {"an unread row deleted", "DELETE FROM Book WHERE BookID = ?", byTitle[400], true},
        {"a row shown deleted", "DELETE FROM Book WHERE BookID = ?", byTitle[10], true},
    };
    for (const Save& s : saves) {
        database->execute(s.sql, {s.key});
        if (s.removed)
            model.removeKey(s.key);
        else
            model.refreshKey(s.key);
    }
    ASSERT_TRUE(model.canFetchMore());
    const int before = model.rowCount();
    const int count = model.recordCount();

    QStringList printed;
    const auto line = [](qint64 key, const QStringList& texts) { return QString::number(key) + ": " + texts.join(" | "); };
    // A print reads a few rows at a time, across the list's pages.
    const std::shared_ptr<ui::QueryListModel::Reader> reader = model.reader();
    const auto print = [&](qsizetype rows) {
        for (bool more = true; more && printed.size() < rows;)
            more = reader->read(7, [&](const ui::QueryListModel::CheckedRow& row) { printed << line(row.key, row.texts); });
    };
    print(300);
    EXPECT_EQ(model.rowCount(), before) << "printing reads no row into the list";

    model.fetchAll();
    QStringList listed;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < model.columnCount(); ++c)
            texts << model.text(r, c);
        listed << line(model.keyAt(r), texts);
    }
    // The print reads the list as it stood, whatever becomes of the list meanwhile.
    model.clear();
    print(std::numeric_limits<qsizetype>::max());
    EXPECT_EQ(printed.size(), count) << "the list's count says how many rows it prints";
    EXPECT_EQ(listed.size(), count);
    qsizetype differ = 0;
    while (differ < printed.size() && differ < listed.size() && printed[differ] == listed[differ])
        ++differ;
    EXPECT_TRUE(differ == printed.size() && differ == listed.size())
        << printed.size() << " rows printed, " << listed.size() << " listed; first difference at row " << differ
        << ": printed \"" << printed.value(differ).toStdString() << "\", listed \"" << listed.value(differ).toStdString() << "\"";
    EXPECT_EQ(printed.filter("zzz").size(), 2);
    EXPECT_TRUE(printed.last().startsWith("3003: ")) << printed.last().toStdString();
}

TEST_F(QueryListModelTest, ARollbackWhileTheListIsOpenLosesAndRepeatsNoRow) {
    ui::QueryListModel model;
    open(model);
    {
        db::Transaction t(*database);
        database->execute("UPDATE Book SET Shelf = 0");
    }  // rolled back: every read in progress on the connection is cut off
    EXPECT_EQ(keysOf(model), freshKeys());

    ui::QueryListModel committed;
    open(committed);
    {
        db::Transaction t(*database);
        database->execute("INSERT INTO Book VALUES (4001, 'Title 100', 1, 1)");
        t.commit();
    }
    committed.refreshKey(4001);
    EXPECT_EQ(keysOf(committed), freshKeys());
}

TEST_F(QueryListModelTest, AViewShowsTheFirstRowsAndReadsMoreAsItScrolls) {
    ui::QueryListModel model;
    model.setDecoration([](const ui::QueryListModel& m, int row, int, int role) -> QVariant {
        if (role == Qt::ForegroundRole && m.value(row, "Shelf").toInt() == 0)
            return QColor(Qt::red);
        return {};
    });
    open(model);
    QTreeView view;
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    const int before = model.rowCount();
    view.scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_GT(model.rowCount(), before);
    const int zeroShelf = model.rowOfKey(7);
    EXPECT_EQ(model.data(model.index(zeroShelf, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(model.data(model.index(model.rowOfKey(8), 1), Qt::ForegroundRole).isValid());

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.recordCount(), 0);
}

TEST_F(QueryListModelTest, ACaptionAndItsValuesSitAcrossTheColumnAsTheColumnSays) {
    ui::QueryListModel model;
    model.setColumns({{"ID", "BookID", 1},
                      {"Title", "Title", 3000, Qt::AlignHCenter},
                      {"Shelf", "Shelf", 500, Qt::AlignRight}});
    // A decoration still decides where one cell sits.
    model.setDecoration([](const ui::QueryListModel& m, int row, int column, int role) -> QVariant {
        if (role == Qt::TextAlignmentRole && column == 2 && m.keyAt(row) == 3)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignTop);
        return {};
    });
    model.setQuery(*database, "SELECT BookID, Title, Shelf FROM Book WHERE SessionID = ?", {1}, "BookID");
    const struct {
        int column;
        Qt::Alignment across;
    } cases[] = {{0, Qt::AlignLeft}, {1, Qt::AlignHCenter}, {2, Qt::AlignRight}};
    const auto sits = [](const QVariant& v) { return Qt::Alignment(v.toInt()); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(sits(model.headerData(c.column, Qt::Horizontal, Qt::TextAlignmentRole)), c.across | Qt::AlignVCenter);
        EXPECT_EQ(sits(model.index(model.rowOfKey(1), c.column).data(Qt::TextAlignmentRole)), c.across | Qt::AlignVCenter);
    }
    EXPECT_EQ(sits(model.index(model.rowOfKey(3), 2).data(Qt::TextAlignmentRole)), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_FALSE(model.headerData(1, Qt::Vertical, Qt::TextAlignmentRole).isValid());
}

TEST_F(QueryListModelTest, APartlyReadListLetsAnotherDeskSaveAndMissesNoRowAfterwards) {
    ui::QueryListModel model;
    open(model);
    model.fetchMore();
    const int shown = model.rowCount();
    ASSERT_TRUE(model.canFetchMore());
    const QList<qint64> before = freshKeys();

    // The other desk removes rows already shown and adds one before and one
    // after the place the list has read to; its commits must not wait on us.
    SecondDesk desk(dir.filePath("list.mdb"));
    for (int r : {0, 1, 2, 5, 8})
        desk.run("DELETE FROM Book WHERE BookID = ?", {before[r]});
    desk.run("INSERT INTO Book VALUES (5001, '', 1, 1)");
    desk.run("INSERT INTO Book VALUES (5002, 'zzz', 1, 1)");

    const QList<qint64> keys = keysOf(model);
    EXPECT_EQ(keys.mid(0, shown), before.mid(0, shown)) << "the rows shown stay until refreshed";
    QList<qint64> rest = freshKeys();
    rest = rest.mid(rest.indexOf(before[shown - 1]) + 1);
    EXPECT_EQ(keys.mid(shown), rest) << "the rest is read on, each row once";
    EXPECT_TRUE(keys.contains(5002));
    EXPECT_FALSE(keys.contains(5001));
}

TEST_F(QueryListModelTest, LettersBeyondAToZKeepTheDatabasesOrderAcrossPages) {
    // Words of "É" and "é" alone: the database orders them by their bytes (only
    // A to Z fold), so here each word sorts after the one before it although
    // its key is smaller. Wherever a page ends, the next page goes on after it.
    database->execute("CREATE TABLE Word (WordID INTEGER PRIMARY KEY, Word TEXT COLLATE NOCASE)");
    const auto word = [](int i) {
        QString w;
        for (int bit = 9; bit >= 0; --bit)
            w += (i >> bit) & 1 ? QStringLiteral("é") : QStringLiteral("É");
        return w;
    };
    {
        db::Transaction t(*database);
        for (int i = 0; i < 1024; ++i)
            database->execute("INSERT INTO Word VALUES (?, ?)", {2000 - i, word(i)});
        t.commit();
    }
    const auto fresh = [&] {
        QList<qint64> keys;
        auto q = database->query("SELECT WordID FROM Word ORDER BY Word, WordID");
        while (q.next())
            keys << q.value(0).toLongLong();
        return keys;
    };
    ui::QueryListModel model;
    model.setColumns({{"ID", "WordID", 1}, {"Word", "Word", 3000}});
    model.setQuery(*database, "SELECT WordID, Word FROM Word", {}, "WordID", {{"Word"}});
    while (model.canFetchMore())
        model.fetchMore();
    QList<qint64> keys;
    for (int r = 0; r < model.rowCount(); ++r)
        keys << model.keyAt(r);
    EXPECT_EQ(keys, fresh());

    // A saved word goes where the database puts it: just before its twin, whose key is larger.
    database->execute("INSERT INTO Word VALUES (1, ?)", {word(1023)});
    model.refreshKey(1);
    EXPECT_EQ(model.rowOfKey(1), fresh().indexOf(1));
}

TEST_F(QueryListModelTest, TheSameLookUpAgainReadsTheNewValuesItIsGiven) {
    // The statement stays prepared between look-ups; each must still read its own rows.
    ui::QueryListModel model;
    model.setColumns({{"ID", "BookID", 1}, {"Title", "Title", 3000}});
    const QString select = "SELECT BookID, Title FROM Book WHERE SessionID = ?";
    for (int session : {2, 1, 2}) {
        model.setQuery(*database, select, {session}, "BookID", {{"Title"}});
        QList<qint64> keys;
        auto q = database->query("SELECT BookID FROM Book WHERE SessionID = " + QString::number(session) +
                                 " ORDER BY Title, BookID");
        while (q.next())
            keys << q.value(0).toLongLong();
        EXPECT_EQ(keysOf(model), keys) << "session " << session;
    }
    // Another file's list does not run on the first file's statement.
    QTemporaryDir other;
    auto second = db::Database::create(other.filePath("other.mdb"));
    second->execute("CREATE TABLE Book (BookID INTEGER PRIMARY KEY, Title TEXT, SessionID INTEGER)");
    second->execute("INSERT INTO Book VALUES (7, 'Only here', 2)");
    model.setQuery(*second, select, {2}, "BookID", {{"Title"}});
    EXPECT_EQ(keysOf(model), QList<qint64>{7});
    model.clear();
}

TEST_F(QueryListModelTest, PagesGoOnAfterTheLastRowThroughNullsInEitherDirection) {
    // Many Nulls in both sort fields, so that pages end inside runs of Nulls.
    database->execute("CREATE TABLE Item (ItemID INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE, Rank INTEGER)");
    {
        db::Transaction t(*database);
        for (int i = 1; i <= 1500; ++i)
            database->execute("INSERT INTO Item VALUES (?, ?, ?)",
                              {i, i % 3 == 0 ? QVariant() : QVariant(QString(i % 2 ? "name %1" : "Name %1").arg(i % 40)),
                               i % 5 == 0 ? QVariant() : QVariant(i % 4)});
        t.commit();
    }
    const struct {
        QList<ui::ListOrder> order;
        const char* orderBy;
    } cases[] = {
        {{{"Name"}}, "Name, ItemID"},
        {{{"Name", Qt::DescendingOrder}}, "Name DESC, ItemID"},
        {{{"Rank"}, {"Name", Qt::DescendingOrder}}, "Rank, Name DESC, ItemID"},
        {{{"Rank", Qt::DescendingOrder}, {"Name"}}, "Rank DESC, Name, ItemID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orderBy);
        QList<qint64> expected;
        auto q = database->query(QString("SELECT ItemID FROM Item WHERE ItemID <> 700 ORDER BY ") + c.orderBy);
        while (q.next())
            expected << q.value(0).toLongLong();
        ui::QueryListModel model;
        model.setColumns({{"ID", "ItemID", 1}, {"Name", "Name", 3000}});
        model.setQuery(*database, "SELECT ItemID, Name, Rank FROM Item WHERE ItemID <> ?", {700}, "ItemID", c.order);
        int pages = 0;
        while (model.canFetchMore()) {   // each page from a statement of its own
            model.fetchMore();
            ++pages;
        }
        EXPECT_GT(pages, 4);
        QList<qint64> keys;
        for (int r = 0; r < model.rowCount(); ++r)
            keys << model.keyAt(r);
        EXPECT_EQ(keys, expected);
    }
}

// Texts that are not UTF-8 (read back with U+FFFD, which sorts elsewhere than
// the stored bytes), U+FFFE and a first U+FEFF, in runs that pages end in:
// each page goes on right after the stored text of the last row, so every
// row comes once and in the database's order, either way up and as a
// second sort field.
TEST_F(QueryListModelTest, PagesEndingOnTextThatIsNotUtf8ListEveryRowOnceInOrder) {
    database->execute("CREATE TABLE Item (ItemID INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE, Rank INTEGER)");
    const QList<QByteArray> oddities = {"\xFF", "\xC3", "\xEF\xBF\xBD", "\xEF\xBF\xBE", "\xFE\xFF", "\xED\xA0\x80", ""};
    {
        db::Transaction t(*database);
        for (int i = 1; i <= 1400; ++i) {
            const QByteArray start = i % 11 == 0 ? QByteArray("\xEF\xBB\xBF") : QByteArray();
            const QByteArray name = start + (i % 2 ? "h" : "H") + oddities[i % oddities.size()] + QByteArray::number(i % 5) +
                                    oddities[(i / 7) % oddities.size()];
            database->execute("INSERT INTO Item VALUES (?, CAST(? AS TEXT), ?)", {i, name, i % 3});
        }
        t.commit();
    }
    const struct {
        QList<ui::ListOrder> order;
        const char* orderBy;
    } cases[] = {
        {{{"Name"}}, "Name, ItemID"},
        {{{"Name", Qt::DescendingOrder}}, "Name DESC, ItemID"},
        {{{"Rank"}, {"Name"}}, "Rank, Name, ItemID"},
        {{{"Rank", Qt::DescendingOrder}, {"Name", Qt::DescendingOrder}}, "Rank DESC, Name DESC, ItemID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orderBy);
        QList<qint64> expected;
        auto q = database->query(QString("SELECT ItemID FROM Item ORDER BY ") + c.orderBy);
        while (q.next())
            expected << q.value(0).toLongLong();
        ASSERT_EQ(expected.size(), 1400);
        ui::QueryListModel model;
        model.setColumns({{"ID", "ItemID", 1}, {"Name", "Name", 3000}});
        model.setQuery(*database, "SELECT ItemID, Name, Rank FROM Item WHERE ItemID <> ?", {0}, "ItemID", c.order);
        int pages = 0;
        // Each page from a statement of its own; pages that went back would never end.
        while (model.canFetchMore() && pages < 100) {
            model.fetchMore();
            ++pages;
        }
        EXPECT_GT(pages, 4);
        QList<qint64> keys;
        for (int r = 0; r < model.rowCount(); ++r)
            keys << model.keyAt(r);
        EXPECT_EQ(keys, expected);
    }
}

TEST_F(QueryListModelTest, TheNextPageGoesOnRightAfterTheRowItStartsFromWasDeleted) {
    // The first statement reads firstReadRows() rows; the next page starts after
    // the last of them. Between the two another desk deletes that row and its
    // neighbours and adds its twin (same sort values, a larger key).
    const struct {
        const char* what;
        QList<ui::ListOrder> order;
        const char* orderBy;
        bool toldOfTheDelete;   // this desk deleted the row and told the list
    } cases[] = {
        {"by title", {{"Title"}}, "Title, BookID", false},
        {"by shelf going down, then title", {{"Shelf", Qt::DescendingOrder}, {"Title"}}, "Shelf DESC, Title, BookID", false},
        {"by title, deleted here", {{"Title"}}, "Title, BookID", true},
    };
    const int read = ui::QueryListModel::firstReadRows();
    qint64 twin = 6000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::QueryListModel model;
        open(model, c.order);
        ASSERT_TRUE(model.canFetchMore());
        const QList<qint64> before = freshKeys(c.orderBy);
        ASSERT_GT(before.size(), read + 1);
        const qint64 anchor = before[read - 1];
        SecondDesk desk(dir.filePath("list.mdb"));
        desk.run("INSERT INTO Book SELECT ?, Title, Shelf, SessionID FROM Book WHERE BookID = ?", {++twin, anchor});
        for (int r : {read - 2, read})
            desk.run("DELETE FROM Book WHERE BookID = ?", {before[r]});
        if (c.toldOfTheDelete) {
            database->execute("DELETE FROM Book WHERE BookID = ?", {anchor});
            model.removeKey(anchor);
        } else {
            desk.run("DELETE FROM Book WHERE BookID = ?", {anchor});
        }

        // What was read stays until refreshed; the rest follows, each row once.
        QList<qint64> expected = before.mid(0, read);
        if (c.toldOfTheDelete)
            expected.removeOne(anchor);
        for (qint64 key : freshKeys(c.orderBy))
            if (!before.mid(0, read).contains(key))
                expected << key;
        const QList<qint64> keys = keysOf(model);
        EXPECT_EQ(keys, expected);
        EXPECT_TRUE(keys.contains(twin));
        EXPECT_FALSE(keys.contains(before[read]));
    }
}

// A list's view shows its first page from one statement of one page, whether
// the list is filled before or after the window shows; the next page comes
// when the view is scrolled to the end. A plain tree would take a second page
// as it lays its rows out.
TEST_F(QueryListModelTest, TheListsViewReadsOnePageUntilItIsScrolled) {
    const int page = ui::QueryListModel::firstReadRows();
    for (const bool filledFirst : {true, false}) {
        SCOPED_TRACE(filledFirst);
        ui::QueryListModel model;
        ui::PagedTreeView view;
        view.setUniformRowHeights(true);
        view.setModel(&model);
        view.resize(900, 600);
        if (filledFirst)
            open(model);
        view.show();
        if (!filledFirst)
            open(model);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(model.rowCount(), page);
        view.scrollToBottom();
        QCoreApplication::processEvents();
        EXPECT_GT(model.rowCount(), page);
        EXPECT_EQ(model.keyAt(0), freshKeys().first());
    }
}

// A list given its column widths as its screen is built, and filled before or
// as its window shows, paints its rows once; a width changed while it shows
// still repaints the rows under that column.
TEST_F(QueryListModelTest, TheListsViewPaintsItsRowsOnceAsItOpens) {
    for (const bool filledFirst : {true, false}) {
        SCOPED_TRACE(filledFirst);
        ui::QueryListModel model;
        model.setColumns({{"ID", "BookID", 1}, {"Title", "Title", 3000}, {"Shelf", "Shelf", 500}});
        const auto fill = [&] {
            model.setQuery(*database, "SELECT BookID, Title, Shelf FROM Book WHERE SessionID = ?", {1}, "BookID",
                           {{"Title"}});
        };
        // In a screen's layout in a child window, as the program opens it: the
        // last column stretches to the view's width.
        QMdiArea area;
        area.resize(600, 500);
        area.show();
        settle();
        auto* window = new QWidget;
        auto* view = new ui::PagedTreeView(window);
        (new QVBoxLayout(window))->addWidget(view);
        view->setUniformRowHeights(true);
        view->setModel(&model);
        for (const auto& [column, width] : {std::pair{0, 40}, std::pair{1, 150}, std::pair{2, 60}})
            view->setColumnWidth(column, width);
        PaintCounter counter(view->viewport());
        if (filledFirst)
            fill();
        QMdiSubWindow* sub = area.addSubWindow(window);
        sub->resize(420, 330);
        sub->show();
        if (!filledFirst)
            fill();
        settle();
        EXPECT_EQ(counter.paints, 1);
        EXPECT_EQ(view->columnWidth(1), 150);
        EXPECT_EQ(view->header()->length(), view->viewport()->width());
        EXPECT_TRUE(view->verticalScrollBar()->isVisible());

        counter.paints = 0;
        view->setColumnWidth(1, 120);
        settle();
        EXPECT_GE(counter.paints, 1);
        EXPECT_EQ(view->header()->sectionViewportPosition(2), 40 + 120);
        EXPECT_EQ(view->header()->length(), view->viewport()->width());
    }
}

// A refill of the rows leaves the header as it was: nothing measured or
// painted again. New captions, a caption that takes two lines or a column
// more, are measured and shown.
TEST_F(QueryListModelTest, ARefillLeavesTheHeaderAloneAndNewCaptionsShow) {
    // Counts the captions measured.
    struct Measuring : QProxyStyle {
        int captions = 0;
        QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                               const QWidget* widget) const override {
            if (type == CT_HeaderSection)
                ++const_cast<Measuring*>(this)->captions;
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        }
    };
    Measuring measuring;   // outlives the view
    ui::QueryListModel model;
    ui::PagedTreeView view;
    view.header()->setStyle(&measuring);
    view.setModel(&model);
    view.resize(500, 300);
    open(model);
    view.show();
    settle();
    QHeaderView* header = view.header();
    const int oneLine = header->height();
    // What the screen shows of the header is what it draws now: nothing stale.
    const auto shownAsDrawn = [&] {
        const QImage shown = view.grab().toImage();
        const QImage drawn = header->grab().toImage().convertToFormat(shown.format());
        return shown.copy(QRect(header->mapTo(&view, QPoint(0, 0)), header->size())) == drawn;
    };
    PaintCounter counter(header->viewport());

    measuring.captions = 0;
    model.setQuery(*database, "SELECT BookID, Title, Shelf FROM Book WHERE SessionID = ? AND Title >= 'title 1'", {1},
                   "BookID", {{"Title"}});
    settle();
    EXPECT_EQ(counter.paints, 0) << "the same captions";
    EXPECT_EQ(measuring.captions, 0);
    EXPECT_EQ(header->height(), oneLine);

    struct Case {
        const char* what;
        QList<ui::ListColumn> columns;
        bool taller;
    };
    const Case cases[] = {
        {"a caption of two lines", {{"ID", "BookID", 1}, {"Title\nof the copy", "Title", 3000}, {"Shelf", "Shelf", 500}}, true},
        {"a column more", {{"ID", "BookID", 1}, {"Title", "Title", 3000}, {"Shelf", "Shelf", 500}, {"Again", "Shelf", 500}}, false},
        {"a caption renamed", {{"ID", "BookID", 1}, {"Name", "Title", 3000}, {"Shelf", "Shelf", 500}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        counter.paints = 0;
        model.setColumns(c.columns);
        model.setQuery(*database, "SELECT BookID, Title, Shelf FROM Book WHERE SessionID = ?", {1}, "BookID", {{"Title"}});
        settle();
        EXPECT_GE(counter.paints, 1);
        EXPECT_EQ(header->count(), c.columns.size());
        EXPECT_EQ(header->height() > oneLine, c.taller);
        EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), c.columns[1].header);
        EXPECT_TRUE(shownAsDrawn());
    }
}

// A list's rows are as high as a line of its font, whatever its first row
// holds; the columns' widths are still measured from what the cells hold.
TEST_F(QueryListModelTest, RowsAreAsHighAsALineWhateverTheFirstRowHolds) {
    ui::QueryListModel model;
    ui::PagedTreeView view;
    view.setUniformRowHeights(true);
    view.setModel(&model);
    view.resize(500, 300);
    open(model, {});   // by key
    view.show();
    settle();
    const int line = view.visualRect(model.index(0, 0)).height();
    const int barRange = view.verticalScrollBar()->maximum();
    const QString longTitle = "A title of many words that runs on and on";
    database->execute("INSERT INTO Book VALUES (0, ?, 1, 1)", {QString("A title\nof two lines")});
    database->execute("UPDATE Book SET Title = ? WHERE BookID = 1", {longTitle});
    open(model, {});
    settle();
    ASSERT_EQ(model.keyAt(0), 0) << "the first row holds two lines";
    EXPECT_EQ(view.visualRect(model.index(0, 0)).height(), line);
    EXPECT_EQ(view.visualRect(model.index(5, 0)).height(), line);
    EXPECT_EQ(view.verticalScrollBar()->maximum(), barRange);
    EXPECT_GT(view.sizeHintForColumn(1), view.fontMetrics().horizontalAdvance(longTitle));
    view.resizeColumnToContents(1);
    EXPECT_GT(view.columnWidth(1), view.fontMetrics().horizontalAdvance(longTitle));
}
