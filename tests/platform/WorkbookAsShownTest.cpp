#include "WorkbookFiles.h"
#include "platform/workbook/Readers.h"
#include "support/LegacyWorkbook.h"
#include "support/XlsxParts.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

// A cell reads as a spreadsheet shows it, whichever of the two formats holds it.

namespace {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One number in A1 under a cell style of the built-in format `formatId`, with no
// code for it (East Asian versions write none), as .xlsx and as .xls.
QList<QString> numberUnderBuiltInFormat(const QTemporaryDir& dir, int formatId, double serial) {
    const QString name = QStringLiteral("f%1-%2").arg(formatId).arg(serial);
    const QString xlsx = dir.filePath(name + ".xlsx");
    const std::string value = QByteArray::number(serial, 'g', 17).toStdString();
    EXPECT_TRUE(xlsxparts::write(xlsx, xlsxparts::oneSheet(R"(<row r="1"><c r="A1" s="1"><v>)" + value + "</v></c></row>", {},
                                                           R"(<cellXfs><xf numFmtId="0"/><xf numFmtId=")" + std::to_string(formatId) + R"("/></cellXfs>)")));
    legacy::Workbook book;
    book.addStyle(0);
    const int style = book.addStyle(formatId);
    book.number(0, 0, serial, style);
    const QString xls = writeFile(dir, name + ".xls", book.file());
    return {wb::readActiveSheet(xlsx).cell(1, 1), wb::readActiveSheet(xls).cell(1, 1)};
}

}

// A number shown as a date or a time keeps its number beside what it shows,
// so that a key column formatted as dates still names records by number.
TEST(WorkbookAsShown, ANumberShownAsADateKeepsItsNumber) {
    QTemporaryDir dir;
    struct Case { int formatId; double serial; const char* shows; };
    for (const Case& c : {Case{14, 45000, "15-03-2023"}, Case{22, 15.5, "15-01-1900"}, Case{21, 0.25, "06:00:00"},
                          Case{14, 45000.75, "15-03-2023"}}) {
        SCOPED_TRACE(c.formatId);
        const QString name = QStringLiteral("kept%1-%2").arg(c.formatId).arg(c.serial);
        const QString xlsx = dir.filePath(name + ".xlsx");
        const std::string value = QByteArray::number(c.serial, 'g', 17).toStdString();
        ASSERT_TRUE(xlsxparts::write(xlsx, xlsxparts::oneSheet(R"(<row r="1"><c r="A1" s="1"><v>)" + value +
                                                                   R"(</v></c><c r="B1" t="s"><v>0</v></c></row>)",
                                                               "<si><t>45000</t></si>",
                                                               R"(<cellXfs><xf numFmtId="0"/><xf numFmtId=")" +
                                                                   std::to_string(c.formatId) + R"("/></cellXfs>)")));
        legacy::Workbook book;
        book.addStyle(0);
        book.number(0, 0, c.serial, book.addStyle(c.formatId));
        book.text(0, 1, "45000");
        const QString xls = writeFile(dir, name + ".xls", book.file());
        for (const QString& path : {xlsx, xls}) {
            const wb::Sheet sheet = wb::readActiveSheet(path);
            EXPECT_EQ(sheet.cell(1, 1), QString::fromLatin1(c.shows)) << path.toStdString();
            EXPECT_EQ(sheet.number(1, 1), c.serial) << path.toStdString();
            EXPECT_EQ(sheet.number(1, 2), std::nullopt) << "a text holds no number";
            EXPECT_EQ(sheet.number(1, 3), std::nullopt) << "nor does an empty cell";
        }
    }
}

TEST(WorkbookAsShown, EastAsianBuiltInFormatsShowTimesAndDates) {
    QTemporaryDir dir;
    const double time = (12 * 3600 + 23 * 60 + 45) / 86400.0;   // 0.5165 of a day
    struct Case { int id; double serial; const char* shows; };
    for (const Case& c : {
             // times of the day in every East Asian version
             Case{32, time, "12:23:45"}, Case{33, time, "12:23:45"}, Case{33, 46614 + time, "12:23:45"},
             // times in the Chinese versions, dates in the Japanese and Korean
             Case{55, time, "12:23:45"}, Case{56, 0.75, "18:00:00"}, Case{34, 0.25, "06:00:00"}, Case{35, time, "12:23:45"},
             Case{55, 46614, "15-08-2027"}, Case{56, 46614 + time, "15-08-2027"}, Case{34, 46614, "15-08-2027"},
             // dates in all of them
             Case{31, 46614, "15-08-2027"}, Case{36, 46614, "15-08-2027"}, Case{57, 46614, "15-08-2027"}, Case{31, time, ""}}) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.serial));
        const QList<QString> read = numberUnderBuiltInFormat(dir, c.id, c.serial);
        EXPECT_EQ(read.value(0), c.shows) << "xlsx";
        EXPECT_EQ(read.value(1), c.shows) << "xls";
    }
}

