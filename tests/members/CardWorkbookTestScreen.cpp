#include "ScreenTest.h"

#include "members/CardRecord.h"
#include "members/frmLibraryCard.h"
#include "platform/workbook/WorkbookReader.h"
#include "support/LegacyWorkbook.h"
#include "support/WorkbookPane.h"
#include "support/WorkWatch.h"
#include "support/XlsxParts.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QProgressBar>
#include <QSqlQuery>

using namespace members;

namespace {

const QString ScreenFixtures = QStringLiteral(TOMEVALE_FIXTURES);
QStringList screenOpened;

class CardWorkbookScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        Card c;
        c.cardNo = 1;
        c.name = QStringLiteral("Already here");
        c.validUpto = QDate(2026, 9, 1);
        addCard(db(), c);
        screenOpened.clear();
        wb::setOpenHookForTesting([](const QString& path) { screenOpened << path; return true; });
        screen = open("frmLibraryCard");
        list = find<QTreeView>(screen, "LV1");
        pane = find<QGroupBox>(screen, "fraImport");
    }
    void TearDown() override {
        wb::setOpenHookForTesting(nullptr);
        ScreenTest::TearDown();
    }

    QWidget* screen = nullptr;
    QTreeView* list = nullptr;
    QGroupBox* pane = nullptr;
};

TEST_F(CardWorkbookScreenTest, ImportFromThePaneRefillsTheCardList) {
    EXPECT_FALSE(pane->isVisible());
    click(screen, "cmdImport");
    ASSERT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->title(), "EXCEL DATA IMPORT UTILITY ");

    const QString path = file("cards.xlsx");
    ASSERT_TRUE(QFile::copy(ScreenFixtures + "/cards.xlsx", path));
    responder->answerText(path);
    click(screen, "cmdSelectExcelFile");
    type(find(screen, "txtTotalRecords"), "3");
    responder->answer(ui::Yes);
    click(screen, "cmdImportData");

    EXPECT_EQ(responder->last().text, "3 of 3 records successfully fetched");
    EXPECT_FALSE(pane->isVisible());
    EXPECT_EQ(list->model()->rowCount(), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Card"), 4);
    // The validity picker of the entry side is not the import's scratch pad.
    EXPECT_EQ(find<QDateEdit>(screen, "dtpDate")->date(), QDate(2026, 3, 5).addDays(365));
}

// An import of thousands of rows runs on the screen's thread: its window says
// what it does with the share done rising, repainted at least once a second,
// and the screen under it repaints meanwhile (the bar that came up, and what
// the answered "Confirm Import" box covered), not only at the end. Time is the
// clock service's, a millisecond at each reading.
TEST_F(CardWorkbookScreenTest, AnImportOfThousandsOfRowsShowsItsWorkAndRepaintsTheScreen) {
    const QString path = file("school.xlsx");
    const QStringList names{"Asha Verma", "Rahul Singh", "Meena Iyer", "Farhan Ali", "Priya Nair", "Joseph Kurian"};
    {
        wb::WorkbookWriter writer(path);
        writer.setText(1, 1, "Card No.");
        writer.setText(1, 2, "Name");
        for (int row = 2; row <= 3001; ++row) {
            writer.setText(row, 1, QString::number(100 + row));
            writer.setText(row, 2, names[row % names.size()]);
        }
        writer.save();
    }
    click(screen, "cmdImport");
    responder->answerText(path);
    click(screen, "cmdSelectExcelFile");
    type(find(screen, "txtTotalRecords"), "3000");
    responder->answer(ui::Yes);
    qint64 begun = 0;
    qint64 ended = 0;
    {
        WorkWatch watch(1, pane);
        watch.picture = "card-import-progress";
        begun = watch.now;
        click(screen, "cmdImportData");
        ended = watch.now;
        ASSERT_FALSE(watch.paintedAt.empty()) << "the import showed nothing";
        ASSERT_GT(ended - begun, 3000) << "the import took seconds on the clock";
        EXPECT_LE(watch.paintedAt.front() - begun, 1000);
        EXPECT_LE(watch.longestGap(watch.paintedAt.front(), watch.paintedAt.back()), 1000);
        EXPECT_TRUE(watch.words.last().startsWith("Importing the cards: ")) << watch.words.last().toStdString();
        EXPECT_TRUE(watch.words.last().endsWith(" of 3,000")) << watch.words.last().toStdString();
        EXPECT_LT(watch.shares.front(), watch.shares.back()) << "the share done rises";
        ASSERT_FALSE(watch.watchedPaintedAt.empty()) << "the pane was not repainted while the import ran";
        EXPECT_LE(watch.watchedPaintedAt.front() - begun, 1000);
    }
    EXPECT_FALSE(ui::WorkProgress::shownForTesting()) << "the window goes with the work";
    EXPECT_EQ(responder->last().text, "3000 of 3000 records successfully fetched");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Card"), 3001);
}

