/*
 * Tests the books list screen against the test database: its sort orders, the two search boxes
 * with the count and cost totals they drive, the status line of a chosen copy, the printed list,
 * and what a failing query leaves. TotalsRead hooks SQLite's statement trace on the main
 * connection for as long as it lives. It keeps the text of each statement that mentions VAL(Cost),
 * so a test can tell whether the totals were counted through the words_Book index. BooksListTest
 * adds small helpers to find boxes, press OK and click a row. A test that checks
 * TotalsRead::last() must create the watcher before the typing it judges.
 */
#include "ListFixture.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "registers/BooksListQuery.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/ProgramFolder.h"
#include "support/Pictures.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTreeView>

#include <sqlite3.h>

#include <memory>

namespace {
// The screen's registered name, shared by every open() below.
const QString BooksList = QStringLiteral("frmBooksList");

// The statements that count the totals, as this desk's connection runs them
// while it lives.
class TotalsRead {
public:
    // Registers seen with this object as its context; SQLite keeps one statement trace per
    // connection, so a later registration replaces this one.
    TotalsRead() {
        sqlite3_trace_v2(db::sqliteHandle(core::mainDb().connection()), SQLITE_TRACE_STMT, &TotalsRead::seen, this);
    }
    // A zero mask and null callback unhook the trace; this must run before the object goes, since
    // the callback writes into read_.
    ~TotalsRead() { sqlite3_trace_v2(db::sqliteHandle(core::mainDb().connection()), 0, nullptr, nullptr); }
    // Copying is refused because a copy's destructor would unhook the trace the original still
    // relies on.
    TotalsRead(const TotalsRead&) = delete;
    TotalsRead& operator=(const TotalsRead&) = delete;
    // The last of them; empty before the first.
    QByteArray last() const { return read_.isEmpty() ? QByteArray() : read_.last(); }

private:
    // Called as each statement starts on the main connection.
    static int seen(unsigned, void* self, void* statement, void*) {
        // sqlite3_sql gives the statement's prepared text, so filters can be matched on the SQL as
        // written.
        const QByteArray sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        // Only the totals statement sums VAL(Cost), so this filter drops the list's own select and
        // any other statement.
        if (sql.contains("VAL(Cost)"))
            static_cast<TotalsRead*>(self)->read_.append(sql);
        return 0;
    }
    // Every matching statement in the order it ran; last() reads only the final one.
    QByteArrayList read_;
};
}

class BooksListTest : public ListScreenTest {
protected:
    QLineEdit* box(QWidget* s, const char* name) { return mustFind<QLineEdit>(s, name); }
    QComboBox* combo(QWidget* s, const char* name) { return mustFind<QComboBox>(s, name); }
    void ok(QWidget* s) { mustFind<QPushButton>(s, "cmdOK")->click(); }
    // Clicks the centre of the row's title cell (column 3) so the view selects that row the way a
    // user's click would.
    void clickRow(QWidget* s, int row) {
        QTreeView* lv = list(s);
        const QRect r = lv->visualRect(lv->model()->index(row, 3));
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, r.center());
    }
    // The status label under the list, which the status tests read after each click or key.
    QString status(QWidget* s) { return mustFind<QLabel>(s, "lblStatus")->text(); }
};

// Opening the screen lists nothing and leaves the totals and status blank until OK is pressed;
// only the combos and headers are filled.
TEST_F(BooksListTest, OpensEmptyWithItsListsAndDefaults) {
    addBook();
    QWidget* s = open(BooksList);
    EXPECT_TRUE(column(s, 0).isEmpty());
    EXPECT_EQ(box(s, "txtNetFees")->text(), "");
    EXPECT_EQ(status(s), "");
    // Fourteen sort orders, with accession-then-title chosen first; the first search box offers
    // eleven columns.
    EXPECT_EQ(combo(s, "cboSort")->count(), 14);
    EXPECT_EQ(combo(s, "cboSort")->currentText(), "AccessionNo >> Title");
    EXPECT_EQ(combo(s, "cboSearch")->currentText(), "AccessionNo");
    EXPECT_EQ(combo(s, "cboSearch1")->currentText(), "Title");
    EXPECT_EQ(combo(s, "cboSearch")->count(), 11);
    EXPECT_EQ(list(s)->model()->columnCount(), 26);
    EXPECT_EQ(mustFind<QPushButton>(s, "cmdPrint")->text(), "&Print List");
    EXPECT_TRUE(responder->boxes.isEmpty());
}