TEST(WorkbookAsShown, ALineBreakReadsAsOneLfWhateverTheWriterWrote) {
    QTemporaryDir dir;
    struct Case { const char* written; const char* reads; };
    // As a legacy workbook's text, and as an .xlsx text in its XML form.
    for (const Case& c : {Case{"abc\r\ndef", "abc\ndef"}, Case{"abc\rdef", "abc\ndef"}, Case{"a\r\n\r\nb\r", "a\n\nb\n"},
                          Case{"a\n\rb", "a\n\nb"}, Case{"\xe0\xae\xae\r\n\xe0\xae\xa4", "\xe0\xae\xae\n\xe0\xae\xa4"}}) {
        SCOPED_TRACE(c.written);
        legacy::Workbook book;
        book.text(0, 0, QString::fromUtf8(c.written));
        EXPECT_EQ(wb::readActiveSheet(writeFile(dir, "breaks.xls", book.file())).cell(1, 1), QString::fromUtf8(c.reads));
    }
    for (const Case& c : {Case{"abc_x000D_\ndef", "abc\ndef"}, Case{"abc_x000D__x000A_def", "abc\ndef"},
                          Case{"abc_x000D_def", "abc\ndef"}, Case{"abc_x000D_", "abc\n"}, Case{"abc&#13;&#10;def", "abc\ndef"},
                          Case{"abc&#13;def", "abc\ndef"}, Case{"abc\r\ndef", "abc\ndef"}, Case{"a_x000D__x000D_\nb", "a\n\nb"}}) {
        SCOPED_TRACE(c.written);
        const QString path = dir.filePath("breaks.xlsx");
        QFile::remove(path);
        const std::string text = std::string(R"(<t xml:space="preserve">)") + c.written + "</t>";
        ASSERT_TRUE(xlsxparts::write(path, xlsxparts::oneSheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is>)" + text
                                                                    + R"(</is></c><c r="C1" t="str"><v>)" + c.written + "</v></c></row>",
                                                                "<si>" + text + "</si>")));
        const wb::Sheet sheet = wb::readActiveSheet(path);
        for (int column : {1, 2, 3})
            EXPECT_EQ(sheet.cell(1, column), QString::fromUtf8(c.reads)) << column;
    }
}

TEST(WorkbookAsShown, APackageKeepingItsSizesInZip64FieldsReadsAsAnyOther) {
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.xlsx");
    ASSERT_TRUE(xlsxparts::write(plain, xlsxparts::oneSheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>42</v></c></row>)",
                                                            "<si><t>Ponniyin Selvan</t></si>")));
    const QByteArray bytes = readBytes(plain);
    struct Case { const char* name; xlsxparts::Zip64Shape shape; };
    for (const Case& c : {Case{"sizes", {}}, Case{"offsets", {true}}, Case{"end", {true, true}}}) {
        SCOPED_TRACE(c.name);
        const wb::Sheet sheet = wb::readActiveSheet(writeFile(dir, QStringLiteral("%1.xlsx").arg(c.name), xlsxparts::zip64Directory(bytes, c.shape)));
        EXPECT_EQ(sheet.cell(1, 1), "Ponniyin Selvan");
        EXPECT_EQ(sheet.cell(1, 2), "42");
    }
    // A part whose size the package does not give is damaged, not too large.
    const QString unsized = writeFile(dir, "unsized.xlsx", xlsxparts::zip64Directory(bytes, {false, false, {"_rels/.rels"}}));
    expectRefusedNamingTheFile(unsized);
    try {
        wb::readActiveSheet(unsized);
    } catch (const AppError& e) {
        EXPECT_TRUE(e.description().contains("_rels/.rels is damaged")) << e.description().toStdString();
    }
    // A part whose Zip64 size is past any workbook is refused as too large.
    QByteArray huge = xlsxparts::zip64Directory(bytes, {});
    const qsizetype field = huge.indexOf(QByteArray("\x01\x00\x10\x00", 4), huge.lastIndexOf(QByteArray("PK\x01\x02", 4)));
    ASSERT_GT(field, 0);
    qToLittleEndian<quint64>(quint64(wb::detail::MaxSheetPartBytes) + 1, huge.data() + field + 4);
    try {
        wb::readActiveSheet(writeFile(dir, "huge.xlsx", huge));
        ADD_FAILURE() << "read";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.description().contains("larger than a workbook this program reads")) << e.description().toStdString();
    }
}