TEST_F(CardWorkbookScreenTest, ACountLargerThanTheSheetStoresOnlyTheFilledRows) {
    const QString path = file("three.xlsx");
    // Row 3 is left empty.
    writeSheet(path, {{1, 2, "Name"}, {2, 1, "11"}, {2, 2, "Asha"}, {4, 1, "12"}, {4, 2, "Ravi"}, {5, 11, "new pupil"}});
    importWorkbook(*responder, screen, path, "1000");

    EXPECT_EQ(responder->last().text, "3 of 1000 records successfully fetched");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Card"), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Card WHERE CardNo = 0"), 1);   // the row with a remark only
    EXPECT_EQ(count("SELECT COUNT(*) FROM Card WHERE Name IN ('Asha', 'Ravi')"), 2);
    EXPECT_EQ(list->model()->rowCount(), 4);
}

// An error value is its row's fault: the closing box names the row, the
// column and the value, and the other rows are stored.
TEST_F(CardWorkbookScreenTest, AnErrorCellRefusesItsRowOnly) {
    // Row 2 is good, row 3's second column (the name) is an error value.
    const int groups = count("SELECT COUNT(*) FROM Group1");
    const QString xlsx = file("cards-error.xlsx"), xls = file("cards-error.xls");
    {
        std::string rows = "<row r=\"1\">";
        legacy::Workbook book;
        for (int c = 0; c < cardWorkbookHeaders().size(); ++c) {
            rows += "<c r=\"" + std::string(1, char('A' + c)) + "1\" t=\"inlineStr\"><is><t>" + cardWorkbookHeaders()[c].toStdString()
                    + "</t></is></c>";
            book.text(0, c, cardWorkbookHeaders()[c]);
        }
        rows += R"(</row><row r="2"><c r="A2"><v>7</v></c><c r="B2" t="inlineStr"><is><t>Good</t></is></c></row>)"
                R"(<row r="3"><c r="A3"><v>8</v></c><c r="B3" t="e"><v>#N/A</v></c></row>)";
        ASSERT_TRUE(xlsxparts::write(xlsx, xlsxparts::oneSheet(rows)));
        book.number(1, 0, 7);
        book.text(1, 1, QStringLiteral("Good"));
        book.number(2, 0, 8);
        book.error(2, 1, 0x2A);
        QFile legacyFile(xls);
        ASSERT_TRUE(legacyFile.open(QIODevice::WriteOnly));
        legacyFile.write(book.file());
    }
    for (const QString& path : {xlsx, xls}) {
        SCOPED_TRACE(path.toStdString());
        responder->clear();
        db().execute(QStringLiteral("DELETE FROM Card WHERE Name = 'Good'"));
        importWorkbook(*responder, screen, path, "3");
        ASSERT_FALSE(responder->boxes.isEmpty());
        EXPECT_EQ(responder->last().text, "1 of 3 records successfully fetched\n\nNot stored:\n"
                                          "Name holds the error value #N/A (sheet row 3)")
            << responder->last().text.toStdString();
        EXPECT_EQ(count("SELECT COUNT(*) FROM Card WHERE Name = 'Good'"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Card"), 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Group1"), groups + 1) << "the good row's empty group";
        EXPECT_EQ(list->model()->rowCount(), 2);
        EXPECT_FALSE(pane->isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// A Valid Upto the import cannot read is refused by its sheet row and text in
// the closing box, under the count of the rows stored; the other rows are stored.
TEST_F(CardWorkbookScreenTest, AnUnreadableValidUptoIsRefusedByItsRowInTheClosingBox) {
    const QString path = file("dates.xlsx");
    {
        const struct {
            const char* name;
            const char* text;  // none: the number
            double number;
        } rows[] = {{"Asha", "2028-03-31", 0}, {"Ravi", "29-02-2027", 0}, {"Mira", "31 March 2028", 0},
                    {"Dev", "soon", 0},        {"Noor", nullptr, 20280331}, {"Zoe", nullptr, 46843}};
        wb::WorkbookWriter writer(path);
        writer.setText(1, 2, QStringLiteral("Name"));
        writer.setText(1, 12, QStringLiteral("Valid Upto"));
        for (int i = 0; i < int(std::size(rows)); ++i) {
            writer.setText(i + 2, 2, QLatin1String(rows[i].name));
            if (rows[i].text)
                writer.setText(i + 2, 12, QLatin1String(rows[i].text));
            else
                writer.setNumber(i + 2, 12, rows[i].number);
        }
        writer.save();
    }
    importWorkbook(*responder, screen, path, "6");

    EXPECT_EQ(responder->last().text, "3 of 6 records successfully fetched\n\nNot stored:\n"
                                      "Valid Upto 29-02-2027 is not a valid date (sheet row 3)\n"
                                      "Valid Upto soon is not a valid date (sheet row 5)\n"
                                      "Valid Upto 20280331 is not a valid date (sheet row 6)");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Card WHERE OD1 = '2028-03-31'"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Card WHERE Name IN ('Ravi', 'Dev', 'Noor')"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Card"), 4);
    EXPECT_EQ(list->model()->rowCount(), 4);
    EXPECT_FALSE(pane->isVisible());
}

TEST_F(CardWorkbookScreenTest, AnImportThatFillsTheDiskSaysSoAndStoresNothing) {
    // A class list with long remarks; the database may not grow by a page.
    const QString path = file("class list.xlsx");
    {
        wb::WorkbookWriter writer(path);
        writer.setText(1, 2, "Name");
        for (int row = 2; row <= 301; ++row) {
            writer.setText(row, 1, QString::number(100 + row));
            writer.setText(row, 2, QStringLiteral("Pupil %1").arg(row));
            writer.setText(row, 11, QString(400, QLatin1Char('r')));
        }
        writer.save();
    }
    const int groups = count("SELECT COUNT(*) FROM Group1");
    db().execute(QStringLiteral("PRAGMA max_page_count = %1").arg(count("PRAGMA page_count")));

    importWorkbook(*responder, screen, path, "300");
    ASSERT_FALSE(responder->boxes.isEmpty());
    const QString shown = responder->last().text;
    EXPECT_EQ(responder->last().title, "Info No. : 61");
    EXPECT_TRUE(shown.startsWith("Info No. : 61\nDisk full: there is no room left on the disk for '" + db().path() + "'"))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains("Type mismatch"));
    EXPECT_TRUE(shown.endsWith("\n\nNothing has been imported.")) << shown.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Card"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Group1"), groups);
    EXPECT_EQ(list->model()->rowCount(), 1);
    EXPECT_TRUE(pane->isVisible());

    // With room again, the same workbook goes in whole.
    db().execute("PRAGMA max_page_count = 1073741823");
    responder->clear();
    responder->answer(ui::Yes);
    click(screen, "cmdImportData");
    EXPECT_EQ(responder->last().text, "300 of 300 records successfully fetched");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Card"), 301);
}

