/*
 * Tests WriteIssueSlip, which turns a card key, book key, group key, serial text and issue date
 * into a single slip row in the Printing table of the company-list database, and the viewer that
 * prints that row. SetUp gives each group setting its own case and adds one card and one book.
 * slipRow opens the company list and reads the table back after each write. The cases check the
 * copied values, Null and zero group settings, an empty screen, a missing library row and the text
 * of the printed PDF.
 */
#include "PrintTestData.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "core/RecordHandOff.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/IssueSlipWriter.h"
#include "printing/PrintingScreens.h"
#include "printing/frmCRViewer.h"
#include "support/Errors.h"
#include "support/PdfText.h"
#include "support/ProgramFolderFixture.h"


using printing::IssueSlipInput;

namespace {

class IssueSlipTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        printing::registerScreens();
        setLibrary(core::mainDb(), QStringLiteral("Riverside School Library"));
        db::Database& main = core::mainDb();
        // Group 3 gives a 14-day loan and a fine of 2.5, group 4 a zero-day loan with no fine, and
        // group 5 no loan length but a fine of 1, so each Null or zero setting can be checked on
        // its own.
        main.execute(QStringLiteral("INSERT INTO Group1 (GroupID, GroupName, MaxDays, FinePerDay) VALUES "
                                    "(3, 'VIII-B', 14, 2.5), (4, 'Staff', 0, NULL), (5, 'Guests', NULL, 1)"));
        // Card 21 is in group 3 and leaves OT14, OT15, Contact2 and Remarks Null, so the slip's
        // handling of missing member details is covered.
        main.execute(QStringLiteral("INSERT INTO Card (CardID, CardNo, GroupID, GroupName, RollNo, Name, OT11, OT12, "
                                    "OT13, OT14, OT15, Contact1, Contact2, Remarks, SessionName) VALUES "
                                    "(21, 104, 3, 'VIII-B', '12', 'Asha Verma', 'Suresh Verma', '14 Lake View', "
                                    "'Ashford', NULL, NULL, '98100 12345', NULL, NULL, '2026-27')"));
        main.execute(QStringLiteral("INSERT INTO Book (BookID, AccessionNo, Title, Author, Publisher, Edition, Cost, "
                                    "Date, OT14, OT18, Status) VALUES (31, 'A-2031', 'A Brief History of Time', "
                                    "'Stephen Hawking', 'Bantam', NULL, 350.5, '12-01-2020', 'BC5031', 'CALL 1', 'Issue')"));
    }
    // Fails the test unless there is exactly one row; with no rows, value(0) gives an empty map,
    // so the checks that follow fail column by column instead of crashing.
    static QVariantMap slipRow() {
        core::OpenCompanyList();
        const auto rows = printRows(core::companyListDb());
        EXPECT_EQ(rows.size(), 1);
        return rows.value(0);
    }
};

}

TEST_F(IssueSlipTest, TheSlipRowHoldsMemberCopyDatesAndHeader) {
    // ToDate is the issue date plus the group's MaxDays: 2026-03-05 plus 14 days gives 2026-03-19.
    printing::WriteIssueSlip({21, 31, 3, QStringLiteral("57"), QDate(2026, 3, 5)});
    const QVariantMap row = slipRow();
    const std::pair<const char*, const char*> expected[] = {
        {"T1", "104"}, {"T2", "VIII-B"}, {"T3", "12"}, {"T4", "Asha Verma"}, {"T5", "Suresh Verma"},
        {"T7", "Ashford"}, {"T8", ""}, {"T9", ""}, {"T10", "98100 12345"}, {"T12", ""}, {"T13", "2026-27"},
        {"T15", "A-2031"}, {"T16", "A Brief History of Time"}, {"T17", "Stephen Hawking"}, {"T19", "Bantam"},
        {"T20", ""}, {"T26", "350.5"}, {"T34", "BC5031"}, {"T35", "12-01-2020"}, {"T39", "14"}, {"T40", "2.5"},
        {"T41", "57"}, {"FromDate", "2026-03-05"}, {"ToDate", "2026-03-19"}, {"c1", "Riverside School Library"}};
    // Null card and book fields, such as Edition, arrive as empty text, so each column is checked
    // both for being non-Null and for its text.
    for (const auto& [column, value] : expected) {
        EXPECT_FALSE(row.value(QLatin1String(column)).isNull()) << column;
        EXPECT_EQ(row.value(QLatin1String(column)).toString(), QLatin1String(value)) << column;
    }
    // Columns the slip never fills stay Null.
    for (const char* column : {"T14", "N1", "N4"})
        EXPECT_TRUE(row.value(QLatin1String(column)).isNull()) << column;
}

