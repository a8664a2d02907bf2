/*
 * Drives the book checking screen's workbook export and import from end to end. Each test starts
 * with three copies listed by a click on OK. Their accession numbers are 3, 1 and 2, inserted in
 * that order, so they take BookIDs 1 to 3. Exports go through exportWorkbook and are read back
 * with wb::readActiveSheet. Imports go through importWorkbook with a typed record count and are
 * checked against the Book table and the responder's boxes. A hook records each workbook the
 * program would open, so an empty openedFiles shows that no export finished.
 */
#include "OfficeScreenTest.h"

#include "support/SecondDesk.h"
#include "support/WorkbookPane.h"
#include "support/WorkWatch.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/WorkbookWriter.h"
#include "schooloffice/BookCheckingWorkbook.h"
#include "schooloffice/SchoolofficeScreens.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QFileInfo>

namespace {
// Paths the program asked to open. SetUp clears it, so each test sees only its own exports.
QStringList openedFiles;
}

class BookCheckingWorkbookTest : public OfficeScreenTest {
protected:
    void SetUp() override {
        OfficeScreenTest::SetUp();
        core::CurrentSessionID = 1;
        openedFiles.clear();
        // Opening a saved workbook only records its path here. TearDown removes the hook so that
        // later suites open files as usual.
        wb::setOpenHookForTesting([](const QString& path) { openedFiles << path; return true; });
        schooloffice::registerScreens();
        // The inserts are out of order so that list order (by accession number: 1, 2, 3) can be
        // told apart from key order (by BookID: 3, 1, 2).
        for (const char* acc : {"3", "1", "2"})
            core::mainDb().execute("INSERT INTO Book (AccessionNo, Title, Author, Cost, Status, SessionID, OT13) "
                                   "VALUES (?, 'Title ' || ?, 'Au', 12.5, 'Available', 1, NULL)",
                                   {acc, acc});
        // The click on OK fills the list, and every export writes from that list.
        screen = ui::showScreen("frmBookChecking");
        button("cmdOK")->click();
    }
    void TearDown() override {
        wb::setOpenHookForTesting(nullptr);
        OfficeScreenTest::TearDown();
    }
    QPushButton* button(const char* name) { return mustFind<QPushButton>(screen, name); }
    QLineEdit* box(const char* name) { return mustFind<QLineEdit>(screen, name); }
    QString exportTo(const QString& path) { return exportWorkbook(*responder, screen, path); }
    void importFile(const QString& path, const QString& count) { importWorkbook(*responder, screen, path, count); }
    // Rows come back as "|"-joined values in BookID order, so an import shows as new rows with
    // keys after the existing ones.
    QStringList books(const QString& columns = "BookID, AccessionNo, Title, Cost, Status") {
        return rows("SELECT " + columns + " FROM Book ORDER BY BookID");
    }
};

TEST_F(BookCheckingWorkbookTest, ExportWritesTheListedCopiesInListOrder) {
    // The row is deleted after the list was filled, so the list still names copy 2 but the table
    // no longer holds it.
    core::mainDb().execute("DELETE FROM Book WHERE AccessionNo = '2'");   // deleted since the search
    const QString path = exportTo(file("checked.xlsx"));
    ASSERT_EQ(openedFiles, QStringList{path});
    const wb::Sheet sheet = wb::readActiveSheet(path);
    // The header row plus copies 1 and 3.
    EXPECT_EQ(sheet.rowCount(), 3);
    QStringList headers;
    // Reading one column past the 21 headers checks that column 22 is left blank.
    for (int c = 1; c <= 22; ++c)
        headers << sheet.cell(1, c);
    EXPECT_EQ(headers, (QStringList{"Accession No.", "Title", "Author", "Subject", "Publisher", "Edition", "Year",
                                    "Pages", "Vol", "Source", "Bill No.", "Cost", "Class", "Book No.", "Withdrawl No",
                                    "Remarks", "Location", "Topic", "ISBN", "Barcode", "Date", ""}));
    EXPECT_EQ(sheet.cell(2, 1), "1");
    EXPECT_EQ(sheet.cell(3, 1), "3");   // no gap for the deleted copy
    EXPECT_EQ(sheet.cell(3, 12), "12.5");

    // An empty list: the header row only.
    box("txtSearch")->setText("none such");
    button("cmdOK")->click();
    const wb::Sheet empty = wb::readActiveSheet(exportTo(file("empty.xlsx")));
    EXPECT_EQ(empty.rowCount(), 1);
}