TEST_F(CardWorkbookScreenTest, CloseWithThePaneOpenClosesOnlyThePane) {
    click(screen, "cmdImport");
    click(screen, "cmdClose");
    EXPECT_FALSE(pane->isVisible());
    EXPECT_TRUE(screen->isVisible());
    click(screen, "cmdImport");
    click(screen, "cmdBack");
    EXPECT_FALSE(pane->isVisible());
}

// A long export of the cards counts them, and its Cancel saves nothing.
TEST_F(CardWorkbookScreenTest, ALongExportCountsTheCardsAndCancelSavesNothing) {
    db().execute("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 2400) "
                 "INSERT INTO Card (CardNo, Name) SELECT i, 'Pupil ' || i FROM n");
    const QString path = file("cards.xlsx");
    WorkWatch watch(1);
    watch.cancelOnceShowing = "Writing the workbook";
    responder->answerText(path);
    click(screen, "cmdExport");
    ASSERT_FALSE(watch.words.isEmpty()) << "the export showed nothing";
    EXPECT_TRUE(watch.words.front().startsWith("Writing the workbook: ")) << watch.words.front().toStdString();
    EXPECT_TRUE(watch.words.front().endsWith(" of 2,400 rows")) << watch.words.front().toStdString();
    EXPECT_TRUE(watch.cancelOnceShowing.isEmpty()) << "no Cancel to click";
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(screenOpened.isEmpty());
}

