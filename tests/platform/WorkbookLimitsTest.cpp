// Crafted workbooks that once overflowed a counter or took gigabytes: each is
// refused with the workbook error or read sparsely.
#include "WorkbookFiles.h"
#include "support/LegacyWorkbook.h"
#include "support/XlsxParts.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace {

// A one-sheet package whose sheet data is `rows` followed by `blanks` spaces,
// with the shared strings `strings` (the items inside <sst>; no such part
// without `sharedStrings`) and the styles `styles` (the elements inside <styleSheet>).
void writeOneSheet(const QString& path, const std::string& rows, const std::string& strings = {},
                   const std::string& styles = {}, qint64 blanks = 0, bool sharedStrings = true) {
    xlsxparts::Parts parts = xlsxparts::oneSheet(rows, strings, styles);
    if (!sharedStrings)
        parts.erase(parts.begin() + (xlsxparts::find(parts, "xl/sharedStrings.xml") - parts.data()));
    xlsxparts::Part* sheet = xlsxparts::find(parts, "xl/worksheets/sheet1.xml");
    const size_t end = sheet->head.rfind("</sheetData>");
    sheet->tail = sheet->head.substr(end);
    sheet->head.resize(end);
    sheet->repeated = std::string(1024 * 1024, ' ');
    sheet->times = blanks / qint64(sheet->repeated.size());
    // Deflate's best level makes the run of blanks small; on a sheet of many
    // cells it only costs seconds.
    ASSERT_TRUE(xlsxparts::write(path, parts, blanks > 0 ? 9 : 1));
}

}

TEST(WorkbookLimits, CraftedRowsReferencesAndPartsGiveTheWorkbookErrorNamingTheFile) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        std::string rows;
    } cases[] = {
        {"huge-row.xlsx", R"(<row r="2000000000"><c t="inlineStr"><is><t>x</t></is></c></row>)"},
        {"negative-row.xlsx", R"(<row r="-5"><c><v>1</v></c></row>)"},
        {"long-reference.xlsx", R"(<row r="1"><c r="ZZZZZZZZ99999999"><v>1</v></c></row>)"},
        {"past-last-column.xlsx", R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)"},
        {"past-last-row.xlsx", R"(<row><c r="A1048577"><v>1</v></c></row>)"},
        {"row-zero.xlsx", R"(<row><c r="B0"><v>1</v></c></row>)"},
        {"after-last-column.xlsx", R"(<row r="1"><c r="XFD1"><v>1</v></c><c><v>2</v></c></row>)"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        writeOneSheet(path, c.rows);
        expectRefusedNamingTheFile(path);
    }
    // Deflate shrinks a long run of blanks about a thousand times: a small
    // file whose sheet would inflate past what any catalogue's sheet takes.
    writeOneSheet(dir.filePath("bomb.xlsx"), R"(<row r="1"><c r="A1"><v>1</v></c></row>)", {}, {}, 300LL * 1024 * 1024);
    expectRefusedNamingTheFile(dir.filePath("bomb.xlsx"));
    EXPECT_LT(QFileInfo(dir.filePath("bomb.xlsx")).size(), 1024 * 1024);
}

// A sheet that holds its texts itself, as the exports write it (the books of
// 200,000 copies make 256 MB of XML), may take what a sheet and its shared
// strings take together; past that it is refused as the bomb above is.
TEST(WorkbookLimits, ASheetHoldingItsOwnTextsMayTakeWhatItsSharedStringsWould) {
    QTemporaryDir dir;
    const std::string row = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Wings of Fire</t></is></c></row>)";
    const qint64 limit = wb::detail::MaxSheetPartBytes + wb::detail::MaxSharedStringsBytes;
    writeOneSheet(dir.filePath("large.xlsx"), row, {}, {}, wb::detail::MaxSheetPartBytes + (16 << 20), false);
    EXPECT_EQ(wb::readActiveSheet(dir.filePath("large.xlsx")).cell(1, 1), "Wings of Fire");
    writeOneSheet(dir.filePath("past.xlsx"), row, {}, {}, limit + (1 << 20), false);
    expectRefusedNamingTheFile(dir.filePath("past.xlsx"));
}

