// The two readers give a cell the same text, whichever format holds it, and
// a package is read by its namespaces and its part names as they are.
#include "WorkbookFiles.h"
#include "support/LegacyWorkbook.h"
#include "support/XlsxParts.h"

#include <cstring>
#include <optional>
#include <ostream>
#include <string>

namespace {

// Cell styles of both files, by index: 0 general, then formats of a date, a
// time of day, built-in 21 (h:mm:ss), built-in 14 (a date), built-in 22 (a
// date and time) and elapsed hours.
const char* const XlsxStyles = R"(<numFmts><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/><numFmt numFmtId="165" formatCode="hh:mm:ss"/>)"
                               R"(<numFmt numFmtId="166" formatCode="[h]:mm"/></numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="164"/>)"
                               R"(<xf numFmtId="165"/><xf numFmtId="21"/><xf numFmtId="14"/><xf numFmtId="22"/><xf numFmtId="166"/></cellXfs>)";
// Each value is the index of a style in both files: the position of its xf in XlsxStyles' cellXfs,
// and the order in which the legacy test adds its styles. So `s="6"` in the XML and legacy style 6
// both mean format 166, "[h]:mm".
enum Style { General, Date, Time, BuiltInTime, BuiltInDate, DateTime, Elapsed };

// One parameter row. When legacyBoolean holds a value, the legacy cell is that boolean and
// legacyNumber and legacyStyle go unused. Otherwise the legacy cell is legacyNumber under
// legacyStyle.
struct Convention {
    const char* name;
    std::string xlsxCell;                 // the cell A1 as the sheet's XML holds it
    std::optional<bool> legacyBoolean;    // the legacy cell: a boolean ...
    double legacyNumber = 0;              // ... or a number of the style
    int legacyStyle = General;
    const char* text;                     // what both read
    bool legacy = true;                   // false: the legacy format has no such cell
};

// Writes the value with 17 significant digits so that the double reads back exactly. For example,
// 45123.5 + 61/86400 keeps the one second that makes "12:01:01". `style` becomes the s attribute,
// an index into cellXfs.
std::string numberCell(double value, int style) {
    return "<c r=\"A1\" s=\"" + std::to_string(style) + "\"><v>" + QString::number(value, 'g', 17).toStdString() + "</v></c>";
}
// Builds a row in which both files hold the same number under the same style. legacyBoolean stays
// empty so the legacy branch writes a number, and `legacy` keeps its default of true.
Convention number(const char* name, double value, int style, const char* text) {
    return {name, numberCell(value, style), std::nullopt, value, style, text};
}

class WorkbookConventions : public testing::TestWithParam<Convention> {};

}

// The .xlsx half runs for every row. The .xls half is skipped only for rows marked legacy = false.
TEST_P(WorkbookConventions, BothReadersGiveTheCellTheSameText) {
    const Convention& c = GetParam();
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("cell.xlsx");
    ASSERT_TRUE(xlsxparts::write(xlsx, xlsxparts::oneSheet("<row r=\"1\">" + c.xlsxCell + "</row>", {}, XlsxStyles)));
    EXPECT_EQ(wb::readActiveSheet(xlsx).cell(1, 1), QString::fromUtf8(c.text)) << ".xlsx";
    if (!c.legacy)
        return;
    legacy::Workbook book;
    // The three codes take the same ids that XlsxStyles gives them in numFmts, so ids 164 to 166
    // format alike in both files.
    book.addFormat(164, QStringLiteral("dd/mm/yyyy"));
    book.addFormat(165, QStringLiteral("hh:mm:ss"));
    book.addFormat(166, QStringLiteral("[h]:mm"));
    // This order must match Style and XlsxStyles' cellXfs. Otherwise legacyStyle would pick a
    // different format than the xlsx cell's s attribute.
    for (int format : {0, 164, 165, 21, 14, 22, 166})
        book.addStyle(format);
    if (c.legacyBoolean)
        book.boolean(0, 0, *c.legacyBoolean);
    else
        book.number(0, 0, c.legacyNumber, c.legacyStyle);
    EXPECT_EQ(wb::readActiveSheet(writeFile(dir, "cell.xls", book.file())).cell(1, 1), QString::fromUtf8(c.text)) << ".xls";
}

