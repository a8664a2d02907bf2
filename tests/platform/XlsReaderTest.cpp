// Legacy .xls workbooks built byte by byte: the records our fixtures never
// hold, and damaged containers and records that must end in the workbook error.
#include "WorkbookFiles.h"

#include <QtEndian>

#include <functional>

namespace {

// Writes the low 16 bits of v little-endian, the byte order of every record and container field
// built here; the quint16 cast drops higher bits, so 0x10009 is written as 09 00.
QByteArray u16(quint32 v) {
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(quint16(v), b.data());
    return b;
}
QByteArray u32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}
// Copies the double's eight bytes in the host's own order, unlike u16 and u32, which fix
// little-endian whatever the host.
QByteArray f64(double v) {
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &v, 8);
    return b;
}
// A BIFF8 string of one-byte characters, or of two-byte ones when `wide`.
QByteArray text(const QString& s, bool wide = false) {
    // The length is a count of characters, not bytes, followed by one flag byte of 0 or 1; in
    // one-byte mode only the low byte of each UTF-16 unit is kept, so it can carry characters up
    // to U+00FF only. For example, text("ab") is the five bytes 02 00 00 61 62.
    QByteArray b = u16(quint32(s.size())) + char(wide ? 1 : 0);
    for (QChar c : s)
        b += wide ? u16(c.unicode()) : QByteArray(1, char(c.unicode()));
    return b;
}
// Every record is its type, its body length and the body, so record(Eof, {}) is the four bytes 0A
// 00 00 00; the length is written through u16, so it is cut to 16 bits.
QByteArray record(quint16 type, const QByteArray& body) { return u16(type) + u16(quint32(body.size())) + body; }
// Row, column and cell-style index are zero-based as stored, while the Sheet the reader returns is
// one-based, so cell(0, 0, ...) reads back at cell(1, 1).
QByteArray cell(int row, int column, int xf) { return u16(quint32(row)) + u16(quint32(column)) + u16(quint32(xf)); }

// Record types of the format.
enum : quint16 {
    // These are only the record types the tests build by name; the Excel 5 test writes one more
    // type, 0x0042, inline.
    Bof = 0x0809, Eof = 0x000A, BoundSheet = 0x0085, Window1 = 0x003D, DateMode = 0x0022, Format = 0x041E,
    Xf = 0x00E0, Sst = 0x00FC, Continue = 0x003C, Dimensions = 0x0200, LabelSst = 0x00FD, Label = 0x0204,
    Number = 0x0203, Rk = 0x027E, MulRk = 0x00BD, Formula = 0x0006, StringResult = 0x0207, BoolErr = 0x0205,
};

// The kind is 0x05 where workbookStream opens the globals and 0x10 where it opens a sheet; twelve
// zero bytes fill the rest of the body.
QByteArray bof(int kind) { return record(Bof, u16(0x0600) + u16(quint32(kind)) + QByteArray(12, '\0')); }

// Holds the parts of a test workbook that a case may change; workbookStream lays out everything
// else around them.
struct Book {
    // The default shared-string table gives a total count of 2 and one unique string, "plain", so
    // index 0 is the only valid LabelSst index.
    QByteArray strings = record(Sst, u32(2) + u32(1) + text("plain"));
    QByteArray sheet;            // the second sheet's records after its BOF
    // Written as the DATEMODE flag; when true, serial 0 falls on 01-01-1904 instead of the 1900
    // count.
    bool epoch1904 = false;
    // A zero-based tab index written into WINDOW1; the default 1 makes the second sheet, the one
    // holding `sheet`, the active one.
    int activeTab = 1;
};

