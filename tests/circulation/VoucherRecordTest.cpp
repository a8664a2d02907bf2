/*
 * Tests the voucher record helpers against the main database. They number VoucherIDs across both
 * kinds and serials per kind, write and rewrite rows, and set or clear a copy's issue state. Each
 * test starts from the `ProgramFolderTest` database with no vouchers.
 */
#include "CirculationData.h"
#include "circulation/VoucherRecord.h"
#include "core/Databases.h"
#include "platform/system/AppError.h"
#include "support/ProgramFolderFixture.h"

#include <gtest/gtest.h>

using namespace circulation;

class VoucherRecordTest : public ProgramFolderTest {
protected:
    db::Database& db() { return core::mainDb(); }
};

TEST_F(VoucherRecordTest, NumbersVouchersOverBothKindsAndSerialsPerKind) {
    // With no vouchers, the ID and both serials start at 1.
    EXPECT_EQ(nextVoucherId(db()), 1);
    EXPECT_EQ(nextSrNo(db(), IssueKind), "1");
    EXPECT_EQ(nextSrNo(db(), ReceiptKind), "1");
    // Issues get serials 11 to 15, so the next issue serial is 16. The receipts' 1 and 2 give 3,
    // and IDs 1 to 7 give 8 for either kind.
    for (int i = 1; i <= 5; ++i)
        testdata::addVoucher(i, "Issue", QDate(2026, 1, i), 10 + i);
    testdata::addVoucher(6, "Receipt", QDate(2026, 2, 1), 1);
    testdata::addVoucher(7, "Receipt", QDate(2026, 2, 2), 2);
    EXPECT_EQ(nextVoucherId(db()), 8);
    EXPECT_EQ(nextSrNo(db(), ReceiptKind), "3");
    EXPECT_EQ(nextSrNo(db(), IssueKind), "16");
}

TEST_F(VoucherRecordTest, IssueRowsTakeTheGroupsLoanDaysWhenWrittenAndReceiptsKeepTheirRemark) {
    const qint64 g = testdata::addGroup("Staff", 3, QVariant(), 1);
    VoucherRow row;
    row.voucherId = 1;
    row.kind = IssueKind;
    row.date = QDate(2026, 3, 5);
    row.srNo = "7";
    row.groupId = g;
    // The apostrophe checks that the name is stored intact.
    row.name = "O'Brien";
    insertVoucher(db(), row);
    EXPECT_EQ(testdata::voucherField(1, "ON1").toLongLong(), 0) << "no loan days set";
    EXPECT_EQ(testdata::voucherField(1, "Date").toString(), "2026-03-05");
    EXPECT_EQ(testdata::voucherField(1, "SrNo").toLongLong(), 7);
    EXPECT_EQ(testdata::voucherField(1, "Name").toString(), "O'Brien");

    // ON1 follows the group's MaxDays at the time of writing: 0 on the first write, 21 after the
    // group changes and the row is rewritten.
    core::mainDb().execute("UPDATE Group1 SET MaxDays = 21 WHERE GroupID = ?", {g});
    rewriteVoucher(db(), row);
    EXPECT_EQ(testdata::voucherField(1, "ON1").toLongLong(), 21);

    VoucherRow receipt = row;
    receipt.voucherId = 2;
    receipt.kind = ReceiptKind;
    receipt.remarks = "cover torn";
    receipt.issueId = 1;
    receipt.totalFine = 1.5;
    insertVoucher(db(), receipt);
    EXPECT_EQ(testdata::voucherField(2, "Remarks").toString(), "cover torn");
    // A receipt keeps ON1 null even though its group has loan days set.
    EXPECT_TRUE(testdata::voucherField(2, "ON1").isNull());
    EXPECT_EQ(testdata::voucherField(2, "IssueID").toLongLong(), 1);
    EXPECT_DOUBLE_EQ(testdata::voucherField(2, "TotalFine").toDouble(), 1.5);

    row.voucherId = 99;
    // Rewriting an ID with no stored row throws rather than writing nothing.
    EXPECT_THROW(rewriteVoucher(db(), row), AppError);
}

TEST_F(VoucherRecordTest, FreeingByIssueTouchesOnlyTheCopyStillOutUnderIt) {
    const qint64 out = testdata::addBook("1", "Out");
    const qint64 back = testdata::addBook("2", "Back");
    markCopyIssued(db(), out, 5, "Asha", "R-1", 3, 11, QDate(2026, 3, 5));
    EXPECT_EQ(testdata::bookField(out, "Status").toString(), "Issue");
    // The issue date is stored on the book as day-month-year text.
    EXPECT_EQ(testdata::bookField(out, "IssueDate").toString(), "05-03-2026");
    core::mainDb().execute("UPDATE Book SET Remarks = 'untouched' WHERE BookID = ?", {back});

    // Issue 0 matches no copy: the untouched book keeps its remark and the issued one stays out.
    freeCopyOfIssue(db(), 0);
    EXPECT_EQ(testdata::bookField(back, "Remarks").toString(), "untouched");
    EXPECT_EQ(testdata::bookField(out, "Status").toString(), "Issue");
    // Freeing under issue 5 clears the status, card and name that `markCopyIssued` set.
    freeCopyOfIssue(db(), 5);
    EXPECT_EQ(testdata::bookField(out, "Status").toString(), "Available");
    EXPECT_EQ(testdata::bookField(out, "CardID").toLongLong(), 0);
    EXPECT_EQ(testdata::bookField(out, "Name").toString(), "");
}