// The name of each row becomes its test name. Some expectations are worth noting. 45123.75 under a
// date format drops its time and reads "16-07-2023". Serial 60 reads "1900-02-29", a different
// form from the other dates. 0.5, 0, -3 and 2958466 under date formats read empty. Under "[h]:mm",
// 1.5 reads "12:00:00", not 36 hours.
INSTANTIATE_TEST_SUITE_P(
    Cells, WorkbookConventions,
    testing::Values(
        Convention{"True", R"(<c r="A1" t="b"><v>1</v></c>)", true, 0, General, "TRUE"},
        Convention{"False", R"(<c r="A1" t="b"><v>0</v></c>)", false, 0, General, "FALSE"},
        Convention{"BooleanWithoutValue", R"(<c r="A1" t="b"/>)", std::nullopt, 0, General, "", false},
        Convention{"BooleanWithEmptyValue", R"(<c r="A1" t="b"><v></v></c>)", std::nullopt, 0, General, "", false},
        number("Date", 45123, Date, "16-07-2023"), number("DateDropsItsTime", 45123.75, Date, "16-07-2023"),
        number("BuiltInDate", 45123, BuiltInDate, "16-07-2023"), number("DateAndTime", 45123.5, DateTime, "16-07-2023"),
        number("DateBelowOne", 0.5, Date, ""), number("DateZero", 0, DateTime, ""), number("DateNegative", -3, Date, ""),
        number("DatePastTheLastDay", 2958466, Date, ""), number("TheDayThatNeverWas", 60, Date, "1900-02-29"),
        number("Time", 0.75, Time, "18:00:00"), number("TimeOfADate", 45123.5 + 61.0 / 86400, BuiltInTime, "12:01:01"),
        number("ElapsedTime", 1.5, Elapsed, "12:00:00"), number("TimeNegative", -0.25, Time, ""),
        number("Number", 2.5, General, "2.5"), number("WholeNumber", 45123, General, "45123")),
    [](const testing::TestParamInfo<Convention>& info) { return std::string(info.param.name); });

namespace {

// A number cell of a style whose format id is `id`; the workbook gives the
// format the code `code`, or none when it is null.
struct OwnFormat {
    // Used as the test name through the suite's name generator and PrintTo.
    const char* name;
    int id;
    // When null, no numFmt is written, and the legacy workbook gets no addFormat, so only the
    // built-in meaning of `id` applies.
    const char* code;
    double value;
    const char* text;
};

// Escapes the double quote, the ampersand and the less-than sign so that a code can sit inside the
// formatCode attribute. For example, hh":"mm AM/PM becomes hh&quot;:&quot;mm AM/PM. Other bytes,
// including UTF-8 sequences, pass through unchanged.
std::string xmlEscaped(const char* text) {
    std::string out;
    for (const char* c = text; *c; ++c)
        out += *c == '"' ? "&quot;" : *c == '&' ? "&amp;" : *c == '<' ? "&lt;" : std::string(1, *c);
    return out;
}

// GoogleTest calls this to print a parameter in failure messages. It shows the row's name instead
// of the struct's raw bytes.
void PrintTo(const OwnFormat& format, std::ostream* out) { *out << format.name; }

class WorkbookOwnFormats : public testing::TestWithParam<OwnFormat> {};

}

