#pragma once

// Legacy workbooks of the shapes that real writers and damaged files take,
// built byte by byte: for the reader's tests and as seeds of the fuzz harness.
// Each is small: one sheet in a compound document of 512-byte sectors, its
// streams under 4096 bytes kept in the small-stream container.
#include "support/LegacyWorkbook.h"

#include <utility>

namespace legacy {

struct Stream {
    QString name;
    QByteArray bytes;
};

// A compound document holding `streams` in its root storage. The container of
// the small streams claims `containerExtra` bytes more than its sectors hold.
inline QByteArray compoundOf(const QList<Stream>& streams, quint32 containerExtra = 0) {
    constexpr qsizetype S = 512, Small = 64;
    constexpr quint32 End = 0xFFFFFFFE, Free = 0xFFFFFFFF;
    const auto padded = [](QByteArray b, qsizetype unit) {
        b.append(QByteArray((unit - b.size() % unit) % unit, '\0'));
        return b;
    };
    QByteArray container, miniFat;
    QList<quint32> starts;   // of each stream, in small or ordinary sectors
    QByteArray regular;       // the ordinary streams' sectors, after the fixed ones
    QList<qsizetype> regularAt;
    for (const Stream& s : streams) {
        if (s.bytes.size() < 4096) {
            starts.append(quint32(container.size() / Small));
            const quint32 count = quint32((s.bytes.size() + Small - 1) / Small);
            for (quint32 i = 0; i < count; ++i)
                miniFat += u32(i + 1 < count ? starts.last() + i + 1 : End);
            container += padded(s.bytes, Small);
            regularAt.append(-1);
        } else {
            starts.append(0);
            regularAt.append(regular.size() / S);
            regular += padded(s.bytes, S);
        }
    }
    const quint32 directorySectors = quint32((streams.size() + 1 + 3) / 4);
    const quint32 miniFatSectors = quint32((miniFat.size() + S - 1) / S), containerSectors = quint32((container.size() + S - 1) / S);
    // The sector table comes first, in as many sectors as it needs (at most
    // the 109 the header lists: files up to 7 MB).
    const quint32 fixed = directorySectors + miniFatSectors + containerSectors + quint32(regular.size() / S);
    quint32 fatSectors = 1;
    while (fatSectors * (S / 4) < fatSectors + fixed)
        ++fatSectors;
    Q_ASSERT(fatSectors <= 109);
    const quint32 firstDirectory = fatSectors, firstMiniFat = firstDirectory + directorySectors;
    const quint32 firstContainer = firstMiniFat + miniFatSectors, firstRegular = firstContainer + containerSectors;
    QByteArray fat;
    for (quint32 i = 0; i < fatSectors; ++i)
        fat += u32(0xFFFFFFFD);
    const auto chain = [&](quint32 first, quint32 count) {
        for (quint32 i = 0; i < count; ++i)
            fat += u32(i + 1 < count ? first + i + 1 : End);
    };
    chain(firstDirectory, directorySectors);
    chain(firstMiniFat, miniFatSectors);
    chain(firstContainer, containerSectors);
    for (qsizetype i = 0; i < streams.size(); ++i) {
        if (regularAt[i] < 0)
            continue;
        starts[i] = firstRegular + quint32(regularAt[i]);
        chain(starts[i], quint32((streams[i].bytes.size() + S - 1) / S));
    }
    while (fat.size() < fatSectors * S)
        fat += u32(Free);
    QByteArray header = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(16, '\0') + u16(0x3E) + u16(3)
                        + u16(0xFFFE) + u16(9) + u16(6) + QByteArray(6, '\0') + u32(0) + u32(fatSectors)
                        + u32(firstDirectory) + u32(0) + u32(4096) + u32(miniFatSectors ? firstMiniFat : End)
                        + u32(miniFatSectors) + u32(End) + u32(0);
    for (quint32 i = 0; i < 109; ++i)
        header += u32(i < fatSectors ? i : Free);
    const auto entry = [](const QString& name, int type, quint32 right, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar ch : name)
            e += u16(ch.unicode());
        e.append(QByteArray(64 - e.size(), '\0'));
        e += u16(name.isEmpty() ? 0 : quint32(name.size() + 1) * 2) + char(type) + char(1) + u32(Free) + u32(right) + u32(child);
        e.append(QByteArray(36, '\0'));
        return e + u32(start) + u32(size) + u32(0);
    };
    QByteArray directory = entry(QStringLiteral("Root Entry"), 5, Free, streams.isEmpty() ? Free : 1,
                                 container.isEmpty() ? End : firstContainer, quint32(container.size()) + containerExtra);
    for (qsizetype i = 0; i < streams.size(); ++i)
        directory += entry(streams[i].name, 2, i + 1 < streams.size() ? quint32(i + 2) : Free, Free, starts[i],
                           quint32(streams[i].bytes.size()));
    return header + fat + padded(directory, S) + padded(miniFat, S) + padded(container, S) + regular;
}

