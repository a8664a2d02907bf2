/*
 * Tests for the book issue and receipt registers, driven through their screens. Each test seeds
 * vouchers and books with the fixture's addVoucher and addBook. It opens a register with open,
 * which reuses one shared window, or openNew, which makes a fresh one. It then sets a range or
 * types into the search boxes and reads the listed VoucherIDs from column 0. Some tests also build
 * registers::registerStatement with and without the database, and compare the query plan and rows
 * with the plain walk. Others count paint events through an application-wide event filter. The
 * fixture's responder records message boxes, and most tests end by checking that none was shown.
 */
#include "ListFixture.h"
#include "support/Pictures.h"
#include "support/SecondDesk.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/db/Database.h"
#include "registers/RegisterQuery.h"
#include "platform/ui/ScreenRegistry.h"
#include "support/Pictures.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTest>
#include <QTreeView>

namespace {
const QString Issue = QStringLiteral("Issue");
const QString Receipt = QStringLiteral("Receipt");
const QString IssueRegister = QStringLiteral("frmBookIssueRegister");
const QString ReceiptRegister = QStringLiteral("frmBookReceiptRegister");
// Every test date falls in the same year, so d(3, 2) is 2 March 2026 and is shown as 02-03-2026.
QDate d(int month, int day) { return QDate(2026, month, day); }
}

class RegisterTest : public ListScreenTest {
protected:
    // Sets both ends directly rather than by typing; the list does not follow until ok() reruns
    // the query.
    void setRange(QWidget* s, const QDate& from, const QDate& to) {
        mustFind<QDateEdit>(s, "dtpFromDate")->setDate(from);
        mustFind<QDateEdit>(s, "dtpToDate")->setDate(to);
    }
    void ok(QWidget* s) { mustFind<QPushButton>(s, "cmdOK")->click(); }
    // Column 0 is VoucherID, as ColumnTextsOfBothRegisters checks through the headers.
    QStringList ids(QWidget* s) { return column(s, 0); }
    // The issue register's request from 1 January to `to` with a name and an accession number typed.
    static registers::RegisterRequest typed(const QString& name, const QString& accession, const QDate& to) {
        registers::RegisterRequest r;
        // Only vouchers of the fixture's session are listed; the cases below exclude vouchers
        // given SessionID 2 or Session + 1.
        r.sessionId = Session;
        r.from = d(1, 1);
        r.to = to;
        // Each pair is a column and the text typed for it, matching the defaults of cboSearch and
        // cboSearch1.
        r.first = {"Name", name};
        r.second = {"AccessionNo", accession};
        return r;
    }
    // Empties both boxes, then types a name and an accession number.
    void typeBoth(QWidget* s, const char* name, const char* accession) {
        // txtSearch filters by the first combo's column and txtSearch1 by the second's; each
        // keystroke refilters without OK.
        auto* nameBox = mustFind<QLineEdit>(s, "txtSearch");
        auto* accBox = mustFind<QLineEdit>(s, "txtSearch1");
        // Both boxes are emptied before typing, so the last case's text never stays in front of
        // the new one.
        accBox->clear();
        nameBox->clear();
        QTest::keyClicks(nameBox, name);
        QTest::keyClicks(accBox, accession);
    }
};