TEST_P(WorkbookOwnFormats, TheWorkbooksOwnFormatCodeDecidesOverTheBuiltInId) {
    const OwnFormat& c = GetParam();
    QTemporaryDir dir;
    const std::string id = std::to_string(c.id);
    // With no code, the styles part lists no numFmts, so the reader must fall back on the id's
    // built-in format.
    const std::string formats = c.code ? "<numFmts><numFmt numFmtId=\"" + id + "\" formatCode=\"" + xmlEscaped(c.code) + "\"/></numFmts>" : "";
    const std::string styles = formats + R"(<cellXfs><xf numFmtId="0"/><xf numFmtId=")" + id + R"("/></cellXfs>)";
    const QString xlsx = dir.filePath("own.xlsx");
    ASSERT_TRUE(xlsxparts::write(xlsx, xlsxparts::oneSheet("<row r=\"1\">" + numberCell(c.value, 1) + "</row>", {}, styles)));
    EXPECT_EQ(wb::readActiveSheet(xlsx).cell(1, 1), QString::fromUtf8(c.text)) << ".xlsx";

    legacy::Workbook book;
    if (c.code)
        book.addFormat(c.id, QString::fromUtf8(c.code));
    book.addStyle(0);
    book.addStyle(c.id);
    // Style 1 is the second one added, the one whose format id is c.id. This matches s="1" in the
    // xlsx cell.
    book.number(0, 0, c.value, 1);
    EXPECT_EQ(wb::readActiveSheet(writeFile(dir, "own.xls", book.file())).cell(1, 1), QString::fromUtf8(c.text)) << ".xls";
}

// Some expectations are worth noting. Id 14 with code "0" reads 45123 as "45123", not as a date.
// Id 14 with "h:mm:ss" reads 45123.5 as "12:00:00", dropping the date. "mm:ss" counts as a time,
// so 0.5 reads "12:00:00". "mmm" alone counts as a date.
INSTANTIATE_TEST_SUITE_P(
    Formats, WorkbookOwnFormats,
    testing::Values(
        // Ids that spreadsheets keep for dates, given number formats by the workbook.
        OwnFormat{"NumberUnderFifty", 50, "0.00", 17, "17"}, OwnFormat{"ZeroUnderFifty", 50, "0.00", 0, "0"},
        OwnFormat{"WholeUnderFifty", 50, "0", 130, "130"}, OwnFormat{"FractionUnderFiftyOne", 51, "0.00", 2.25, "2.25"},
        OwnFormat{"AccountingUnderFiftyTwo", 52, "#,##0.00_);-#,##0.00", 21333, "21333"},
        OwnFormat{"AccountingZero", 52, "#,##0.00_);-#,##0.00", 0, "0"},
        OwnFormat{"NumberUnderFourteen", 14, "0", 45123, "45123"}, OwnFormat{"GeneralUnderTwentyTwo", 22, "General", 2.5, "2.5"},
        // ... given times of day.
        OwnFormat{"TimeUnderFiftyTwo", 52, "hh:mm", 0.25, "06:00:00"},
        OwnFormat{"QuotedTimeUnderFiftyTwo", 52, "hh\":\"mm AM/PM", 0.75, "18:00:00"},
        OwnFormat{"TimeUnderFourteen", 14, "h:mm:ss", 45123.5, "12:00:00"},
        // ... and ids of numbers or times given dates.
        OwnFormat{"DateUnderTwo", 2, "dd/mm/yyyy", 45123, "16-07-2023"}, OwnFormat{"DateUnderTwentyOne", 21, "yyyy-mm-dd", 45123.5, "16-07-2023"},
        OwnFormat{"EastAsianDateUnderFiftySeven", 57, "yyyy\"\xE5\xB9\xB4\"m\"\xE6\x9C\x88\"d\"\xE6\x97\xA5\"", 45123, "16-07-2023"},
        // A month alone and an era's year are dates; minutes before seconds a time.
        OwnFormat{"MonthName", 164, "mmm", 45000, "15-03-2023"}, OwnFormat{"FullMonthName", 165, "mmmm", 45000, "15-03-2023"},
        OwnFormat{"MonthLetter", 166, "mmmmm", 45000, "15-03-2023"},
        OwnFormat{"MonthLetterOfALocale", 167, "[$-409]mmmmm;@", 45000, "15-03-2023"},
        OwnFormat{"JapaneseEra", 168, "[$-411]ggge\"\xE5\xB9\xB4\"m\"\xE6\x9C\x88\"", 45000, "15-03-2023"},
        OwnFormat{"MinutesAndSeconds", 169, "mm:ss", 0.5, "12:00:00"},
        // Without a code of the workbook's, the id's built-in format.
        OwnFormat{"BuiltInFiftyTwo", 52, nullptr, 45123, "16-07-2023"}, OwnFormat{"BuiltInFourteen", 14, nullptr, 45123, "16-07-2023"},
        OwnFormat{"BuiltInTwentyOne", 21, nullptr, 0.75, "18:00:00"}, OwnFormat{"BuiltInTwo", 2, nullptr, 17, "17"}),
    [](const testing::TestParamInfo<OwnFormat>& info) { return std::string(info.param.name); });

