/*
 * Checks that `circulation::moveVoucher` and the issue screen's four navigation buttons step
 * through Issue vouchers in register order (date, then serial, then VoucherID) and never land on
 * another kind. The fixture seeds four Issue vouchers whose dates disagree with their numbers,
 * plus a later Receipt. The `move` helper turns the returned recordset into an ID. The screen
 * tests drive `frmBookIssue` through the `VoucherScreenTest` input helpers and read every message
 * box from `responder`.
 */
#include "CirculationData.h"
#include "VoucherScreenFixture.h"
#include "circulation/VoucherNavigation.h"
#include "circulation/frmBookIssue.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/db/Recordset.h"
#include "support/InputBurst.h"

#include <QSqlQuery>

using circulation::VoucherMove;

class VoucherNavigation : public VoucherScreenTest {
protected:
    // Issue vouchers whose dates are out of step with their numbers, and a
    // receipt numbered after them all.
    void SetUp() override {
        // Runs the base setup first, so the group, cards and books it adds exist before any
        // voucher.
        VoucherScreenTest::SetUp();
        testdata::addVoucher(1, "Issue", QDate(2026, 1, 10), 1);
        testdata::addVoucher(2, "Issue", QDate(2026, 1, 5), 2);
        testdata::addVoucher(3, "Issue", QDate(2026, 1, 12), 3);
        testdata::addVoucher(4, "Issue", QDate(2026, 1, 10), 4);
        // Receipt 9 has both the highest number and the latest date, so any move that crossed
        // kinds would reach it.
        testdata::addVoucher(9, "Receipt", QDate(2026, 2, 1), 1);
    }
    // The VoucherID a move lands on; 0 when there is nothing there.
    qint64 move(VoucherMove m, qint64 from) {
        // Passing "Issue" limits the moves to issue vouchers.
        auto rs = circulation::moveVoucher(core::mainDb(), "Issue", m, from);
        return rs->isEmpty() ? 0 : rs->integer("VoucherID");
    }
};

TEST_F(VoucherNavigation, StepsByDateSerialAndNumberWithoutSkippingAny) {
    // Register order: 2 (5 Jan), 1 and 4 (10 Jan), 3 (12 Jan).
    struct Case { VoucherMove m; qint64 from, to; };
    // A `from` of 0 means no voucher is current: First and Next both land on 2, and Last and
    // Previous both land on 3. Vouchers 1 and 4 share 10 Jan and are ordered by serial, 1 before
    // 4. Next from 3 and Previous from 2 fall off the ends and give 0.
    const Case cases[] = {
        {VoucherMove::First, 0, 2}, {VoucherMove::Next, 0, 2}, {VoucherMove::Last, 0, 3}, {VoucherMove::Previous, 0, 3},
        {VoucherMove::Next, 2, 1},  {VoucherMove::Next, 1, 4}, {VoucherMove::Next, 4, 3}, {VoucherMove::Next, 3, 0},
        {VoucherMove::Previous, 3, 4}, {VoucherMove::Previous, 4, 1}, {VoucherMove::Previous, 1, 2},
        {VoucherMove::Previous, 2, 0}, {VoucherMove::First, 3, 2}, {VoucherMove::Last, 2, 3},
    };
    for (const Case& c : cases) {
        // Labels each failure with the move's enum value and its start, since one loop checks
        // every case.
        SCOPED_TRACE(testing::Message() << "move " << int(c.m) << " from " << c.from);
        EXPECT_EQ(move(c.m, c.from), c.to);
    }
}

TEST_F(VoucherNavigation, TheScreenShowsTheVoucherOrSaysThereAreNoMore) {
    open<circulation::frmBookIssue>();
    click("cmdAdd");
    box("txtCardNo")->setText("11");
    click("cmdFirst");   // discards the entry being typed
    EXPECT_EQ(box("txtVoucherId")->text(), "2");
    EXPECT_EQ(button("cmdAdd")->text(), "&Update");
    EXPECT_TRUE(button("cmdDelete")->isEnabled());
    // Showing a stored voucher puts the screen into modify mode.
    EXPECT_EQ(core::ModifyMode, 1);
    // At the first voucher, Prev only shows the message and leaves voucher 2 displayed.
    click("cmdPrev");
    EXPECT_EQ(responder->texts(), QStringList{"No More Records"});
    EXPECT_EQ(responder->last().title, "That's All");
    EXPECT_EQ(responder->last().style, ui::Information);
    EXPECT_EQ(box("txtVoucherId")->text(), "2");
    click("cmdLast");
    click("cmdNext");
    EXPECT_EQ(box("txtVoucherId")->text(), "3") << "receipts are never shown on the issue screen";
    // Both boxes are "No More Records", from Prev at voucher 2 and from Next at voucher 3.
    EXPECT_EQ(responder->boxes.size(), 2);
}

TEST_F(VoucherNavigation, NoVoucherOfTheKindSaysSoForEveryButton) {
    // Only receipt 9 is left, so the issue screen has nothing to navigate to.
    core::mainDb().execute("DELETE FROM Voucher WHERE TransactionType = 'Issue'");
    open<circulation::frmBookIssue>();
    for (const char* b : {"cmdFirst", "cmdPrev", "cmdNext", "cmdLast"})
        click(b);
    // Every button reports on its own, and Add keeps its caption because no voucher was loaded.
    EXPECT_EQ(responder->texts(), QStringList(4, "No More Records"));
    EXPECT_EQ(button("cmdAdd")->text(), "&Add");
}