// Each case picks a sort position and lists the four copies of this session by title. Teak belongs
// to session 2 and never appears.
TEST_F(BooksListTest, SortOrders) {
    addBook({{"AccessionNo", "9"}, {"Title", "Banyan"}, {"OT12", "Zoo"}, {"OT15", "Ref"}, {"OT16", "Arts"}});
    addBook({{"AccessionNo", "10"}, {"Title", "Acacia"}, {"OT12", "Art"}, {"OT15", "Gen"}, {"OT16", "Science"}});
    addBook({{"AccessionNo", "2"}, {"Title", "Cedar"}, {"OT12", "Maths"}, {"OT15", "Aux"}, {"OT16", "Commerce"}});
    addBook({{"AccessionNo", "10"}, {"Title", "Aardvark"}, {"OT12", "Bio"}, {"OT15", "Zed"}, {"OT16", "Other"}});
    addBook({{"AccessionNo", "1"}, {"Title", "Teak"}, {"SessionID", 2}});   // another session
    QWidget* s = open(BooksList);
    struct Case {
        int position;
        QStringList titles;
    };
    const Case cases[] = {
        {0, {"Aardvark", "Acacia", "Cedar", "Banyan"}},   // text: 10 before 2 before 9
        {1, {"Cedar", "Banyan", "Aardvark", "Acacia"}},   // numbers: 2, 9, 10
        {2, {"Cedar", "Banyan", "Acacia", "Aardvark"}},   // numbers, ties by entry
        {4, {"Aardvark", "Acacia", "Banyan", "Cedar"}},
        {10, {"Acacia", "Aardvark", "Cedar", "Banyan"}},  // Topic
        {12, {"Cedar", "Acacia", "Banyan", "Aardvark"}},  // Category
        {13, {"Banyan", "Cedar", "Aardvark", "Acacia"}},  // Stream
    };
    // The same screen is reused for each case: each OK refills the list in the chosen order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        combo(s, "cboSort")->setCurrentIndex(c.position);
        ok(s);
        EXPECT_EQ(column(s, 3), c.titles);
    }
}

// The Options row's OT4 names both the list's column 2 header and item 10 of the first search
// combo. A null caption still heads the column "ISBN" while the combo item stays empty. A caption
// equal to "Topic" turns item 10 into a topic filter: "978" then finds copy 2 by its topic, not by
// its ISBN.
TEST_F(BooksListTest, IsbnCaptionNamesTheColumnAndItsFilterEntry) {
    addBook({{"AccessionNo", "1"}, {"OT13", "978-1"}, {"OT12", "Birds"}});
    addBook({{"AccessionNo", "2"}, {"OT13", "978-2"}, {"OT12", "978 Topic"}});
    struct Case {
        QVariant caption;
        bool deleteRow;
        QString header;
        QString typed;
        QStringList want;
    };
    const Case cases[] = {
        {QVariant(), false, "ISBN", "978-2", {"2"}},
        {QStringLiteral("ISBN No."), false, "ISBN No.", "978-1", {"1"}},
        {QStringLiteral("Topic"), false, "Topic", "978", {"2"}},   // "Topic" filters the topic
        {QString(), true, "ISBN", "978-1", {"1"}},   // no settings row: no caption, and no error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header.toStdString() + " " + c.typed.toStdString());
        // Boxes from the previous case are cleared so each case's no-box check stands alone.
        responder->clear();
        // The caption is changed before open(), so the screen opens after its Options change.
        if (c.deleteRow)
            core::mainDb().execute("DELETE FROM Options");
        else
            core::mainDb().execute("UPDATE Options SET OT4 = ?", {c.caption});
        QWidget* s = open(BooksList);
        EXPECT_EQ(list(s)->model()->headerData(2, Qt::Horizontal).toString(), c.header);
        QComboBox* first = combo(s, "cboSearch");
        EXPECT_EQ(first->itemText(10), c.caption.toString());
        first->setCurrentIndex(10);
        box(s, "txtSearch")->setText(c.typed);
        EXPECT_EQ(column(s, 1), c.want);
        EXPECT_TRUE(responder->boxes.isEmpty());
        // The screen is closed and events settled before the next case changes Options again.
        mustFind<QPushButton>(s, "cmdClose")->click();
        settle();
    }
}