// A1 holds serial 0 and B1 serial 366, both under built-in date 14. With date1904 in the main
// workbookPr, they read 01-01-1904 and 01-01-1905, since 1904 has 366 days. In the 1900 system, 0
// reads empty and 366 reads 31-12-1900.
TEST(WorkbookPackage, OnlyTheMainWorkbookPropertiesSetTheDateSystem) {
    QTemporaryDir dir;
    const std::string cell = R"(<row r="1"><c r="A1" s="1"><v>0</v></c><c r="B1" s="1"><v>366</v></c></row>)";
    const std::string styles = R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs>)";
    // An x15:workbookPr in another namespace sits beside the main one. The third case shows that
    // even a date1904 attribute on such an element leaves the 1900 system in force.
    const std::string extension = R"(<extLst><ext uri="{140A7094-0E35-4892-8432-C4D2E57EDEB5}" )"
                                  R"(xmlns:x15="http://schemas.microsoft.com/office/spreadsheetml/2010/11/main">)"
                                  R"(<x15:workbookPr chartTrackingRefBase="1"/></ext></extLst>)";
    const struct {
        const char* name;
        std::string workbookHead;
        const char* a1;
        const char* b1;
    } cases[] = {
        {"1904.xlsx", R"(<workbookPr date1904="1"/>)" + extension, "01-01-1904", "01-01-1905"},
        {"1900.xlsx", R"(<workbookPr/>)" + extension, "", "31-12-1900"},
        {"other-1904.xlsx", R"(<workbookPr/><extLst><ext xmlns:y="urn:other"><y:workbookPr date1904="1"/></ext></extLst>)", "", "31-12-1900"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(xlsxparts::write(dir.filePath(c.name), xlsxparts::oneSheet(cell, {}, styles, c.workbookHead)));
        const wb::Sheet sheet = wb::readActiveSheet(dir.filePath(c.name));
        EXPECT_EQ(sheet.cell(1, 1), c.a1);
        EXPECT_EQ(sheet.cell(1, 2), c.b1);
    }
    // Elements are known by their namespace, whatever prefix names it.
    xlsxparts::Parts prefixed = xlsxparts::oneSheet({});
    // The workbook and sheet parts are written under an x: prefix. date1904 is "true" rather than
    // "1", and A1 is expected to read as 01-01-1904, so both spellings must be accepted.
    xlsxparts::find(prefixed, "xl/workbook.xml")->head =
        R"(<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<x:workbookPr date1904="true"/><x:sheets><x:sheet name="S" sheetId="1" r:id="a"/></x:sheets></x:workbook>)";
    xlsxparts::find(prefixed, "xl/worksheets/sheet1.xml")->head =
        R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData><x:row r="1">)"
        R"(<x:c r="A1" s="1"><x:v>0</x:v></x:c><x:c r="B1" t="inlineStr"><x:is><x:t>named</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>)";
    // The styles part keeps the default namespace. This shows that prefixed and unprefixed parts
    // mix within one package.
    xlsxparts::find(prefixed, "xl/styles.xml")->head = std::string("<styleSheet ") + xlsxparts::Ns + ">" + styles + "</styleSheet>";
    ASSERT_TRUE(xlsxparts::write(dir.filePath("prefixed.xlsx"), prefixed));
    const wb::Sheet sheet = wb::readActiveSheet(dir.filePath("prefixed.xlsx"));
    EXPECT_EQ(sheet.cell(1, 1), "01-01-1904");
    EXPECT_EQ(sheet.cell(1, 2), "named");
}