TEST_F(VoucherNavigation, NullDatesAndSerialsAreVisitedOnceInTheRegisterOrder) {
    // Nulls, ties and dates out of step with the numbers, among the fixture's vouchers.
    const QVariant none;
    const struct { qint64 id; QVariant date; QVariant srNo; } more[] = {
        {20, none, 5},         {21, none, none},      {22, "2026-01-10", none}, {23, "2026-01-10", 4},
        {24, none, 5},         {25, "2026-01-05", 2}, {26, "2026-01-10 09:30:00", 1}, {27, none, -3},
        {28, "2026-01-12", none}, {29, "2025-12-31", 99},
    };
    // Inserted with raw SQL so that Date and SrNo can be null, text with a time, or a negative
    // serial.
    for (const auto& v : more)
        core::mainDb().execute("INSERT INTO Voucher (VoucherID, TransactionType, \"Date\", SrNo) VALUES (?, 'Issue', ?, ?)",
                               {v.id, v.date, v.srNo});
    // The order the registers have always used.
    QList<qint64> expected;
    // A null date sorts as the empty string, before any date. A null serial sorts as -9e18, before
    // any real one. Ties fall to VoucherID, so among the added rows 21 (null, null) precedes 27
    // (null, -3), then 20 and 24 (both null, 5). 26's "2026-01-10 09:30:00" sorts after plain
    // "2026-01-10" rows.
    QSqlQuery q = core::mainDb().query("SELECT VoucherID FROM Voucher WHERE TransactionType = 'Issue' "
                                       "ORDER BY IFNULL(\"Date\", ''), IFNULL(SrNo, -9e18), VoucherID");
    while (q.next())
        expected << q.value(0).toLongLong();

    QList<qint64> forward, backward;
    // The size bound stops a walk that revisits vouchers, so a cycle fails the comparison instead
    // of looping forever.
    for (qint64 at = move(VoucherMove::First, 0); at != 0 && forward.size() <= expected.size(); at = move(VoucherMove::Next, at))
        forward << at;
    // Prepending makes the backward walk read in forward order, so both lists compare against the
    // same `expected`.
    for (qint64 at = move(VoucherMove::Last, 0); at != 0 && backward.size() <= expected.size();
         at = move(VoucherMove::Previous, at))
        backward.prepend(at);
    EXPECT_EQ(forward, expected);
    EXPECT_EQ(backward, expected);
    EXPECT_EQ(move(VoucherMove::Next, 12345), 0) << "a voucher deleted meanwhile has no neighbours";
}

// A save empties the issue screen; the four buttons then work as from a screen
// that opened empty, the voucher just saved included, pressed by the mouse or
// reached by Tab and pressed by Enter.
TEST_F(VoucherNavigation, TheButtonsWorkFromAScreenEmptiedByASave) {
    struct Case {
        const char* button;
        int tabs;   // from the Save button; 0: a click
        qint64 shown;
    };
    // Register order: 2, 1, 4, 3, then today's voucher 10.
    const Case cases[] = {{"cmdLast", 0, 10}, {"cmdPrev", 0, 10}, {"cmdFirst", 0, 2}, {"cmdNext", 0, 2},
                          {"cmdLast", 3, 10}, {"cmdFirst", 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " after " << c.tabs << " Tabs");
        // Every case starts from the same state: the voucher the last case saved is gone and every
        // copy is available again.
        core::mainDb().execute("DELETE FROM Voucher WHERE VoucherID = 10");
        core::mainDb().execute("UPDATE Book SET Status = 'Available', IssueID = 0, CardID = 0");
        // The previous screen is closed and its close is processed before a new one opens.
        if (screen)
            screen->close();
        takeTurn();
        core::ModifyMode = 0;   // opened as the menu opens it
        open<circulation::frmBookIssue>();
        click("cmdAdd");
        enter("txtCardNo", "11");
        enter("txtAccessionNo", "100");
        // Entering the accession number moves focus to the Add button, which now saves. The Tab
        // counts in the cases are measured from there.
        ASSERT_EQ(focused(), "cmdAdd");
        responder->clear();
        if (c.tabs == 0)
            clickAhead(button("cmdAdd"));
        else
            keysAhead(screen, "\r");
        takeTurn();
        ASSERT_EQ(responder->texts(), QStringList{"Book has been issued successfully.\n"});
        // IDs are shared across kinds, so the new voucher follows receipt 9 as 10.
        ASSERT_EQ(testdata::count("SELECT max(VoucherID) FROM Voucher WHERE TransactionType = 'Issue'"), 10);
        ASSERT_TRUE(box("txtVoucherId")->text().isEmpty());
        if (c.tabs == 0) {
            clickAhead(button(c.button));
        } else {
            keysAhead(screen, QString(c.tabs, QLatin1Char('\t')));
            takeTurn();
            // The Tabs must reach the intended button before Enter presses it.
            ASSERT_EQ(focused(), c.button);
            keysAhead(screen, "\r");
        }
        takeTurn();
        EXPECT_EQ(box("txtVoucherId")->text(), QString::number(c.shown));
        EXPECT_FALSE(box("txtSrNo")->text().isEmpty());
        EXPECT_EQ(button("cmdAdd")->text(), "&Update");
        // The responder was cleared before the save, so its one box is the save message.
        EXPECT_EQ(responder->boxes.size(), 1) << "no \"No More Records\"";
    }
}
