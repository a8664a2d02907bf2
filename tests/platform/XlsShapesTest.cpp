// Legacy .xls workbooks of the shapes real writers leave: read as their
// authors see them, or refused with a message that says what to do.
#include "WorkbookFiles.h"
#include "platform/workbook/Readers.h"
#include "support/LegacyShapes.h"

namespace {

wb::Sheet readShapeBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    return wb::readActiveSheet(writeFile(dir, name, bytes));
}

}

TEST(XlsShapes, MulRkCellsPastTheLastColumnAreDroppedNotWrappedToTheFirst) {
    QTemporaryDir dir;
    const wb::Sheet sheet = readShapeBytes(dir, "mulrk.xls", legacy::mulRkPastTheLastColumn());
    for (int column = 1; column <= 30; ++column)
        EXPECT_EQ(sheet.cell(1, column), "") << column;
    for (int column = 16381; column <= 16384; ++column)
        EXPECT_EQ(sheet.cell(2, column), QString::number(column - 16380)) << column;
    EXPECT_EQ(sheet.cellCount(), 4);
}

TEST(XlsShapes, FormulasUnderTheIdsOfExcelThreeAndFourReadTheirResults) {
    QTemporaryDir dir;
    const wb::Sheet sheet = readShapeBytes(dir, "numbers.xls", legacy::formulasUnderOlderIds());
    EXPECT_EQ(sheet.cell(1, 1), "3");
    EXPECT_EQ(sheet.cell(1, 2), "2");
    EXPECT_EQ(sheet.cell(1, 3), "02-01-2009");
    EXPECT_EQ(sheet.cell(2, 1), "Numbers");
}

TEST(XlsShapes, SharedStringsFewerThanAnnouncedReadUntilACellNamesOnePastThem) {
    QTemporaryDir dir;
    const wb::Sheet sheet = readShapeBytes(dir, "strings.xls", legacy::sharedStringsFewerThanAnnounced(false));
    EXPECT_EQ(sheet.cell(1, 1), "Title");
    EXPECT_EQ(sheet.cell(1, 2), "Author");
    EXPECT_EQ(sheet.cell(1, 3), "Tom");   // the characters before the record's end
    // A cell naming a string that is not there would import as a blank: refused.
    const QString why = refusal(dir, "past.xls", legacy::sharedStringsFewerThanAnnounced(true));
    EXPECT_TRUE(why.contains("names a shared string that is not there")) << why.toStdString();

    // The count is no bound, the strings present are: one past the most is refused.
    const int most = int(wb::detail::MaxLegacyStrings) + 1;
    QList<QByteArray> pieces{legacy::u32(0) + legacy::u32(0xFFFFFFFF)};
    for (int i = 0; i < most; ++i) {
        if (pieces.last().size() + 4 > 8224)
            pieces.append(QByteArray());
        pieces.last() += legacy::string8("x");
    }
    const QByteArray many = legacy::workbookFile(legacy::excel97Stream({}, legacy::continued(legacy::Sst, pieces)));
    EXPECT_TRUE(refusal(dir, "many.xls", many).contains("more strings than this program reads"));
}

TEST(XlsShapes, ShortContainersAndRecordsReadWhatIsIntact) {
    QTemporaryDir dir;
    const wb::Sheet books = readShapeBytes(dir, "inventory.xls", legacy::smallStreamContainerShorterThanItSays());
    EXPECT_EQ(books.cell(1, 1), "ISBN");
    EXPECT_EQ(books.cell(1, 2), "Price");
    EXPECT_EQ(books.cell(2, 2), "12.5");

    const wb::Sheet table = readShapeBytes(dir, "statistics.xls", legacy::recordsShorterThanTheirContents());
    EXPECT_EQ(table.cell(1, 1), "Short");
    EXPECT_EQ(table.cell(1, 3), "16-07-2023");  // styles after the short one keep their places
    EXPECT_EQ(table.cell(2, 1), "5");
    EXPECT_EQ(table.cell(2, 2), "6");
    EXPECT_EQ(table.cellCount(), 4);
}

TEST(XlsShapes, EncryptedWorkbooksSayHowToMakeThemReadable) {
    QTemporaryDir dir;
    const std::pair<QString, QByteArray> files[] = {{"encrypted.xls", legacy::encryptedWorkbook()},
                                                    {"encrypted.xlsx", legacy::encryptedPackage()}};
    for (const auto& [name, bytes] : files) {
        const QString why = refusal(dir, name, bytes);
        EXPECT_TRUE(why.contains("it is protected by a password; save it again without a password")) << why.toStdString();
    }
}

