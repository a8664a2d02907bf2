/*
 * Tests the member ledger screen: a card is found by number or through the F4 search panel, OK
 * lists that card's issues within the date range with each one's return, and Print sends the rows
 * listed for that member to a report. SetUp adds two cards and two catalogued copies. The issue
 * and receipt helpers add vouchers linked through IssueID, so each test builds a small loan
 * history before opening the screen. lookUp types a number, presses Enter and settles the event
 * loop, so the card's boxes are filled before the checks.
 */
#include "ListFixture.h"

#include "circulation/CirculationSeams.h"
#include "core/Databases.h"
#include "platform/ui/ScreenRegistry.h"
#include "support/Pictures.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTreeView>

namespace {
const QString Ledger = QStringLiteral("frmLedger");
// Fixes the year so tests give only month and day.
QDate ledgerDay(int month, int day) { return QDate(2026, month, day); }
}

class LedgerTest : public ListScreenTest {
protected:
    // The card and copy ids are kept in fields for the helpers and tests to link vouchers to.
    void SetUp() override {
        ListScreenTest::SetUp();
        card = addCard({{"CardNo", 501}, {"Name", "Asha O'Brien"}, {"GroupName", "X-A"}, {"RollNo", "17"}});
        other = addCard({{"CardNo", 502}, {"Name", "Ravi"}, {"GroupName", "IX-B"}, {"RollNo", "4"}});
        atlas = addBook({{"AccessionNo", "11"}, {"Title", "Atlas"}, {"Cost", 150.0}});
        botany = addBook({{"AccessionNo", "12"}, {"Title", "Botany"}, {"Cost", 250.5}});
    }
    QLineEdit* box(QWidget* s, const char* name) { return mustFind<QLineEdit>(s, name); }
    void ok(QWidget* s) { mustFind<QAbstractButton>(s, "cmdOK")->click(); }
    // Sets From, then To, without pressing OK.
    void range(QWidget* s, const QDate& from, const QDate& to) {
        mustFind<QDateEdit>(s, "dtpFromDate")->setDate(from);
        mustFind<QDateEdit>(s, "dtpToDate")->setDate(to);
    }
    // The voucher id doubles as its number and names its title and accession ("T1", "A1"), so each
    // listed row shows which issue it came from.
    void issue(qint64 id, const QDate& date, qint64 bookId, qint64 cardId) {
        addVoucher(id, "Issue", date, id, {{"CardID", cardId}, {"BookID", bookId}, {"Title", QStringLiteral("T%1").arg(id)},
                                           {"AccessionNo", QStringLiteral("A%1").arg(id)}, {"Author", "Au"}});
    }
    // IssueID ties the receipt to its issue; DaysDelayed, TotalFine, FineReceiptNo and Remarks
    // fill the return columns.
    void receipt(qint64 id, qint64 issueId, const QDate& date, int days, double fine, const QString& rec) {
        addVoucher(id, "Receipt", date, id, {{"IssueID", issueId}, {"DaysDelayed", days}, {"TotalFine", fine},
                                             {"FineReceiptNo", rec}, {"Remarks", "late"}});
    }
    // Types a card number and presses Enter in the box.
    void lookUp(QWidget* s, const QString& typed) {
        QLineEdit* no = box(s, "txtCardNo");
        no->setText(typed);
        no->setFocus();
        QTest::keyClick(no, Qt::Key_Return);
        settle();
    }
    qint64 card = 0, other = 0, atlas = 0, botany = 0;
};