// A workbook stream: two sheets, cell styles 0 (general), 1 ("dd/mm/yyyy")
// and 2 (built-in 14, a date).
QByteArray workbookStream(const Book& book) {
    // The first sheet's only cell reads "wrong sheet", so a test that lands on it instead of the
    // sheet it wants sees that text.
    const QByteArray first = bof(0x10) + record(Label, cell(0, 0, 0) + text("wrong sheet")) + record(Eof, {});
    const QByteArray second = bof(0x10) + book.sheet + record(Eof, {});
    // The globals are built twice because each BOUNDSHEET holds its sheet's stream offset, and
    // that offset depends on the globals' own length; the offsets are fixed-width u32, so the
    // length does not change with the values passed.
    const auto globals = [&](quint32 firstAt, quint32 secondAt) {
        QByteArray xf;
        // The three XFs carry number formats 0, 164 and 14, which makes them cell styles 0, 1 and
        // 2; format 164 is the custom FORMAT record written below.
        for (int format : {0, 164, 14})
            xf += record(Xf, u16(0) + u16(quint32(format)) + QByteArray(16, '\0'));
        // Each BOUNDSHEET body is the offset, two zero option bytes, then a one-byte length of 3
        // and a zero flag ahead of the three-letter name.
        return bof(0x05) + record(DateMode, u16(book.epoch1904 ? 1 : 0))
               + record(Window1, QByteArray(10, '\0') + u16(quint32(book.activeTab)) + QByteArray(6, '\0'))
               + record(Format, u16(164) + text("dd/mm/yyyy")) + xf
               + record(BoundSheet, u32(firstAt) + u16(0) + QByteArray("\x03\x00", 2) + "One")
               + record(BoundSheet, u32(secondAt) + u16(0) + QByteArray("\x03\x00", 2) + "Two") + book.strings
               + record(Eof, {});
    };
    // The first sheet's BOF starts right after the globals, so their length, measured here with
    // dummy offsets, is its offset.
    const quint32 at = quint32(globals(0, 0).size());
    // The second sheet follows the first: if the globals take 300 bytes and the first sheet 40,
    // the offsets written are 300 and 340.
    QByteArray stream = globals(at, at + quint32(first.size())) + first + second;
    // Large enough to live in ordinary sectors rather than the small-stream area.
    stream.append(QByteArray(std::max<qsizetype>(0, 4096 - stream.size()), '\0'));
    return stream;
}

// Damage done to the container after it is laid out.
struct Container {
    // Each part is kept apart so that a damage function can overwrite bytes at offsets within that
    // part before compound joins the parts in this order.
    QByteArray header, fat, directory, stream;
};

// A compound document of 512-byte sectors: the sector table in sector 0, the
// directory in 1, the stream from 2 on.
QByteArray compound(const QByteArray& stream, const std::function<void(Container&)>& damage = {},
                    const QString& streamName = QStringLiteral("Workbook")) {
    // Rounded up to whole sectors: a 4096-byte stream takes 8 sectors, and a 4097-byte one would
    // take 9.
    const quint32 streamSectors = quint32((stream.size() + 511) / 512);
    Container c;
    c.header = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(16, '\0') + u16(0x3E) + u16(3) + u16(0xFFFE)
               + u16(9) + u16(6) + QByteArray(6, '\0') + u32(0) + u32(1) + u32(1) + u32(0) + u32(4096)
               + u32(0xFFFFFFFE) + u32(0) + u32(0xFFFFFFFE) + u32(0) + u32(0);
    // The rest of the 512-byte header is filled with 0xFFFFFFFF words.
    while (c.header.size() < 512)
        c.header += u32(0xFFFFFFFF);
    // Sector 0 holds the table itself and sector 1 the directory, and neither gets a following
    // sector; both entries are the format's marker values rather than sector numbers.
    c.fat = u32(0xFFFFFFFD) + u32(0xFFFFFFFE);
    // Stream sector i lies in file sector 2 + i and points to 3 + i, and the last one ends the
    // chain. With 8 stream sectors, entries 2 to 8 read 3 to 9 and entry 9 ends the chain;
    // fat-cycle below makes entry 9 point back to 2.
    for (quint32 i = 0; i < streamSectors; ++i)
        c.fat += u32(i + 1 < streamSectors ? 3 + i : 0xFFFFFFFE);
    // Free entries pad the single table sector out to its 128 entries.
    while (c.fat.size() < 512)
        c.fat += u32(0xFFFFFFFF);
    // Builds a 128-byte entry: the UTF-16 name padded to 64 bytes, the name's byte length with its
    // terminator, the type, a flag byte, the sibling links at 0x44 and 0x48 set to none, and the
    // child link at 0x4C, followed by the start sector at 0x74 and the size at 0x78.
    const auto entry = [](const QString& name, int type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar ch : name)
            e += u16(ch.unicode());
        e.append(QByteArray(64 - e.size(), '\0'));
        e += u16(quint32(name.size() + 1) * 2) + char(type) + char(1) + u32(0xFFFFFFFF) + u32(0xFFFFFFFF) + u32(child);
        e.append(QByteArray(36, '\0'));
        return e + u32(start) + u32(size) + u32(0);
    };
    // The root's child is entry 1, the stream starting at sector 2 with its unpadded size; two
    // blank entries fill the 512-byte sector, so entry 1's fields lie at 128 plus their offset.
    c.directory = entry("Root Entry", 5, 1, 0xFFFFFFFE, 0) + entry(streamName, 2, 0xFFFFFFFF, 2, quint32(stream.size()))
                  + entry("", 0, 0xFFFFFFFF, 0, 0) + entry("", 0, 0xFFFFFFFF, 0, 0);
    c.stream = stream;
    // The padding is added after the true size is recorded, so the reader has to stop at the
    // directory's size, not at the end of the last sector.
    c.stream.append(QByteArray(streamSectors * 512 - stream.size(), '\0'));
    // Damage runs after every part is laid out, so the offsets it writes at match the final bytes.
    if (damage)
        damage(c);
    return c.header + c.fat + c.directory + c.stream;
}

