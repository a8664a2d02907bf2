// Legacy .xls workbooks of the shapes real writers leave: read as their
// authors see them, or refused with a message that says what to do.
#include "WorkbookFiles.h"
#include "platform/workbook/Readers.h"
#include "support/LegacyShapes.h"

namespace {

wb::Sheet readBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    return wb::readActiveSheet(writeFile(dir, name, bytes));
}

// The workbook error's text for `bytes` written as `name`.
QString refusal(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = writeFile(dir, name, bytes);
    expectRefusedNamingTheFile(path);
    try {
        wb::readActiveSheet(path);
    } catch (const AppError& e) {
        return e.description();
    }
    return {};
}

}

TEST(XlsShapes, MulRkCellsPastTheLastColumnAreDroppedNotWrappedToTheFirst) {
    QTemporaryDir dir;
    const wb::Sheet sheet = readBytes(dir, "mulrk.xls", legacy::mulRkPastTheLastColumn());
    for (int column = 1; column <= 30; ++column)
        EXPECT_EQ(sheet.cell(1, column), "") << column;
    for (int column = 16381; column <= 16384; ++column)
        EXPECT_EQ(sheet.cell(2, column), QString::number(column - 16380)) << column;
    EXPECT_EQ(sheet.cellCount(), 4);
}

TEST(XlsShapes, FormulasUnderTheIdsOfExcelThreeAndFourReadTheirResults) {
    QTemporaryDir dir;
    const wb::Sheet sheet = readBytes(dir, "numbers.xls", legacy::formulasUnderOlderIds());
    EXPECT_EQ(sheet.cell(1, 1), "3");
    EXPECT_EQ(sheet.cell(1, 2), "2");
    EXPECT_EQ(sheet.cell(1, 3), "02-01-2009");
    EXPECT_EQ(sheet.cell(2, 1), "Numbers");
}

TEST(XlsShapes, SharedStringsFewerThanAnnouncedReadUntilACellNamesOnePastThem) {
    QTemporaryDir dir;
    const wb::Sheet sheet = readBytes(dir, "strings.xls", legacy::sharedStringsFewerThanAnnounced(false));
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
        if (pieces.last().size() + 3 > 8224)
            pieces.append(QByteArray());
        pieces.last() += QByteArray("\0\0\0", 3);
    }
    const QByteArray many = legacy::workbookFile(legacy::excel97Stream({}, legacy::continued(legacy::Sst, pieces)));
    EXPECT_TRUE(refusal(dir, "many.xls", many).contains("more strings than this program reads"));
}

TEST(XlsShapes, ShortContainersAndRecordsReadWhatIsIntact) {
    QTemporaryDir dir;
    const wb::Sheet books = readBytes(dir, "inventory.xls", legacy::smallStreamContainerShorterThanItSays());
    EXPECT_EQ(books.cell(1, 1), "ISBN");
    EXPECT_EQ(books.cell(1, 2), "Price");
    EXPECT_EQ(books.cell(2, 2), "12.5");

    const wb::Sheet table = readBytes(dir, "statistics.xls", legacy::recordsShorterThanTheirContents());
    EXPECT_EQ(table.cell(1, 1), "Short");
    EXPECT_EQ(table.cell(1, 2), "");            // its value is cut off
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
        EXPECT_TRUE(why.contains("it is encrypted; save it again without a password")) << why.toStdString();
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