// The expected columns are: serial, issue id (hidden), author, title, accession, the copy's
// catalogue cost, issue date, return date, days, fine, receipt no. and remarks. Issue 6 is on the
// other card and is not listed.
TEST_F(LedgerTest, IssuesWithTheirReturnsAndTheOpenLoan) {
    issue(1, ledgerDay(3, 1), atlas, card);
    receipt(2, 1, ledgerDay(3, 20), 5, 2.5, "FR-1");
    issue(3, ledgerDay(3, 2), botany, card);
    receipt(4, 3, ledgerDay(3, 4), 0, 0, "");
    receipt(9, 3, ledgerDay(3, 9), 9, 9, "second");   // a later voucher pointing at the same issue is not shown
    issue(5, ledgerDay(3, 6), atlas, card);
    issue(6, ledgerDay(3, 3), atlas, other);
    QWidget* s = open(Ledger);
    EXPECT_TRUE(column(s, 0).isEmpty());
    lookUp(s, "501");
    EXPECT_EQ(box(s, "txtName")->text(), "Asha O'Brien");
    EXPECT_EQ(box(s, "txtCardID")->text(), QString::number(card));
    EXPECT_TRUE(column(s, 0).isEmpty());   // OK lists, the look-up does not
    range(s, ledgerDay(3, 1), ledgerDay(3, 31));
    ok(s);
    EXPECT_EQ(rowTexts(s, 0), (QStringList{"1", "1", "Au", "T1", "A1", "150", "01-03-2026", "20-03-2026", "5",
                                           "2.5", "FR-1", "late"}));
    EXPECT_EQ(rowTexts(s, 1), (QStringList{"2", "3", "Au", "T3", "A3", "250.5", "02-03-2026", "04-03-2026", "0", "0",
                                           "", "late"}));
    // The open loan (issue 5) shows "---" in every return column.
    EXPECT_EQ(rowTexts(s, 2), (QStringList{"3", "5", "Au", "T5", "A5", "150", "06-03-2026", "---", "---", "---",
                                           "---", "---"}));
    EXPECT_TRUE(list(s)->isColumnHidden(1));
    EXPECT_TRUE(responder->boxes.isEmpty());
}

// An issue dated before From is left out even though its return falls inside the range. An issue
// inside the range is shown with its later return.
TEST_F(LedgerTest, TheRangeAppliesToTheIssueDate) {
    issue(1, ledgerDay(2, 20), atlas, card);   // issued before From, returned inside
    receipt(2, 1, ledgerDay(3, 5), 0, 0, "");
    issue(3, ledgerDay(3, 25), botany, card);  // issued inside, returned after To
    receipt(4, 3, ledgerDay(4, 10), 3, 3, "R4");
    QWidget* s = open(Ledger);
    lookUp(s, "501");
    // To starts as a February date, so the typing below goes over a month without a 31st.
    range(s, ledgerDay(3, 1), ledgerDay(2, 10));
    // Typed over a February, which lacks the day.
    auto* to = mustFind<QDateEdit>(s, "dtpToDate");
    to->setFocus();
    QTest::keyClicks(to, "31-03-2026");
    savePicture(s, "ledger-to-typed");
    ok(s);
    EXPECT_EQ(to->date(), ledgerDay(3, 31));
    // Only issue 3 remains, and its return of 10-04-2026, after To, is still shown.
    EXPECT_EQ(column(s, 1), QStringList{"3"});
    EXPECT_EQ(column(s, 7), QStringList{"10-04-2026"});
}

TEST_F(LedgerTest, ACopyGoneFromTheCatalogueShowsNoCostAndPrintsZeros) {
    core::mainDb().execute("UPDATE Company SET CompanyName = 'Lakeside Library'");
    // BookID 999 is in no catalogue row, so the cost cell is empty and the printed sums are zero
    // apart from the count fields.
    issue(1, ledgerDay(3, 1), 999, card);
    QWidget* s = open(Ledger);
    lookUp(s, "501");
    range(s, ledgerDay(3, 1), ledgerDay(3, 31));
    ok(s);
    EXPECT_EQ(column(s, 5), QStringList{""});
    mustFind<QAbstractButton>(s, "cmdPrint")->click();
    const QList<QVariantMap> rows = printed();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("T16").toString(), " Name : Asha O'Brien Roll No. 17 CLASS : X-A Card No. 501");
    EXPECT_EQ(rows[0].value("N1").toDouble(), 1);
    EXPECT_EQ(rows[0].value("N2").toDouble(), 0);
    EXPECT_EQ(rows[0].value("N3").toDouble(), 0);
    EXPECT_EQ(rows[0].value("N4").toDouble(), 1);
    EXPECT_EQ(rows[0].value("T2").toString(), "T1");
    EXPECT_EQ(rows[0].value("T5").toString(), "---");
    EXPECT_EQ(rows[0].value("T9").toString(), "---");
    EXPECT_EQ(rows[0].value("c1").toString(), "Lakeside Library");
    // The ledger print opens the report viewer with number 26.
    EXPECT_EQ(opened, QStringList{"frmCRViewer:26"});
}