inline QByteArray cellOf(int row, int column, int style) { return u16(quint32(row)) + u16(quint32(column)) + u16(quint32(style)); }
// A BIFF8 string of one-byte characters, its length counted in two bytes.
inline QByteArray string8(const QByteArray& s) { return u16(quint32(s.size())) + char(0) + s; }
inline QByteArray rk(int value) { return u32((quint32(value) << 2) | 2); }

enum : quint16 { FilePass = 0x002F, Label = 0x0204, MulRk = 0x00BD, StringResult = 0x0207, Rk = 0x027E, Blank = 0x0201 };

// An Excel 97 workbook stream of one sheet holding `cells`: cell style 0 shows
// numbers, 1 dates; `globals` come after the styles, `strings` is the SST
// record and `first` lies right after the workbook's BOF. The sheet's name is
// of one-byte characters.
inline QByteArray excel97Stream(const QByteArray& cells, const QByteArray& strings = {}, const QByteArray& globals = {},
                                const QByteArray& first = {}, const QByteArray& sheetName = "Sheet") {
    const auto bof = [](int kind) { return record(Bof, u16(0x0600) + u16(quint32(kind)) + QByteArray(12, '\0')); };
    const auto head = [&](quint32 sheetAt) {
        return bof(0x05) + first + record(Window1, QByteArray(18, '\0'))
               + record(Xf, u16(0) + u16(0) + QByteArray(16, '\0')) + record(Xf, u16(0) + u16(14) + QByteArray(16, '\0'))
               + globals + record(BoundSheet, u32(sheetAt) + u16(0) + char(sheetName.size()) + char(0) + sheetName) + strings
               + record(Eof, {});
    };
    return head(quint32(head(0).size())) + bof(0x10) + cells + record(Eof, {});
}

inline QByteArray workbookFile(const QByteArray& stream) { return compoundOf({{QStringLiteral("Workbook"), stream}}); }

// Row 1: a MULRK of 30 cells from column 65531, past the last column a sheet
// has. Row 2: one of 8 cells from column 16381, of which the first 4 fit.
inline QByteArray mulRkPastTheLastColumn() {
    const auto mulRk = [](int row, int first, int count) {
        QByteArray body = u16(quint32(row)) + u16(quint32(first));
        for (int i = 0; i < count; ++i)
            body += u16(0) + rk(i + 1);
        return record(MulRk, body + u16(quint32(first + count - 1)));
    };
    return workbookFile(excel97Stream(mulRk(0, 65530, 30) + mulRk(1, 16380, 8)));
}

// Row 1: formulas under the ids of Excel 4 and 3, results 3 and 2, and one of
// a date style (2 January 2009); row 2: an Excel 4 formula whose text result
// follows in a STRING record.
inline QByteArray formulasUnderOlderIds() {
    const auto formula = [](quint16 type, int row, int column, int style, const QByteArray& result) {
        return record(type, cellOf(row, column, style) + result + u16(0) + u32(0) + u16(3) + char(0x1E) + u16(1));
    };
    const QByteArray textResult = QByteArray(6, '\0') + "\xFF\xFF";
    return workbookFile(excel97Stream(formula(0x0406, 0, 0, 0, f64(3)) + formula(0x0206, 0, 1, 0, f64(2))
                                      + formula(0x0406, 0, 2, 1, f64(39815)) + formula(0x0406, 1, 0, 0, textResult)
                                      + record(StringResult, string8("Numbers"))));
}