// Excel's "Strict Open XML" files name their elements and relationships in
// the strict namespaces.
TEST(WorkbookAsShown, AWorkbookInTheStrictNamespaceReads) {
    QTemporaryDir dir;
    xlsxparts::Parts parts = xlsxparts::oneSheet(
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" s="1"><v>46614</v></c><c r="C1" t="inlineStr"><is><t>inline</t></is></c></row>)",
        "<si><t>strict</t></si>", R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs>)");
    const auto replaceAll = [](std::string& text, const std::string& from, const std::string& to) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    };
    for (xlsxparts::Part& part : parts) {
        replaceAll(part.head, "http://schemas.openxmlformats.org/spreadsheetml/2006/main", "http://purl.oclc.org/ooxml/spreadsheetml/main");
        replaceAll(part.head, "http://schemas.openxmlformats.org/officeDocument/2006/relationships", "http://purl.oclc.org/ooxml/officeDocument/relationships");
    }
    const QString path = dir.filePath("strict.xlsx");
    ASSERT_TRUE(xlsxparts::write(path, parts));
    const wb::Sheet sheet = wb::readActiveSheet(path);
    EXPECT_EQ(sheet.cell(1, 1), "strict");
    EXPECT_EQ(sheet.cell(1, 2), "15-08-2027");
    EXPECT_EQ(sheet.cell(1, 3), "inline");
}

namespace {

// A plain one-sheet package and the entry of its sheet in the directory.
struct CraftedPackage {
    CraftedPackage() {
        const QString plain = dir.filePath("plain.xlsx");
        EXPECT_TRUE(xlsxparts::write(plain, xlsxparts::oneSheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>read</t></is></c></row>)")));
        bytes = readBytes(plain);
        entries = xlsxparts::directoryOf(bytes);
    }
    xlsxparts::DirectoryEntry& sheet() {
        for (auto& e : entries)
            if (e.name == "xl/worksheets/sheet1.xml")
                return e;
        throw std::logic_error("no sheet");
    }
    // The reading's error text, or "read" when the sheet read.
    QString reading(const QString& name, qint64 count = -1) {
        const QString path = writeFile(dir, name, xlsxparts::withDirectory(bytes, entries, count));
        try {
            return wb::readActiveSheet(path).cell(1, 1);
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), wb::NotAWorkbook);
            EXPECT_TRUE(e.description().contains(name)) << e.description().toStdString();
            return e.description();
        }
    }
    QTemporaryDir dir;
    QByteArray bytes;
    std::vector<xlsxparts::DirectoryEntry> entries;
};

QByteArray littleEndian(std::initializer_list<quint16> halves) {
    QByteArray out;
    for (quint16 h : halves)
        out.append(char(h & 0xFF)).append(char(h >> 8));
    return out;
}

}

// Each shape fools a reader that trusts the directory's lengths: without the
// bounds, the bytes past an entry or a field would be taken as the sheet's size
// (they are its size) and the sheet would read.
TEST(WorkbookAsShown, ADirectoryEntryOrZip64FieldRunningPastItsBoundsIsDamaged) {
    CraftedPackage package;
    const quint32 size = qFromLittleEndian<quint32>(package.sheet().head.constData() + 24);
    ASSERT_LT(size, 0x10000u);
    EXPECT_EQ(package.reading("plain.xlsx"), "read");
    qToLittleEndian<quint32>(0xFFFFFFFF, package.sheet().head.data() + 24);

    // A Zip64 field of no values, followed by a field whose bytes are the size.
    package.sheet().extra = littleEndian({0x0001, 0, quint16(size), 0, 0, 0});
    EXPECT_TRUE(package.reading("short-field.xlsx").contains("gives no size")) << package.reading("short-field.xlsx").toStdString();

    // A Zip64 field stating 8 bytes in an extra block of 4; the comment after it holds the size.
    package.sheet().extra = littleEndian({0x0001, 8});
    package.sheet().comment = littleEndian({quint16(size), 0, 0, 0});
    EXPECT_TRUE(package.reading("field-past-extra.xlsx").contains("gives no size"));

    // The last entry stating a comment that runs into the end record.
    package.entries = xlsxparts::directoryOf(package.bytes);
    package.entries.back().claimedComment = 22;
    EXPECT_TRUE(package.reading("entry-past-directory.xlsx").contains("its list of parts is damaged"));
}

