// Crafted workbooks that once overflowed a counter or took gigabytes: each is
// refused with the workbook error or read sparsely.
#include "WorkbookFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zip.h>

#include <string>

namespace {

const char* const Ns = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                       R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// A one-sheet package whose sheet data is `rows`.
void writeOneSheet(const QString& path, const std::string& rows) {
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::pair<std::string, std::string> parts[] = {
        {"_rels/.rels", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                        R"(<Relationship Id="rId1" Type=")" + rel + R"(officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/_rels/workbook.xml.rels", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                                       R"(<Relationship Id="a" Type=")" + rel + R"(worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
        {"xl/workbook.xml", std::string("<workbook ") + Ns + R"(><sheets><sheet name="S" sheetId="1" r:id="a"/></sheets></workbook>)"},
        {"xl/worksheets/sheet1.xml", std::string("<worksheet ") + Ns + "><sheetData>" + rows + "</sheetData></worksheet>"},
    };
    zipFile zip = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, text] : parts) {
        ASSERT_EQ(zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9), ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, text.data(), unsigned(text.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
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
        // Deflate shrinks a long run of blanks about a thousand times: a small
        // file whose sheet would inflate to 40 MB.
        {"bomb.xlsx", R"(<row r="1"><c r="A1"><v>1</v></c></row>)" + std::string(40 * 1024 * 1024, ' ')},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        writeOneSheet(path, c.rows);
        expectRefusedNamingTheFile(path);
    }
    EXPECT_LT(QFileInfo(dir.filePath("bomb.xlsx")).size(), 1024 * 1024);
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