// Three copies of this session are listed and Drama from session 2 is left out; the totals follow
// each filter as it is typed.
TEST_F(BooksListTest, FiltersCountsAndTotals) {
    // The apostrophe in the title is searched for through the second box below.
    addBook({{"AccessionNo", "1"}, {"Title", "O'Neil's Atlas"}, {"Cost", 150.0}, {"OT12", QVariant()}});
    addBook({{"AccessionNo", "12"}, {"Title", "Botany"}, {"Cost", 250.5}, {"OT12", "Plants"}});
    addBook({{"AccessionNo", "123"}, {"Title", "Chemistry"}, {"Cost", QVariant()}, {"OT12", "Plants"}});
    addBook({{"AccessionNo", "7"}, {"Title", "Drama"}, {"Cost", 9.0}, {"SessionID", 2}});
    QWidget* s = open(BooksList);
    ok(s);
    EXPECT_EQ(column(s, 1), (QStringList{"1", "12", "123"}));   // the Null topic stays listed
    // txtNetFees holds the count and txtV1 the cost sum: 150 + 250.5 = 400.5, with the null cost
    // adding nothing.
    EXPECT_EQ(box(s, "txtNetFees")->text(), "3");
    EXPECT_EQ(box(s, "txtV1")->text(), "400.5");
    QLineEdit* first = box(s, "txtSearch");
    first->setFocus();
    // Typing "1" matches every accession number that starts with 1, so all three stay.
    QTest::keyClick(first, '1');
    EXPECT_EQ(column(s, 1).size(), 3);
    // "12" keeps 12 and 123; their total is 250.5 because 123's cost is null.
    QTest::keyClick(first, '2');
    EXPECT_EQ(column(s, 1), (QStringList{"12", "123"}));
    EXPECT_EQ(box(s, "txtV1")->text(), "250.5");
    EXPECT_EQ(box(s, "txtNetFees")->text(), "2");
    first->clear();
    // The second search box matches on Title by default, and the quote in "O'N" must find O'Neil's
    // Atlas without any error box.
    box(s, "txtSearch1")->setText("O'N");
    EXPECT_EQ(column(s, 1), QStringList{"1"});
    // With the first box cleared, the second box switched to Topic and "Pl" finds both copies
    // whose topic is Plants.
    combo(s, "cboSearch1")->setCurrentText("Topic");
    box(s, "txtSearch1")->setText("Pl");
    EXPECT_EQ(column(s, 1), (QStringList{"12", "123"}));
    // Column 14 is the cost, and a null cost shows as an empty cell.
    EXPECT_EQ(column(s, 14), (QStringList{"250.5", ""}));
    EXPECT_TRUE(responder->boxes.isEmpty());
}

// A cost kept as text counts as its leading number, read as VAL reads it.
TEST_F(BooksListTest, TheTotalReadsACostKeptAsTextAsItsNumber) {
    // Seven copies are counted whatever their cost. "&H10" reads as 16 and "1 2 ab" as 12, with
    // the blank skipped. "none", the empty text and null each add nothing.
    addBook({{"AccessionNo", "1"}, {"Title", "Atlas"}, {"Cost", 150.25}});
    addBook({{"AccessionNo", "2"}, {"Title", "Botany"}, {"Cost", 7}});
    addBook({{"AccessionNo", "3"}, {"Title", "Chemistry"}, {"Cost", "&H10"}});
    addBook({{"AccessionNo", "4"}, {"Title", "Drama"}, {"Cost", "1 2 ab"}});
    addBook({{"AccessionNo", "5"}, {"Title", "Ecology"}, {"Cost", "none"}});
    addBook({{"AccessionNo", "6"}, {"Title", "Fables"}, {"Cost", ""}});
    addBook({{"AccessionNo", "7"}, {"Title", "Geology"}, {"Cost", QVariant()}});
    QWidget* s = open(BooksList);
    ok(s);
    EXPECT_EQ(box(s, "txtNetFees")->text(), "7");
    EXPECT_EQ(box(s, "txtV1")->text(), "185.25");   // 150.25 + 7 + 16 + 12
}

