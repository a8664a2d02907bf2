// Feeds the two workbook readers mutated copies of the fixture workbooks and
// checks that each is either read or refused with the workbook error, never a
// crash. Meant for the sanitizer tree: build-asan/bench/workbook_fuzz [COUNT] [SEED] [xlsx|xls|all]
#include "platform/system/AppError.h"
#include "platform/workbook/WorkbookReader.h"
#include "support/LegacyShapes.h"
#include "support/LegacyWorkbook.h"
#include "support/XlsxParts.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Flips, drops, repeats or inserts a few bytes; text-like inserts reach the XML
// parser with numbers and references rather than noise.
QByteArray mutate(QByteArray data, QRandomGenerator& random) {
    static const QByteArray pieces[] = {"2000000000", "-1", "ZZZZZZZZ99999999", "XFD1048576", "\"", "<", "&#0;", "99999999999",
                                        "<c r=\"A1\"><v>1</v></c>", "<row r=\"7\">", "t=\"s\"", "0"};
    const int edits = 1 + int(random.bounded(4));
    for (int i = 0; i < edits && !data.isEmpty(); ++i) {
        const qsizetype at = random.bounded(data.size());
        switch (random.bounded(5)) {
        case 0: data[at] = char(data[at] ^ (1 << random.bounded(8))); break;
        case 1: data.remove(at, 1 + random.bounded(16)); break;
        case 2: data.insert(at, data.mid(at, 1 + random.bounded(32))); break;
        case 3: data.insert(at, pieces[random.bounded(int(std::size(pieces)))]); break;
        default: data.truncate(at); break;
        }
    }
    return data;
}

// Aims at the compound document around a legacy workbook: its header, its
// sector table and its directory get bit flips, sector numbers that mean
// something (end of chain, free, out of range, itself) or a cut.
QByteArray mutateContainer(QByteArray data, QRandomGenerator& random) {
    if (data.size() < 1024)
        return data;
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(data.constData() + at); };
    const qsizetype sectorSize = qsizetype(1) << std::min<quint16>(qFromLittleEndian<quint16>(data.constData() + 0x1E), 12);
    const auto sectorStart = [&](quint32 id) { return (qsizetype(id) + 1) * sectorSize; };
    // The header, the first sector of the table and the first of the directory.
    const qsizetype areas[][2] = {{0, 512}, {sectorStart(u32(0x4C)), sectorSize}, {sectorStart(u32(0x30)), sectorSize}};
    const quint32 values[] = {0, 1, 2, 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFC, 0x7FFFFFFF,
                              quint32(data.size() / sectorSize), quint32(data.size() / sectorSize + 1), 0x10000};
    const int edits = 1 + int(random.bounded(3));
    for (int i = 0; i < edits; ++i) {
        const auto& area = areas[random.bounded(3)];
        if (area[0] < 0 || area[0] + area[1] > data.size())
            continue;
        const qsizetype at = area[0] + (random.bounded(int(area[1])) & ~3);
        switch (random.bounded(4)) {
        case 0: data[at] = char(data[at] ^ (1 << random.bounded(8))); break;
        case 1: qToLittleEndian<quint32>(values[random.bounded(int(std::size(values)))], data.data() + at); break;
        case 2: qToLittleEndian<quint32>(quint32(random.bounded(int(data.size() / sectorSize) + 2)), data.data() + at); break;
        default:
            // An earlier cut may have left nothing past the header to cut.
            if (data.size() > 512)
                data.truncate(std::max<qsizetype>(at, 512 + random.bounded(int(data.size() - 512))));
            break;
        }
    }
    return data;
}

// Changes bytes in place, so the container stays whole and the edits reach
// the records: lengths, counts and indexes get values at their edges.
QByteArray mutateInPlace(QByteArray data, QRandomGenerator& random) {
    const quint16 values[] = {0, 1, 2, 0x7FFF, 0x8000, 0xFFFF, 8224, 8225, 0x00FF, 0x0100};
    const int edits = 1 + int(random.bounded(8));
    for (int i = 0; i < edits && data.size() > 2; ++i) {
        const qsizetype at = random.bounded(data.size() - 1);
        if (random.bounded(2))
            data[at] = char(data[at] ^ (1 << random.bounded(8)));
        else
            qToLittleEndian<quint16>(values[random.bounded(int(std::size(values)))], data.data() + at);
    }
    return data;
}