// A shared-string table that announces 5 strings and holds 2 and a third cut
// off after "Tom". Row 1 names the three; with `cellPastThem` row 2 names the fourth.
inline QByteArray sharedStringsFewerThanAnnounced(bool cellPastThem) {
    const QByteArray strings = record(Sst, u32(9) + u32(5) + string8("Title") + string8("Author") + u16(12) + char(0) + "Tom");
    QByteArray cells = record(LabelSst, cellOf(0, 0, 0) + u32(0)) + record(LabelSst, cellOf(0, 1, 0) + u32(1))
                       + record(LabelSst, cellOf(0, 2, 0) + u32(2));
    if (cellPastThem)
        cells += record(LabelSst, cellOf(1, 0, 0) + u32(3));
    return workbookFile(excel97Stream(cells, strings));
}

// A small workbook stream whose container claims a sector more than it has.
inline QByteArray smallStreamContainerShorterThanItSays() {
    const QByteArray cells = record(Label, cellOf(0, 0, 0) + string8("ISBN")) + record(Label, cellOf(0, 1, 0) + string8("Price"))
                             + record(Number, cellOf(1, 1, 0) + f64(12.5));
    return compoundOf({{QStringLiteral("Workbook"), excel97Stream(cells)}}, 512);
}

// Records that end before their contents: a cell style of two bytes (style 2;
// style 3 after it shows dates), the Excel 95 DIMENSIONS record, a LABEL
// announcing 40 characters and holding 5, and a MULRK without its last column.
inline QByteArray recordsShorterThanTheirContents() {
    const QByteArray globals = record(Xf, u16(0)) + record(Xf, u16(0) + u16(14) + QByteArray(16, '\0'));
    const QByteArray cells = record(Dimensions, u16(0) + u16(3) + u16(0) + u16(3) + u16(0))
                             + record(Label, cellOf(0, 0, 0) + u16(40) + char(0) + "Short")
                             + record(Number, cellOf(0, 2, 3) + f64(45123))
                             + record(MulRk, u16(1) + u16(0) + u16(0) + rk(5) + u16(0) + rk(6));
    return workbookFile(excel97Stream(cells, {}, globals));
}

// A workbook encrypted with RC4: the FILEPASS record right after its BOF (a
// file encrypted with the password that spreadsheets try unasked carries the
// same record); the records after it are noise to a reader without the key.
inline QByteArray encryptedWorkbook() {
    const QByteArray filePass = record(FilePass, u16(1) + u16(1) + u16(1) + QByteArray(48, '\x5A'));
    return workbookFile(excel97Stream(record(Label, cellOf(0, 0, 0) + string8("\x13\x77\xE1\x02")), {}, {}, filePass));
}

// An encrypted .xlsx: a compound document holding the encryption's
// description and the encrypted package.
inline QByteArray encryptedPackage() {
    QByteArray package = u32(5000) + u32(0);
    for (int i = 0; package.size() < 5008; ++i)
        package += char((i * 73 + 11) & 0xFF);
    return compoundOf({{QStringLiteral("EncryptionInfo"), u16(4) + u16(4) + u32(0x40) + QByteArray(200, '\x11')},
                       {QStringLiteral("EncryptedPackage"), package}});
}

// Workbooks of Excel 2, 3 and 4, whose records lie straight in the file, and
// one whose BOF has the later id with Excel 4's version, bare and in a
// compound document.
inline QList<std::pair<QString, QByteArray>> olderExcelWorkbooks() {
    const QByteArray number2 = record(0x0003, u16(0) + u16(0) + QByteArray(3, '\0') + f64(1));
    const QByteArray eof = record(Eof, {});
    const QByteArray excel4 = record(0x0809, u16(0x0400) + u16(0x0010) + u16(0) + u16(0)) + number2 + eof;
    return {
        {QStringLiteral("excel2.xls"), record(0x0009, u16(0x0002) + u16(0x0010)) + number2 + eof},
        {QStringLiteral("excel3.xls"), record(0x0209, u16(0x0000) + u16(0x0010) + u16(0x0C01)) + number2 + eof},
        {QStringLiteral("excel4.xls"), record(0x0409, u16(0x0000) + u16(0x0010) + u16(0x0F4D)) + number2 + eof},
        {QStringLiteral("excel4-book.xls"), record(0x0409, u16(0x0000) + u16(0x0100) + u16(0x0F4D)) + eof},
        {QStringLiteral("excel4-later-id.xls"), excel4},
        {QStringLiteral("excel4-in-compound.xls"), workbookFile(excel4)},
    };
}