// Overwrites value.size() bytes starting at `at`; replacing a span with one of the same length
// keeps the array's size.
void put(QByteArray& bytes, qsizetype at, const QByteArray& value) { bytes.replace(at, value.size(), value); }

}

// Builds one sheet with a cell of each record kind and checks both the text each shows and whether
// it is marked as an error.
TEST(XlsRead, RecordsOfEveryKindOfCellReadAsText) {
    QTemporaryDir dir;
    Book book;
    // The second string goes on in a CONTINUE record that switches to two-byte characters.
    // The third holds one-byte characters past ASCII; the fourth and fifth are two-byte ones, the fifth with a surrogate pair.
    book.strings = record(Sst, u32(6) + u32(5) + text("plain") + u16(4) + char(0) + "ab")
                   + record(Continue, QByteArray(1, '\x01') + u16(0x03A9) + u16('z') + text(QStringLiteral("Zoë ÿ ©"))
                                          + text(QStringLiteral("日本 Ωé x"), true) + text(QStringLiteral("書 😀 é"), true));
    // The 0xFFFF in the last two bytes makes the formula result not a number, and a first byte of
    // 0 sends the reader to the STRING record that follows.
    const QByteArray stringResult = f64(0).replace(0, 1, QByteArray(1, '\0')).replace(6, 2, "\xFF\xFF");
    // Builds a non-numeric formula result of the given kind; the expectations show kind 1 read as
    // a boolean, kind 2 as an error code and kind 3 as an empty result marked as an error.
    const auto special = [](int kind, int value) {
        QByteArray r(8, '\0');
        r[0] = char(kind);
        r[2] = char(value);
        r[6] = r[7] = char(0xFF);
        return r;
    };
    // The rest of each FORMULA body after its result, all zeros, shared by every formula cell.
    const QByteArray formulaTail = u16(0) + u32(0) + u16(0);
    // An RK keeps its number in the upper 30 bits, bit 1 marks an integer and bit 0 a division by
    // 100, so (1250 << 2) | 3 reads 12.5. The MULRK fills row 2 from column 0 to column 1, each
    // cell with its own style: 101 in general style and 45123 in date style 2.
    book.sheet = record(Dimensions, u32(0) + u32(6) + u16(0) + u16(6) + u16(0))
                 + record(LabelSst, cell(0, 0, 0) + u32(0)) + record(LabelSst, cell(0, 1, 0) + u32(1))
                 + record(Label, cell(0, 2, 0) + text(QStringLiteral("Zoë Ω"), true))
                 + record(Number, cell(1, 0, 0) + f64(12.5)) + record(Rk, cell(1, 1, 0) + u32((7u << 2) | 2))
                 + record(Rk, cell(1, 2, 0) + u32((1250u << 2) | 3))
                 + record(MulRk, u16(2) + u16(0) + u16(0) + u32((101u << 2) | 2) + u16(2) + u32((45123u << 2) | 2) + u16(1))
                 + record(Number, cell(2, 2, 1) + f64(45123.75))
                 + record(Formula, cell(3, 0, 0) + f64(0.1 + 0.2) + formulaTail)
                 + record(Formula, cell(3, 1, 0) + stringResult + formulaTail) + record(StringResult, text("from formula"))
                 + record(Formula, cell(3, 2, 0) + special(1, 1) + formulaTail)
                 + record(Formula, cell(3, 3, 0) + special(2, 0x2A) + formulaTail)
                 + record(Formula, cell(3, 4, 0) + special(3, 0) + formulaTail)
                 + record(BoolErr, cell(4, 0, 0) + char(0) + char(0)) + record(BoolErr, cell(4, 1, 0) + char(0x07) + char(1))
                 + record(Number, cell(5, 200, 0) + f64(-3)) + record(LabelSst, cell(5, 201, 0) + u32(2))
                 + record(LabelSst, cell(5, 202, 0) + u32(3)) + record(LabelSst, cell(5, 203, 0) + u32(4));
    const wb::Sheet sheet = wb::readActiveSheet(writeFile(dir, "kinds.xls", compound(workbookStream(book))));
    const struct {
        int row, column;
        const char* text;
        bool error;
    } expected[] = {
        {1, 1, "plain", false}, {1, 2, "abΩz", false}, {1, 3, "Zoë Ω", false},
        {2, 1, "12.5", false}, {2, 2, "7", false}, {2, 3, "12.5", false},
        {3, 1, "101", false}, {3, 2, "16-07-2023", false}, {3, 3, "16-07-2023", false},
        {4, 1, "0.3", false}, {4, 2, "from formula", false}, {4, 3, "TRUE", false}, {4, 4, "#N/A", true},
        // An empty text no spreadsheet program calculated (no RECALCID): no result, marked as such.
        {4, 5, "", true},
        {5, 1, "FALSE", false}, {5, 2, "#DIV/0!", true}, {6, 201, "-3", false},
        {6, 202, "Zoë ÿ ©", false}, {6, 203, "日本 Ωé x", false}, {6, 204, "書 😀 é", false},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(std::to_string(e.row) + "," + std::to_string(e.column));
        EXPECT_EQ(sheet.cell(e.row, e.column), QString::fromUtf8(e.text));
        EXPECT_EQ(sheet.isError(e.row, e.column), e.error);
    }
    // Records in rows 0 to 5 give six rows; the far columns 200 to 203 add none.
    EXPECT_EQ(sheet.rowCount(), 6);
}