// A long export of the listed copies counts them, and its Cancel saves nothing.
TEST_F(BookCheckingWorkbookTest, ALongExportCountsTheListedCopiesAndCancelSavesNothing) {
    // Adds 2500 copies, so with the three from SetUp the refreshed list holds 2503, and the
    // progress text must count "2,503".
    core::mainDb().execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
                           "INSERT INTO Book (AccessionNo, Title, Status, SessionID) SELECT 'C' || i, 'Title ' || i, "
                           "'Available', 1 FROM n");
    button("cmdOK")->click();
    const QString path = file("checked.xlsx");
    // The watch clicks Cancel once a text starting "Writing the workbook" shows. It is expected to
    // empty cancelOnceShowing when it does so.
    WorkWatch watch(1);
    watch.cancelOnceShowing = "Writing the workbook";
    exportTo(path);
    ASSERT_FALSE(watch.words.isEmpty()) << "the export showed nothing";
    EXPECT_TRUE(watch.words.front().startsWith("Writing the workbook: ")) << watch.words.front().toStdString();
    EXPECT_TRUE(watch.words.front().endsWith(" of 2,503 rows")) << watch.words.front().toStdString();
    EXPECT_TRUE(watch.cancelOnceShowing.isEmpty()) << "no Cancel to click";
    // A cancelled export leaves no file on disk and opens nothing.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(openedFiles.isEmpty());
}