TEST_F(CardWorkbookScreenTest, ExportButtonWritesEveryCard) {
    responder->answerText(file("all cards.xlsx"));
    click(screen, "cmdExport");
    ASSERT_EQ(screenOpened, QStringList{file("all cards.xlsx")});
    const wb::Sheet sheet = wb::readActiveSheet(screenOpened.first());
    EXPECT_EQ(sheet.cell(1, 1), "Card No.");
    EXPECT_EQ(sheet.cell(2, 2), "Already here");
    EXPECT_EQ(sheet.cell(2, 12), "01-09-2026");
}

}

namespace {

// With no program to open it, the librarian is told that the workbook was
// saved and where; the file is there all the same.
TEST_F(CardWorkbookScreenTest, AnExportNothingOpensSaysWhereTheWorkbookWasSaved) {
    wb::setOpenHookForTesting([](const QString& path) { screenOpened << path; return false; });
    const QString path = file("cards of 2026.xlsx");
    responder->answerText(path);
    click(screen, "cmdExport");
    ASSERT_EQ(screenOpened, QStringList{path});
    ASSERT_FALSE(responder->boxes.isEmpty());
    EXPECT_EQ(responder->last().text, "The workbook has been saved as\n" + QDir::toNativeSeparators(path) +
                                          "\n\nNo program on this computer could open it: open it from that folder "
                                          "with a spreadsheet program.");
    EXPECT_EQ(responder->last().style, ui::Information);
    EXPECT_EQ(wb::readActiveSheet(path).cell(2, 2), "Already here");
}

}