// Each case copies an existing part under a second name, looking up the original by its lowercase
// name. "XL/Worksheets/Sheet1.xml" differs only in case and is still refused, so part names are
// compared without regard to case.
TEST(WorkbookPackage, APackageHoldingAPartTwiceIsRefusedAsDamaged) {
    QTemporaryDir dir;
    for (const char* second : {"xl/worksheets/sheet1.xml", "XL/Worksheets/Sheet1.xml", "xl/workbook.xml", "_rels/.rels"}) {
        SCOPED_TRACE(second);
        xlsxparts::Parts parts = xlsxparts::oneSheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>first</t></is></c></row>)");
        xlsxparts::Part copy = *xlsxparts::find(parts, QString::fromLatin1(second).toLower().toStdString());
        copy.name = second;
        parts.push_back(copy);
        // Slashes become dashes so that each case writes its own flat file name in the directory.
        const QString path = dir.filePath(QStringLiteral("twice-%1.xlsx").arg(QString::fromLatin1(second).replace('/', '-')));
        ASSERT_TRUE(xlsxparts::write(path, parts));
        expectRefusedNamingTheFile(path);
    }
    // Folders and parts of other names beside them read.
    xlsxparts::Parts parts = xlsxparts::oneSheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>first</t></is></c></row>)");
    // A folder entry with an empty body and a second sheet under a new name are not duplicates, so
    // the first sheet still reads.
    parts.push_back({"xl/media/", ""});
    parts.push_back({"xl/worksheets/sheet2.xml", "<worksheet/>"});
    ASSERT_TRUE(xlsxparts::write(dir.filePath("others.xlsx"), parts));
    EXPECT_EQ(wb::readActiveSheet(dir.filePath("others.xlsx")).cell(1, 1), "first");
}

TEST(WorkbookPackage, APreReleaseExcel2007WorkbookSaysItsFormatIsNotRead) {
    QTemporaryDir dir;
    // The drafts' namespace on every part, as the pre-releases wrote them.
    const std::string draft = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/5/main" )"
                              R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
    xlsxparts::Parts parts = xlsxparts::oneSheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Title</t></is></c></row>)");
    // Only the first occurrence of Ns in each part's head is replaced. Parts whose head lacks Ns
    // keep their own namespaces.
    for (xlsxparts::Part& part : parts) {
        if (const size_t at = part.head.find(xlsxparts::Ns); at != std::string::npos)
            part.head.replace(at, std::strlen(xlsxparts::Ns), draft);
    }
    const QString path = dir.filePath("beta.xlsx");
    ASSERT_TRUE(xlsxparts::write(path, parts));
    expectRefusedNamingTheFile(path);
    // The refusal itself is checked by expectRefusedNamingTheFile. This block checks only the
    // wording of the error.
    try {
        wb::readActiveSheet(path);
    } catch (const AppError& e) {
        EXPECT_TRUE(e.description().contains("a pre-release of Excel 2007, in a format this program does not read"))
            << e.description().toStdString();
    }
    // A released workbook without sheets still says so.
    ASSERT_TRUE(xlsxparts::write(dir.filePath("empty.xlsx"), {xlsxparts::oneSheet({})[1], {"xl/workbook.xml", std::string("<workbook ") + xlsxparts::Ns + "/>"}}));
    const QString empty = dir.filePath("empty.xlsx");
    try {
        wb::readActiveSheet(empty);
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.description().contains("it has no sheet")) << e.description().toStdString();
    }
}