TEST_F(BookCheckingWorkbookTest, ExportThenImportAddsASecondCopyOfEachBook) {
    const QString path = exportTo(file("round.xlsx"));
    responder->clear();
    // The sheet holds the list in order 1, 2, 3, so the imported copies take BookIDs 4, 5 and 6 in
    // that order, each a second copy of a book.
    importFile(path, "3");
    EXPECT_EQ(responder->texts().last(), "3 of 3 records successfully fetched");
    EXPECT_EQ(books(), (QStringList{"1|3|Title 3|12.5|Available", "2|1|Title 1|12.5|Available",
                                    "3|2|Title 2|12.5|Available", "4|1|Title 1|12.5|Available",
                                    "5|2|Title 2|12.5|Available", "6|3|Title 3|12.5|Available"}));
    // After an import the pane is hidden again and no wait cursor is left behind.
    EXPECT_TRUE(mustFind<QGroupBox>(screen, "fraImport")->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(BookCheckingWorkbookTest, RowsImportedWhileAnotherDeskAddsACopyTakeTheKeysAfterIt) {
    const QString path = exportTo(file("desks.xlsx"));
    responder->clear();
    {
        // Another connection inserts BookID 4 and holds its write open while the import runs. The
        // import's three rows must therefore take keys 5, 6 and 7 after it, not collide with it.
        DeskHoldingWrite other(core::mainDb().path(),
                               {"INSERT INTO Book (BookID, AccessionNo, Status) VALUES (4, 'other', 'Available')"}, 300);
        importFile(path, "3");
    }
    EXPECT_EQ(responder->texts().last(), "3 of 3 records successfully fetched");
    EXPECT_EQ(books("BookID, AccessionNo"), (QStringList{"1|3", "2|1", "3|2", "4|other", "5|1", "6|2", "7|3"}));
}

TEST_F(BookCheckingWorkbookTest, ARoundTripKeepsAwkwardTextsInEveryColumn) {
    const QString columns = "AccessionNo, Title, Author, Subject, Publisher, Edition, Year, Pages, Vol, Source, "
                            "BillNo, Cost, Class, BookNo, WithdrawlNo, Remarks, OT11, OT12, OT13, OT14, Date";
    core::mainDb().execute("DELETE FROM Book");
    QVariantList values;
    // Every text column gets an apostrophe, a "#", a newline and non-ASCII letters. Cost gets a
    // number, because the import reads that column as one.
    for (const QString& column : columns.split(", "))
        values << (column == "Cost" ? QVariant(7.5)
                                    : QVariant("O'Brien's #" + column + QString::fromUtf8(" Zoë\nKraków")));
    // Twenty-one placeholders, one per listed column, after the fixed BookID 7.
    core::mainDb().execute("INSERT INTO Book (BookID, " + columns + ") VALUES (7" + QString(", ?").repeated(21) + ")",
                           values);
    const QStringList before = books(columns);

    const QString path = file("awkward.xlsx");
    schooloffice::exportCheckedBooks(core::mainDb(), path, {7});
    // Exporting copy 7 and importing the sheet stores exactly one row.
    EXPECT_EQ(schooloffice::importCheckingBooks(core::mainDb(), wb::readActiveSheet(path), 1).stored, 1);
    // The imported row must equal the exported one in every listed column, so the rows read
    // afterwards are the first list twice over.
    EXPECT_EQ(books(columns), before + before);
}

TEST_F(BookCheckingWorkbookTest, FixtureRowsCountsAndCosts) {
    core::mainDb().execute("DELETE FROM Book");
    responder->clear();
    importFile(TOMEVALE_FIXTURES "/books.xls", "2.5");
    // The count is echoed as typed, even "2.5", while only the two rows the sheet holds are
    // stored.
    EXPECT_EQ(responder->texts().last(), "2 of 2.5 records successfully fetched");
    EXPECT_EQ(books(), (QStringList{"1|101|Atlas Revised|150|Available", "2|502|Tom's #1|12.5|Available"}));
    core::mainDb().execute("DELETE FROM Book");
    responder->clear();
    importFile(TOMEVALE_FIXTURES "/books.xlsx", "7");   // two rows past the sheet, one blank row inside
    EXPECT_EQ(responder->texts().last(), "4 of 7 records successfully fetched");
    EXPECT_EQ(books("BookID, AccessionNo, Cost, \"Date\""),
              (QStringList{"1|101|150|01-04-2020", "2|502|12.5|01-04-2020", "3|503|99.5|01-04-2020",
                           "4|504|50|01-04-2020"}));   // "Rs 50"
    // A count of zero, an empty count or one that is no number is refused with one box.
    for (const char* typed : {"0", "", "abc"}) {
        SCOPED_TRACE(typed);
        responder->clear();
        box("txtTotalRecords")->setText(typed);
        button("cmdImportData")->click();
        ASSERT_EQ(responder->boxes.size(), 1);
        EXPECT_EQ(responder->last().text, "No. of Records are empty");
        EXPECT_EQ(responder->last().title, "Enter No. of Entries");
    }
}

// A cost is read as people write one; a text that is no number refuses its
// row rather than be stored as the number it begins with.
TEST_F(BookCheckingWorkbookTest, CostsAreReadAsWrittenOrRefusedByRow) {
    const QString path = file("costs.xlsx");
    {
        wb::WorkbookWriter w(path);
        // A thousands separator, a decimal, a currency prefix, and a text that only begins with a
        // number. The fourth sits in sheet row 5 (rows 2 to 5), the row the message names.
        const char* costs[] = {"1,200", "250.50", "Rs. 100", "12A"};
        for (int r = 0; r < 4; ++r) {
            w.setText(r + 2, 1, QStringLiteral("12#A'B"));
            w.setText(r + 2, 12, QString::fromLatin1(costs[r]));
        }
        w.save();
    }
    core::mainDb().execute("DELETE FROM Book");
    importFile(path, "4");
    EXPECT_EQ(responder->texts().last(), "3 of 4 records successfully fetched\n\nNot stored:\nCost 12A is not a number (sheet row 5)");
    EXPECT_EQ(books("AccessionNo, Cost"), (QStringList{"12#A'B|1200", "12#A'B|250.5", "12#A'B|100"}));   // "#" and "'" kept
}

TEST_F(BookCheckingWorkbookTest, BadFilesAndNoChangeNothing) {
    const QStringList before = books();
    QFile text(file("notes.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a workbook");
    text.close();
    // A file that is no workbook fails the import; one that is not there is
    // refused before the import is asked about.
    const std::pair<QString, QString> cases[] = {{file("notes.xlsx"), "Info No. : "},
                                                 {file("missing.xls"), "Select Excel File"}};
    // The first case fails with a box titled "Info No. : …", and the second with a box titled
    // "Select Excel File". Neither changes the table, and neither leaves the progress bar showing.
    for (const auto& [path, title] : cases) {
        SCOPED_TRACE(path.toStdString());
        responder->clear();
        importFile(path, "2");
        EXPECT_TRUE(responder->last().title.startsWith(title)) << responder->last().title.toStdString();
        EXPECT_EQ(books(), before);
        EXPECT_TRUE(mustFind<QProgressBar>(screen, "ProgressBar1")->isHidden());
    }
    // No at the import's question, and at the export's.
    responder->clear();
    box("txtTotalRecords")->setText("2");
    // The first No declines the import, and the second declines the export. So the table stays as
    // it was and no workbook is opened.
    responder->answer(ui::No);
    button("cmdImportData")->click();
    responder->answer(ui::No);
    button("cmdExport")->click();
    EXPECT_EQ(books(), before);
    EXPECT_TRUE(openedFiles.isEmpty());
}

TEST_F(BookCheckingWorkbookTest, TheImportPaneHidesTheListRowsBehindIt) {
    button("cmdImport")->click();
    auto* pane = mustFind<QGroupBox>(screen, "fraImport");
    ASSERT_TRUE(pane->isVisible());
    // The test is only meaningful if the pane lies over part of the list.
    ASSERT_TRUE(pane->geometry().intersects(mustFind<QWidget>(screen, "LV1")->geometry()));
    // Where the pane lies the screen shows the pane alone: no row shows
    // through, not even round its title.
    const QImage onScreen = screen->grab(pane->geometry()).toImage();
    const QImage alone = pane->grab().toImage();
    // Both grabs are converted to one format so that only their pixels are compared.
    EXPECT_EQ(onScreen.convertToFormat(QImage::Format_RGB32), alone.convertToFormat(QImage::Format_RGB32));
}

TEST_F(BookCheckingWorkbookTest, AnErrorCellRefusesItsRowOnly) {
    // The same rows written by two other programs, as .xlsx and as legacy .xls.
    for (const char* fixture : {"books-error.xlsx", "books-error.xls"}) {
        SCOPED_TRACE(fixture);
        // The same rows are written by two programs in two formats. Each fixture must give the
        // same result on an emptied table.
        core::mainDb().execute("DELETE FROM Book");
        responder->clear();
        importFile(QStringLiteral(TOMEVALE_FIXTURES "/") + fixture, "3");
        ASSERT_FALSE(responder->boxes.isEmpty());
        EXPECT_EQ(responder->last().text, "2 of 3 records successfully fetched\n\nNot stored:\n"
                                          "Title holds the error value #DIV/0! (sheet row 3)")
            << responder->last().text.toStdString();
        // Rows 2 and 4 of the sheet are stored. Only row 3, with the #DIV/0! in its Title, is
        // refused, and the cursor is restored after the box.
        EXPECT_EQ(books("AccessionNo"), (QStringList{"601", "603"}));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// A text longer than a cell holds keeps its first 32,767 characters (fewer
// when it holds characters written as escapes, each of which takes seven),
// and the closing box names the copy and the column; a books sheet of the
// card layout is refused by its sheet's name.
TEST_F(BookCheckingWorkbookTest, AnExportSaysWhichTextsItCutAndACardSheetIsRefused) {
    struct Case {
        QString remarks;
        qsizetype kept;
    };
    // Each case expects 32,767 characters, less six for every character sent out as a
    // seven-character escape. For example, 32767 − 6 = 32761 for the second and third texts.
    const Case cases[] = {
        {QString(40000, QLatin1Char('r')), 32767},
        // "_x0041_" would read as "A": its "_" goes out as "_x005F_".
        {QStringLiteral("See _x0041_ ") + QString(40000, QLatin1Char('r')), 32767 - 6},
        {QStringLiteral("Bell") + QChar(7) + QString(40000, QLatin1Char('r')), 32767 - 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remarks.left(12).toStdString());
        core::mainDb().execute("UPDATE Book SET Remarks = ? WHERE AccessionNo = '2'", {c.remarks});
        const QString path = exportTo(file("cut.xlsx"));
        EXPECT_EQ(responder->last().text, "The workbook has been saved as\n" + path +
                                              "\n\n1 text was longer than a cell holds and keeps only its first 32,767 characters:\n"
                                              "Accession No. 2 (sheet row 3): Remarks");
        // Column 16 is Remarks. Sheet row 3 is accession 2, because the sheet follows list order
        // 1, 2, 3.
        EXPECT_EQ(wb::readActiveSheet(path).cell(3, 16), c.remarks.first(c.kept));
    }

    const QString cards = file("cards.xlsx");
    {
        wb::WorkbookWriter writer(cards);
        // Writes the card workbook's header row with one card under it, so only the header row
        // marks the sheet as a card sheet.
        for (int c = 0; c < members::cardWorkbookHeaders().size(); ++c)
            writer.setText(1, c + 1, members::cardWorkbookHeaders()[c]);
        writer.setText(2, 2, "Asha Rao");
        writer.save();
    }
    const QStringList before = books();
    importFile(cards, "1");
    EXPECT_EQ(responder->last().text, "The sheet \"Sheet1\" holds library cards, not books:\n"
                                      "its first row is the header row of the library card workbook.\n\n"
                                      "No sheet of this workbook holds books, so nothing has been imported.");
    EXPECT_EQ(books(), before);
    // The refused import leaves the pane open for another file.
    EXPECT_TRUE(mustFind<QGroupBox>(screen, "fraImport")->isVisible());
}