enum : quint16 { CodePage = 0x0042, Font = 0x0031 };

// A FONT record of an Excel 5.0/95 workbook declaring the character set `charset`.
inline QByteArray font5(quint8 charset, const QByteArray& name = "Arial") {
    return record(Font, u16(200) + u16(0) + u16(0x7FFF) + u16(400) + u16(0) + char(0) + char(0) + char(charset) + char(0)
                            + char(name.size()) + name);
}

// An Excel 5.0/95 workbook in a "Book" stream: `globals` (CODEPAGE, FONT
// records) right after its BOF, then a FORMAT 164 "dd.mm.yyyy" and cell styles
// 0 (general) and 1 (that format). Its one sheet holds `texts` in row 1 as
// LABEL cells, their bytes as written, and in row 2 the date 16-07-2023 and
// the number 42. Every BOF carries `version`.
inline QByteArray excel5Workbook(const QByteArray& globals, const QList<QByteArray>& texts, quint16 version = 0x0500) {
    const auto bof5 = [&](int kind) { return record(Bof, u16(version) + u16(quint32(kind)) + QByteArray(4, '\0')); };
    QByteArray sheet = bof5(0x10) + record(Dimensions, u16(0) + u16(2) + u16(0) + u16(quint32(std::max<qsizetype>(2, texts.size()))) + u16(0));
    for (qsizetype i = 0; i < texts.size(); ++i)
        sheet += record(Label, cellOf(0, int(i), 0) + u16(quint32(texts[i].size())) + texts[i]);
    sheet += record(Number, cellOf(1, 0, 1) + f64(45123)) + record(Number, cellOf(1, 1, 0) + f64(42)) + record(Eof, {});
    const auto head = [&](quint32 at) {
        return bof5(0x05) + globals + record(Format, u16(164) + char(10) + "dd.mm.yyyy")
               + record(Xf, u16(0) + u16(0) + QByteArray(12, '\0')) + record(Xf, u16(0) + u16(164) + QByteArray(12, '\0'))
               + record(BoundSheet, u32(at) + u16(0) + char(1) + "A") + record(Eof, {});
    };
    return compoundOf({{QStringLiteral("Book"), head(quint32(head(0).size())) + sheet}});
}

// Records of kind 0, which the format gives no meaning and readers pass over,
// as report writers leave them: an empty one among the workbook's own records,
// and among the sheet's cells an empty one and one with a body.
inline QByteArray kindZeroRecordsAmongRecords() {
    const QByteArray strings = record(Sst, u32(2) + u32(2) + string8("Title") + string8("Atlas of India"));
    const QByteArray cells = record(Dimensions, u32(0) + u32(2) + u16(0) + u16(2) + u16(0)) + record(LabelSst, cellOf(0, 0, 0) + u32(0))
                             + record(0, {}) + record(Number, cellOf(0, 1, 0) + f64(7))
                             + record(0, u16(0) + u16(0)) + record(LabelSst, cellOf(1, 0, 0) + u32(1))
                             + record(Number, cellOf(1, 1, 0) + f64(2.5));
    return workbookFile(excel97Stream(cells, strings, record(0, {})));
}

