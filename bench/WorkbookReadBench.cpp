// Reads generated workbooks of 40,000 rows of awkward values (.xlsx and .xls)
// beside a bare reader of the same file that keeps nothing past a row (the
// package's active sheet through minizip and expat directly, bench/BareXlsx.h;
// the legacy file through its own few lines of compound document and record
// reading), and the hostile-styles workbooks beside every part of the same
// file through expat (the package) or the same cells without styles (legacy). Also the memory a large sheet takes beside its text.
// Run: build/bench/workbook_read_bench [rows]
#include "BareXlsx.h"
#include "BenchSupport.h"
#include "platform/system/AppError.h"
#include "platform/workbook/Sheet.h"
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/WorkbookWriter.h"
#include "support/LegacyWorkbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <functional>
#include <string>
#include <vector>

namespace {

using bench::line;

// The awkward values of one row: accents, CJK, Hebrew, emoji, quotes, a long
// text, and big, tiny and ordinary numbers.
QString longText(int row) {
    QString s = QStringLiteral("Row %1: ").arg(row);
    while (s.size() < 300)
        s += QStringLiteral("Ünïcödé text with \"quotes\" & <angles> ");
    return s.left(300);
}
const int TextColumns = 8;
QString text(int row, int column) {
    switch (column) {
    case 0: return QStringLiteral("Zoë Ångström %1").arg(row);
    case 1: return QStringLiteral("図書館の本 %1").arg(row % 500);
    case 2: return QStringLiteral("ספר %1").arg(row % 300);
    case 3: return QStringLiteral("📚 Shelf %1 🦉").arg(row % 40);
    case 4: return QStringLiteral("O'Brien \"The Book\" #%1").arg(row);
    case 5: return longText(row);
    case 6: return QStringLiteral("Science");
    default: return QStringLiteral("BC#%1").arg(row);
    }
}
const int NumberColumns = 5;
double number(int row, int column) {
    switch (column) {
    case 0: return 1.2345678901234e300 / (row + 1);
    case 1: return 1e-300 * (row + 1);
    case 2: return row;
    case 3: return 100.25 + row % 400;
    default: return 9007199254740993.0 + row;
    }
}

void writeXlsx(const QString& path, int rows) {
    wb::WorkbookWriter writer(path);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c < TextColumns; ++c)
            writer.setText(r, c + 1, text(r, c));
        for (int c = 0; c < NumberColumns; ++c)
            writer.setNumber(r, TextColumns + c + 1, number(r, c));
    }
    writer.save();
}

QByteArray xlsBytes(int rows) {
    legacy::Workbook book;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c < TextColumns; ++c)
            book.text(r - 1, c, text(r, c));
        for (int c = 0; c < NumberColumns; ++c)
            book.number(r - 1, TextColumns + c, number(r, c));
    }
    return book.file();
}

// Memory pages the process has touched for the first time so far: where the
// allocator hands out pages not touched before, a run pays for each of them.
long pagesFirstTouched() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_minflt;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// The active sheet's cells, every one decoded to text, nothing kept past its row.
qint64 bareXlsxCells(const QString& path) {
    qint64 cells = 0;
    bare::readRows(path, [&](int, const std::vector<QString>& row) {
        for (const QString& cell : row)
            cells += !cell.isEmpty();
    });
    return cells;
}