TEST(WorkbookLimits, OneCellInTheLastColumnOfManyRowsIsReadSparsely) {
    QTemporaryDir dir;
    const QString path = dir.filePath("far.xlsx");
    std::string rows;
    for (int r = 1; r <= 20000; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"XFD" + std::to_string(r) + "\"><v>" + std::to_string(r) + "</v></c></row>";
    rows += R"(<row r="1048576"><c r="A1048576" t="inlineStr"><is><t>last</t></is></c></row>)";
    writeOneSheet(path, rows);
    const wb::Sheet sheet = wb::readActiveSheet(path);
    EXPECT_EQ(sheet.cellCount(), 20001);
    EXPECT_EQ(sheet.rowCount(), 1048576);
    EXPECT_EQ(sheet.cell(20000, 16384), "20000");
    EXPECT_EQ(sheet.cell(1048576, 1), "last");
    EXPECT_EQ(sheet.cell(20000, 16383), "");
}

TEST(WorkbookLimits, TextNestedTooDeeplyGivesTheWorkbookErrorNamingTheFile) {
    QTemporaryDir dir;
    // A few kilobytes packed: a hundred thousand nested elements inside one text.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<b>";
    deep += "x";
    for (int i = 0; i < 100000; ++i)
        deep += "</b>";
    const std::string sharedCell = R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)";
    writeOneSheet(dir.filePath("deep-shared.xlsx"), sharedCell, "<si><t>" + deep + "</t></si>");
    writeOneSheet(dir.filePath("deep-inline.xlsx"), R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + deep + "</t></is></c></row>");
    expectRefusedNamingTheFile(dir.filePath("deep-shared.xlsx"));
    expectRefusedNamingTheFile(dir.filePath("deep-inline.xlsx"));
    EXPECT_LT(QFileInfo(dir.filePath("deep-shared.xlsx")).size(), 64 * 1024);

    // Rich text as spreadsheets write it nests a few levels and reads whole.
    writeOneSheet(dir.filePath("rich.xlsx"), sharedCell,
                  R"(<si><r><rPr><b/></rPr><t>bold </t></r><r><t xml:space="preserve">and plain</t></r>)"
                  R"(<rPh sb="0" eb="1"><t>guide</t></rPh></si>)");
    EXPECT_EQ(wb::readActiveSheet(dir.filePath("rich.xlsx")).cell(1, 1), "bold and plain");
}

TEST(WorkbookLimits, ASheetOfMoreCellsThanTheOldBoundReadsWhole) {
    // 20,000 rows of 26 cells: the shape of the book export, past the 400,000
    // cells the readers once stopped at.
    QTemporaryDir dir;
    std::string rows, strings;
    for (int s = 0; s < 100; ++s)
        strings += "<si><t>Shelf " + std::to_string(s) + "</t></si>";
    for (int r = 1; r <= 20000; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\">";
        for (char c = 'A'; c <= 'Z'; ++c)
            rows += c % 2 ? "<c r=\"" + std::string(1, c) + std::to_string(r) + "\" t=\"s\"><v>" + std::to_string(r % 100) + "</v></c>"
                          : "<c r=\"" + std::string(1, c) + std::to_string(r) + "\"><v>" + std::to_string(r * 26 + (c - 'A')) + "</v></c>";
        rows += "</row>";
    }
    writeOneSheet(dir.filePath("large.xlsx"), rows, strings);
    const wb::Sheet sheet = wb::readActiveSheet(dir.filePath("large.xlsx"));
    EXPECT_EQ(sheet.cellCount(), 520000);
    EXPECT_EQ(sheet.rowCount(), 20000);
    EXPECT_EQ(sheet.cell(1, 1), "Shelf 1");
    EXPECT_EQ(sheet.cell(1, 2), "27");
    EXPECT_EQ(sheet.cell(20000, 25), "Shelf 0");
    EXPECT_EQ(sheet.cell(20000, 26), "520025");
    EXPECT_EQ(sheet.cell(12345, 2), QString::number(12345 * 26 + 1));
}