// Valid Upto cells as spreadsheets write them, from .xlsx and from .xls
// alike: a day number with a time is the day; a date cell naming no day, or
// none the date boxes take, a day the date boxes refuse, a number no school
// means and a boolean are refused by their rows, named as the sheet shows them
// (a date cell of 1752 by its date, as LibreOffice shows it).
TEST_F(CardWorkbookScreenTest, ValidUptoCellsReadTheSameFromEitherKindOfWorkbook) {
    enum Kind { General, DateCell, Text, Boolean };
    const struct {
        Kind kind;
        double number;
        QString text;
        QDate stored;   // none: refused, named by `text`
    } cases[] = {
        {General, 46843.75, "", {2028, 3, 31}},   {DateCell, 46843, "", {2028, 3, 31}},
        {DateCell, -1, "29-12-1899", {}},         {DateCell, 0, "30-12-1899", {}},
        {DateCell, 0.5, "30-12-1899", {}},        {DateCell, 1e15, "1E+15", {}},
        {DateCell, 1e308, "1E+308", {}},          {DateCell, 2958466, "01-01-10000", {}},
        {DateCell, -53797, "14-09-1752", {}},
        {Text, 0, "31-03-0028", {}},              {Text, 0, "31-03-1800", {}},
        {General, 1000000, "1000000", {}},        {Boolean, 1, "TRUE", {}},
    };
    const QString xlsx = file("valid-upto.xlsx"), xls = file("valid-upto.xls");
    {
        std::string rows = "<row r=\"1\">";
        legacy::Workbook book;
        book.addStyle(0);
        const int dateStyle = book.addStyle(14);
        for (int c = 0; c < cardWorkbookHeaders().size(); ++c) {
            rows += "<c r=\"" + std::string(1, char('A' + c)) + "1\" t=\"inlineStr\"><is><t>" + cardWorkbookHeaders()[c].toStdString()
                    + "</t></is></c>";
            book.text(0, c, cardWorkbookHeaders()[c]);
        }
        rows += "</row>";
        for (int i = 0; i < int(std::size(cases)); ++i) {
            const auto& c = cases[i];
            const std::string r = std::to_string(i + 2);
            rows += "<row r=\"" + r + "\"><c r=\"B" + r + "\" t=\"inlineStr\"><is><t>Row " + r + "</t></is></c><c r=\"L" + r + "\"";
            book.text(i + 1, 1, QStringLiteral("Row %1").arg(i + 2));
            const std::string number = QByteArray::number(c.number, 'g', 17).toStdString();
            switch (c.kind) {
            case General: rows += "><v>" + number + "</v></c>"; book.number(i + 1, 11, c.number); break;
            case DateCell: rows += " s=\"1\"><v>" + number + "</v></c>"; book.number(i + 1, 11, c.number, dateStyle); break;
            case Text: rows += " t=\"inlineStr\"><is><t>" + c.text.toStdString() + "</t></is></c>"; book.text(i + 1, 11, c.text); break;
            case Boolean: rows += " t=\"b\"><v>1</v></c>"; book.boolean(i + 1, 11, true); break;
            }
            rows += "</row>";
        }
        ASSERT_TRUE(xlsxparts::write(xlsx, xlsxparts::oneSheet(rows, {}, R"(<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs>)")));
        QFile legacyFile(xls);
        ASSERT_TRUE(legacyFile.open(QIODevice::WriteOnly));
        legacyFile.write(book.file());
    }
    QStringList refused;
    int stored = 0;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        if (cases[i].stored.isValid())
            ++stored;
        else
            refused << QStringLiteral("Valid Upto %1 is not a valid date (sheet row %2)").arg(cases[i].text).arg(i + 2);
    }
    for (const QString& path : {xlsx, xls}) {
        SCOPED_TRACE(path.toStdString());
        db().execute(QStringLiteral("DELETE FROM Card WHERE Name LIKE 'Row *'"));
        importWorkbook(*responder, screen, path, QString::number(std::size(cases)));
        EXPECT_EQ(responder->last().text, QStringLiteral("%1 of %2 records successfully fetched\n\nNot stored:\n")
                                              .arg(stored).arg(std::size(cases)) + refused.join('\n'));
        for (int i = 0; i < int(std::size(cases)); ++i) {
            SCOPED_TRACE(i + 2);
            const QVariant valid = db().scalar(QStringLiteral("SELECT OD1 FROM Card WHERE Name = ?"), {QStringLiteral("Row %1").arg(i + 2)});
            EXPECT_EQ(valid.toString(), cases[i].stored.isValid() ? cases[i].stored.toString(Qt::ISODate) : QString());
        }
    }
}