TEST_F(RegisterTest, OpensWithItsDefaultsAndListsOnActivation) {
    addVoucher(1, Issue, d(3, 2), 1);
    addVoucher(2, Issue, d(3, 4), 2);
    // The shared window lists as it is activated, so no OK is pressed before ids() is read.
    QWidget* s = open(IssueRegister);
    EXPECT_EQ(mustFind<QLabel>(s, "Label11")->text(), "BOOK ISSUE REGISTER");
    EXPECT_EQ(mustFind<QDateEdit>(s, "dtpFromDate")->date(), d(3, 2));   // the session's first voucher
    EXPECT_EQ(mustFind<QDateEdit>(s, "dtpToDate")->displayFormat(), "dd-MM-yyyy");
    EXPECT_EQ(mustFind<QComboBox>(s, "cboSearch")->currentText(), "Name");
    EXPECT_EQ(mustFind<QComboBox>(s, "cboSearch1")->currentText(), "AccessionNo");
    // The first combo offers seven columns to search by.
    EXPECT_EQ(mustFind<QComboBox>(s, "cboSearch")->count(), 7);
    EXPECT_TRUE(mustFind<QRadioButton>(s, "optBooksIssued")->isChecked());
    EXPECT_FALSE(mustFind<QCheckBox>(s, "chkPending")->isChecked());
    EXPECT_EQ(mustFind<QPushButton>(s, "cmdSMS")->text(), "&SMS");
    // The SMS frame stays hidden until cmdSMS is clicked.
    EXPECT_TRUE(mustFind<QWidget>(s, "fraSMS")->isHidden());
    mustFind<QPushButton>(s, "cmdSMS")->click();
    EXPECT_TRUE(mustFind<QWidget>(s, "fraSMS")->isVisible());
    EXPECT_EQ(ids(s), (QStringList{"1", "2"}));
    // Rows carry a check box and start unchecked; the print test checks a row through
    // CheckStateRole.
    EXPECT_EQ(list(s)->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(responder->boxes.isEmpty());
}

// The From shows the first voucher's date, a February; the day typed is listed from.
TEST_F(RegisterTest, TheRangeIsTheDaysTyped) {
    addVoucher(1, Issue, d(2, 10), 1);
    addVoucher(2, Issue, d(3, 31), 2);
    QWidget* s = open(IssueRegister);
    // Vouchers 3 and 4 are added after the window opens, so the From date still shows 10 February,
    // the first voucher's date at opening.
    addVoucher(3, Issue, d(1, 30), 3);
    addVoucher(4, Issue, d(1, 29), 4);
    auto* from = mustFind<QDateEdit>(s, "dtpFromDate");
    // The date edit needs focus for the typed keys to replace its text.
    from->setFocus();
    QTest::keyClicks(from, "31-02-2026");
    responder->clear();
    ok(s);
    // OK refuses a day that does not exist, with exactly one message, and lists nothing new.
    EXPECT_EQ(responder->texts(), QStringList{"31-02-2026 is not a valid date."});
    savePicture(s, "register-from-refused");
    from->setFocus();
    // 30 January admits voucher 3 (30 Jan) but not voucher 4 (29 Jan), so the From end is
    // inclusive.
    QTest::keyClicks(from, "30-01-2026");
    ok(s);
    EXPECT_EQ(from->date(), d(1, 30));
    QStringList listed = ids(s);
    // The rows are sorted before comparing, because only the set of rows is checked here.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"1", "2", "3"}));
}

// A list long enough for its scroll bar, filled as its window opens, is
// painted once: laid out before its first paint, not again after it. Opened
// before, as a person reopens it, the window is quick enough for a late
// layout to come after the paint.
TEST_F(RegisterTest, OpeningPaintsTheListOnce) {
    // The day 1 + i % 28 spreads the 60 vouchers over 1 to 28 March.
    for (int i = 1; i <= 60; ++i)
        addVoucher(i, Issue, d(3, 1 + i % 28), i);
    // Only paints of LV1's viewport are counted; paints of the header, the bars and other widgets
    // are ignored.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint && o->parent() && o->parent()->objectName() == QLatin1String("LV1") &&
                o == qobject_cast<QTreeView*>(o->parent())->viewport())
                ++paints;
            // Returning false lets every event through, so counting never changes what is drawn.
            return false;
        }
    } counter;
    // Two opens and closes come first, so the measured open is a reopen, the quicker case the
    // test's comment describes.
    for (int i = 0; i < 2; ++i) {
        ui::showScreen(IssueRegister);
        settle();
        ui::closeScreen(IssueRegister);
        settle();
    }
    // The filter is installed only around the third open, so the counts include nothing from
    // earlier windows.
    qApp->installEventFilter(&counter);
    QWidget* s = ui::showScreen(IssueRegister);
    // Five rounds of posted events and processing let any deferred layout and its repaint run
    // before counting stops.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    qApp->removeEventFilter(&counter);
    ASSERT_EQ(list(s)->model()->rowCount(), 60);
    EXPECT_EQ(counter.paints, 1);
}