TEST(WorkbookLimits, ALegacySheetReachingItsLastRowAndColumnReads) {
    // The sheet states its full size; it holds three cells.
    QTemporaryDir dir;
    legacy::Workbook book;
    book.text(0, 0, QStringLiteral("first"));
    book.number(1, 1, 42);
    book.text(65535, 255, QStringLiteral("IV65536"));
    const wb::Sheet sheet = wb::readActiveSheet(writeFile(dir, "corner.xls", book.file()));
    EXPECT_EQ(sheet.cellCount(), 3);
    EXPECT_EQ(sheet.rowCount(), 65536);
    EXPECT_EQ(sheet.cell(1, 1), "first");
    EXPECT_EQ(sheet.cell(2, 2), "42");
    EXPECT_EQ(sheet.cell(65536, 256), "IV65536");
}

TEST(WorkbookLimits, ALongNumberFormatNamedByManyStylesIsToldOnce) {
    // Each style once scanned its format's whole code: these took minutes.
    QTemporaryDir dir;
    const std::string longCode(1000000, '0');
    std::string styles = R"(<numFmts count="2"><numFmt numFmtId="164" formatCode=")" + longCode
                         + R"("/><numFmt numFmtId="165" formatCode="dd/mm/yyyy"/></numFmts><cellXfs>)";
    for (int i = 0; i < 10000; ++i)
        styles += R"(<xf numFmtId="164"/>)";
    styles += R"(<xf numFmtId="165"/></cellXfs>)";
    writeOneSheet(dir.filePath("styles.xlsx"), R"(<row r="1"><c r="A1" s="9999"><v>45123</v></c><c r="B1" s="10000"><v>45123</v></c></row>)",
                  {}, styles);
    EXPECT_LT(QFileInfo(dir.filePath("styles.xlsx")).size(), 20 * 1024);
    const wb::Sheet sheet = wb::readActiveSheet(dir.filePath("styles.xlsx"));
    EXPECT_EQ(sheet.cell(1, 1), "45123");
    EXPECT_EQ(sheet.cell(1, 2), "16-07-2023");

    legacy::Workbook book;
    book.addFormat(164, QString(65535, QLatin1Char('0')));
    book.addFormat(165, QStringLiteral("dd/mm/yyyy"));
    for (int i = 0; i < 20000; ++i)
        book.addStyle(164);
    const int date = book.addStyle(165);
    book.number(0, 0, 45123, 19999);
    book.number(0, 1, 45123, date);
    const wb::Sheet legacySheet = wb::readActiveSheet(writeFile(dir, "styles.xls", book.file()));
    EXPECT_EQ(legacySheet.cell(1, 1), "45123");
    EXPECT_EQ(legacySheet.cell(1, 2), "16-07-2023");
}

TEST(WorkbookLimits, CellsOutOfOrderAmongEmptyErrorCellsArePutInPlaceOnce) {
    // Each out-of-order pair is followed by an empty error cell far back: such
    // pairs once sorted every cell again.
    QTemporaryDir dir;
    const int cells = 300000;
    ASSERT_TRUE(xlsxparts::write(dir.filePath("order.xlsx"), xlsxparts::outOfOrderCells(cells, 60), 1));
    const wb::Sheet sheet = wb::readActiveSheet(dir.filePath("order.xlsx"));
    EXPECT_EQ(sheet.cellCount(), cells);
    for (const int index : {0, 1, 58, 59, 60, 61, 12345, cells - 2, cells - 1}) {
        const int row = index / 10 + 1, column = index % 10 + 1;
        EXPECT_EQ(sheet.cell(row, column), QString::number(row * 100 + column)) << index;
        EXPECT_FALSE(sheet.isError(row, column));
    }
    EXPECT_EQ(sheet.cell(1, 2), "102");   // the empty error cells left B1 as it was
}