TEST(XlsRead, SharedStringsReadBackAsWrittenWhereverTheirCharactersPastAsciiFall) {
    // One-byte strings of every length up to 24 with one character past ASCII
    // at each place, since runs of ASCII are copied eight characters at a time;
    // two-byte ones with a surrogate pair at their end and halves of a pair
    // alone, which read as the replacement character.
    QList<QString> written, wanted;
    const QString pastAscii = QStringLiteral("éÿ©\u0080");
    for (int length = 1; length <= 24; ++length) {
        QString ascii;
        for (int i = 0; i < length; ++i)
            ascii += QChar(u'a' + i % 26);
        written.append(ascii);
        for (int at = 0; at < length; ++at) {
            QString s = ascii;
            // Picking by (length + at) % 4 rotates the four characters, so each of them turns up
            // at many places and lengths.
            s[at] = pastAscii[(length + at) % pastAscii.size()];
            written.append(s);
        }
    }
    wanted = written;
    const QChar high(0xD83D), low(0xDE00), replacement(QChar::ReplacementCharacter);
    // Each pair is what is written and what must read back: a whole surrogate pair survives, while
    // a lone half, before another character or at the end, reads as U+FFFD.
    const QList<std::pair<QString, QString>> wide = {
        {QStringLiteral("書 ") + high + low, QStringLiteral("書 😀")},
        {QStringLiteral("書") + high + QStringLiteral("b"), QStringLiteral("書") + replacement + QStringLiteral("b")},
        {QStringLiteral("書") + high + QStringLiteral("，"), QStringLiteral("書") + replacement + QStringLiteral("，")},
        {QStringLiteral("書") + low, QStringLiteral("書") + replacement},
        {QStringLiteral("書") + high, QStringLiteral("書") + replacement},
    };
    QByteArray strings;
    for (const QString& s : written)
        strings += text(s);
    // The wide strings go after the one-byte ones, so every string's index in `written` is its
    // shared-string index.
    for (const auto& [in, out] : wide) {
        strings += text(in, true);
        written.append(in);
        wanted.append(out);
    }
    Book book;
    // Total and unique counts are both the number of strings, since each is used by exactly one
    // cell.
    book.strings = record(Sst, u32(quint32(written.size())) + u32(quint32(written.size())) + strings);
    // The sheet claims a size far smaller than its cells: they are all read.
    book.sheet = record(Dimensions, u32(0) + u32(1) + u16(0) + u16(1) + u16(0));
    for (qsizetype i = 0; i < written.size(); ++i)
        book.sheet += record(LabelSst, cell(int(i), 0, 0) + u32(quint32(i)));
    QTemporaryDir dir;
    const wb::Sheet sheet = wb::readActiveSheet(writeFile(dir, "strings.xls", compound(workbookStream(book))));
    ASSERT_EQ(sheet.rowCount(), wanted.size());
    for (qsizetype i = 0; i < wanted.size(); ++i)
        EXPECT_EQ(sheet.cell(int(i) + 1, 1), wanted[i]) << i;
}