// A text longer than a cell holds (another program wrote it) is stored with
// its first 32,767 characters, and the closing box names its row and column.
TEST_F(CardWorkbookScreenTest, AnImportNamesTheTextsItCut) {
    const QString path = file("long.xlsx");
    const std::string remarks(40000, 'r'), name(33000, 'n');
    ASSERT_TRUE(xlsxparts::write(path, xlsxparts::oneSheet(
        R"(<row r="2"><c r="B2" t="inlineStr"><is><t>Short</t></is></c></row>)"
        R"(<row r="3"><c r="B3" t="inlineStr"><is><t>)" + name + R"(</t></is></c><c r="K3" t="inlineStr"><is><t>)" + remarks +
        R"(</t></is></c></row>)")));
    importWorkbook(*responder, screen, path, "2");
    EXPECT_EQ(responder->last().text, "2 of 2 records successfully fetched\n\n"
                                      "2 texts were longer than a cell holds and were stored with only their first 32,767 characters:\n"
                                      "Sheet row 3: Name, Remarks");
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT length(Remarks) FROM Card WHERE Name LIKE 'nnn*'")).toInt(), 32767);
}

namespace {

// A card sheet as a generator writes one (a web portal's export, a script):
// texts inline, number formats of its own, formulas left for the spreadsheet
// to calculate when it opens. `cells` are the rows after the header row.
std::string generatorCardSheet(const std::string& cells) {
    std::string header = "<row r=\"1\">";
    for (int c = 0; c < cardWorkbookHeaders().size(); ++c)
        header += "<c r=\"" + std::string(1, char('A' + c)) + "1\" t=\"inlineStr\"><is><t>" + cardWorkbookHeaders()[c].toStdString() +
                  "</t></is></c>";
    return header + "</row>" + cells;
}

}

