/*
 * Tests for the workbook reader, the workbook writer and the in-memory Sheet, run against fixture
 * files and against .xlsx packages assembled part by part. `writePackage` zips a name-to-text map
 * through xlsxparts. `handMadePackage` supplies a two-sheet workbook whose second tab is active,
 * and each reading test swaps in its own rows or edits single parts. The writing tests save
 * through WorkbookWriter and read the result back with `readActiveSheet`, so a fault on either
 * side shows up as a changed cell. Refusals are checked by error number (through `errorNumberOf`)
 * or by the words of the AppError description.
 */
#include "platform/system/AppError.h"
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/WorkbookWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "WorkbookFiles.h"
#include "support/AwkwardTexts.h"
#include "support/Errors.h"
#include "support/XlsxParts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>

namespace {

// Folder of prepared workbooks, taken from a macro the build defines.
const QString Fixtures = QStringLiteral(TOMEVALE_FIXTURES);

// Builds a .xlsx package by hand, for the shapes of XML our own writer never makes.
void writePackage(const QString& path, const std::map<std::string, std::string>& parts) {
    // The parts go out in the map's key order, since std::map iterates sorted.
    xlsxparts::Parts list;
    for (const auto& [name, text] : parts)
        list.push_back({name, text});
    // A failed write fails the test, but ASSERT in a void helper only returns from the helper, so
    // the calling test carries on.
    ASSERT_TRUE(xlsxparts::write(path, list));
}

using xlsxparts::Ns;

// Workbook with sheets "One" and "Two", where activeTab="1" makes "Two" active and date1904 moves
// day 0 to 1 January 1904. The first sheet's target is relative and the second's is absolute, so
// both ways of resolving a target are exercised. Shared strings: 0 "plain", 1 a rich text with a
// phonetic run to skip, 2 and 3 texts with an escaped CR. Style 1 uses custom format 170 and style
// 2 uses built-in 14. Sheet "Two" holds the rows the caller passes.
std::map<std::string, std::string> handMadePackage(const std::string& sheet2) {
    // Prefix for every relationship Type below; only the last word differs.
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    return {
        {"_rels/.rels", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                        R"(<Relationship Id="rId1" Type=")" + rel + R"(officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="a" Type=")" + rel + R"(worksheet" Target="worksheets/first.xml"/>)"
         R"(<Relationship Id="b" Type=")" + rel + R"(worksheet" Target="/xl/worksheets/second.xml"/>)"
         R"(<Relationship Id="c" Type=")" + rel + R"(sharedStrings" Target="strings.xml"/>)"
         R"(<Relationship Id="d" Type=")" + rel + R"(styles" Target="styles.xml"/></Relationships>)"},
        {"xl/workbook.xml", std::string("<workbook ") + Ns + R"(><workbookPr date1904="1"/>)"
                            R"(<bookViews><workbookView activeTab="1"/></bookViews>)"
                            R"(<sheets><sheet name="One" sheetId="1" r:id="a"/><sheet name="Two" sheetId="2" r:id="b"/></sheets></workbook>)"},
        {"xl/strings.xml", std::string("<sst ") + Ns + R"(><si><t>plain</t></si>)"
                           R"(<si><r><t>rich </t></r><r><rPr><b/></rPr><t>text</t></r><rPh><t>ignored</t></rPh></si>)"
                           R"(<si><t xml:space="preserve"> line_x000D_two </t></si><si><t>ABC_x000D_)" "\n" R"(DEF</t></si></sst>)"},
        {"xl/styles.xml", std::string("<styleSheet ") + Ns + R"(><numFmts><numFmt numFmtId="170" formatCode="d mmm yyyy"/></numFmts>)"
                          R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="170"/><xf numFmtId="14"/></cellXfs></styleSheet>)"},
        {"xl/worksheets/first.xml", std::string("<worksheet ") + Ns + R"(><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>wrong sheet</t></is></c></row></sheetData></worksheet>)"},
        {"xl/worksheets/second.xml", std::string("<worksheet ") + Ns + "><sheetData>" + sheet2 + "</sheetData></worksheet>"},
    };
}

}