// A keystroke that leaves the list as long repaints its rows, not its scroll
// bars, which neither moved nor changed; a bar that shows again is painted.
TEST_F(RegisterTest, AKeystrokeRepaintsTheRowsAndOnlyTheScrollBarsThatChange) {
    for (int i = 1; i <= 60; ++i)
        addVoucher(i, Issue, d(3, 1 + i % 28), i, {{"Name", QStringLiteral("Asha %1").arg(i)}});
    QWidget* s = open(IssueRegister);
    QTreeView* rows = list(s);
    QScrollBar* across = rows->horizontalScrollBar();
    QScrollBar* down = rows->verticalScrollBar();
    // Both bars must show before the test starts; otherwise "no bar painted" would say nothing.
    ASSERT_TRUE(across->isVisible() && down->isVisible()) << "the list is wider and longer than its window";
    auto* name = mustFind<QLineEdit>(s, "txtSearch");
    // Counts paints per receiver, so the viewport, each bar and the header viewport can be told
    // apart.
    struct PaintCounter : QObject {
        QHash<QObject*, int> paints;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                ++paints[o];
            return false;
        }
    } counter;
    // What typing `keys` paints, until the event loop is idle.
    const auto typed = [&](const QString& keys) {
        counter.paints.clear();
        qApp->installEventFilter(&counter);
        QTest::keyClicks(name, keys);
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        qApp->removeEventFilter(&counter);
        return counter.paints;
    };
    // The list on the screen is the list as it draws itself now: nothing left stale.
    const auto shownAsDrawn = [&] {
        QWidget* window = rows->window();
        const QImage shown = QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
        const QImage drawn = rows->grab().toImage().convertToFormat(shown.format());
        return shown.copy(QRect(rows->mapTo(window, QPoint(0, 0)), rows->size())) == drawn;
    };
    QHash<QObject*, int> painted = typed("As");
    EXPECT_EQ(rows->model()->rowCount(), 60);
    EXPECT_GE(painted.value(rows->viewport()), 1);
    EXPECT_EQ(painted.value(across), 0);
    EXPECT_EQ(painted.value(down), 0);
    EXPECT_EQ(painted.value(rows->header()->viewport()), 0) << "the captions are as they were";
    EXPECT_TRUE(shownAsDrawn());
    // The name becomes "Asha 7", which among Asha 1 to 60 only "Asha 7" starts with, so one row
    // remains and the vertical bar hides.
    typed("ha 7");
    EXPECT_EQ(rows->model()->rowCount(), 1);
    EXPECT_FALSE(down->isVisible());
    EXPECT_TRUE(shownAsDrawn());
    // setText puts "As" back in one step, then the typed "h" makes "Ash": 60 rows again, and the
    // bar that returns must be painted.
    name->setText("As");
    painted = typed("h");
    EXPECT_EQ(rows->model()->rowCount(), 60);
    EXPECT_TRUE(down->isVisible());
    EXPECT_GE(painted.value(down), 1) << "the bar shown again is drawn";
    EXPECT_TRUE(shownAsDrawn());
    savePicture(s, "issue-register-bars");
}