TEST(XlsRead, ActiveSheetAndDateSystemComeFromTheWorkbook) {
    QTemporaryDir dir;
    Book book;
    // Serial 366 uses built-in date style 2 and serial 60 the custom dd/mm/yyyy style 1.
    book.sheet = record(Number, cell(0, 0, 2) + f64(366)) + record(Number, cell(0, 1, 1) + f64(60));
    const wb::Sheet second = wb::readActiveSheet(writeFile(dir, "second.xls", compound(workbookStream(book))));
    EXPECT_EQ(second.cell(1, 1), "31-12-1900");
    EXPECT_EQ(second.cell(1, 2), "1900-02-29");   // the day spreadsheets count that never was

    book.epoch1904 = true;
    const wb::Sheet epoch1904 = wb::readActiveSheet(writeFile(dir, "1904.xls", compound(workbookStream(book))));
    // With serial 0 on 01-01-1904, 366 days pass through the real 29-02-1904 and reach 01-01-1905,
    // while 60 lands on 01-03-1904.
    EXPECT_EQ(epoch1904.cell(1, 1), "01-01-1905");
    EXPECT_EQ(epoch1904.cell(1, 2), "01-03-1904");

    book.activeTab = 0;
    EXPECT_EQ(wb::readActiveSheet(writeFile(dir, "first.xls", compound(workbookStream(book)))).cell(1, 1), "wrong sheet");
    // A tab index past the two sheets falls back to the first sheet.
    book.activeTab = 7;   // no such tab: the first sheet
    EXPECT_EQ(wb::readActiveSheet(writeFile(dir, "tab.xls", compound(workbookStream(book)))).cell(1, 1), "wrong sheet");
}

// The active sheet first, then the others in tab order, each under its tab's
// name; a sheet read after another still finds the shared strings.
TEST(XlsRead, AWantedSheetIsLookedForFromTheActiveOne) {
    QTemporaryDir dir;
    Book book;
    book.sheet = record(LabelSst, cell(0, 0, 0) + u32(0));
    book.activeTab = 0;
    const QString path = writeFile(dir, "two.xls", compound(workbookStream(book)));
    QStringList offered;
    const wb::NamedSheet second = wb::readWantedSheet(path, [&](const wb::Sheet& sheet) {
        offered << sheet.cell(1, 1);
        return sheet.cell(1, 1) == "plain";
    });
    EXPECT_EQ(offered, (QStringList{"wrong sheet", "plain"}));
    EXPECT_EQ(second.name, "Two");
    EXPECT_EQ(second.sheet.cell(1, 1), "plain");
    // When no sheet is accepted, the result is sheet One, which here is both the active tab and
    // the first one.
    const wb::NamedSheet none = wb::readWantedSheet(path, [](const wb::Sheet&) { return false; });
    EXPECT_EQ(none.name, "One");
    EXPECT_EQ(none.sheet.cell(1, 1), "wrong sheet");
}