// The same cards saved as .xlsx and as .xls must read to identical texts, so both readers are held
// to one table of expectations.
TEST(WorkbookRead, FixtureMadeByAnotherProgram) {
    for (const char* name : {"cards.xlsx", "cards.xls"}) {
        SCOPED_TRACE(name);
        const wb::Sheet sheet = wb::readActiveSheet(Fixtures + "/" + QLatin1String(name));
        EXPECT_EQ(sheet.rowCount(), 4);
        EXPECT_EQ(sheet.cell(1, 10), "Contact no. 2");
        EXPECT_EQ(sheet.cell(2, 1), "101");             // a number, not "101.0"
        EXPECT_EQ(sheet.cell(2, 9), "9876543210");      // text that looks like a number
        EXPECT_EQ(sheet.cell(2, 10), "");               // empty cell
        EXPECT_EQ(sheet.cell(2, 12), "15-08-2027");     // date-styled cell
        EXPECT_EQ(sheet.cell(3, 2), "O'Brien #2");
        EXPECT_EQ(sheet.cell(3, 9), "9822012345");
        EXPECT_EQ(sheet.cell(3, 11), "2.75");
        EXPECT_EQ(sheet.cell(3, 12), "15-Aug-2026");
        EXPECT_EQ(sheet.cell(4, 13), "abc");
        EXPECT_EQ(sheet.cell(9, 9), "");                // beyond the used range
    }
}