TEST_F(RegisterTest, RangeCasesOfBothModesAndBothRegisters) {
    // ON1 holds the loan days. The issue date plus ON1 gives the due date used by optReceivable
    // and shown in column 13, for example 1 March + 14 = 15 March.
    addVoucher(1, Issue, d(3, 1), 1, {{"ON1", 14}});           // due 15-03
    addVoucher(2, Issue, d(3, 10), 2, {{"ON1", 7}});           // due 17-03
    addVoucher(3, Issue, d(3, 20), 3, {{"ON1", QVariant()}});  // no due date
    addVoucher(4, Issue, d(3, 10), 4, {{"SessionID", 2}});
    addVoucher(5, Receipt, d(3, 10), 1);
    addVoucher(6, Receipt, d(3, 11), 2, {{"SessionID", 2}});
    struct Case {
        const char* what;
        QString screen;
        bool byDue;
        QDate from, to;
        QStringList want;
    };
    // Both date ends are inclusive in either mode, and From after To lists nothing rather than
    // swapping the ends.
    const Case cases[] = {
        {"issue date, both ends kept", IssueRegister, false, d(3, 1), d(3, 10), {"1", "2"}},
        {"issue date, strictly inside", IssueRegister, false, d(3, 2), d(3, 9), {}},
        {"from after to", IssueRegister, false, d(3, 10), d(3, 1), {}},
        {"null loan days listed by issue date", IssueRegister, false, d(3, 20), d(3, 20), {"3"}},
        {"due date, both ends kept", IssueRegister, true, d(3, 15), d(3, 17), {"1", "2"}},
        {"due date, one end", IssueRegister, true, d(3, 16), d(3, 17), {"2"}},
        {"due date never lists a null loan period", IssueRegister, true, d(3, 1), d(3, 31), {"1", "2"}},
        {"receipts of the session only", ReceiptRegister, false, d(3, 1), d(3, 31), {"5"}},
        {"receipt from after to", ReceiptRegister, false, d(3, 31), d(3, 1), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window for each case, so no range, mode or list carries over from the case
        // before.
        QWidget* s = openNew(c.screen);
        setRange(s, c.from, c.to);
        // optReceivable switches the range to due dates. A voucher with null ON1 has no due date
        // and never lists in that mode.
        if (c.byDue)
            mustFind<QRadioButton>(s, "optReceivable")->click();
        ok(s);
        EXPECT_EQ(ids(s), c.want);
    }
    QWidget* s = openNew(IssueRegister);
    setRange(s, d(3, 20), d(3, 20));
    ok(s);
    // Voucher 3's null loan period shows an empty To be recd. column instead of a date.
    EXPECT_EQ(column(s, 13), QStringList{""});
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(RegisterTest, PendingOnlyListsTheCopysOpenLoan) {
    // IssueID 12 ties the issued copy to voucher 12, its open loan. The shelf copy has IssueID
    // unset.
    const qint64 out = addBook({{"AccessionNo", "7"}, {"Status", "Issue"}, {"IssueID", 12}});
    const qint64 shelf = addBook({{"AccessionNo", "8"}, {"Status", "Available"}});
    addVoucher(11, Issue, d(3, 1), 1, {{"BookID", out}});   // older loan, closed by a receipt
    addVoucher(21, Receipt, d(3, 3), 1, {{"BookID", out}, {"IssueID", 11}});
    addVoucher(12, Issue, d(3, 4), 2, {{"BookID", out}});   // the open loan
    addVoucher(13, Issue, d(3, 2), 3, {{"BookID", shelf}});
    QWidget* s = open(IssueRegister);
    setRange(s, d(3, 1), d(3, 31));
    ok(s);
    // Without Pending, every issue in range lists in date order: 1, 2 and 4 March.
    EXPECT_EQ(ids(s), (QStringList{"11", "13", "12"}));
    mustFind<QCheckBox>(s, "chkPending")->setChecked(true);
    EXPECT_EQ(ids(s), (QStringList{"11", "13", "12"}));   // takes effect at the next OK
    ok(s);
    // With Pending, only voucher 12 lists, the loan the issued copy's IssueID names. Voucher 11,
    // for the same copy, is left out.
    EXPECT_EQ(ids(s), QStringList{"12"});
    // Returned: the copy is on the shelf again and nothing is pending.
    core::mainDb().execute("UPDATE Book SET Status = 'Available', IssueID = 0 WHERE BookID = ?", {out});
    // Once the copy is Available with IssueID 0, Pending lists nothing after OK.
    ok(s);
    EXPECT_TRUE(ids(s).isEmpty());
}

// A quote is only a character; the Like's pattern characters keep their meaning.
TEST_F(RegisterTest, FiltersArePrefixesWithTheirWildcardsAndNoQuotingTrouble) {
    addVoucher(1, Issue, d(3, 1), 1, {{"Name", "O'Brien"}, {"AccessionNo", "100"}});
    addVoucher(2, Issue, d(3, 2), 2, {{"Name", "Obi"}, {"AccessionNo", "120"}});
    addVoucher(3, Issue, d(3, 3), 3, {{"Name", QVariant()}, {"AccessionNo", "[9"}});
    addVoucher(4, Issue, d(3, 4), 4, {{"Name", "Oak"}, {"AccessionNo", QVariant()}});
    QWidget* s = open(IssueRegister);
    setRange(s, d(3, 1), d(3, 31));
    ok(s);
    EXPECT_EQ(ids(s), (QStringList{"1", "2", "3", "4"}));   // empty filters keep the Null columns
    struct Case {
        const char* name;
        const char* acc;
        QStringList want;
    };
    // Following these cases, "*", "?", "#" and bracket classes keep their Like meaning. Letters
    // match without regard to case, a lone "[" matches itself, and a typed name drops rows whose
    // name is null. With both boxes filled, a row must match both.
    const Case cases[] = {
        {"O'", "", {"1"}},          {"o", "", {"1", "2", "4"}}, {"O*k", "", {"4"}},
        {"*", "", {"1", "2", "4"}}, {"", "1?0", {"1", "2"}},    {"", "1#", {"1", "2"}},
        {"", "[", {"3"}},           {"", "[9", {"3"}},          {"", "[[]", {"3"}},
        {"O", "1", {"1", "2"}},     {"", "[1]", {"1", "2"}},    {"", "[!1]", {"3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.acc);
        // Typing alone refilters, so ids() is read with no OK pressed.
        typeBoth(s, c.name, c.acc);
        EXPECT_EQ(ids(s), c.want);
    }
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(RegisterTest, EachKeystrokeNarrowsTheList) {
    addVoucher(1, Issue, d(3, 1), 1, {{"AccessionNo", "1"}});
    addVoucher(2, Issue, d(3, 2), 2, {{"AccessionNo", "12"}});
    addVoucher(3, Issue, d(3, 3), 3, {{"AccessionNo", "123"}});
    QWidget* s = open(IssueRegister);
    auto* acc = mustFind<QLineEdit>(s, "txtSearch1");
    // "1" is a prefix of all three accession numbers; "12" drops "1"; "123" leaves one.
    QTest::keyClick(acc, '1');
    EXPECT_EQ(ids(s).size(), 3);
    QTest::keyClick(acc, '2');
    EXPECT_EQ(ids(s), (QStringList{"2", "3"}));
    QTest::keyClick(acc, '3');
    EXPECT_EQ(ids(s), QStringList{"3"});
    // The first row is current once the keystrokes have been handled.
    QCoreApplication::processEvents();
    // Checked only after processEvents, because the current row is set once the keystrokes' queued
    // work has run.
    EXPECT_EQ(list(s)->currentIndex().row(), 0);
    EXPECT_EQ(list(s)->currentIndex().data().toString(), "3");
    savePicture(s, "issue-register-searched");
}

// A typed name or accession number that few vouchers have is read by its own
// index and sorted, so a start that matches nothing reads nothing; a common
// one walks the dates' index until the page is full. Either way the same rows.
TEST_F(RegisterTest, ARareStartIsReadByItsIndexAndACommonOneWalksTheDates) {
    {
        // One transaction around the 600 inserts.
        db::Transaction tx(core::mainDb());
        // Ids that are multiples of 100 get "Zubin" names (6 of them); the other 594 get "Asha".
        // The accession number is the id.
        for (int id = 1; id <= 600; ++id)
            addVoucher(id, Issue, d(1 + id % 12, 1 + id % 28), id,
                       {{"Name", id % 100 ? QStringLiteral("Asha %1").arg(id) : QStringLiteral("Zubin %1").arg(id)},
                        {"AccessionNo", QString::number(id)}});
        tx.commit();
    }
    const QString byName = "INDEX idx_Voucher_SessionID_TransactionType_Name_Date (";
    const QString byNumber = "INDEX idx_Voucher_SessionID_TransactionType_AccessionNo_Date (";
    const QString byDate = "Date>? AND Date<?)";
    const QString byWords = "SCAN words_Voucher VIRTUAL TABLE";
    struct Case {
        const char* name;
        const char* accession;
        QString index;
        int rows;
    };
    // "59" traced: 59 and 590 to 599 give 11 rows. "5" gives 5, 50 to 59 and 500 to 599, which is
    // 111 rows. A rare start uses its own index, while a common start or "*ub" walks the date
    // index.
    const Case cases[] = {
        {"Zu", "", byName, 6},         {"Q", "", byName, 0},           {"Zu*", "", byName, 6},
        {"As", "", byDate, 594},       {"*ubin", "", byWords, 6},      {"", "59", byNumber, 11},
        {"", "5", byDate, 111},        {"A", "59", byNumber, 11},      {"Zubin 1", "1", byName, 1},
        {"*ub", "", byDate, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.accession);
        const registers::RegisterRequest r = typed(c.name, c.accession, d(12, 31));
        // Passing the database lets registerStatement choose a plan from the data; the call
        // without it at 362 builds the walk the rows are checked against.
        const ui::ListStatement chosen = registers::registerStatement(r, &core::mainDb());
        const QString ordered = " ORDER BY \"Date\", SrNo, VoucherID";
        // The plan is taken with the screen's ordering and a LIMIT, as for a page. Column 3 of
        // SQLite's EXPLAIN QUERY PLAN is the step's text.
        QSqlQuery plan = core::mainDb().query("EXPLAIN QUERY PLAN " + chosen.select + ordered + " LIMIT 64", chosen.params);
        QString steps;
        while (plan.next())
            steps += plan.value(3).toString() + "\n";
        EXPECT_TRUE(steps.contains(c.index)) << steps.toStdString();
        const auto keys = [&](const ui::ListStatement& st) {
            QSqlQuery q = core::mainDb().query(st.select + ordered, st.params);
            QStringList found;
            while (q.next())
                found << q.value(0).toString();
            return found;
        };
        const QStringList found = keys(chosen);
        EXPECT_EQ(found.size(), c.rows);
        // The chosen statement must return the walk's rows in the walk's order, not only the same
        // count.
        EXPECT_EQ(found, keys(registers::registerStatement(r))) << "the same rows as the walk finds";
    }
}

// A word anywhere in a box is looked up in the vouchers' word index: few
// found are read by key and sorted, many walk the dates; the rows and their
// order are the walk's either way, and another desk's change shows at the
// next key.
TEST_F(RegisterTest, AWordAnywhereListsWhatTheWalkListsAndFollowsAnotherDesk) {
    {
        db::Transaction tx(core::mainDb());
        for (int id = 1; id <= 600; ++id) {
            // Ids with id % 30 == 7 get an "R-" accession number, multiples of 71 get null, and
            // the rest their number. Every fifth voucher is a receipt.
            const QVariant number = id % 30 == 7 ? QVariant(QStringLiteral("R-%1").arg(id))
                                    : id % 71 == 0 ? QVariant()
                                                   : QVariant(QString::number(id));
            addVoucher(id, id % 5 ? Issue : Receipt, d(1 + id % 12, 1 + id % 28), id % 7,
                       {{"Name", QString(id % 100 == 1 ? "Zubin %1" : "Asha %1").arg(id)}, {"AccessionNo", number}});
        }
        // Voucher 601 is in another session, with a lowercase "r-" number and a null name; no case
        // may list it.
        addVoucher(601, Issue, d(2, 2), 1, {{"Name", QVariant()}, {"AccessionNo", "r-601"}, {"SessionID", Session + 1}});
        tx.commit();
    }
    QWidget* s = open(IssueRegister);
    setRange(s, d(1, 1), d(11, 30));
    ok(s);
    auto* name = mustFind<QLineEdit>(s, "txtSearch");
    auto* acc = mustFind<QLineEdit>(s, "txtSearch1");
    // The model loads in pages, so every page is fetched before the ids are compared with the full
    // walk.
    const auto listed = [&] {
        QAbstractItemModel* m = list(s)->model();
        while (m->canFetchMore({}))
            m->fetchMore({});
        return ids(s);
    };
    // Builds the plain walk without the database, in the screen's order.
    const auto walked = [&](const QString& typedName, const QString& typedAcc) {
        const ui::ListStatement st = registers::registerStatement(typed(typedName, typedAcc, d(11, 30)));
        QSqlQuery q = core::mainDb().query(st.select + " ORDER BY \"Date\", SrNo, VoucherID", st.params);
        QStringList found;
        while (q.next())
            found << q.value(0).toString();
        return found;
    };
    struct Case {
        const char* name;
        const char* acc;
        bool few;   // read by key
    };
    // A text the word index does not look up walks the dates: a read of every
    // voucher to find it would cost as much.
    const Case cases[] = {{"", "*r", false},   {"*ubin", "", true},  {"*ubin", "*0", true}, {"*", "", false},
                          {"", "*1", false},   {"A*a", "*9", false}, {"*1", "1", false},    {"", "*R-1", true},
                          {"", "*0", false},   {"*x", "", false},    {"*xyz", "", true}};
    // few is true exactly when the chosen statement reads through the word index, the words_ table
    // or json_each. Either way the list must equal the walk.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.acc);
        typeBoth(s, c.name, c.acc);
        EXPECT_EQ(listed(), walked(c.name, c.acc));
        const QString select = registers::registerStatement(typed(c.name, c.acc, d(11, 30)), &core::mainDb()).select;
        // Checks the statement chosen with the database, not the one the screen shows, against the
        // case's expectation.
        EXPECT_EQ(select.contains("words_") || select.contains("json_each"), c.few);
    }
    EXPECT_EQ(ids(s), QStringList{}) << "no name holds an x";

    // "*r-6" matches voucher 67's "R-67" regardless of case, so 67 is listed before the other desk
    // renames it.
    name->clear();
    QTest::keyClicks(acc, "*r-6");
    ASSERT_EQ(listed(), walked("", "*r-6"));
    ASSERT_TRUE(ids(s).contains("67"));
    {
        // SecondDesk writes through its own connection to the same database file. Its changes are
        // made and the desk is gone before the next key.
        SecondDesk desk(core::mainDb().path());
        desk.run("INSERT INTO Voucher (VoucherID, \"Date\", SrNo, TransactionType, AccessionNo, SessionID) "
                 "VALUES (602, '2026-01-05', 1, 'Issue', 'R-602', ?)",
                 {Session});
        desk.run("UPDATE Voucher SET AccessionNo = 'x' WHERE VoucherID = 67");
        desk.run("UPDATE Voucher SET AccessionNo = 'R-607' WHERE VoucherID = 8");
    }
    // Backspace and '6' retype the same text, so only a fresh query can show the other desk's
    // insert and updates.
    QTest::keyClick(acc, Qt::Key_Backspace);
    QTest::keyClick(acc, '6');
    EXPECT_EQ(listed(), walked("", "*r-6"));
    EXPECT_TRUE(ids(s).contains("602") && ids(s).contains("8") && !ids(s).contains("67")) << "another desk's changes";
    // This desk deletes 602. "*r-60" then matches only voucher 8's "R-607", since 67 no longer
    // holds an "R-" number.
    core::mainDb().execute("DELETE FROM Voucher WHERE VoucherID = 602");
    QTest::keyClick(acc, '0');
    EXPECT_EQ(listed(), walked("", "*r-60"));
    EXPECT_EQ(ids(s), QStringList{"8"}) << "this desk's change";
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(RegisterTest, ColumnTextsOfBothRegisters) {
    // Fields not given here come from addVoucher's defaults. The null Subject shows as an empty
    // cell, and ON1 10 makes the due date 15-03-2026.
    addVoucher(7, Issue, d(3, 5), 31, {{"CardNo", 501}, {"ON1", 10}, {"Subject", QVariant()}});
    addVoucher(8, Receipt, d(3, 18), 4,
               {{"CardNo", 501}, {"DaysDelayed", 3}, {"TotalFine", 7.5}, {"FineReceiptNo", "FR-2"}, {"IssueID", 7}});
    QWidget* issue = open(IssueRegister);
    EXPECT_EQ(rowTexts(issue, 0), (QStringList{"7", "05-03-2026", "31", "501", "A7", "Name 7", "R7", "Title 7",
                                               "An Author", "", "Lake Press", "2nd", "2020", "15-03-2026"}));
    QAbstractItemModel* m = list(issue)->model();
    const QStringList headers = {"VoucherID", "Date", "Sr No.", "Card No.", "Acc No.", "Name", "Roll No.",
                                 "Title", "Author", "Subject", "Publisher", "Edition", "Year", "To be recd."};
    for (int c = 0; c < headers.size(); ++c)
        EXPECT_EQ(m->headerData(c, Qt::Horizontal).toString(), headers[c]);
    // Column 10 is right aligned and the date column centred; the masks test only the horizontal
    // part of the alignment.
    EXPECT_EQ(m->index(0, 10).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(m->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHCenter, Qt::AlignHCenter);

    QWidget* receipt = open(ReceiptRegister);
    EXPECT_EQ(mustFind<QLabel>(receipt, "Label11")->text(), "BOOK RECEIPT REGISTER");
    // The receipt register has no Books Issued option. Its later columns hold days delayed, fine
    // and receipt number instead of the due date.
    EXPECT_EQ(receipt->findChild<QWidget*>("optBooksIssued"), nullptr);
    EXPECT_EQ(rowTexts(receipt, 0), (QStringList{"8", "18-03-2026", "4", "501", "A8", "Name 8", "R8", "Title 8",
                                                 "An Author", "Science", "Lake Press", "2nd", "3", "7.5", "FR-2"}));
    EXPECT_EQ(list(receipt)->model()->headerData(14, Qt::Horizontal).toString(), "Rec. No.");
}

TEST_F(RegisterTest, EnterAndSpaceOpenTheVoucherWhereTheRegisterAllowsIt) {
    addVoucher(40000, Issue, d(3, 1), 1);
    addVoucher(40001, Issue, d(3, 2), 2);
    addVoucher(40002, Receipt, d(3, 3), 1);
    addVoucher(40003, Receipt, d(3, 4), 2);
    struct Case {
        QString screen;
        Qt::Key key;
        int row;
        QStringList want;
    };
    // Return and Space open an issue voucher. The receipt register opens its voucher on Return but
    // ignores Space.
    const Case cases[] = {
        {IssueRegister, Qt::Key_Return, 0, {"frmBookIssue:40000"}},
        {IssueRegister, Qt::Key_Space, 1, {"frmBookIssue:40001"}},
        {ReceiptRegister, Qt::Key_Return, 1, {"frmBookReceipt:40003"}},
        {ReceiptRegister, Qt::Key_Space, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.screen + " " + QString::number(c.key)).toStdString());
        opened.clear();
        QWidget* s = openNew(c.screen);
        QTreeView* lv = list(s);
        // The key acts on the current row, so it is set and the list focused before the key is
        // sent.
        lv->setCurrentIndex(lv->model()->index(c.row, 0));
        lv->setFocus();
        QTest::keyClick(lv, c.key);
        settle();
        EXPECT_EQ(opened, c.want);
    }
    opened.clear();
    QWidget* s = openNew(IssueRegister);
    QTreeView* lv = list(s);
    const QModelIndex second = lv->model()->index(1, 3);
    // A click followed by a double-click on row 1 opens that row's voucher once.
    QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, lv->visualRect(second).center());
    QTest::mouseDClick(lv->viewport(), Qt::LeftButton, {}, lv->visualRect(second).center());
    EXPECT_EQ(opened, QStringList{"frmBookIssue:40001"});
    EXPECT_TRUE(responder->boxes.isEmpty());
}

// With no rows, Enter opens nothing and Print stores and shows nothing, with no message.
TEST_F(RegisterTest, AnEmptyListOpensAndPrintsNothing) {
    QWidget* s = open(IssueRegister);
    QTreeView* lv = list(s);
    lv->setFocus();
    QTest::keyClick(lv, Qt::Key_Return);
    mustFind<QPushButton>(s, "cmdPrint")->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(responder->boxes.isEmpty());
    EXPECT_TRUE(printed().isEmpty());
}

TEST_F(RegisterTest, AVoucherChangedElsewhereShowsWhenTheRegisterIsActivatedAgain) {
    addVoucher(1, Issue, d(3, 1), 1);
    QWidget* reg = open(IssueRegister);
    EXPECT_EQ(column(reg, 5), QStringList{"Name 1"});
    // Opening the receipt register takes the activation away, so the issue register is not rebuilt
    // while the voucher changes.
    QWidget* other = openNew(ReceiptRegister);
    core::mainDb().execute("UPDATE Voucher SET Name = 'Renamed' WHERE VoucherID = 1");
    EXPECT_EQ(column(reg, 5), QStringList{"Name 1"});
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(reg->parentWidget()));
    settle();
    EXPECT_EQ(column(reg, 5), QStringList{"Renamed"});
    // The same window reported active again (the program regaining the focus) rebuilds nothing.
    core::mainDb().execute("UPDATE Voucher SET Name = 'Again' WHERE VoucherID = 1");
    // Activation reported with null and then with the same window is ignored, so "Again" is not
    // listed.
    emit area->subWindowActivated(nullptr);
    emit area->subWindowActivated(qobject_cast<QMdiSubWindow*>(reg->parentWidget()));
    EXPECT_EQ(column(reg, 5), QStringList{"Renamed"});
    (void)other;
}

TEST_F(RegisterTest, TheCirculationButtonsOpenASecondRegisterBesideTheShared) {
    // open() reuses the shared window while openNew() adds another, which makes two subwindows in
    // total.
    QWidget* shared = open(IssueRegister);
    QWidget* second = openNew(IssueRegister);
    EXPECT_NE(shared, second);
    EXPECT_EQ(open(IssueRegister), shared);
    EXPECT_EQ(area->subWindowList().size(), 2);
}

TEST_F(RegisterTest, PrintWritesTheListedRowsUnderTheQueriedRange) {
    // The print reads the company's name and city for the c1 and c4 fields.
    core::mainDb().execute("UPDATE Company SET CompanyName = 'Lakeside School Library', City = 'Lakeside'");
    addVoucher(3, Issue, d(3, 2), 1, {{"ON1", 7}});
    addVoucher(4, Issue, d(3, 9), 2, {{"Edition", QVariant()}});
    addVoucher(5, Receipt, d(3, 12), 1, {{"DaysDelayed", 2}, {"TotalFine", 4}, {"FineReceiptNo", "R-9"}});
    QWidget* s = open(IssueRegister);
    setRange(s, d(3, 1), d(3, 20));
    ok(s);
    // One row is checked before printing; both listed rows are still printed.
    list(s)->model()->setData(list(s)->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    setRange(s, d(1, 1), d(1, 2));   // changed after listing: the print keeps the listed range
    mustFind<QPushButton>(s, "cmdPrint")->click();
    const QList<QVariantMap> rows = printed();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("T16").toString(), "BOOKS ISSUE REGISTER FROM 01-03-2026 TO 20-03-2026");
    // The printed range is the one last listed by OK, and each row's T fields follow the listed
    // columns.
    EXPECT_EQ(rows[0].value("N1").toDouble(), 3);
    const QStringList t = {"02-03-2026", "1", "103", "A3", "Name 3", "R3", "Title 3", "An Author",
                           "Science", "Lake Press", "2nd", "2020", "09-03-2026"};
    for (int i = 0; i < t.size(); ++i)
        EXPECT_EQ(rows[0].value(QStringLiteral("T%1").arg(i + 1)).toString(), t[i]) << i + 1;
    EXPECT_EQ(rows[1].value("T11").toString(), "");
    // The issue print has no T14 field. The receipt print uses T12 to T14 for the days delayed,
    // fine and receipt number.
    EXPECT_FALSE(rows[0].contains("T14"));
    EXPECT_EQ(rows[1].value("c1").toString(), "Lakeside School Library");
    EXPECT_EQ(rows[1].value("c4").toString(), "Lakeside");
    // Print ends by opening the report viewer screen with a number; the receipt register opens it
    // with another.
    EXPECT_EQ(opened, QStringList{"frmCRViewer:12"});

    opened.clear();
    QWidget* r = open(ReceiptRegister);
    setRange(r, d(3, 1), d(3, 31));
    ok(r);
    mustFind<QPushButton>(r, "cmdPrint")->click();
    const QList<QVariantMap> fees = printed();
    ASSERT_EQ(fees.size(), 1);
    EXPECT_EQ(fees[0].value("T16").toString(), "FEES REGISTER FROM 01-03-2026 TO 31-03-2026");
    EXPECT_EQ(fees[0].value("T12").toString(), "2");
    EXPECT_EQ(fees[0].value("T13").toString(), "4");
    EXPECT_EQ(fees[0].value("T14").toString(), "R-9");
    EXPECT_EQ(opened, QStringList{"frmCRViewer:11"});
}

TEST_F(RegisterTest, APrintThatFailsStoresNothingAndShowsNoReport) {
    addVoucher(3, Issue, d(3, 2), 1);
    QWidget* s = open(IssueRegister);
    // With the Company row gone, the print fails with one box, stores no rows and opens no viewer.
    core::mainDb().execute("DELETE FROM Company");
    mustFind<QPushButton>(s, "cmdPrint")->click();
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->texts()[0].endsWith("Program vendor. "));
    EXPECT_TRUE(printed().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}