TEST(XlsShapes, WorkbooksOfExcelTwoToFourSayTheyAreOfAnOlderVersion) {
    QTemporaryDir dir;
    for (const auto& [name, bytes] : legacy::olderExcelWorkbooks()) {
        const QString why = refusal(dir, name, bytes);
        EXPECT_TRUE(why.contains("a version of Excel older than 5.0")) << why.toStdString();
        EXPECT_TRUE(why.contains("save it again as .xlsx")) << why.toStdString();
    }
    // A file that merely starts with such bytes and is no workbook stays "not an Excel workbook".
    const QString path = writeFile(dir, "notes.xls", QByteArray("\x09\x00\x40\x00", 4) + QByteArray(80, 'x'));
    try {
        wb::readActiveSheet(path);
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.description().contains("is not an Excel workbook")) << e.description().toStdString();
    }
}

TEST(XlsShapes, ExcelFiveTextsTakeTheirCodePageOrElseTheCharacterSetOfTheirFonts) {
    QTemporaryDir dir;
    using legacy::font5;
    const QByteArray universal = "\xD3\xED\xE8\xE2\xE5\xF0\xF1\xE0\xEB\xFC\xED\xFB\xE9";   // in Windows Cyrillic
    const auto codePage = [](quint32 page) { return legacy::record(legacy::CodePage, legacy::u16(page)); };
    const struct {
        const char* name;
        QByteArray globals;
        QByteArray text;
        const char* read;
    } cases[] = {
        // No CODEPAGE: the first character set the fonts declare past the Western one.
        {"cyrillic-fonts", font5(0) + font5(204, "Arial Cyr") + font5(161), universal, "Универсальный"},
        {"greek-fonts", font5(161) + font5(161), "\xC2\xE9\xE2\xEB\xDF\xEF", "Βιβλίο"},
        {"central-european-fonts", font5(238) + font5(0), "\xA3\xF3" "d\x9F", "Łódź"},
        {"western-fonts", font5(0) + font5(0), "Caf\xE9 \x80", "Café €"},
        {"no-fonts", {}, "Caf\xE9", "Café"},
        // A CODEPAGE record decides over the fonts, the Mac ones too.
        {"western-code-page", codePage(1252) + font5(204), "Caf\xE9", "Café"},
        {"cyrillic-code-page", codePage(1251) + font5(0), universal, "Универсальный"},
        {"mac-roman", codePage(10000) + font5(0), "Caf\x8E", "Café"},
        {"mac-cyrillic", codePage(10007) + font5(0), "\x8A\xED\xE8\xE3\xE0 \xDF", "Книга я"},
        {"mac-greek", codePage(10006) + font5(0), "\xA1\xE1\xE2", "Γαβ"},
        // One the platform cannot decode says nothing: the fonts', else Western.
        {"undecodable-code-page", codePage(1200) + font5(204), universal, "Универсальный"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wb::Sheet sheet = readShapeBytes(dir, QString::fromLatin1(c.name) + ".xls", legacy::excel5Workbook(c.globals, {c.text}));
        EXPECT_EQ(sheet.cell(1, 1), QString::fromUtf8(c.read));
        EXPECT_EQ(sheet.cell(2, 1), "16-07-2023");   // its FORMAT, decoded once the code page is known
        EXPECT_EQ(sheet.cell(2, 2), "42");
    }
}

TEST(XlsShapes, OtherVersionNumbersAndByteOrderMarksReadWhenTheRestIsSound) {
    QTemporaryDir dir;
    // Version 0x0580 on an Excel 5.0/95 workbook (8-byte BOF) and on an Excel 97 one (16-byte BOF).
    const wb::Sheet older = readShapeBytes(dir, "version-0580.xls", legacy::excel5Workbook(legacy::font5(204), {"\xCA\xED\xE8\xE3\xE0"}, 0x0580));
    EXPECT_EQ(older.cell(1, 1), QStringLiteral("Книга"));
    EXPECT_EQ(older.cell(2, 1), "16-07-2023");
    const QByteArray strings = legacy::record(legacy::Sst, legacy::u32(1) + legacy::u32(1) + legacy::string8("Title"));
    QByteArray stream = legacy::excel97Stream(legacy::record(legacy::LabelSst, legacy::cellOf(0, 0, 0) + legacy::u32(0))
                                                  + legacy::record(legacy::Number, legacy::cellOf(1, 0, 1) + legacy::f64(45123)),
                                              strings);
    stream.replace(4, 2, legacy::u16(0x0580));
    const wb::Sheet newer = readShapeBytes(dir, "version-0580-97.xls", legacy::workbookFile(stream));
    EXPECT_EQ(newer.cell(1, 1), "Title");
    EXPECT_EQ(newer.cell(2, 1), "16-07-2023");

    // A compound header stating big-endian order over a file laid out little-endian, as all are.
    QByteArray file = legacy::workbookFile(legacy::excel97Stream(legacy::record(legacy::Label, legacy::cellOf(0, 0, 0) + legacy::string8("ISBN"))));
    file.replace(0x1C, 2, QByteArray("\xFF\xFE", 2));
    EXPECT_EQ(readShapeBytes(dir, "byte-order.xls", file).cell(1, 1), "ISBN");

    // Versions that are neither stay refused.
    for (const quint16 version : {quint16(0x0100), quint16(0x0700)}) {
        QByteArray other = stream;
        other.replace(4, 2, legacy::u16(version));
        const QString why = refusal(dir, QStringLiteral("version-%1.xls").arg(version, 4, 16, QLatin1Char('0')), legacy::workbookFile(other));
        EXPECT_TRUE(why.contains("a version of the format this program does not read")) << why.toStdString();
    }
}

// What other writers add to a sheet's records is passed over and every cell
// read: records of kind 0 among the records (report writers leave them),
// cells whose records hold more than their kind (LibreOffice writes a
// boolean's in 9 bytes), and a report writer's own format 52 read as its text
// says, not as the built-in date of that id.
TEST(XlsShapes, RecordsOtherWritersAddOrPadAreReadForWhatTheirKindHolds) {
    QTemporaryDir dir;
    const wb::Sheet zero = readShapeBytes(dir, "kind-zero.xls", legacy::kindZeroRecordsAmongRecords());
    EXPECT_EQ(zero.cell(1, 1), "Title");
    EXPECT_EQ(zero.cell(1, 2), "7");
    EXPECT_EQ(zero.cell(2, 1), "Atlas of India");
    EXPECT_EQ(zero.cell(2, 2), "2.5");
    EXPECT_EQ(zero.cellCount(), 4);

    const wb::Sheet padded = readShapeBytes(dir, "padded.xls", legacy::cellsPaddedPastTheirKind());
    const QStringList first{"Accession", "12.5", "40", "TRUE", "#N/A"};
    for (int column = 1; column <= first.size(); ++column)
        EXPECT_EQ(padded.cell(1, column), first[column - 1]) << column;
    EXPECT_TRUE(padded.isError(1, 5));
    EXPECT_EQ(padded.cell(2, 1), "Shelf 4");
    EXPECT_EQ(padded.cell(2, 2), "16-07-2023");
    EXPECT_EQ(padded.cellCount(), 7);

    const auto reports = legacy::reportWriterWorkbooks();
    const wb::NamedSheet issues = wb::readWantedSheet(writeFile(dir, reports[0].first, reports[0].second), {});
    EXPECT_EQ(issues.name, "Daily Issues.rpt");
    EXPECT_EQ(issues.sheet.cell(1, 2), "Issued at");
    EXPECT_EQ(issues.sheet.cell(2, 1), "1001");
    EXPECT_EQ(issues.sheet.cell(2, 2), "05:25:33");
    const wb::NamedSheet stock = wb::readWantedSheet(writeFile(dir, reports[1].first, reports[1].second), {});
    EXPECT_EQ(stock.name, "Stock Summary.rpt");
    EXPECT_EQ(stock.sheet.cell(1, 1), "Copies");
    EXPECT_EQ(stock.sheet.cell(2, 1), "17");
}

// A list LibreOffice saved as .xls: texts of up to 600 characters in several
// scripts, crossing its shared strings' CONTINUE records, and a column of
// TRUE and FALSE in LibreOffice's 9-byte records; every row reads whole.
TEST(XlsShapes, ALibreOfficeListWithLongTextsAndBooleansReadsWhole) {
    const wb::NamedSheet list = wb::readWantedSheet(QStringLiteral(TOMEVALE_FIXTURES "/long-texts.xls"), {});
    EXPECT_EQ(list.name, "long-texts");
    ASSERT_EQ(list.sheet.rowCount(), 241);
    EXPECT_EQ(list.sheet.cell(1, 10), "Notes");
    qsizetype longest = 0;
    for (int row = 2; row <= 241; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(list.sheet.cell(row, 1), QString::number(row - 1));
        EXPECT_TRUE(list.sheet.cell(row, 7) == "TRUE" || list.sheet.cell(row, 7) == "FALSE") << list.sheet.cell(row, 7).toStdString();
        EXPECT_TRUE(list.sheet.cell(row, 8).endsWith("-2024")) << list.sheet.cell(row, 8).toStdString();
        longest = std::max(longest, list.sheet.cell(row, 10).size());
    }
    EXPECT_EQ(longest, 600);
}