TEST(WorkbookLimits, EveryPartNestingElementsTooDeeplyIsRefused) {
    // A million elements that never close inflate from a few kilobytes.
    QTemporaryDir dir;
    for (const char* part : {"xl/worksheets/sheet1.xml", "xl/styles.xml", "xl/sharedStrings.xml", "xl/workbook.xml",
                             "xl/_rels/workbook.xml.rels", "_rels/.rels"}) {
        SCOPED_TRACE(part);
        const QString path = dir.filePath(QStringLiteral("deep-%1.xlsx").arg(QString::fromLatin1(part).replace('/', '-')));
        ASSERT_TRUE(xlsxparts::write(path, xlsxparts::nestedDeeply(part, 1000000), 9));
        EXPECT_LT(QFileInfo(path).size(), 64 * 1024);
        expectRefusedNamingTheFile(path);
    }
    // Thirty levels, deeper than any spreadsheet writes, still read.
    std::string open, close;
    for (int i = 0; i < 25; ++i) {
        open += "<x:e xmlns:x=\"urn:other\">";
        close += "</x:e>";
    }
    writeOneSheet(dir.filePath("nested.xlsx"), R"(<row r="1"><c r="A1"><v>5</v></c></row>)", {},
                  "<extLst>" + open + close + "</extLst>");
    EXPECT_EQ(wb::readActiveSheet(dir.filePath("nested.xlsx")).cell(1, 1), "5");
}

TEST(WorkbookLimits, ATextLongerThanACellHoldsKeepsItsFirstCharacters) {
    // Each text is megabytes long, with an escape near its start; a cell
    // keeps what a spreadsheet's cell holds.
    QTemporaryDir dir;
    for (const char* kind : {"inline", "shared", "date", "dated", "str", "error"}) {
        SCOPED_TRACE(kind);
        const QString path = dir.filePath(QStringLiteral("long-%1.xlsx").arg(QLatin1String(kind)));
        ASSERT_TRUE(xlsxparts::write(path, xlsxparts::longText(kind, 8LL << 20), 1));
        const wb::Sheet sheet = wb::readActiveSheet(path);
        const QString text = sheet.cell(1, 1);
        EXPECT_EQ(text.size(), wb::MaxCellChars);
        // Escapes belong to texts; a date's or number's value keeps them as written.
        const bool escaped = std::string(kind) != "date" && std::string(kind) != "dated";
        EXPECT_TRUE(text.startsWith(escaped ? QStringLiteral("ab\ncdxxx") : QStringLiteral("ab_x000D_cdxxx"))) << text.left(12).toStdString();
        EXPECT_EQ(sheet.isError(1, 1), std::string(kind) == "error");
    }
    // Characters past the first plane count two, as spreadsheets count them,
    // and are never cut in half; a legacy text longer than a cell is cut alike.
    const QString emoji = QString::fromUtf8("📚");
    const QString almost = QString(wb::MaxCellChars - 1, QLatin1Char('a'));
    writeOneSheet(dir.filePath("pair.xlsx"), "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + (almost + emoji).toStdString()
                                                 + "</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>" + (almost.chopped(1) + emoji).toStdString()
                                                 + "</t></is></c></row>");
    const wb::Sheet pair = wb::readActiveSheet(dir.filePath("pair.xlsx"));
    EXPECT_EQ(pair.cell(1, 1), almost);
    EXPECT_EQ(pair.cell(1, 2), almost.chopped(1) + emoji);
    legacy::Workbook book;
    book.text(0, 0, QString(40000, QLatin1Char('z')));
    book.text(0, 1, QStringLiteral("after"));
    const wb::Sheet legacySheet = wb::readActiveSheet(writeFile(dir, "long.xls", book.file()));
    EXPECT_EQ(legacySheet.cell(1, 1), QString(wb::MaxCellChars, QLatin1Char('z')));
    EXPECT_EQ(legacySheet.cell(1, 2), "after");
}

TEST(WorkbookLimits, ATagLongerThanAnyWorkbookWritesIsRefused) {
    // The parser reads a tag that has not come whole again from its start:
    // fed piece by piece, one of hundreds of megabytes took hours.
    QTemporaryDir dir;
    ASSERT_TRUE(xlsxparts::write(dir.filePath("tag.xlsx"), xlsxparts::longAttribute(40LL << 20), 1));
    expectRefusedNamingTheFile(dir.filePath("tag.xlsx"));
    ASSERT_TRUE(xlsxparts::write(dir.filePath("long-tag.xlsx"), xlsxparts::longAttribute(4LL << 20), 1));
    EXPECT_EQ(wb::readActiveSheet(dir.filePath("long-tag.xlsx")).cell(1, 1), "1");
}