// A workbook has a few thousand parts at most: a package listing more than
// 65,535 is refused before its directory is read, one of 65,535 reads.
TEST(WorkbookAsShown, APackageOfMorePartsThanAnyWorkbookIsRefused) {
    CraftedPackage package;
    const xlsxparts::DirectoryEntry media = package.entries.front();
    while (package.entries.size() < 65535) {
        xlsxparts::DirectoryEntry copy = media;
        copy.name = "xl/media/p" + QByteArray::number(qulonglong(package.entries.size()));
        package.entries.push_back(copy);
    }
    EXPECT_EQ(package.reading("most-parts.xlsx"), "read");
    package.entries.push_back(media);
    package.entries.back().name = "xl/media/one-more";
    EXPECT_TRUE(package.reading("too-many-parts.xlsx").contains("more parts than any workbook has (at most 65535)"));
    // Stated, not listed: nothing past the end record's count is read.
    package.entries.resize(7);
    EXPECT_TRUE(package.reading("stated-parts.xlsx", 1940000).contains("more parts than any workbook has"));
}

// "zip -e" marks every entry as encrypted with a password.
TEST(WorkbookAsShown, APackageProtectedByAPasswordSaysSo) {
    CraftedPackage package;
    for (auto& e : package.entries)
        e.head[8] = char(e.head[8] | 0x01);
    const QString why = package.reading("protected.xlsx");
    EXPECT_TRUE(why.contains("it is protected by a password; save it again without a password")) << why.toStdString();
}

// A number under a format that pads it with zeros reads as the sheet shows it
// and keeps its number, from either kind of workbook: the copy labelled 00123
// is found by that label, and a key column still names record 123. Formats
// that pad nothing keep the general form.
TEST(WorkbookAsShown, ANumberPaddedWithZerosByItsFormatReadsPadded) {
    QTemporaryDir dir;
    struct Case { const char* code; double value; const char* shows; };
    const Case cases[] = {{"00000", 123, "00123"},        {"00000000000", 71234567, "00071234567"},
                          {"000", 7, "007"},              {"00000000000", 9876543210, "09876543210"},
                          {"[Red]00000.00", 12.5, "00012.50"}, {"0.00", 2.5, "2.5"},
                          {"#,##0", 1200, "1200"},        {"0", 123, "123"}};
    std::string formats, styles = R"(<xf numFmtId="0"/>)", cells;
    legacy::Workbook book;
    book.addStyle(0);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const int id = 164 + i;
        std::string code = cases[i].code;
        formats += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + code + "\"/>";
        styles += "<xf numFmtId=\"" + std::to_string(id) + "\"/>";
        cells += "<c r=\"" + std::string(1, char('A' + i)) + "1\" s=\"" + std::to_string(i + 1) + "\"><v>" +
                 QByteArray::number(cases[i].value, 'g', 17).toStdString() + "</v></c>";
        book.addFormat(id, QString::fromLatin1(cases[i].code));
        book.number(0, i, cases[i].value, book.addStyle(id));
    }
    const QString xlsx = dir.filePath("padded.xlsx");
    ASSERT_TRUE(xlsxparts::write(xlsx, xlsxparts::oneSheet("<row r=\"1\">" + cells + "</row>", {},
                                                           "<numFmts>" + formats + "</numFmts><cellXfs>" + styles + "</cellXfs>")));
    const QString xls = writeFile(dir, "padded.xls", book.file());
    for (const QString& path : {xlsx, xls}) {
        const wb::Sheet sheet = wb::readActiveSheet(path);
        for (int i = 0; i < int(std::size(cases)); ++i) {
            SCOPED_TRACE(cases[i].code);
            EXPECT_EQ(sheet.cell(1, i + 1), QString::fromLatin1(cases[i].shows)) << path.toStdString();
            if (QByteArray(cases[i].shows).startsWith('0')) {
                EXPECT_EQ(sheet.plainNumber(1, i + 1), cases[i].value) << path.toStdString();
            }
        }
    }
}