// The bare side's own reading of the compound document: the header, the
// sector table, the directory and the "Workbook" stream's chain of sectors.
// The generated files list their whole sector table in the header and keep
// the stream above the small-stream cutoff, so a file that needs more is
// refused (an empty stream) rather than read by a second path. The stream may
// be the file's own bytes: keep `file` while it is read.
QByteArray bareWorkbookStream(const QByteArray& file) {
    const auto u16At = [&](qsizetype at) { return qFromLittleEndian<quint16>(file.constData() + at); };
    const auto u32At = [&](qsizetype at) { return qFromLittleEndian<quint32>(file.constData() + at); };
    if (file.size() < 512 || std::memcmp(file.constData(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
        return {};
    const quint16 shift = u16At(30);
    if (shift != 9 && shift != 12)
        return {};
    const qsizetype sector = qsizetype(1) << shift;
    const quint32 tableSectors = u32At(44), directoryStart = u32At(48), cutoff = u32At(56);
    if (tableSectors > 109 || u32At(72) != 0)
        return {};
    const auto offset = [&](quint32 s) { return (qsizetype(s) + 1) * sector; };
    std::vector<quint32> table;
    table.reserve(size_t(tableSectors) * size_t(sector / 4));
    for (quint32 i = 0; i < tableSectors; ++i) {
        const qsizetype at = offset(u32At(76 + 4 * i));
        if (at + sector > file.size())
            return {};
        for (qsizetype j = 0; j < sector; j += 4)
            table.push_back(u32At(at + j));
    }
    // The first `most` bytes of a chain (fewer if it ends sooner); every step
    // adds a sector, so a chain that loops ends too. Consecutive sectors, as
    // writers lay a stream down, are read in place.
    const auto chain = [&](quint32 start, qsizetype most) {
        std::vector<quint32> sectors;
        bool consecutive = true;
        for (quint32 s = start; s < table.size() && qsizetype(sectors.size()) * sector < most; s = table[s]) {
            if (offset(s) + sector > file.size())
                return QByteArray();
            consecutive = consecutive && (sectors.empty() || s == sectors.back() + 1);
            sectors.push_back(s);
        }
        const qsizetype bytes = std::min(qsizetype(sectors.size()) * sector, most);
        if (sectors.empty())
            return QByteArray();
        if (consecutive)
            return QByteArray::fromRawData(file.constData() + offset(start), bytes);
        QByteArray out;
        out.reserve(bytes);
        for (quint32 s : sectors)
            out.append(file.constData() + offset(s), std::min(sector, bytes - out.size()));
        return out;
    };
    const QByteArray directory = chain(directoryStart, file.size());
    for (qsizetype at = 0; at + 128 <= directory.size(); at += 128) {
        const char* entry = directory.constData() + at;
        const quint16 nameBytes = qFromLittleEndian<quint16>(entry + 64);
        if (entry[66] != 2 || nameBytes < 2 || nameBytes > 64)
            continue;
        const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(entry), nameBytes / 2 - 1);
        if (name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) != 0)
            continue;
        const quint32 size = qFromLittleEndian<quint32>(entry + 120);
        if (size < cutoff)
            return {};
        const QByteArray stream = chain(qFromLittleEndian<quint32>(entry + 116), size);
        return stream.size() == qsizetype(size) ? stream : QByteArray();
    }
    return {};
}

// What the bare reader saw, asked for outside the timings: how many cells,
// and the text of one of them (rows and columns from 0, as in the records).
struct BareCells {
    quint16 row = 0, column = 0;
    qint64 cells = 0;
    QString sample;
    QStringList strings;
    void note(const char* body, const QString& text) {
        ++cells;
        if (qFromLittleEndian<quint16>(body) == row && qFromLittleEndian<quint16>(body + 2) == column)
            sample = text;
    }
};

// The legacy file's stream through the bare container reader above, every
// record walked and every cell's value decoded (strings as text), nothing
// kept. The generated files never split a string between records.
qint64 bareXls(const QString& path, BareCells* probe = nullptr) {
    enum : quint16 { Sst = 0x00FC, Continue = 0x003C, LabelSst = 0x00FD, Number = 0x0203 };
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray file = f.readAll();
    const QByteArray stream = bareWorkbookStream(file);
    qint64 seen = 0;
    double sum = 0;
    bool inStrings = false;
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 type = qFromLittleEndian<quint16>(stream.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        const char* body = stream.constData() + at + 4;
        inStrings = type == Sst || (inStrings && type == Continue);
        if (type == Number) {
            double v;
            std::memcpy(&v, body + 6, 8);
            sum += v;
            if (probe)
                probe->note(body, QString::number(v, 'g', QLocale::FloatingPointShortest));
        } else if (type == LabelSst) {
            const quint32 index = qFromLittleEndian<quint32>(body + 6);
            seen += index;
            if (probe)
                probe->note(body, probe->strings.value(index));
        } else if (inStrings) {
            for (qsizetype i = type == Sst ? 8 : 0; i + 3 <= length;) {
                const quint16 count = qFromLittleEndian<quint16>(body + i);
                const bool wide = body[i + 2] & 1;
                const QString s = wide ? QString::fromUtf16(reinterpret_cast<const char16_t*>(body + i + 3), count)
                                       : QString::fromLatin1(body + i + 3, count);
                seen += s.size();
                if (probe)
                    probe->strings.append(s);
                i += 3 + (wide ? 2 : 1) * count;
            }
        }
        at += 4 + length;
    }
    return seen + qint64(sum != 0);
}

// Whether the bare reader saw the cells the program read: as many, and the
// sample cell's text as written.
void checkBare(const QString& path, quint16 row, quint16 column, const QString& written) {
    BareCells probe;
    probe.row = row;
    probe.column = column;
    bareXls(path, &probe);
    const qsizetype ours = wb::readActiveSheet(path).cellCount();
    std::printf("# bare reader: %lld cells, ours %lld; %s\n", qlonglong(probe.cells), qlonglong(ours),
                probe.cells == ours && probe.sample == written ? "the same cells" : "CELLS DIFFER");
}

// A package with one number format of `codeLength` characters named by
// `styles` cell styles, and `cells` number cells of those styles.
void writeHostileXlsx(const QString& path, qint64 codeLength, int styles, int cells) {
    const char* ns = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                     R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    std::string sheet = std::string("<worksheet ") + ns + "><sheetData>";
    for (int i = 1; i <= cells; ++i)
        sheet += "<row r=\"" + std::to_string(i) + "\"><c r=\"A" + std::to_string(i) + "\" s=\"" + std::to_string(i % styles)
                 + "\"><v>" + std::to_string(45000 + i) + "</v></c></row>";
    sheet += "</sheetData></worksheet>";
    std::string styleSheet = std::string("<styleSheet ") + ns + R"(><numFmts count="1"><numFmt numFmtId="164" formatCode=")"
                             + std::string(size_t(codeLength), '0') + R"("/></numFmts><cellXfs>)";
    for (int i = 0; i < styles; ++i)
        styleSheet += R"(<xf numFmtId="164"/>)";
    styleSheet += "</cellXfs></styleSheet>";
    std::vector<std::pair<std::string, std::string>> parts = {
        {"_rels/.rels", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                        R"(<Relationship Id="rId1" Type=")" + rel + R"(officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/_rels/workbook.xml.rels", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                                       R"(<Relationship Id="a" Type=")" + rel + R"(worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
        {"xl/workbook.xml", std::string("<workbook ") + ns + R"(><sheets><sheet name="S" sheetId="1" r:id="a"/></sheets></workbook>)"},
        {"xl/worksheets/sheet1.xml", sheet},
        {"xl/styles.xml", styleSheet},
    };
    zipFile zip = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    for (const auto& [name, body] : parts) {
        zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9);
        zipWriteInFileInZip(zip, body.data(), unsigned(body.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

QByteArray hostileXls(int formatLength, int styles, int cells) {
    legacy::Workbook book;
    book.addFormat(164, QString(formatLength, QLatin1Char('0')));
    for (int i = 0; i < styles; ++i)
        book.addStyle(164);
    for (int i = 0; i < cells; ++i)
        book.number(i, 0, 45000 + i, i % styles);
    return book.file();
}

}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 40000;
    QTemporaryDir dir;

    const QString xlsx = dir.filePath(QStringLiteral("rows.xlsx"));
    writeXlsx(xlsx, rows);
    const qint64 xml = bare::everyPart(xlsx);
    wb::Sheet sheet;
    // Memory first, before earlier readings leave the allocator's heap grown.
    const double growth = bench::peakGrowthMb([&] { sheet = wb::readActiveSheet(xlsx); });
    // The bare side is the sheet's own unpacked text: what holding it at all costs.
    bench::line(qPrintable(QStringLiteral("xlsx-read-%1-memory").arg(rows)), growth, double(xml) / 1048576, "MB", 1);
    sheet = wb::Sheet();
    // Each side reads and lets go of what it read inside the timing, so that
    // neither holds an earlier reading while the next one runs.
    const double oursXlsx = bench::bestOf(3, [&] { wb::readActiveSheet(xlsx); });
    const double bareXlsxMs = bench::bestOf(3, [&] { bareXlsxCells(xlsx); });
    line(qPrintable(QStringLiteral("xlsx-read-%1").arg(rows)), oursXlsx, bareXlsxMs);
    sheet = wb::readActiveSheet(xlsx);
    std::printf("# %lld bytes of XML, %lld cells (bare %lld), %s\n", xml, qlonglong(sheet.cellCount()), bareXlsxCells(xlsx),
                sheet.cell(rows, 6) == text(rows, 5) ? "cells as written" : "CELLS DIFFER");
    sheet = wb::Sheet();

    const QString xls = dir.filePath(QStringLiteral("rows.xls"));
    writeFile(xls, xlsBytes(rows));
    const long pagesBefore = pagesFirstTouched();
    const double oursXls = bench::bestOf(3, [&] { wb::readActiveSheet(xls); });
    const long oursPages = pagesFirstTouched() - pagesBefore;
    const double bareXlsMs = bench::bestOf(3, [&] { bareXls(xls); });
    const long barePages = pagesFirstTouched() - pagesBefore - oursPages;
    line(qPrintable(QStringLiteral("xls-read-%1").arg(rows)), oursXls, bareXlsMs);
    sheet = wb::readActiveSheet(xls);
    std::printf("# %lld bytes of file, %lld cells, %s\n", qlonglong(QFile(xls).size()), qlonglong(sheet.cellCount()),
                sheet.cell(rows, 6) == text(rows, 5) && sheet.cell(rows, 11) == QString::number(rows) ? "cells as written" : "CELLS DIFFER");
    std::printf("# memory pages first touched in the three runs: ours=%ld bare=%ld\n", oursPages, barePages);
    checkBare(xls, quint16(rows - 1), 5, text(rows, 5));
    sheet = wb::Sheet();

    // The worst of each kind: a styles part near its bound of 24 MB, one
    // long format named by 900,000 styles; a legacy file of 29 MB, 1,200,000
    // styles naming a format of 65,535 characters. Each reads in time
    // proportional to its size.
    const QString hostile = dir.filePath(QStringLiteral("hostile.xlsx"));
    writeHostileXlsx(hostile, 4 * 1024 * 1024, 900000, 10000);
    const double oursHostile = bench::bestOf(3, [&] { wb::readActiveSheet(hostile); });
    const double bareHostile = bench::bestOf(3, [&] { bare::everyPart(hostile); });
    line("xlsx-hostile-styles", oursHostile, bareHostile);
    std::printf("# file %lld bytes; bare: every part of the same file through expat\n", qlonglong(QFile(hostile).size()));

    const QString hostileXlsPath = dir.filePath(QStringLiteral("hostile.xls"));
    const int hostileCells = 10000;
    writeFile(hostileXlsPath, hostileXls(65535, 1200000, hostileCells));
    const double oursHostileXls = bench::bestOf(3, [&] { wb::readActiveSheet(hostileXlsPath); });
    const double bareHostileXls = bench::bestOf(3, [&] { bareXls(hostileXlsPath); });
    line("xls-hostile-styles", oursHostileXls, bareHostileXls);
    std::printf("# file %lld bytes; bare: every record of the same file walked and its cells decoded\n",
                qlonglong(QFile(hostileXlsPath).size()));
    checkBare(hostileXlsPath, quint16(hostileCells - 1), 0, QString::number(45000 + hostileCells - 1));
    return 0;
}