// Cells whose records hold more than their kind needs, as some writers pad
// them (LibreOffice writes a boolean's BOOLERR in 9 bytes): row 1 holds a
// shared string, a number, an RK number, TRUE, an error and a blank; row 2 a
// LABEL with bytes after its text and a date.
inline QByteArray cellsPaddedPastTheirKind() {
    const QByteArray pad = u16(0);
    const QByteArray strings = record(Sst, u32(1) + u32(1) + string8("Accession"));
    const QByteArray cells = record(Dimensions, u32(0) + u32(2) + u16(0) + u16(6) + u16(0))
                             + record(LabelSst, cellOf(0, 0, 0) + u32(0) + pad) + record(Number, cellOf(0, 1, 0) + f64(12.5) + pad)
                             + record(Rk, cellOf(0, 2, 0) + rk(40) + pad) + record(BoolErr, cellOf(0, 3, 0) + char(1) + char(0) + char(0))
                             + record(BoolErr, cellOf(0, 4, 0) + char(0x2A) + char(1) + pad) + record(Blank, cellOf(0, 5, 0) + pad)
                             + record(Label, cellOf(1, 0, 0) + string8("Shelf 4") + pad + pad)
                             + record(Number, cellOf(1, 1, 1) + f64(45123) + QByteArray(6, '\0'));
    return workbookFile(excel97Stream(cells, strings));
}

// Workbooks of two report writers, whose sheets take the report's name
// ("... .rpt") and whose own number format 52 is not the built-in one (a
// date): a time "hh:mm:ss" in the first, a whole number "0" in the second.
// Records of kind 0 lie among their records. The first's row 2 holds
// accession 1001 issued at 05:25:33; the second's the count 17.
inline QList<std::pair<QString, QByteArray>> reportWriterWorkbooks() {
    const auto style52 = record(Xf, u16(0) + u16(52) + QByteArray(16, '\0'));
    const QByteArray issues = record(Dimensions, u32(0) + u32(2) + u16(0) + u16(2) + u16(0))
                              + record(Label, cellOf(0, 0, 0) + string8("Accession No.")) + record(0, {})
                              + record(Label, cellOf(0, 1, 0) + string8("Issued at")) + record(0, {})
                              + record(Number, cellOf(1, 0, 0) + f64(1001)) + record(0, {})
                              + record(Number, cellOf(1, 1, 2) + f64((5 * 3600 + 25 * 60 + 33) / 86400.0));
    const QByteArray stockStrings = record(Sst, u32(1) + u32(1) + string8("Copies"));
    const QByteArray stock = record(0, u16(0) + u16(0)) + record(Dimensions, u32(0) + u32(2) + u16(0) + u16(1) + u16(0))
                             + record(LabelSst, cellOf(0, 0, 0) + u32(0)) + record(0, u16(0) + u16(0))
                             + record(Rk, cellOf(1, 0, 2) + rk(17));
    return {
        {QStringLiteral("daily-issues.xls"),
         workbookFile(excel97Stream(issues, {}, style52, record(Format, u16(52) + string8("hh:mm:ss")), "Daily Issues.rpt"))},
        {QStringLiteral("stock-summary.xls"),
         workbookFile(excel97Stream(stock, stockStrings, style52, record(Format, u16(52) + string8("0")), "Stock Summary.rpt"))},
    };
}

// Every shape above, as seeds for the fuzz harness.
inline QList<QByteArray> shapes() {
    QList<QByteArray> all = {mulRkPastTheLastColumn(), formulasUnderOlderIds(), sharedStringsFewerThanAnnounced(false),
                             sharedStringsFewerThanAnnounced(true), smallStreamContainerShorterThanItSays(),
                             recordsShorterThanTheirContents(), encryptedWorkbook(), encryptedPackage(),
                             excel5Workbook(font5(0) + font5(204), {"\xD3\xED\xE8\xE2\xE5\xF0\xF1\xE0\xEB\xFC\xED\xFB\xE9"}),
                             excel5Workbook(record(CodePage, u16(10007)), {"\x8A\xED\xE8\xE3\xE0"}, 0x0580)};
    for (const auto& [name, bytes] : olderExcelWorkbooks())
        all.append(bytes);
    all << kindZeroRecordsAmongRecords() << cellsPaddedPastTheirKind();
    for (const auto& [name, bytes] : reportWriterWorkbooks())
        all.append(bytes);
    return all;
}

}