// The active sheet is offered first, then the others in tab order; the first
// one wanted comes back with its tab's name, or the active one when none is.
TEST(WorkbookRead, AWantedSheetIsLookedForFromTheActiveOne) {
    // Sheet "Two" (active) gets A1 = shared string 0, "plain"; sheet "One" holds "wrong sheet".
    QTemporaryDir dir;
    const QString path = dir.filePath("two.xlsx");
    writePackage(path, handMadePackage(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"));
    QStringList offered;
    // The predicate records every sheet it is offered and accepts only the one from the first tab.
    const wb::NamedSheet first = wb::readWantedSheet(path, [&](const wb::Sheet& sheet) {
        offered << sheet.cell(1, 1);
        return sheet.cell(1, 1) == "wrong sheet";
    });
    // "plain" before "wrong sheet" proves the active tab is offered first, even though "One" comes
    // first in tab order.
    EXPECT_EQ(offered, (QStringList{"plain", "wrong sheet"}));
    EXPECT_EQ(first.name, "One");
    EXPECT_EQ(first.sheet.cell(1, 1), "wrong sheet");
    // Nothing wanted: the active sheet "Two" comes back, not the first one offered last.
    const wb::NamedSheet none = wb::readWantedSheet(path, [](const wb::Sheet&) { return false; });
    EXPECT_EQ(none.name, "Two");
    EXPECT_EQ(none.sheet.cell(1, 1), "plain");

    // A chart's sheet active: the first worksheet stands for it.
    auto parts = handMadePackage(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)");
    // Finds the relationship with the absolute target, the active "Two", and replaces its first 9
    // characters ("worksheet") with "chartsheet". The active tab is then a chart sheet that has no
    // cells to offer.
    parts["xl/_rels/workbook.xml.rels"].replace(parts["xl/_rels/workbook.xml.rels"].find("worksheet\" Target=\"/xl"), 9, "chartsheet");
    const QString chartPath = dir.filePath("chart.xlsx");
    writePackage(chartPath, parts);
    offered.clear();
    const wb::NamedSheet chart = wb::readWantedSheet(chartPath, [&](const wb::Sheet& sheet) {
        offered << sheet.cell(1, 1);
        return false;
    });
    // Only the real worksheet is offered. With nothing wanted it is the one returned, under its
    // own name.
    EXPECT_EQ(offered, QStringList{"wrong sheet"});
    EXPECT_EQ(chart.name, "One");
}

// Each cell kind the reader handles, with its expected text. Dates come out day-month-year.
TEST(WorkbookRead, ActiveSheetStringsAndStylesOfAHandMadePackage) {
    QTemporaryDir dir;
    const QString path = dir.filePath("hand.xlsx");
    // Cells without references follow on from the previous one; t="d" holds ISO text.
    writePackage(path, handMadePackage(
        R"(<row r="2"><c r="B2" t="s"><v>0</v></c><c t="s"><v>1</v></c><c t="s"><v>2</v></c><c t="s"><v>3</v></c></row>)"
        R"(<row><c r="A3" t="inlineStr"><is><t>inline</t></is></c><c r="B3" t="b"><v>1</v></c>)"
        R"(<c r="C3" s="1"><v>0</v></c><c r="D3" s="2"><v>365</v></c><c r="E3" t="d"><v>2024-03-05T00:00:00</v></c>)"
        R"(<c r="F3" t="str"><v>formula text</v></c><c r="G3" t="e"><v>#N/A</v></c><c r="AA3"><v>7.50</v></c></row>)"));
    // Row 2 starts at B2, and its three unreferenced cells land in C2, D2 and E2. The unnumbered
    // second row becomes row 3.
    const wb::Sheet sheet = wb::readActiveSheet(path);
    // Row 1 never appears in the XML, so its cells read empty.
    EXPECT_EQ(sheet.cell(1, 1), "");
    EXPECT_EQ(sheet.cell(2, 2), "plain");
    EXPECT_EQ(sheet.cell(2, 3), "rich text");
    EXPECT_EQ(sheet.cell(2, 4), " line\ntwo ");   // an escaped CR alone is a line break too
    EXPECT_EQ(sheet.cell(2, 5), "ABC\nDEF");   // an escaped CR before a line break: the one break spreadsheets show
    EXPECT_EQ(sheet.cell(3, 1), "inline");
    EXPECT_EQ(sheet.cell(3, 2), "TRUE");
    // Style 1 (custom date format), value 0 on the 1904 system: day 0 is 1 January 1904.
    EXPECT_EQ(sheet.cell(3, 3), "01-01-1904");
    // Style 2 (built-in 14), value 365: 1904 is a leap year of 366 days, so day 365 is its last
    // day.
    EXPECT_EQ(sheet.cell(3, 4), "31-12-1904");
    EXPECT_EQ(sheet.cell(3, 5), "05-03-2024");
    EXPECT_EQ(sheet.cell(3, 6), "formula text");
    EXPECT_EQ(sheet.cell(3, 7), "#N/A");
    // AA is column 27, and the stored "7.50" reads back in general form as "7.5".
    EXPECT_EQ(sheet.cell(3, 27), "7.5");
}

// Each broken or absent input maps to one error number, and none may escape as anything else.
TEST(WorkbookRead, FilesThatAreNoWorkbookGiveAClearError) {
    QTemporaryDir dir;
    EXPECT_EQ(errorNumberOf([&] { wb::readActiveSheet(dir.filePath("missing.xlsx")); }), err::FileNotFound);
    // A folder passed as the path counts as a missing file.
    EXPECT_EQ(errorNumberOf([&] { wb::readActiveSheet(dir.path()); }), err::FileNotFound);
    EXPECT_EQ(errorNumberOf([&] { wb::readActiveSheet(writeFile(dir, "notes.xlsx", "Name,Card\nAsha,1\n")); }), wb::NotAWorkbook);
    EXPECT_EQ(errorNumberOf([&] { wb::readActiveSheet(writeFile(dir, "empty.xls", "")); }), wb::NotAWorkbook);
    // A few leading signature bytes followed by filler, with no readable structure behind them,
    // still only earn NotAWorkbook.
    EXPECT_EQ(errorNumberOf([&] { wb::readActiveSheet(writeFile(dir, "cut.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(200, 'x'))); }),
              wb::NotAWorkbook);
    EXPECT_EQ(errorNumberOf([&] { wb::readActiveSheet(writeFile(dir, "cut.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0'))); }),
              wb::NotAWorkbook);

    // A valid zip holding no workbook parts at all.
    const QString zipOnly = dir.filePath("other.xlsx");
    writePackage(zipOnly, {{"readme.txt", "not a workbook"}});
    EXPECT_EQ(errorNumberOf([&] { wb::readActiveSheet(zipOnly); }), wb::NotAWorkbook);

    const QString badXml = dir.filePath("bad.xlsx");
    // The `<c>` element is never closed, so sheet "Two" is malformed XML.
    writePackage(badXml, handMadePackage("<row><c r=\"A1\"><v>1</v></row>"));
    expectRefusedNamingTheFile(badXml);

    // Entities that would expand a few bytes into gigabytes are never expanded.
    auto laughs = handMadePackage(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)");
    // Three entity levels, each ten times the last: 1,000 copies of a ten-letter text from a few
    // hundred bytes.
    laughs["xl/strings.xml"] = R"(<?xml version="1.0"?><!DOCTYPE sst [<!ENTITY a "aaaaaaaaaa">)"
                               R"(<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>)"
                               R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>&c;</t></si></sst>)";
    writePackage(dir.filePath("laughs.xlsx"), laughs);
    expectRefusedNamingTheFile(dir.filePath("laughs.xlsx"));
}

// A file of another kind is refused naming its kind and what to save it as,
// never as a damaged workbook: LibreOffice's own .ods, the comma-separated
// text and the web page that web sites' "Export to Excel" names .xls, and
// the other files people pick by mistake.
TEST(WorkbookRead, AFileOfAnotherKindSaysWhatItIsAndWhatToSaveItAs) {
    // For each file of another kind, the refusal must name its kind and what to do, and must never
    // say "damaged".
    QTemporaryDir dir;
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // Writes the package and returns its path, so each case can build its file inline.
    const auto package = [&](const char* name, const std::map<std::string, std::string>& parts) {
        writePackage(dir.filePath(name), parts);
        return dir.filePath(name);
    };
    // Minimal package whose root relationship points at `target`. The part's 40 filler bytes are
    // never meant to be read; only the target's path sets the kind.
    const auto rootedAt = [&](const std::string& target) {
        return std::map<std::string, std::string>{
            {"[Content_Types].xml", R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
            {"_rels/.rels", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                            R"(<Relationship Id="rId1" Type=")" + rel + R"(officeDocument" Target=")" + target + R"("/></Relationships>)"},
            {target, std::string(40, '\x01')}};
    };
    // A two-byte mark followed by the literal's 23 UTF-16 units: "Card No.\tName\r\n" is 15 and
    // "1\tAsha\r\n" is 8, giving 46 bytes and leaving out the terminating zero.
    const QByteArray utf16 = QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(u"Card No.\tName\r\n1\tAsha\r\n"), 46);
    struct Case { QString path; const char* says; };
    const Case cases[] = {
        {package("cards.ods", {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", "<x/>"}}),
         "is an OpenDocument spreadsheet (.ods), as LibreOffice saves one, not an Excel workbook (.xlsx or .xls): open it in "
         "LibreOffice, save it with File, Save As as \"Excel 2007-365 (.xlsx)\" and import that file."},
        {package("cards.odt", {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<x/>"}}),
         "is an OpenDocument file that is no spreadsheet, not an Excel workbook"},
        {package("cards.xlsb", rootedAt("xl/workbook.bin")), "is an Excel binary workbook (.xlsb), not an Excel workbook "
                                                             "(.xlsx or .xls): open it in Excel, save it as an Excel workbook (.xlsx)"},
        {package("cards.docx", rootedAt("word/document.xml")), "is a Word or PowerPoint document, not an Excel workbook"},
        {package("cards.zip.xlsx", {{"cards/readme.txt", "the cards"}}), "is a zip archive, not an Excel workbook"},
        {writeFile(dir, "cards.csv", "Card No.,Name\n1,Asha\n"),
         "is a text file (comma- or tab-separated values, such as .csv), not an Excel workbook (.xlsx or .xls): open it in a "
         "spreadsheet program, save it as an Excel workbook (.xlsx) and import that file."},
        {writeFile(dir, "unicode.txt", utf16), "is a text file"},
        {writeFile(dir, "big-endian.txt", QByteArray("\xFE\xFF\0N\0a\0m\0e\0\t\0C\0a\0r\0d\0\r\0\n", 24)), "is a text file"},
        {writeFile(dir, "portal.xls", "\xEF\xBB\xBF\r\n<html><head><meta charset=\"utf-8\"></head><body><table><tr><td>1</td></tr></table>"),
         "is a web page (HTML) named like a workbook, not an Excel workbook"},
        {writeFile(dir, "report.xls", "<table border=\"1\"><tr><th>Card No.</th></tr></table>"), "is a web page (HTML)"},
        {writeFile(dir, "xml2003.xls", "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
                                       "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"></Workbook>"),
         "is an XML spreadsheet (Excel 2003 XML), not an Excel workbook"},
        {writeFile(dir, "cards.pdf", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj"), "is a PDF document, not an Excel workbook"},
        {writeFile(dir, "picture.xls", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)),
         "is not an Excel workbook (.xlsx or .xls): save it as an Excel workbook (.xlsx) in the program that made it"},
        {writeFile(dir, "nothing.xlsx", ""), "cannot be read: it is empty."},
    };
    // The lambda hands `refusal` the file's bytes (empty if it cannot be opened), together with
    // the file name the message must carry.
    for (const Case& c : cases) {
        const QString why = refusal(dir, QFileInfo(c.path).fileName(), [&] {
            QFile f(c.path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }());
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << why.toStdString();
        EXPECT_FALSE(why.contains("damaged")) << why.toStdString();
    }
    // A package of the workbook kind that lost its workbook is damaged, not of another kind.
    auto lost = handMadePackage({});
    lost.erase("xl/workbook.xml");
    // A content-types part marks it as a package of the workbook kind. The root relationship still
    // names xl/workbook.xml, so the message must be the damaged one, not another kind.
    lost["[Content_Types].xml"] = "<Types/>";
    writePackage(dir.filePath("lost.xlsx"), lost);
    try {
        wb::readActiveSheet(dir.filePath("lost.xlsx"));
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.description().endsWith("cannot be read: it holds no workbook.")) << e.description().toStdString();
    }
}

// Values of each kind go out through the writer and come back as the text a reader would see.
TEST(WorkbookWrite, WhatIsWrittenReadsBackAsText) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.xlsx");
    {
        wb::WorkbookWriter writer(path);
        writer.setText(1, 1, "Card No.");
        writer.setText(1, 2, "Name");
        // A 64-bit integer reads back with no decimal part.
        writer.setValue(2, 1, qint64(42));
        writer.setValue(2, 2, QString("Zoë O'Brien #1"));
        // A null QVariant writes no cell, so the place reads empty.
        writer.setValue(2, 3, QVariant());
        writer.setValue(2, 4, 2.5);
        // Given as a QString, "007" stays text and keeps its leading zeros.
        writer.setValue(2, 5, QString("007"));
        writer.setText(3, 2, QString(40000, 'x'));   // more than a cell holds
        // Rows go out as they are written: an earlier row takes no more.
        EXPECT_EQ(errorNumberOf([&] { writer.setText(2, 6, "late"); }), 75);
        writer.fitColumns();
        writer.save();
    }
    const wb::Sheet sheet = wb::readActiveSheet(path);
    EXPECT_EQ(sheet.cell(1, 1), "Card No.");
    EXPECT_EQ(sheet.cell(2, 1), "42");
    EXPECT_EQ(sheet.cell(2, 2), "Zoë O'Brien #1");
    EXPECT_EQ(sheet.cell(2, 3), "");
    EXPECT_EQ(sheet.cell(2, 4), "2.5");
    EXPECT_EQ(sheet.cell(2, 5), "007");
    // 40,000 characters are cut to the 32,767 a cell holds.
    EXPECT_EQ(sheet.cell(3, 2).size(), 32767);
    // Saving leaves no temporary or hidden file beside the workbook.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.xlsx"});
}

// Every text comes back as it went out, and a text longer than a cell holds
// is cut before a character, never inside one.
TEST(WorkbookWrite, EveryAwkwardTextReadsBackUnchanged) {
    // Column 1 holds the shared awkward texts. Column 2 holds three texts that land exactly at the
    // 32,767-unit limit.
    QTemporaryDir dir;
    const QString path = dir.filePath("awkward.xlsx");
    const QStringList texts = awkwardTexts();
    const QString emoji = QString::fromUtf8("😀");
    const QString atTheCut = QString(32766, 'x') + emoji;   // the emoji's second half would be unit 32,768
    {
        // 32,765 x plus the two-unit emoji is 32,767 units, which fits, so only the "y" is
        // dropped. In the NUL case, 32,764 x plus the NUL leaves nothing: the NUL itself goes, not
        // just the "yz".
        const QStringList cut = {atTheCut, QString(32765, 'x') + emoji + "y",
                                 QString(32764, 'x') + QChar(0) + "yz"};   // its escape would end past the cell
        wb::WorkbookWriter writer(path);
        // Runs to the longer list. QStringList::value past the end gives an empty QString for the
        // shorter one.
        for (int i = 0; i < int(std::max(texts.size(), cut.size())); ++i) {
            writer.setText(i + 1, 1, texts.value(i));
            writer.setText(i + 1, 2, cut.value(i));
        }
        writer.save();
    }
    const wb::Sheet sheet = wb::readActiveSheet(path);
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(sheet.cell(i + 1, 1), texts[i]) << i;
    EXPECT_EQ(sheet.cell(1, 2), QString(32766, 'x'));
    EXPECT_EQ(sheet.cell(2, 2), QString(32765, 'x') + emoji);
    EXPECT_EQ(sheet.cell(3, 2), QString(32764, 'x'));
}

// Bytes handed over as SQLite stores them read back as the same text handed
// over as a QString: escapes, characters XML cannot carry, bytes that are not
// UTF-8 and texts longer than a cell holds included.
TEST(WorkbookWrite, Utf8BytesReadBackAsTheirText) {
    // Each byte string is written raw in column 1 and as QString::fromUtf8 of the same bytes in
    // column 2. Both columns must read back alike, so the byte path decodes as fromUtf8 does.
    QTemporaryDir dir;
    const QString path = dir.filePath("bytes.xlsx");
    const QByteArray emoji("\xF0\x9F\x98\x80");
    const QList<QByteArray> cases = {
        "plain", "Zo\xC3\xAB Krak\xC3\xB3w \xE0\xAE\xA4", emoji + "x", "a_x0041_b", "_x", "a_", "tab\tand\nbreak",
        "cr\rhere", QByteArray("a\0b", 3), "\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD kept",
        // not UTF-8: a bad continuation, a surrogate, overlong forms, past U+10FFFF, cut short
        "\xC3\x28", "\xED\xA0\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "end \xE2\x82",
        QByteArray(40000, 'x'), QByteArray(32766, 'x') + emoji, QByteArray(32767, 'x'),
        QByteArray("\xC3\xA9").repeated(20000),   // more bytes than a cell's characters, fewer characters
    };
    {
        wb::WorkbookWriter writer(path);
        for (int i = 0; i < cases.size(); ++i) {
            // Cases run down rows 1 to 22: row 19 is 40,000 x, row 20 is 32,766 x plus the emoji,
            // row 21 is exactly 32,767 x, and row 22 is 20,000 é.
            writer.setUtf8Text(i + 1, 1, cases[i]);
            writer.setText(i + 1, 2, QString::fromUtf8(cases[i]));
        }
        // Empty bytes in row 23 write no cell.
        writer.setUtf8Text(cases.size() + 1, 1, "");
        // Only the texts that did not fit whole are noted, each cell once.
        QList<std::pair<int, int>> cut;
        for (const auto& cell : writer.cutCells())
            cut << std::pair(cell.row, cell.column);
        // Rows 19 and 20 lose characters in both columns. Row 21 fits exactly, and row 22's 40,000
        // bytes are only 20,000 characters, so neither is noted.
        EXPECT_EQ(cut, (QList<std::pair<int, int>>{{19, 1}, {19, 2}, {20, 1}, {20, 2}}));
        writer.fitColumns();
        writer.save();
    }
    const wb::Sheet sheet = wb::readActiveSheet(path);
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_EQ(sheet.cell(i + 1, 1), sheet.cell(i + 1, 2)) << i;
    EXPECT_EQ(sheet.cell(2, 1), QString::fromUtf8("Zoë Kraków த"));
    EXPECT_EQ(sheet.cell(4, 1), "a_x0041_b");
    EXPECT_EQ(sheet.cell(9, 1), QString("a") + QChar(0) + "b");
    // The stray lead byte becomes one replacement character, and the following "(" survives.
    EXPECT_EQ(sheet.cell(12, 1), QString(QChar(0xFFFD)) + "(");
    EXPECT_EQ(sheet.cell(19, 1).size(), 32767);
    // The emoji would need units 32,767 and 32,768, so it is cut whole.
    EXPECT_EQ(sheet.cell(20, 1), QString(32766, 'x'));
    EXPECT_EQ(sheet.cell(21, 1).size(), 32767);
    EXPECT_EQ(sheet.cell(22, 1), QString(20000, QChar(0xE9)));
    // Row 23 from the empty write reads as empty.
    EXPECT_TRUE(sheet.rowIsEmpty(cases.size() + 1, 2));
}

// A writer replaces the file at its path only on save(). Until then the old file stays, with no
// leftovers beside it.
TEST(WorkbookWrite, ReplacesAnOldFileOnlyWhenTheNewOneIsComplete) {
    QTemporaryDir dir;
    const QString path = dir.filePath("list.xlsx");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();

    {
        // Destroyed without save(): the old bytes must remain and no temporary file may linger.
        wb::WorkbookWriter abandoned(path);
        abandoned.setText(1, 1, "never saved");
    }
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old contents");
    kept.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.xlsx"});

    wb::WorkbookWriter writer(path);
    writer.setText(1, 1, "new");
    writer.save();
    EXPECT_EQ(wb::readActiveSheet(path).cell(1, 1), "new");

    // A folder that does not exist fails at construction with error 75, before any cell is set.
    EXPECT_EQ(errorNumberOf([&] { wb::WorkbookWriter(dir.filePath("no/such/folder/x.xlsx")); }), 75);
}

// A new file gets ordinary read permissions for group and others. A file being replaced keeps the
// permissions it already had.
TEST(WorkbookWrite, TheSavedFileIsReadableLikeAnyOtherFileOrKeepsTheOldPermissions) {
    QTemporaryDir dir;
    const QString fresh = dir.filePath("cards.xlsx");
    wb::WorkbookWriter first(fresh);
    first.setText(1, 1, "Card No.");
    first.save();
    EXPECT_TRUE(QFile::permissions(fresh) & QFile::ReadOther) << "not left private like a temporary file";
    EXPECT_TRUE(QFile::permissions(fresh) & QFile::ReadGroup);

    // Owner read/write plus group read only, so a reset to defaults would show as added bits.
    const auto restricted = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(fresh, restricted));
    wb::WorkbookWriter again(fresh);
    again.setText(1, 1, "Name");
    again.save();
    EXPECT_EQ(QFile::permissions(fresh), restricted);
}

// The fixture has a #DIV/0! result at row 3, column 2, next to ordinary cells.
TEST(WorkbookRead, ErrorValuesAreMarked) {
    const wb::Sheet sheet = wb::readActiveSheet(QStringLiteral(TOMEVALE_FIXTURES "/books-error.xlsx"));
    EXPECT_EQ(sheet.cell(3, 2), "#DIV/0!");
    EXPECT_TRUE(sheet.isError(3, 2));
    EXPECT_FALSE(sheet.isError(2, 2));
    EXPECT_FALSE(sheet.isError(3, 1));
    // A place outside the used range is no error.
    EXPECT_FALSE(sheet.isError(99, 99));
    // An import reads values: an error cell has none, the cells around it do.
    EXPECT_EQ(errorNumberOf([&] { sheet.valueText(3, 2); }), err::TypeMismatch);
    EXPECT_EQ(sheet.valueText(2, 2), "Kept");
    EXPECT_EQ(sheet.valueText(3, 1), "602");
    // An empty or absent place gives an empty value without throwing.
    EXPECT_EQ(sheet.valueText(99, 99), "");
}

// Later writes to a place replace earlier ones, whatever the row order, and places outside the
// sheet are ignored.
TEST(WorkbookSheet, APlaceKeepsItsLastTextWhateverTheOrderCellsCameIn) {
    wb::Sheet sheet;
    sheet.setCell(3, 1, QStringLiteral("late"));
    sheet.setCell(1, 2, QStringLiteral("Zoë 📚"));
    sheet.setCell(3, 1, QStringLiteral("later"));
    // addText returns a handle to one stored text that several cells can share.
    const wb::Sheet::Text shared = sheet.addText("shared");
    sheet.setCell(2, 5, shared);
    sheet.setCell(1, 1, shared);
    sheet.setCell(1, 2, QStringLiteral("again"));
    sheet.setCell(2, 5, QString());   // empty text stores nothing
    sheet.setCell(0, 1, QStringLiteral("outside"));
    sheet.setCell(1, wb::MaxColumns + 1, QStringLiteral("outside"));
    sheet.markError(3, 1);
    // Four cells survive: (3,1), (1,2), (1,1) and (2,5). Row 0 and column MaxColumns+1 are
    // dropped, and the empty QString left (2,5) at "shared".
    EXPECT_EQ(sheet.cellCount(), 4);
    EXPECT_EQ(sheet.rowCount(), 3);
    EXPECT_EQ(sheet.cell(1, 1), "shared");
    EXPECT_EQ(sheet.cell(1, 2), "again");
    EXPECT_EQ(sheet.cell(2, 5), "shared");
    EXPECT_EQ(sheet.cell(3, 1), "later");
    EXPECT_TRUE(sheet.isError(3, 1));
    EXPECT_FALSE(sheet.isError(1, 1));
    EXPECT_EQ(sheet.cell(2, 4), "");
    EXPECT_EQ(sheet.cell(-1, 4), "");
}

// Numbers read as general-format text, and the last of a number or a text written to a place is
// the one kept.
TEST(WorkbookSheet, ANumberCellReadsAsItsGeneralTextAndItsPlaceKeepsTheLastValue) {
    wb::Sheet sheet;
    sheet.setNumber(1, 1, 2.5);
    sheet.setNumber(1, 2, 1e20);
    // 0.1 + 0.2 is not exactly 0.3 as a double, yet its general text is "0.3".
    sheet.setNumber(1, 3, 0.1 + 0.2);
    sheet.setCell(2, 1, QStringLiteral("text first"));
    sheet.setNumber(2, 1, -7);
    sheet.setNumber(2, 2, 4);
    sheet.setCell(2, 2, QStringLiteral("four"));
    sheet.setNumber(3, 1, std::numeric_limits<double>::quiet_NaN());   // no number: nothing stored
    // Infinity, like NaN, stores nothing, so row 3 stays empty and rowCount is 2.
    sheet.setNumber(3, 2, std::numeric_limits<double>::infinity());
    sheet.setNumber(0, 1, 1);
    sheet.setNumber(1, 4, 42);
    sheet.markError(1, 4);
    // Six cells: (1,1), (1,2), (1,3), (2,1), (2,2) and (1,4). (0,1) lies outside and is ignored.
    EXPECT_EQ(sheet.cellCount(), 6);
    EXPECT_EQ(sheet.rowCount(), 2);
    const struct {
        int row, column;
        const char* text;
    } expected[] = {{1, 1, "2.5"}, {1, 2, "1E+20"}, {1, 3, "0.3"}, {2, 1, "-7"}, {2, 2, "four"}, {3, 1, ""}, {3, 2, ""}};
    for (const auto& e : expected)
        EXPECT_EQ(sheet.valueText(e.row, e.column), QString::fromUtf8(e.text)) << e.row << "," << e.column;
    EXPECT_TRUE(sheet.isError(1, 4));
    // A number marked as an error gives no value, just like an error read from a file.
    EXPECT_EQ(errorNumberOf([&] { sheet.valueText(1, 4); }), err::TypeMismatch);
}
