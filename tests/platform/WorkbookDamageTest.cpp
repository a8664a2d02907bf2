// Workbooks damaged after they were written, made here from sound ones: each
// is refused naming the file, the sheet and the place, never read with cells
// missing; the sound ones read whole.
#include "WorkbookFiles.h"
#include "support/LegacyShapes.h"
#include "support/XlsxParts.h"

#include <functional>
#include <string>

namespace {

QString soundFile(const char* name) { return QStringLiteral(TOMEVALE_FIXTURES "/") + QLatin1String(name); }

QByteArray soundBytes(const char* name) {
    QFile f(soundFile(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// The length of the first record whose header is `header` set to `length`.
QByteArray withRecordLength(QByteArray file, const QByteArray& header, quint16 length) {
    const qsizetype at = file.indexOf(header);
    EXPECT_GT(at, 0);
    file.replace(at + 2, 2, legacy::u16(length));
    return file;
}

QByteArray withZeros(QByteArray file, qsizetype at, qsizetype count) {
    file.replace(at, count, QByteArray(count, '\0'));
    return file;
}

}

// A sector of zeros amid the cells, or a cell or column record whose length
// says nothing follows its header: read before as a sheet with rows or cells
// missing (37 or 58 of the book list's 69 cells, none of the cards').
TEST(WorkbookDamage, ALegacyWorkbookWithZerosOrAZeroLengthRecordIsRefusedByItsSheetAndPlace) {
    QTemporaryDir dir;
    for (const char* name : {"books.xls", "books-error.xls", "cards.xls"}) {
        SCOPED_TRACE(name);
        const wb::Sheet whole = wb::readActiveSheet(soundFile(name));
        EXPECT_EQ(whole.cellCount(), QByteArray(name) == "books.xls" ? 69 : QByteArray(name) == "cards.xls" ? 41 : 56);
    }
    const QByteArray labelSst("\xFD\x00\x0A\x00", 4), colInfo("\x7D\x00\x0C\x00", 4);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"rows-zeroed.xls", withZeros(soundBytes("books.xls"), 2560, 512),
         "its sheet \"Books\" is damaged after cell Z1 (a stretch of zeros where its records should be)"},
        {"end-zeroed.xls", withZeros(soundBytes("books.xls"), 3072, 512),
         "its sheet \"Books\" is damaged after cell Z4 (a stretch of zeros where its records should be)"},
        {"head-zeroed.xls", withZeros(soundBytes("books-error.xls"), 2048, 512),
         "its sheet \"Books\" is damaged before its first cell (a stretch of zeros where its records should be)"},
        {"empty-label.xls", withRecordLength(soundBytes("books.xls"), labelSst, 0),
         "its sheet \"Books\" is damaged before its first cell (a record is shorter than its kind allows)"},
        {"empty-columns.xls", withRecordLength(soundBytes("cards.xls"), colInfo, 0),
         "its sheet \"Cards\" is damaged before its first cell (a record is shorter than its kind allows)"},
    };
    for (const auto& c : cases) {
        const QString why = refusal(dir, QString::fromLatin1(c.name), c.bytes);
        EXPECT_TRUE(why.contains(QLatin1String(c.says))) << c.name << ": " << why.toStdString();
    }
}

// Records out of step with the format, each in a small sound workbook, refused
// by the sheet and the cell they follow; the sound one reads its two cells. (A
// lone record of kind 0 and a record longer than its kind are read: see
// XlsShapes.)
TEST(WorkbookDamage, ARecordOfAKindOrLengthTheFormatDoesNotAllowIsRefused) {
    using namespace legacy;
    QTemporaryDir dir;
    const QByteArray first = record(LabelSst, cellOf(0, 0, 0) + u32(0));
    const QByteArray second = record(Number, cellOf(0, 1, 0) + f64(7));
    const QByteArray strings = record(Sst, u32(1) + u32(1) + string8("Title"));
    const wb::Sheet sound = wb::readActiveSheet(writeFile(dir, "sound.xls", workbookFile(excel97Stream(first + second, strings))));
    EXPECT_EQ(sound.cell(1, 1), "Title");
    EXPECT_EQ(sound.cell(1, 2), "7");

    QByteArray noEnd = excel97Stream(first + second, strings);
    noEnd.chop(4);   // the sheet's EOF
    // A length one too long takes in the next record's first byte: read as a
    // padded cell, the records after it are out of step. Here they fall back
    // in step after the number, which would be lost without a word.
    QByteArray longByOne = first;
    longByOne[2] = char(first.size() - 4 + 1);
    const QByteArray fallsBackInStep = record(Number, cellOf(0, 1, 0) + QByteArray("\x00\x05\x00\x00\x00\x00\xF0\x3F", 8))
                                       + record(LabelSst, cellOf(1, 0, 0) + u32(0));
    const struct {
        const char* name;
        QByteArray stream;
        const char* says;
    } cases[] = {
        {"zeros.xls", excel97Stream(first + QByteArray(64, '\0') + second, strings),
         "its sheet \"Sheet\" is damaged after cell A1 (a stretch of zeros where its records should be)"},
        {"two-empty-records.xls", excel97Stream(first + QByteArray(8, '\0') + second, strings),
         "its sheet \"Sheet\" is damaged after cell A1 (a stretch of zeros where its records should be)"},
        {"zeros-among-globals.xls", excel97Stream(first + second, strings, QByteArray(512, '\0')),
         "it is damaged before its sheets (a stretch of zeros where its records should be)"},
        {"cut-number.xls", excel97Stream(first + record(Number, cellOf(0, 1, 0) + f64(7).left(4)), strings),
         "its sheet \"Sheet\" is damaged after cell A1 (a record is shorter than its kind allows)"},
        {"long-by-one.xls", excel97Stream(longByOne + fallsBackInStep, strings),
         "its sheet \"Sheet\" is damaged after cell A1 (a cell longer than its kind is followed by no record the format has)"},
        {"no-end.xls", noEnd, "its sheet \"Sheet\" is damaged after cell B1 (its records end before their last one)"},
        {"strings-among-cells.xls", excel97Stream(first + strings + second, strings),
         "its sheet \"Sheet\" is damaged after cell A1 (a record of the workbook's own among its cells)"},
        {"cell-among-globals.xls", excel97Stream(first, strings, second),
         "it is damaged before its sheets (a record of a sheet's cells among the workbook's own records)"},
        {"empty-strings.xls", excel97Stream(first, record(Sst, u32(3) + u32(3) + string8("") + string8("") + string8("Title"))),
         "it is damaged before its sheets (its shared strings hold an empty text twice)"},
        {"string-past.xls", excel97Stream(first + record(LabelSst, cellOf(2, 3, 0) + u32(1)), strings),
         "its sheet \"Sheet\", cell D3, names a shared string that is not there (1; the workbook holds 1)"},
    };
    for (const auto& c : cases) {
        const QString why = refusal(dir, QString::fromLatin1(c.name), workbookFile(c.stream));
        EXPECT_TRUE(why.contains(QLatin1String(c.says))) << c.name << ": " << why.toStdString();
    }
}

// A cell of a real package naming a shared string past the table, or no
// string at all, was read as a blank: the file is refused by the sheet and
// the cell. A cell without a value stays a blank.
TEST(WorkbookDamage, APackageCellNamingNoSharedStringIsRefusedByItsSheetAndCell) {
    QTemporaryDir dir;
    const xlsxparts::Parts cards = xlsxparts::unpack(soundFile("cards.xlsx"));
    ASSERT_FALSE(cards.empty());
    const auto withFirstString = [&](const std::string& value) {
        xlsxparts::Parts parts = cards;
        std::string& sheet = xlsxparts::find(parts, "xl/worksheets/sheet1.xml")->head;
        const size_t cell = sheet.find("t=\"s\"");
        const size_t start = sheet.find("<v>", cell);
        EXPECT_NE(cell, std::string::npos);
        sheet.replace(start, sheet.find("</v>", start) + 4 - start, value);
        return parts;
    };
    const wb::Sheet whole = wb::readActiveSheet(soundFile("cards.xlsx"));
    EXPECT_EQ(whole.cellCount(), 41);
    EXPECT_EQ(whole.cell(1, 1), "Card No.");
    xlsxparts::write(dir.filePath("blank.xlsx"), withFirstString(""));
    const wb::Sheet blank = wb::readActiveSheet(dir.filePath("blank.xlsx"));
    EXPECT_EQ(blank.cell(1, 1), "");
    EXPECT_EQ(blank.cellCount(), 40);

    int n = 0;
    for (const char* value : {"2000", "-1", "4294967296", "1e1", ""}) {
        SCOPED_TRACE(value);
        const QString name = QStringLiteral("index-%1.xlsx").arg(++n);
        ASSERT_TRUE(xlsxparts::write(dir.filePath(name), withFirstString(std::string("<v>") + value + "</v>")));
        expectRefusedNamingTheFile(dir.filePath(name));
        try {
            wb::readActiveSheet(dir.filePath(name));
        } catch (const AppError& e) {
            EXPECT_TRUE(e.description().contains(
                QStringLiteral("its sheet \"Cards\", cell A1, names a shared string that is not there (\"%1\";").arg(value)))
                << e.description().toStdString();
        }
    }
}

// A cell record shorter than its kind was read as far as it went, or passed
// over, and the rows before it imported without a word: whether its length
// is below its kind's least or its contents run past its end, the file is
// refused by its sheet and the cell before it, however sound the rows before.
TEST(WorkbookDamage, ACellRecordShorterThanItsKindIsRefusedAfterTheRowsBeforeIt) {
    using namespace legacy;
    QTemporaryDir dir;
    const QByteArray strings = record(Sst, u32(2) + u32(2) + string8("Title") + string8("Atlas"));
    QByteArray rows;
    for (int row = 0; row < 3; ++row)
        rows += record(LabelSst, cellOf(row, 0, 0) + u32(row == 0 ? 0 : 1)) + record(Number, cellOf(row, 1, 0) + f64(row + 100));
    const QByteArray after = record(LabelSst, cellOf(4, 0, 0) + u32(1));
    const QByteArray textFormula = record(0x0006, cellOf(3, 2, 0) + QByteArray(6, '\0') + "\xFF\xFF" + QByteArray(6, '\0'));
    const struct {
        const char* name;
        QByteArray damaged;
    } cases[] = {
        {"cut-value.xls", record(Number, cellOf(3, 2, 0) + f64(7).left(4))},
        {"cut-string-index.xls", record(LabelSst, cellOf(3, 2, 0) + u16(1))},
        {"cut-blank.xls", record(Blank, cellOf(3, 2, 0).left(4))},
        {"cut-boolean.xls", record(BoolErr, cellOf(3, 2, 0) + char(1))},
        {"label-without-flags.xls", record(Label, cellOf(3, 2, 0) + u16(5))},
        {"formula-text-without-flags.xls", textFormula + record(StringResult, u16(5))},
    };
    const wb::Sheet sound = wb::readActiveSheet(writeFile(dir, "sound.xls", workbookFile(excel97Stream(rows + after, strings))));
    EXPECT_EQ(sound.cell(3, 2), "102");
    EXPECT_EQ(sound.cell(5, 1), "Atlas");
    for (const auto& c : cases) {
        const QString why = refusal(dir, QString::fromLatin1(c.name), workbookFile(excel97Stream(rows + c.damaged + after, strings)));
        EXPECT_TRUE(why.contains(QLatin1String("its sheet \"Sheet\" is damaged after cell B3 (a record is shorter than")))
            << c.name << ": " << why.toStdString();
    }
}
