/*
 * Checks the overdue-fine rule two ways. overdueFine is driven from a table of days out, allowed
 * days and a per-day rate. computeOverdueFine is run against a database: it finds the issue
 * voucher itself and takes the allowed days and rate from the group it is passed. The table pins
 * the edges. A missing value or a return before issue charges nothing, zero allowed days charges
 * every day, and the fine is always the delayed days times the rate.
 */
#include "CirculationData.h"
#include "circulation/OverdueFine.h"
#include "circulation/VoucherRecord.h"
#include "core/Databases.h"
#include "support/ProgramFolderFixture.h"

#include <gtest/gtest.h>
#include <optional>

using circulation::overdueFine;

TEST(OverdueFine, ChargesOnlyTheDaysBeyondTheLoanPeriod) {
    struct Case {
        const char* what;
        std::optional<qint64> days, maxDays;
        double perDay;
        qint64 late;
        double fine;
    };
    const Case cases[] = {
        {"on the last day", 14, 14, 2, 0, 0},
        {"one day late", 15, 14, 2, 1, 2},
        {"no loan period: every day counts", 3, 0, 1, 3, 3},
        {"no loan period, returned the same day", 0, 0, 1, 0, 0},
        {"returned before it was issued", -4, 14, 2, 0, 0},
        {"no issue voucher", std::nullopt, 14, 2, 0, 0},
        {"loan days not set", 40, std::nullopt, 2, 0, 0},
        {"fine with decimals", 17, 14, 0.5, 3, 1.5},
        {"no fine per day", 20, 14, 0, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case subtracts allowed days from days out, never going below zero, then multiplies
        // by the rate. For example, 17 out with 14 allowed at 0.5 gives 3 days and 1.5.
        const auto f = overdueFine(c.days, c.maxDays, c.perDay);
        EXPECT_EQ(f.daysDelayed, c.late);
        EXPECT_DOUBLE_EQ(f.totalFine, c.fine);
    }
}

class OverdueFineDb : public ProgramFolderTest {};

TEST_F(OverdueFineDb, UsesTheNewestIssueOfThatCopyToThatCardAndTheGroupAsItIsNow) {
    // The card is made in Juniors, but the fine is asked with newGroup. So the expected numbers
    // use newGroup's values, not the card's group.
    const qint64 oldGroup = testdata::addGroup("Juniors", 2, 30, 5);
    const qint64 newGroup = testdata::addGroup("Seniors", 2, 7, 1.5);
    const qint64 card = testdata::addCard(11, "Asha", oldGroup);
    const qint64 book = testdata::addBook("100", "Atlas");
    testdata::addVoucher(1, "Issue", QDate(2026, 1, 1), 1, card, book);
    testdata::addVoucher(2, "Issue", QDate(2026, 2, 20), 2, card, book);
    testdata::addVoucher(3, "Issue", QDate(2025, 12, 1), 3, card + 1, book);   // another card

    // The newest issue of this copy to this card is voucher 2 of 20 Feb. From there to 5 Mar is 13
    // days: 6 beyond the 7 allowed, and 6 × 1.5 = 9.
    const auto f = circulation::computeOverdueFine(core::mainDb(), card, book, newGroup, QDate(2026, 3, 5));
    EXPECT_EQ(f.daysDelayed, 6);   // 13 days out, 7 allowed
    EXPECT_DOUBLE_EQ(f.totalFine, 9);

    // A stored receipt names the loan it closed; an issue of another card is no such loan.
    const auto closed = circulation::computeOverdueFine(core::mainDb(), card, book, newGroup, QDate(2026, 3, 5), 1);
    // Naming issue 1 of 1 Jan measures from it instead: 63 − 7 = 56 days, and 56 × 1.5 = 84.
    EXPECT_EQ(closed.daysDelayed, 56);   // 63 days out
    EXPECT_DOUBLE_EQ(closed.totalFine, 84);
    // Issue 3 belongs to another card, so it is passed over and the newest issue gives 6 again.
    EXPECT_EQ(circulation::computeOverdueFine(core::mainDb(), card, book, newGroup, QDate(2026, 3, 5), 3).daysDelayed, 6);

    // The card has no issue of this copy, so there is no delay.
    const auto none = circulation::computeOverdueFine(core::mainDb(), card, book + 1, newGroup, QDate(2026, 3, 5));
    EXPECT_EQ(none.daysDelayed, 0);
    // Group 0 gives no days and no fine.
    const auto noGroup = circulation::computeOverdueFine(core::mainDb(), card, book, 0, QDate(2026, 3, 5));
    EXPECT_EQ(noGroup.daysDelayed, 0);
    EXPECT_DOUBLE_EQ(noGroup.totalFine, 0);
}