// Each case opens a fresh screen. Only "501 " with a trailing blank and "502" are found. Text, a
// number with words after it, and an unknown card all raise the one box, keep the name and put the
// focus back in the card box.
TEST_F(LedgerTest, CardNumberLookUpTakesOnlyAWholeNumber) {
    struct Case {
        const char* typed;
        bool found;
    };
    const Case cases[] = {{"abc", false}, {"1 OR 1=1", false}, {"777", false}, {"501 ", true}, {"502", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        responder->clear();
        QWidget* s = openNew(Ledger);
        box(s, "txtName")->setText("before");
        lookUp(s, c.typed);
        if (c.found) {
            EXPECT_TRUE(responder->boxes.isEmpty());
            EXPECT_NE(box(s, "txtName")->text(), "before");
        } else {
            ASSERT_EQ(responder->boxes.size(), 1);
            EXPECT_EQ(responder->last().text, "Card No. does not exist");
            EXPECT_EQ(responder->last().title, "Tomevale");
            EXPECT_EQ(responder->last().style, ui::OKOnly);
            EXPECT_EQ(box(s, "txtName")->text(), "before");
            EXPECT_TRUE(box(s, "txtCardNo")->hasFocus());
        }
    }
    QWidget* s = openNew(Ledger);
    QLineEdit* no = box(s, "txtCardNo");
    no->setFocus();
    // Typed letters and a quote are dropped as they come, leaving "501".
    QTest::keyClicks(no, "5a0'1");
    EXPECT_EQ(no->text(), "501");
}

// Null name, group and roll fill the boxes with empty text, overwriting what they held, and raise
// no box.
TEST_F(LedgerTest, ACardWithANullNameFillsEmptyBoxes) {
    addCard({{"CardNo", 600}, {"Name", QVariant()}, {"GroupName", QVariant()}, {"RollNo", QVariant()}});
    QWidget* s = open(Ledger);
    box(s, "txtName")->setText("previous");
    lookUp(s, "600");
    EXPECT_EQ(box(s, "txtName")->text(), "");
    EXPECT_EQ(box(s, "txtGroupName")->text(), "");
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(LedgerTest, SearchPanelFindsByEachBoxInNameOrderAcrossSessions) {
    // Zoya is of session 5, yet the panel finds her: its search spans all sessions.
    addCard({{"CardNo", 700}, {"Name", "Zoya"}, {"GroupName", "X-A"}, {"RollNo", "9"}, {"OT11", QVariant()},
             {"OT13", QVariant()}, {"SessionID", 5}});
    addCard({{"CardNo", 701}, {"Name", "Bina"}, {"GroupName", "XI"}, {"RollNo", "31"}, {"OT11", "Mr Dutt"},
             {"OT13", "Hilltown"}});
    QWidget* s = open(Ledger);
    QWidget* panel = mustFind<QWidget>(s, "fraSearch");
    EXPECT_TRUE(panel->isHidden());
    QLineEdit* no = box(s, "txtCardNo");
    no->setFocus();
    // F4 in the card box shows the hidden search panel and moves the focus to its first box.
    QTest::keyClick(no, Qt::Key_F4);
    EXPECT_TRUE(panel->isVisible());
    QLineEdit* first = box(s, "txtSrch_0");
    EXPECT_TRUE(first->hasFocus());
    QTreeView* found = mustFind<QTreeView>(s, "lvSearch");
    auto names = [&] {
        QStringList out;
        for (int i = 0; i < found->model()->rowCount(); ++i)
            out << found->model()->index(i, 1).data().toString();
        return out;
    };
    struct Case {
        int box;
        const char* text;
        QStringList want;
    };
    const Case cases[] = {
        {0, "", {"Asha O'Brien", "Bina", "Ravi", "Zoya"}},   // empty boxes ask nothing: Null father and city found
        {0, "asha o'", {"Asha O'Brien"}},
        {1, "X", {"Asha O'Brien", "Bina", "Zoya"}},
        {2, "Mr", {"Bina"}},
        {3, "3", {"Bina"}},
        {4, "Hill", {"Bina"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // All five boxes are cleared first so each case filters by one box only.
        for (int i = 0; i < 5; ++i)
            box(s, QStringLiteral("txtSrch_%1").arg(i).toLatin1())->clear();
        if (*c.text)
            box(s, QStringLiteral("txtSrch_%1").arg(c.box).toLatin1())->setText(c.text);
        else
            first->setText("x"), first->clear();
        EXPECT_EQ(names(), c.want);
    }
    EXPECT_TRUE(responder->boxes.isEmpty());
    // Down to the list, Enter picks: the boxes fill, the panel hides.
    for (int i = 0; i < 5; ++i)
        box(s, QStringLiteral("txtSrch_%1").arg(i).toLatin1())->clear();
    box(s, "txtSrch_0")->setText("Bina");
    box(s, "txtSrch_0")->setFocus();
    // Down from a search box moves the focus to the found list, and Enter there picks the
    // highlighted card.
    QTest::keyClick(box(s, "txtSrch_0"), Qt::Key_Down);
    EXPECT_TRUE(found->hasFocus());
    QTest::keyClick(found, Qt::Key_Return);
    settle();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(box(s, "txtCardNo")->text(), "701");
    EXPECT_EQ(box(s, "txtName")->text(), "Bina");
    EXPECT_EQ(box(s, "txtGroupName")->text(), "XI");
    EXPECT_EQ(box(s, "txtRollNo")->text(), "31");
}

TEST_F(LedgerTest, PrintKeepsTheMemberTheRowsWereListedFor) {
    issue(1, ledgerDay(3, 1), atlas, card);
    QWidget* s = open(Ledger);
    lookUp(s, "501");
    range(s, ledgerDay(3, 1), ledgerDay(3, 31));
    ok(s);
    // A second card is looked up after OK without pressing OK again.
    lookUp(s, "502");
    EXPECT_EQ(box(s, "txtName")->text(), "Ravi");
    mustFind<QAbstractButton>(s, "cmdPrint")->click();
    const QList<QVariantMap> rows = printed();
    ASSERT_EQ(rows.size(), 1);
    // The printed header still names the first card, whose rows are the ones listed.
    EXPECT_EQ(rows[0].value("T16").toString(), " Name : Asha O'Brien Roll No. 17 CLASS : X-A Card No. 501");
}

TEST_F(LedgerTest, SeeLedgerOpensAnotherWindowAlreadyFilled) {
    issue(1, ledgerDay(3, 1), atlas, card);
    issue(2, ledgerDay(3, 2), botany, card);
    QWidget* shared = open(Ledger);
    const circulation::LedgerCard hand{QString::number(card), "501", "Asha O'Brien", "X-A", "17"};
    // Each call opens one more ledger window on top of the one already open, giving three in all.
    circulation::openMemberLedger(hand);
    circulation::openMemberLedger(hand);
    settle();
    EXPECT_EQ(area->subWindowList().size(), 3);
    QWidget* last = area->subWindowList().last()->widget();
    EXPECT_NE(last, shared);
    // The registered screen stays the first window, which is still empty.
    EXPECT_EQ(ui::openScreen(Ledger), shared);
    // The new window arrives already filled with the card's issues 1 and 2, with no OK pressed.
    EXPECT_EQ(column(last, 1), (QStringList{"1", "2"}));
    EXPECT_EQ(box(last, "txtName")->text(), "Asha O'Brien");
    EXPECT_TRUE(column(shared, 0).isEmpty());
}

TEST_F(LedgerTest, AFailingLedgerQueryEmptiesTheGridWithOneBox) {
    issue(1, ledgerDay(3, 1), atlas, card);
    QWidget* s = open(Ledger);
    lookUp(s, "501");
    range(s, ledgerDay(3, 1), ledgerDay(3, 31));
    ok(s);
    ASSERT_EQ(column(s, 0).size(), 1);
    // Renaming the Voucher table makes the next OK fail. The grid must empty, and exactly one box
    // must be raised.
    core::mainDb().execute("ALTER TABLE Voucher RENAME TO VoucherGone");
    ok(s);
    EXPECT_TRUE(column(s, 0).isEmpty());
    EXPECT_EQ(responder->boxes.size(), 1);
}