TEST(XlsRead, ExcelFiveWorkbooksReadTheirTextsInTheirCodePage) {
    QTemporaryDir dir;
    // One-byte texts of Windows code page 1251: "Книга" and "Дата".
    const QByteArray book = QByteArray("\xCA\xED\xE8\xE3\xE0"), date = QByteArray("\xC4\xE0\xF2\xE0");
    // An Excel 5 BOF carries version 0x0500 and a shorter body than bof's BIFF8 one.
    const auto bof5 = [](int kind) { return record(Bof, u16(0x0500) + u16(quint32(kind)) + QByteArray(4, '\0')); };
    const auto sheet = bof5(0x10) + record(Dimensions, u16(0) + u16(2) + u16(0) + u16(2) + u16(0))
                       + record(Label, cell(0, 0, 0) + u16(quint32(book.size())) + book)
                       + record(Label, cell(0, 1, 0) + u16(quint32(date.size())) + date)
                       + record(Number, cell(1, 0, 1) + f64(45123)) + record(Rk, cell(1, 1, 0) + u32((42u << 2) | 2))
                       + record(Eof, {});
    const auto globals = [&](quint32 at) {
        // The record carrying 1251 sets the code page for the one-byte texts. In this version
        // FORMAT, LABEL and BOUNDSHEET texts have a length but no flag byte, and each XF body is
        // 16 bytes.
        return bof5(0x05) + record(0x0042, u16(1251)) + record(Format, u16(164) + char(10) + "dd.mm.yyyy")
               + record(Xf, u16(0) + u16(0) + QByteArray(12, '\0')) + record(Xf, u16(0) + u16(164) + QByteArray(12, '\0'))
               + record(BoundSheet, u32(at) + u16(0) + char(1) + "A") + record(Eof, {});
    };
    QByteArray stream = globals(quint32(globals(0).size())) + sheet;
    stream.append(QByteArray(4096 - stream.size(), '\0'));
    // The stream is named "Book" here, not "Workbook".
    const wb::Sheet read = wb::readActiveSheet(writeFile(dir, "excel5.xls", compound(stream, {}, QStringLiteral("Book"))));
    EXPECT_EQ(read.cell(1, 1), QStringLiteral("Книга"));
    EXPECT_EQ(read.cell(1, 2), QStringLiteral("Дата"));
    // The date shows in the program's dd-mm-yyyy form, not in the workbook's own dd.mm.yyyy code.
    EXPECT_EQ(read.cell(2, 1), "16-07-2023");
    EXPECT_EQ(read.cell(2, 2), "42");
}

TEST(XlsRead, AStreamInSectorsOutOfOrderReadsLikeOneInOrder) {
    QTemporaryDir dir;
    Book book;
    for (int row = 0; row < 200; ++row)
        book.sheet += record(Label, cell(row, 0, 0) + text(QStringLiteral("Row %1 ").arg(row).repeated(3)));
    const QByteArray stream = workbookStream(book);
    ASSERT_GT(stream.size(), 4 * 512);
    // The stream's first two sectors swapped, a free sector after the last.
    const QByteArray scattered = compound(stream, [](Container& c) {
        const quint32 count = quint32(c.stream.size() / 512);
        // Stream part 1 now lies in file sector 2 and part 0 in sector 3, so the chain has to run
        // 3, 2, 4 and on. The directory's start becomes 3, entry 3 points to 2 and entry 2 to 4;
        // the appended sector keeps its free entry.
        c.stream = c.stream.mid(512, 512) + c.stream.first(512) + c.stream.mid(1024) + QByteArray(512, '\0');
        put(c.fat, 4 * 3, u32(2));
        put(c.fat, 4 * 2, u32(4));
        put(c.directory, 128 + 0x74, u32(3));
        // The count is taken before the extra sector is appended, from the laid-out stream alone.
        ASSERT_GT(count, 3u);
    });
    const wb::Sheet inOrder = wb::readActiveSheet(writeFile(dir, "in-order.xls", compound(stream)));
    const wb::Sheet outOfOrder = wb::readActiveSheet(writeFile(dir, "out-of-order.xls", scattered));
    ASSERT_EQ(inOrder.rowCount(), 200);
    ASSERT_EQ(outOfOrder.rowCount(), 200);
    for (int row = 1; row <= 200; ++row)
        EXPECT_EQ(outOfOrder.cell(row, 1), QStringLiteral("Row %1 ").arg(row - 1).repeated(3)) << row;
}