// Every cell of a card sheet written by a generator is stored as the sheet
// shows it, or its row is refused by sheet row, column and what the cell
// shows: numbers as people write them, padded numbers with their zeros;
// other texts, fractions of a Card No. and formulas the file holds no result
// for are refused rather than stored as 0, 1, 13, blank or today + 365; a row
// of blanks is no record. The same sheet as .xlsx (as Python's openpyxl and
// XlsxWriter write them) and as .xls (as xlwt and Spreadsheet::WriteExcel do).
TEST_F(CardWorkbookScreenTest, CardCellsAreStoredAsTheSheetShowsThemOrRefusedByRow) {
    const QString twelve = QString::fromUtf8("\xE0\xA5\xA7\xE0\xA5\xA8");   // Devanagari 12
    const auto text = [](const char* ref, const QString& value) {
        return std::string("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + value.toStdString() + "</t></is></c>";
    };
    const auto row = [](int r, const std::string& cells) { return "<row r=\"" + std::to_string(r) + "\">" + cells + "</row>"; };
    const std::string cells =
        row(2, text("A2", "1,200") + text("B2", "Asha Verma") + R"(<c r="C2" s="1" t="n"><v>7</v></c><c r="I2" s="2" t="n"><v>9876543210</v></c>)") +
        row(3, text("A3", twelve) + text("B3", "Ravi Singh")) +
        row(4, text("A4", "A-12") + text("B4", "Meena Iyer")) +
        row(5, text("A5", "12A") + text("B5", "Farhan Ali")) +
        row(6, R"(<c r="A6" t="n"><v>12.6</v></c>)" + text("B6", "Priya Nair")) +
        row(7, text("A7", " ") + text("B7", "   ") + text("L7", QString(QChar(0xA0)))) +
        row(8, R"(<c r="A8" t="n"><v>9</v></c><c r="B8"><f>CONCATENATE("Ram"," ","Kumar")</f><v></v></c>)") +
        row(9, R"(<c r="A9" t="n"><v>10</v></c>)" + text("B9", "Joseph Kurian") + R"(<c r="L9" s="3"><f>DATE(2028,3,31)</f><v>0</v></c>)") +
        row(10, R"(<c r="A10" t="n"><v>11</v></c>)" + text("B10", "Noor Khan") + text("M10", "7B")) +
        row(11, R"(<c r="A11" t="n"><v>13</v></c>)" + text("B11", "Zoe Das") + R"(<c r="L11" s="3"><v>-53797</v></c>)");
    const std::string styles = R"(<numFmts count="2"><numFmt numFmtId="164" formatCode="000"/><numFmt numFmtId="165" formatCode="00000000000"/></numFmts>)"
                               R"(<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="14"/></cellXfs>)";
    const QString xlsx = file("portal cards.xlsx"), xls = file("portal cards.xls");
    ASSERT_TRUE(xlsxparts::write(xlsx, xlsxparts::oneSheet(generatorCardSheet(cells), {}, styles,
                                                           R"(<calcPr calcId="124519" fullCalcOnLoad="1"/>)")));
    {
        legacy::Workbook book;
        book.addStyle(0);
        book.addFormat(164, QStringLiteral("000"));
        book.addFormat(165, QStringLiteral("00000000000"));
        const int three = book.addStyle(164), eleven = book.addStyle(165), date = book.addStyle(14);
        for (int c = 0; c < cardWorkbookHeaders().size(); ++c)
            book.text(0, c, cardWorkbookHeaders()[c]);
        book.text(1, 0, "1,200"); book.text(1, 1, "Asha Verma"); book.number(1, 2, 7, three); book.number(1, 8, 9876543210, eleven);
        book.text(2, 0, twelve); book.text(2, 1, "Ravi Singh");
        book.text(3, 0, "A-12"); book.text(3, 1, "Meena Iyer");
        book.text(4, 0, "12A"); book.text(4, 1, "Farhan Ali");
        book.number(5, 0, 12.6); book.text(5, 1, "Priya Nair");
        book.text(6, 0, " "); book.text(6, 1, "   "); book.text(6, 11, QString(QChar(0xA0)));
        // xlwt leaves an empty text where the result goes; WriteExcel a 0 to calculate on opening.
        book.number(7, 0, 9); book.formula(7, 1, legacy::otherResult(legacy::ResultKind::EmptyText));
        book.number(8, 0, 10); book.text(8, 1, "Joseph Kurian"); book.formula(8, 11, legacy::numberResult(0), 0x0003, {}, date);
        book.number(9, 0, 11); book.text(9, 1, "Noor Khan"); book.text(9, 12, "7B");
        book.number(10, 0, 13); book.text(10, 1, "Zoe Das"); book.number(10, 11, -53797, date);
        QFile legacyFile(xls);
        ASSERT_TRUE(legacyFile.open(QIODevice::WriteOnly));
        legacyFile.write(book.file());
    }
    for (const QString& path : {xlsx, xls}) {
        SCOPED_TRACE(path.toStdString());
        db().execute(QStringLiteral("DELETE FROM Card WHERE Name <> 'Already here'"));
        importWorkbook(*responder, screen, path, "10");
        EXPECT_EQ(responder->last().text,
                  "2 of 10 records successfully fetched\n\nNot stored:\n"
                  "Card No. A-12 is not a number (sheet row 4)\n"
                  "Card No. 12A is not a number (sheet row 5)\n"
                  "Card No. 12.6 is not a whole number (sheet row 6)\n"
                  "Name is not calculated: open and save the workbook in a spreadsheet program first (sheet row 8)\n"
                  "Valid Upto is not calculated: open and save the workbook in a spreadsheet program first (sheet row 9)\n"
                  "CardID 7B is not a number (sheet row 10)\n"
                  "Valid Upto 14-09-1752 is not a valid date (sheet row 11)")
            << responder->last().text.toStdString();
        QSqlQuery q(db().connection());
        ASSERT_TRUE(q.exec("SELECT CardNo, Name, RollNo, Contact1 FROM Card WHERE Name <> 'Already here' ORDER BY CardNo"));
        QStringList stored;
        while (q.next())
            stored << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join('|');
        EXPECT_EQ(stored, (QStringList{"12|Ravi Singh||", "1200|Asha Verma|007|09876543210"}));
        EXPECT_EQ(count("SELECT COUNT(*) FROM Card"), 3);
    }
}