// A word anywhere in the title reads every copy once: the keys typed next
// are counted in memory, with no statement. Each change to the file is
// counted as it stands: this desk's, another desk's, and one inside a
// transaction, before and after it is undone.
TEST_F(BooksListTest, TheTotalsOfAWordAnywhereFollowEveryChange) {
    // "*" before the word matches it anywhere in the title, regardless of case. "*his" takes
    // copies 1, 2 and 3: 100 + 20.5 + 12 = 132.5, with "12 rupees" read as 12. Copy 5 is of
    // another session, and Chemistry holds no "his".
    addBook({{"AccessionNo", "1"}, {"Title", "A History of India"}, {"Cost", 100.0}, {"Author", "Rao"}});
    addBook({{"AccessionNo", "2"}, {"Title", "World HISTORY"}, {"Cost", 20.5}, {"Author", "Roy"}});
    addBook({{"AccessionNo", "3"}, {"Title", "Histology"}, {"Cost", "12 rupees"}, {"Author", "Rao"}});
    addBook({{"AccessionNo", "4"}, {"Title", "Chemistry"}, {"Cost", 7.0}});
    addBook({{"AccessionNo", "5"}, {"Title", "History Again"}, {"Cost", 9.0}, {"SessionID", Session + 1}});
    QWidget* s = open(BooksList);
    combo(s, "cboSearch")->setCurrentText("Title");
    QLineEdit* first = box(s, "txtSearch");
    const auto totals = [&] { return box(s, "txtNetFees")->text() + " " + box(s, "txtV1")->text(); };
    first->setFocus();
    QTest::keyClicks(first, "*his");
    EXPECT_EQ(totals(), "3 132.5");
    EXPECT_EQ(column(s, 1), (QStringList{"1", "2", "3"}));

    // The trace starts only after the first count, so last() reflects the statements run for the
    // keys typed from here on.
    auto totalsRead = std::make_unique<TotalsRead>();
    // "*histor" drops Histology: 100 + 20.5 = 120.5 over two copies.
    QTest::keyClicks(first, "tor");
    EXPECT_EQ(totals(), "2 120.5");
    EXPECT_TRUE(totalsRead->last().contains("words_Book")) << "counted through the word index";
    // An unclosed "[" matches nothing, giving a count and total of zero rather than an error.
    first->setText("*h[");
    EXPECT_EQ(totals(), "0 0");
    // "*h[i]" is again "hi" anywhere, so the first three copies return.
    QTest::keyClicks(first, "i]");   // the "[" closes into a set
    EXPECT_EQ(totals(), "3 132.5");
    // Upper case gives the same three copies.
    first->setText("*HIS");
    EXPECT_EQ(totals(), "3 132.5");
    EXPECT_TRUE(totalsRead->last().contains("words_Book"));
    // Destroying the watcher unhooks the trace before the checks that follow.
    totalsRead.reset();
    combo(s, "cboSearch1")->setCurrentText("Author");
    // "r*a" in the author keeps Rao's copies 1 and 3: 100 + 12 = 112; Roy's copy is dropped.
    box(s, "txtSearch1")->setText("r*a");
    EXPECT_EQ(totals(), "2 112") << "a second column";
    // Clearing the second box leaves only the title filter for the change checks below.
    box(s, "txtSearch1")->clear();

    // Copy 2's cost becomes 50, so the next OK must total 100 + 50 + 12 = 162.
    core::mainDb().execute("UPDATE Book SET Cost = 50 WHERE AccessionNo = '2'");
    ok(s);
    EXPECT_EQ(totals(), "3 162") << "this desk's change";
    {
        // A second named connection to the same file stands for another desk writing behind this
        // screen's back.
        QSqlDatabase desk = QSqlDatabase::addDatabase("QSQLITE", "another desk");
        desk.setDatabaseName(core::mainDb().path());
        ASSERT_TRUE(desk.open());
        db::registerSqlFunctions(desk);
        QSqlQuery insert(desk);
        EXPECT_TRUE(insert.exec(QStringLiteral("INSERT INTO Book (AccessionNo, Title, Cost, SessionID) "
                                               "VALUES ('6', 'Natural History', 1.5, %1)")
                                    .arg(Session)))
            << insert.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase("another desk");
    ok(s);
    // The other desk's copy adds 1.5 and one to the count: 163.5 over four copies.
    EXPECT_EQ(totals(), "4 163.5") << "another desk's change";
    EXPECT_EQ(column(s, 1), (QStringList{"1", "2", "3", "6"})) << "another desk's copy listed";
    {
        // db::Transaction is never committed here, so the delete is undone when the block ends.
        db::Transaction undone(core::mainDb());
        core::mainDb().execute("DELETE FROM Book WHERE AccessionNo = '1'");
        ok(s);
        // Inside the transaction copy 1 is gone: 163.5 − 100 = 63.5 over three copies.
        EXPECT_EQ(totals(), "3 63.5") << "within a transaction";
    }
    // After the undo, the totals must come back to four copies and 163.5.
    ok(s);
    EXPECT_EQ(totals(), "4 163.5") << "the transaction undone";
    EXPECT_TRUE(responder->boxes.isEmpty());
    savePicture(s, "books-list-word-anywhere");
}

// The copies kept in memory for a word anywhere answer only for their own
// columns and session: the same word moved to another column, or the same
// filters in another session, are counted afresh, not among what the last
// count found.
// The totals of a word most copies hold read the copies as stored; those of
// a word few hold read the copies the word index names. Both count alike.
TEST_F(BooksListTest, AWordsTotalsReadWhatCostsLeast) {
    // Eighty titles hold "History" and twenty hold "Tales", each copy costing 2.
    for (int i = 0; i < 100; ++i)
        addBook({{"AccessionNo", QString::number(i + 1)},
                 {"Title", i < 80 ? QString("World History %1").arg(i) : QString("Other Tales %1").arg(i)},
                 {"Cost", 2.0}});
    QWidget* s = open(BooksList);
    combo(s, "cboSearch")->setCurrentText("Title");
    const auto totals = [&] { return box(s, "txtNetFees")->text() + " " + box(s, "txtV1")->text(); };
    const TotalsRead totalsRead;
    box(s, "txtSearch")->setText("*histor");
    // 80 × 2 = 160; the totals statement for a word in most copies reads the copies directly, not
    // words_Book.
    EXPECT_EQ(totals(), "80 160");
    ASSERT_FALSE(totalsRead.last().isEmpty());
    EXPECT_FALSE(totalsRead.last().contains("words_Book")) << "most copies hold it";
    box(s, "txtSearch")->setText("*tales");
    // 20 × 2 = 40; a word few copies hold is counted through words_Book.
    EXPECT_EQ(totals(), "20 40");
    EXPECT_TRUE(totalsRead.last().contains("words_Book")) << "few copies hold it";
}

TEST_F(BooksListTest, AWordsTotalsAnswerOnlyForTheirColumnAndSession) {
    // Three copies are in this session, and copy 4 is in the next session.
    addBook({{"AccessionNo", "1"}, {"Title", "Drama"}, {"Author", "Verma"}, {"Cost", 10.0}});
    addBook({{"AccessionNo", "2"}, {"Title", "Botany"}, {"Author", "Rao"}, {"Cost", 20.0}});
    addBook({{"AccessionNo", "3"}, {"Title", "Grammar"}, {"Author", "Mehra"}, {"Cost", 40.0}});
    addBook({{"AccessionNo", "4"}, {"Title", "Drama Again"}, {"Author", "Rao"}, {"Cost", 80.0}, {"SessionID", Session + 1}});
    QWidget* s = open(BooksList);
    const auto totals = [&] { return box(s, "txtNetFees")->text() + " " + box(s, "txtV1")->text(); };
    combo(s, "cboSearch")->setCurrentText("Title");
    combo(s, "cboSearch1")->setCurrentText("Author");
    // "*a" in Author and "*ra" in Title keep Drama (Verma) and Grammar (Mehra): 10 + 40 = 50.
    // Botany has no "ra" in its title.
    box(s, "txtSearch1")->setText("*a");
    box(s, "txtSearch")->setText("*ra");
    EXPECT_EQ(totals(), "2 50");   // Drama, Grammar
    // Now both boxes search Author: "*ra" and "*a" keep Rao and Mehra, copies 2 and 3: 20 + 40 =
    // 60, not the earlier 50.
    combo(s, "cboSearch")->setCurrentText("Author");
    ok(s);
    EXPECT_EQ(column(s, 1), (QStringList{"2", "3"}));
    EXPECT_EQ(totals(), "2 60") << "the same word in the author";

    // Switching the session leaves only copy 4, which also passes both author filters: one copy
    // costing 80.
    core::CurrentSessionID = Session + 1;   // as a change of session leaves it
    ok(s);
    EXPECT_EQ(column(s, 1), QStringList{"4"});
    EXPECT_EQ(totals(), "1 80") << "the other session's copies";
    EXPECT_TRUE(responder->boxes.isEmpty());
}

// Stars alone find every copy with a title, as an empty box finds every
// copy: the list walks its order's index for either, and never reads the
// titles' index to sort the whole session.
TEST_F(BooksListTest, StarsAloneWalkTheOrderAsAnEmptyBoxDoes) {
    // A file whose statistics say that every copy is of the one session.
    for (int i = 0; i < 300; ++i)
        addBook({{"AccessionNo", QString::number(i)}, {"Title", QString("Title %1").arg(i % 97)}});
    // ANALYZE records statistics for the planner, so the plans compared below are the ones a large
    // file would get.
    core::mainDb().execute("ANALYZE");
    // The ORDER BY for each of the first four sort positions, matched by index.
    const QString orders[] = {"AccessionNo, Title, BookID", "AccNum, Title, BookID", "AccNum, BookID", "AccessionNo, BookID"};
    for (int position = 0; position < 4; ++position) {
        SCOPED_TRACE(position);
        // Builds the list's statement for the given title text through booksStatement and returns
        // the detail column (3) of each EXPLAIN QUERY PLAN step.
        const auto plan = [&](const QString& text) {
            const ui::ListStatement st = registers::booksStatement(Session, {"Title", text}, {"Author", ""}, "ISBN",
                                                                   &core::mainDb(), position);
            QSqlQuery q = core::mainDb().query("EXPLAIN QUERY PLAN " + st.select + " ORDER BY " + orders[position] +
                                                   " LIMIT 64",
                                               st.params);
            QStringList steps;
            while (q.next())
                steps << q.value(3).toString();
            return steps;
        };
        // "*" and "**" must be planned exactly as an empty box is, step for step.
        EXPECT_EQ(plan("*"), plan(""));
        EXPECT_EQ(plan("**"), plan(""));
    }
}

// After Select All, each row filled by OK is ticked, and clicking Select All again unticks them.
TEST_F(BooksListTest, SelectAllChecksEveryRowOfEachFill) {
    for (int i = 1; i <= 3; ++i)
        addBook({{"AccessionNo", QString::number(i)}});
    QWidget* s = open(BooksList);
    auto* all = mustFind<QCheckBox>(s, "chkSelectAll");
    all->click();
    ok(s);
    QAbstractItemModel* m = list(s)->model();
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(m->index(r, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    all->click();
    EXPECT_EQ(m->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

// Copies 1 to 3 read "Available" whether their status is null, empty or Available. Copy 4 is due
// 14 days after 05-03-2012, on 19-03-2012. Copy 5's voucher is gone, so its line has no due date.
TEST_F(BooksListTest, StatusLines) {
    const qint64 group = addGroup("X-A", 14);
    const qint64 card = addCard({{"CardNo", 77}, {"Name", "Asha"}, {"GroupID", group}});
    // Group 999 does not exist, so copy 6's loan cannot find its group.
    const qint64 gone = addCard({{"CardNo", 78}, {"Name", "Ravi"}, {"GroupID", 999}});
    addVoucher(5, "Issue", QDate(2012, 3, 5), 1);
    addVoucher(6, "Issue", QDate(2012, 3, 6), 2);
    auto issued = [](const char* acc, qint64 cardId, qint64 cardNo, const char* name, qint64 voucher) {
        return QVariantMap{{"AccessionNo", acc}, {"Status", "Issue"}, {"CardID", cardId}, {"CardNo", cardNo},
                           {"Name", name}, {"IssueDate", "05-03-2012"}, {"IssueID", voucher}};
    };
    addBook({{"AccessionNo", "1"}, {"Status", QVariant()}});
    addBook({{"AccessionNo", "2"}, {"Status", ""}});
    addBook({{"AccessionNo", "3"}, {"Status", "Available"}});
    addBook(issued("4", card, 77, "Asha", 5));
    addBook(issued("5", card, 77, "Asha", 99));   // its voucher is gone
    addBook(issued("6", gone, 78, "Ravi", 6));    // the card's group is gone
    addBook({{"AccessionNo", "7"}, {"Status", "Lost"}});
    // A group without loan days counts none: due on the day of issue.
    const qint64 noDays = addGroup("X-B", 0);
    // MaxDays is set to null after addGroup, so this group has no loan days at all and its copy is
    // due on its issue day.
    core::mainDb().execute("UPDATE Group1 SET MaxDays = NULL WHERE GroupID = ?", {noDays});
    const qint64 free = addCard({{"CardNo", 79}, {"Name", "Mira"}, {"GroupID", noDays}});
    addVoucher(7, "Issue", QDate(2012, 3, 5), 3);
    addBook(issued("8", free, 79, "Mira", 7));
    QWidget* s = open(BooksList);
    ok(s);
    // A loan whose card's group is gone tells it in the error box, and another
    // status leaves the line as it was, as does the box.
    const QString noDue = "Issued to Card No. : 77 Asha (On 05-03-2012)";
    const QStringList want = {"Available", "Available", "Available",
                              "Issued to Card No. : 77 Asha (On 05-03-2012) (Due On = 19-03-2012)",
                              noDue, noDue, noDue, "Issued to Card No. : 79 Mira (On 05-03-2012) (Due On = 05-03-2012)"};
    for (int r = 0; r < want.size(); ++r) {
        SCOPED_TRACE(r);
        // Rows are clicked in order, so a row that leaves the line unchanged shows the previous
        // row's text.
        clickRow(s, r);
        EXPECT_EQ(status(s), want[r]);
        // Only row 5, whose card's group is gone, raises a box, and exactly one.
        EXPECT_EQ(responder->boxes.size(), r == 5 ? 1 : 0);
        if (r == 5) {
            EXPECT_TRUE(responder->last().text.startsWith("Error No. : 3021"));
            EXPECT_TRUE(responder->last().text.endsWith(". ")) << "the variant with the closing blank";
        }
        // Boxes are cleared after each row so every row's count starts at zero.
        responder->clear();
    }
    // The arrow keys update the line at each key release.
    QTreeView* lv = list(s);
    // Starting from row 3, Up shows row 2's line and Down brings back row 3's.
    lv->setCurrentIndex(lv->model()->index(3, 0));
    QTest::keyClick(lv, Qt::Key_Up);
    EXPECT_EQ(status(s), "Available");
    QTest::keyClick(lv, Qt::Key_Down);
    EXPECT_EQ(status(s), want[3]);
    // Double-clicking the status line shows its full text in a box.
    QTest::mouseDClick(mustFind<QLabel>(s, "lblStatus"), Qt::LeftButton);
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_EQ(responder->last().text, want[3]);
    EXPECT_EQ(responder->last().title, "Tomevale");
}

TEST_F(BooksListTest, ALargeBookIdShowsItsStatusAndOpens) {
    // The copy is inserted directly to give it BookID 70000.
    core::mainDb().execute("INSERT INTO Book (BookID, AccessionNo, Title, Status, SessionID) VALUES (70000, '5', 'Big', 'Available', ?)",
                           {Session});
    QWidget* s = open(BooksList);
    ok(s);
    clickRow(s, 0);
    EXPECT_EQ(status(s), "Available");
    QTreeView* lv = list(s);
    const QPoint at = lv->visualRect(lv->model()->index(0, 3)).center();
    QTest::mouseDClick(lv->viewport(), Qt::LeftButton, {}, at);
    // The double-click opens frmBook keyed by that same BookID.
    EXPECT_EQ(opened, QStringList{"frmBook:70000"});
    EXPECT_TRUE(responder->boxes.isEmpty());
}

// The printed rows follow the list's title sort (Ant, Moth, Zebra). The tick on row 2 has no
// effect on which copies are printed.
TEST_F(BooksListTest, APrintedListFollowsTheSortAndIgnoresTheChecks) {
    core::mainDb().execute("UPDATE Company SET CompanyName = 'Lakeside Library'");
    core::mainDb().execute("UPDATE Options SET OT4 = 'ISBN No.'");
    addBook({{"AccessionNo", "9"}, {"Title", "Zebra"}, {"OT13", "978-9"}, {"OT18", "C-9"}, {"Cost", 5.0}});
    addBook({{"AccessionNo", "10"}, {"Title", "Ant"}, {"OT13", "978-10"}, {"Cost", 7.5}});
    addBook({{"AccessionNo", "11"}, {"Title", "Moth"}});
    QWidget* s = open(BooksList);
    combo(s, "cboSort")->setCurrentIndex(4);   // Title
    ok(s);
    list(s)->model()->setData(list(s)->model()->index(2, 0), Qt::Checked, Qt::CheckStateRole);
    // Without the report file (a library removed it): copy A and report 29.
    const QString shipped = sys::programFile("Books List.rpt");
    // Hiding the report file sends the print down the path that opens frmCRViewer:29. The file is
    // renamed back before the second print.
    ASSERT_TRUE(QFile::rename(shipped, shipped + ".away"));
    mustFind<QPushButton>(s, "cmdPrint")->click();
    QList<QVariantMap> rows = printed();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].value("N1").toInt(), 1);
    EXPECT_EQ(rows[0].value("T2").toString(), "Ant");
    EXPECT_EQ(rows[0].value("T1").toString(), "10");
    EXPECT_EQ(rows[0].value("T20").toString(), "978-10");
    EXPECT_EQ(rows[0].value("T13").toString(), "7.5");
    EXPECT_EQ(rows[2].value("T27").toString(), "C-9");
    EXPECT_EQ(rows[2].value("N1").toInt(), 3);
    // Rows 0 and 2 are checked for content, and row 1 for the shared fields.
    EXPECT_EQ(rows[1].value("T25").toString(), "3");
    EXPECT_EQ(rows[1].value("T26").toString(), "22.5");
    EXPECT_EQ(rows[1].value("c1").toString(), "Lakeside Library");
    EXPECT_EQ(opened, QStringList{"frmCRViewer:29"});

    // With the file beside the program, as shipped: copy B, and copy A as it was.
    opened.clear();
    core::ReportNo = 0;
    ASSERT_TRUE(QFile::rename(shipped + ".away", shipped));
    // Sorting accession numbers as numbers puts copy 9 first in the file-based rows.
    combo(s, "cboSort")->setCurrentIndex(1);   // accession number as a number
    ok(s);
    mustFind<QPushButton>(s, "cmdPrint")->click();
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("\n").toStdString();
    const QList<QVariantMap> fileRows = printed("companies");
    ASSERT_EQ(fileRows.size(), 3);
    EXPECT_EQ(fileRows[0].value("T1").toString(), "9");
    EXPECT_EQ(fileRows[0].value("c1").toString(), "Lakeside Library");
    // The rows from the first print are still there, with Ant first, while ReportNo stays 0.
    EXPECT_EQ(printed().size(), 3);
    EXPECT_EQ(printed()[0].value("T2").toString(), "Ant");
    EXPECT_EQ(core::ReportNo, 0);
}

TEST_F(BooksListTest, ARefusedQueryEmptiesTheListAndTotalsWithOneBox) {
    addBook({{"Cost", 4.0}});
    QWidget* s = open(BooksList);
    ok(s);
    ASSERT_EQ(box(s, "txtNetFees")->text(), "1");
    // Renaming the Book table makes the next fill fail. The list must empty, both totals must read
    // 0, and exactly one box must be raised.
    core::mainDb().execute("ALTER TABLE Book RENAME TO BookGone");
    ok(s);
    EXPECT_TRUE(column(s, 0).isEmpty());
    EXPECT_EQ(box(s, "txtNetFees")->text(), "0");
    EXPECT_EQ(box(s, "txtV1")->text(), "0");
    EXPECT_EQ(responder->boxes.size(), 1);
}