TEST(XlsRead, DamagedContainersAndRecordsGiveTheWorkbookErrorNamingTheFile) {
    QTemporaryDir dir;
    const QByteArray good = workbookStream(Book());
    const auto withSheet = [](const QByteArray& records) {
        Book book;
        book.sheet = records;
        return workbookStream(book);
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"fat-cycle.xls", compound(good, [](Container& c) { put(c.fat, 4 * 9, u32(2)); })},
        {"fat-self.xls", compound(good, [](Container& c) { put(c.fat, 4 * 2, u32(2)); })},
        {"sector-out-of-range.xls", compound(good, [](Container& c) { put(c.directory, 128 + 0x74, u32(5000)); })},
        {"directory-out-of-range.xls", compound(good, [](Container& c) { put(c.header, 0x30, u32(70000)); })},
        {"directory-loop.xls", compound(good, [](Container& c) {
             // The root's child becomes entry 2, whose left sibling is entry 1 and whose right
             // sibling is entry 2 itself, so walking the siblings never ends.
             put(c.directory, 0x4C, u32(2));
             put(c.directory, 256 + 0x44, u32(1));
             put(c.directory, 256 + 0x48, u32(2));
         })},
        {"directory-outside.xls", compound(good, [](Container& c) { put(c.directory, 0x4C, u32(400)); })},
        {"fat-count.xls", compound(good, [](Container& c) { put(c.header, 0x2C, u32(0x7FFFFFFF)); })},
        {"difat-loop.xls", compound(good, [](Container& c) {
             // 240 table sectors: 109 named in the header, the rest in a list
             // whose first sector (10) names itself as the next.
             c.stream.append(QByteArray(250 * 512, '\0'));
             // c.stream starts at file sector 2, so 8 * 512 is sector 10, and its last four bytes,
             // the list's link to the next sector, name sector 10 again.
             put(c.stream, 8 * 512 + 508, u32(10));
             put(c.header, 0x2C, u32(240));
             put(c.header, 0x44, u32(10));
         })},
        {"stream-larger-than-file.xls", compound(good, [](Container& c) { put(c.directory, 128 + 0x78, u32(1 << 20)); })},
        {"stream-longer-than-chain.xls", compound(good, [](Container& c) { put(c.directory, 128 + 0x78, u32(4096 + 600)); })},
        {"cut-short.xls", compound(good).left(512 + 512 + 300)},
        {"sector-size.xls", compound(good, [](Container& c) { put(c.header, 0x1E, u16(30)); })},
        {"no-workbook.xls", compound(good, [](Container& c) { put(c.directory, 128, u16('X')); })},
        {"sst-index.xls", compound(withSheet(record(LabelSst, cell(0, 0, 0) + u32(5))))},
        {"sst-index-last.xls", compound(withSheet(record(LabelSst, cell(0, 0, 0) + u32(0xFFFFFFFF))))},
        {"record-past-stream.xls", compound(withSheet(record(Label, cell(0, 0, 0) + text("x")).left(4) + QByteArray("\x00\x10", 2)))},
        {"bof-cut.xls", compound(record(Bof, QByteArray(1, '\x06')) + QByteArray(4096, '\0'))},
        {"huge-dimension.xls", compound(withSheet(record(Dimensions, u32(0) + u32(0x7FFFFFFF) + u16(0) + u16(256) + u16(0))))},
        {"sheet-offset.xls", [&] {
             QByteArray stream = good;
             // The last BOUNDSHEET is the second sheet's, the active one; four bytes past its type
             // lie the record length and then the offset, which is set far beyond the stream.
             const qsizetype at = stream.lastIndexOf(QByteArray("\x85\x00", 2));   // the active sheet's
             put(stream, at + 4, u32(0x7FFFFFF0));
             return compound(stream);
         }()},
        {"version.xls", [&] {
             QByteArray stream = good;
             // Offset 4 is the version field of the globals' BOF, just after its type and length.
             put(stream, 4, u16(0x0200));
             return compound(stream);
         }()},
    };
    // Each damaged file goes through the same refusal check under its own name.
    for (const auto& c : cases)
        expectRefusedNamingTheFile(writeFile(dir, QString::fromLatin1(c.name), c.bytes));
    // The undamaged container reads, so each error above comes from its own damage.
    EXPECT_EQ(wb::readActiveSheet(writeFile(dir, "good.xls", compound(good))).cell(1, 1), "");
    // A single LABEL cell reads back, so the empty cell of good.xls comes from an empty sheet and
    // not from a read that quietly failed.
    EXPECT_EQ(wb::readActiveSheet(writeFile(dir, "one.xls", compound(withSheet(record(Label, cell(0, 0, 0) + text("x")))))).cell(1, 1), "x");
}