// A formula whose result the file does not hold, as generators and web sites
// write them (none, an empty one, or the placeholder 0 in a workbook they ask
// to be calculated when it opens), is marked so, never read as a blank or 0;
// a result a spreadsheet calculated reads as it is, an empty text included.
TEST(WorkbookAsShown, AFormulaWhoseResultTheFileDoesNotHoldIsMarkedNotCalculated) {
    QTemporaryDir dir;
    const std::string row = R"(<row r="1"><c r="A1"><f>CONCATENATE("Ram"," ","Kumar")</f><v></v></c>)"
                            R"(<c r="B1"><f>100*2</f></c><c r="C1" t="str"><f>IF(1,"","x")</f><v></v></c>)"
                            R"(<c r="D1"><f>100*0</f><v>0</v></c><c r="E1"><f>100*2</f><v>200</v></c>)"
                            R"(<c r="F1" t="b"><f>TRUE()</f><v></v></c><c r="G1" t="str"><f>"a"</f><v>a</v></c></row>)";
    struct Case { const char* workbookHead; const char* name; QList<bool> notCalculated; QStringList texts; };
    for (const Case& c : {Case{"", "calculated.xlsx", {true, true, false, false, false, true, false}, {"", "", "", "0", "200", "", "a"}},
                          Case{R"(<calcPr calcId="124519" fullCalcOnLoad="1"/>)", "to-calculate.xlsx",
                               {true, true, true, true, false, true, false}, {"", "", "", "", "200", "", "a"}}}) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        ASSERT_TRUE(xlsxparts::write(path, xlsxparts::oneSheet(row, {}, {}, c.workbookHead)));
        const wb::Sheet sheet = wb::readActiveSheet(path);
        for (int column = 1; column <= 7; ++column) {
            SCOPED_TRACE(column);
            EXPECT_EQ(sheet.isUncalculated(1, column), c.notCalculated[column - 1]);
            EXPECT_EQ(sheet.cell(1, column), c.texts[column - 1]);
            EXPECT_EQ(sheet.isError(1, column), c.notCalculated[column - 1]);
        }
        EXPECT_FALSE(sheet.rowIsEmpty(1, 2)) << "an uncalculated formula is not an empty cell";
    }
}

// The same in .xls: a writer that leaves the calculation to the spreadsheet
// leaves an empty text (xlwt) where no spreadsheet program saved the
// workbook, or a 0 marked to be calculated on opening (Spreadsheet::WriteExcel),
// or names a text result it never writes; what a spreadsheet program
// calculated reads as it is, an empty text included.
TEST(WorkbookAsShown, ALegacyFormulaWhoseResultTheFileDoesNotHoldIsMarkedNotCalculated) {
    QTemporaryDir dir;
    using legacy::ResultKind;
    for (const bool savedBySpreadsheet : {false, true}) {
        SCOPED_TRACE(savedBySpreadsheet);
        legacy::Workbook book;
        if (savedBySpreadsheet)
            book.markCalculated();
        book.formula(0, 0, legacy::otherResult(ResultKind::EmptyText));
        book.formula(0, 1, legacy::numberResult(0), 0x0003);
        book.formula(0, 2, legacy::numberResult(200), 0x0003);
        book.formula(0, 3, legacy::numberResult(0));
        book.formula(0, 4, legacy::otherResult(ResultKind::Text), 0, QStringLiteral("Ram Kumar"));
        book.formula(0, 5, legacy::otherResult(ResultKind::Text));   // its text never comes
        book.formula(0, 6, legacy::otherResult(ResultKind::Error, 0x2A));
        book.formula(0, 7, legacy::otherResult(ResultKind::Text));   // nor at the sheet's end
        const wb::Sheet sheet = wb::readActiveSheet(writeFile(dir, savedBySpreadsheet ? "saved.xls" : "written.xls", book.file()));
        const QList<bool> notCalculated{!savedBySpreadsheet, true, false, false, false, true, false, true};
        const QStringList texts{"", "", "200", "0", "Ram Kumar", "", "#N/A", ""};
        for (int column = 1; column <= 8; ++column) {
            SCOPED_TRACE(column);
            EXPECT_EQ(sheet.isUncalculated(1, column), notCalculated[column - 1]);
            EXPECT_EQ(sheet.cell(1, column), texts[column - 1]);
        }
        EXPECT_TRUE(sheet.isError(1, 7));
    }
}