// Small packages of the shapes that once hung or misread: cells out of order
// among empty error cells, parts nested too deeply, texts longer than a cell
// and a long tag, a date system set beside an extension's settings, a part
// held twice, and cells of every kind whose text the two readers share.
std::vector<QByteArray> xlsxSeeds(const QTemporaryDir& dir) {
    const std::string styles = R"(<numFmts><numFmt numFmtId="165" formatCode="hh:mm:ss"/></numFmts>)"
                               R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="165"/></cellXfs>)";
    std::vector<xlsxparts::Parts> shapes = {
        xlsxparts::outOfOrderCells(200, 7),
        xlsxparts::nestedDeeply("xl/worksheets/sheet1.xml", 40),
        xlsxparts::nestedDeeply("xl/styles.xml", 40),
        xlsxparts::nestedDeeply("xl/_rels/workbook.xml.rels", 40),
        xlsxparts::longText("inline", 40000),
        xlsxparts::longText("date", 40000),
        xlsxparts::longText("shared", 40000),
        xlsxparts::longAttribute(4096),
        xlsxparts::oneSheet(R"(<row r="1"><c r="A1" t="b"><v>1</v></c><c r="B1" t="b"/><c r="C1" s="1"><v>0.5</v></c>)"
                            R"(<c r="D1" s="2"><v>0.75</v></c><c r="E1" s="1"><v>60</v></c></row>)",
                            {}, styles,
                            R"(<workbookPr date1904="1"/><extLst><ext xmlns:x15="http://schemas.microsoft.com/office/spreadsheetml/2010/11/main">)"
                            R"(<x15:workbookPr chartTrackingRefBase="1"/></ext></extLst>)"),
    };
    xlsxparts::Parts twice = xlsxparts::oneSheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
    twice.push_back(*xlsxparts::find(twice, "xl/workbook.xml"));
    shapes.push_back(twice);
    std::vector<QByteArray> files;
    for (size_t i = 0; i < shapes.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("seed-%1.xlsx").arg(i));
        xlsxparts::write(path, shapes[i]);
        files.push_back(readFile(path));
    }
    return files;
}

// A legacy sheet of booleans and of numbers in date and time styles.
QByteArray legacySeed() {
    legacy::Workbook book;
    book.addFormat(165, QStringLiteral("hh:mm:ss"));
    book.addStyle(0);
    const int date = book.addStyle(14), time = book.addStyle(165);
    book.boolean(0, 0, true);
    book.boolean(0, 1, false);
    book.number(0, 2, 0.5, date);
    book.number(0, 3, 0.75, time);
    book.number(0, 4, 60, date);
    return book.file();
}

}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 3000;
    QRandomGenerator random(argc > 2 ? quint32(std::atoi(argv[2])) : 17u);
    const QByteArray only = argc > 3 ? QByteArray(argv[3]) : QByteArray("all");
    const QString fixtures = QStringLiteral(TOMEVALE_FIXTURES);
    const xlsxparts::Parts xlsx = xlsxparts::unpack(fixtures + QStringLiteral("/cards.xlsx"));
    // Legacy files from two other programs, one with an error cell, one with
    // booleans, dates and times, LibreOffice's list of long texts, and the
    // shapes real writers and damage leave (short, padded and kind-0 records,
    // short containers, older record ids, report writers' sheets, encrypted
    // and older-version files).
    QList<QByteArray> legacy = {readFile(fixtures + QStringLiteral("/cards.xls")), readFile(fixtures + QStringLiteral("/books.xls")),
                                readFile(fixtures + QStringLiteral("/books-error.xls")),
                                readFile(fixtures + QStringLiteral("/long-texts.xls")), legacySeed()};
    legacy += legacy::shapes();
    if (xlsx.empty() || std::any_of(legacy.cbegin(), legacy.cend(), [](const QByteArray& b) { return b.isEmpty(); })) {
        std::fprintf(stderr, "fixtures missing in %s\n", qPrintable(fixtures));
        return 2;
    }
    QTemporaryDir dir;
    std::vector<QByteArray> packages = xlsxSeeds(dir);
    std::vector<xlsxparts::Parts> unpacked;
    for (size_t i = 0; i < packages.size(); ++i)
        unpacked.push_back(xlsxparts::unpack(dir.filePath(QStringLiteral("seed-%1.xlsx").arg(i))));
    packages.push_back(readFile(fixtures + QStringLiteral("/cards.xlsx")));
    unpacked.push_back(xlsx);
    // A package whose directory keeps sizes and offsets in Zip64 fields, found through a Zip64 end record.
    packages.push_back(xlsxparts::zip64Directory(packages.front(), {true, true}));
    int read = 0, refused = 0, other = 0;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QStringLiteral("mutant-%1").arg(i % 16));
        QFile::remove(path);
        int kind = i % 3;
        if (only == "xlsx" && kind == 1)
            kind = 0;
        else if (only == "xls")
            kind = 1;
        switch (kind) {
        case 0: {   // one part of the package changed, the package itself sound
            xlsxparts::Parts parts = unpacked[random.bounded(int(unpacked.size()))];
            if (parts.empty())
                parts = xlsx;
            std::string& part = parts[random.bounded(int(parts.size()))].head;
            part = mutate(QByteArray::fromStdString(part), random).toStdString();
            xlsxparts::write(path, parts, 1, false);
            break;
        }
        case 1: {   // a legacy file's bytes, anywhere or in its container
            const QByteArray& source = legacy[random.bounded(int(legacy.size()))];
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            const quint32 how = random.bounded(3);
            f.write(how == 0 ? mutate(source, random) : how == 1 ? mutateContainer(source, random) : mutateInPlace(source, random));
            break;
        }
        default: {  // the package's own bytes
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(mutate(packages[random.bounded(int(packages.size()))], random));
            break;
        }
        }
        try {
            wb::readActiveSheet(path);
            ++read;
        } catch (const AppError& e) {
            if (e.number() == wb::NotAWorkbook)
                ++refused;
            else
                ++other;
        }
    }
    std::printf("workbook-fuzz files=%d read=%d refused=%d other=%d\n", count, read, refused, other);
    return other == 0 ? 0 : 1;
}