TEST_F(IssueSlipTest, GroupValuesStayAsStored) {
    struct Case { qint64 group; QVariant t39, t40, due; };
    // Group 4's zero days give a due date equal to the issue date. Group 5's Null days leave T39
    // and ToDate Null while its fine still shows. Group 99 has no row, so all three stay Null.
    for (const Case& c : {Case{4, QStringLiteral("0"), QVariant(), QStringLiteral("2026-03-05")},
                          Case{5, QVariant(), QStringLiteral("1"), QVariant()},
                          Case{99, QVariant(), QVariant(), QVariant()}}) {
        SCOPED_TRACE(c.group);
        printing::WriteIssueSlip({21, 31, c.group, QStringLiteral("8"), QDate(2026, 3, 5)});
        const QVariantMap row = slipRow();
        EXPECT_EQ(row.value(QStringLiteral("T39")).isNull(), c.t39.isNull());
        EXPECT_EQ(row.value(QStringLiteral("T39")).toString(), c.t39.toString());
        EXPECT_EQ(row.value(QStringLiteral("T40")).isNull(), c.t40.isNull());
        EXPECT_EQ(row.value(QStringLiteral("T40")).toString(), c.t40.toString());
        EXPECT_EQ(row.value(QStringLiteral("ToDate")).isNull(), c.due.isNull());
        EXPECT_EQ(row.value(QStringLiteral("ToDate")).toString(), c.due.toString());
    }
}

TEST_F(IssueSlipTest, AnEmptyScreenGivesOnlyTheDateTheSerialAndTheHeader) {
    printing::WriteIssueSlip({21, 31, 3, QStringLiteral("1"), QDate(2026, 3, 1)});
    // Zero keys find no card, book or group, yet the write still replaces the earlier slip instead
    // of adding a row.
    printing::WriteIssueSlip({0, 0, 0, QString(), QDate(2026, 3, 5)});
    const QVariantMap row = slipRow();   // two slips leave one row
    EXPECT_EQ(row.value(QStringLiteral("FromDate")).toString(), QStringLiteral("2026-03-05"));
    EXPECT_FALSE(row.value(QStringLiteral("T41")).isNull());
    // A null serial string is stored as empty text, not Null.
    EXPECT_EQ(row.value(QStringLiteral("T41")).toString(), QString());
    EXPECT_EQ(row.value(QStringLiteral("c1")).toString(), QStringLiteral("Riverside School Library"));
    for (int i = 1; i <= 40; ++i)
        EXPECT_TRUE(row.value(QStringLiteral("T%1").arg(i)).isNull()) << i;
    EXPECT_TRUE(row.value(QStringLiteral("ToDate")).isNull());
}

TEST_F(IssueSlipTest, WithoutALibraryRowTheEarlierSlipStays) {
    printing::WriteIssueSlip({21, 31, 3, QStringLiteral("1"), QDate(2026, 3, 1)});
    // With no Company row, the write fails with error 3021 and the table keeps the first slip,
    // whose serial is 1.
    core::mainDb().execute(QStringLiteral("DELETE FROM Company"));
    EXPECT_EQ(errorNumberOf([] { printing::WriteIssueSlip({21, 31, 3, QStringLiteral("2"), QDate(2026, 3, 2)}); }), 3021);
    EXPECT_EQ(slipRow().value(QStringLiteral("T41")).toString(), QStringLiteral("1"));
}

TEST_F(IssueSlipTest, TheSlipPrintsMemberTitleDatesAndSerial) {
    printing::WriteIssueSlip({21, 31, 3, QStringLiteral("57"), QDate(2026, 3, 5)});
    // Report number 1002 makes ShowReportViewer open frmCRViewer on the slip row.
    core::ReportNo = 1002;
    core::ShowReportViewer();
    auto* viewer = qobject_cast<frmCRViewer*>(ui::openScreen(QStringLiteral("frmCRViewer")));
    ASSERT_NE(viewer, nullptr);
    const report::Report* slip = viewer->CRViewer1->report();
    ASSERT_NE(slip, nullptr);
    const QString pdf = outputFolder() + QStringLiteral("/IssueSlip.pdf");
    slip->writePdf(pdf);
    savePicture(slip->pageImage(0, 110), QStringLiteral("IssueSlip-printed"));
    const QString printed = pdfText(pdf);
    // Dates print day first, as 05-03-2026 and 19-03-2026, and the fine prints with two decimals,
    // as 2.50.
    for (const char* expected : {"Riverside School Library", "BOOK ISSUE SLIP", "Asha Verma", "A Brief History of Time",
                                 "A-2031", "05-03-2026", "19-03-2026", "2.50", "Sr No.", "57"})
        EXPECT_TRUE(printed.contains(QLatin1String(expected))) << expected;
}
