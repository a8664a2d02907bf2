// Writes the hostile .xlsx shapes at full size, or reads one, so that the
// reading can be measured alone in its own process:
//   build/bench/workbook_shapes make SHAPE FILE
//   /usr/bin/time -v build/bench/workbook_shapes read FILE
// Shapes: out-of-order (a million cells, 5,000 written out of order, each
// followed by an empty error cell), deep-sheet, deep-styles, deep-strings,
// deep-workbook, deep-rels (a million elements that never close), long-inline,
// long-date, long-dated, long-str, long-error (one 240 MB text with an
// escape), long-shared (120 MB), long-attribute (a cell's attribute of
// 240 MB), many-cells (the shortest cells filling the largest sheet part),
// twice (a part held twice), most-parts (65,535 parts, the most a workbook
// may list), many-parts (70,005) and huge-directory (1.94 million).
#include "platform/system/AppError.h"
#include "platform/workbook/WorkbookReader.h"
#include "support/XlsxParts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool make(const std::string& shape, const QString& path) {
    const long long textBytes = 240LL << 20;
    if (shape == "out-of-order")
        return xlsxparts::write(path, xlsxparts::outOfOrderCells(1000000, 200));
    const struct {
        const char* shape;
        const char* part;
    } deep[] = {{"deep-sheet", "xl/worksheets/sheet1.xml"}, {"deep-styles", "xl/styles.xml"}, {"deep-strings", "xl/sharedStrings.xml"},
                {"deep-workbook", "xl/workbook.xml"}, {"deep-rels", "xl/_rels/workbook.xml.rels"}};
    for (const auto& d : deep)
        if (shape == d.shape)
            return xlsxparts::write(path, xlsxparts::nestedDeeply(d.part, 1000000), 9);
    if (shape == "long-attribute")
        return xlsxparts::write(path, xlsxparts::longAttribute(textBytes), 9);
    if (shape.rfind("long-", 0) == 0) {
        const std::string kind = shape.substr(5);
        return xlsxparts::write(path, xlsxparts::longText(kind, kind == "shared" ? 120LL << 20 : textBytes), 9);
    }
    if (shape == "many-cells") {
        // The shortest stored cells, filling the largest sheet part.
        std::string row = "<row>";
        for (int c = 0; c < 16384; ++c)
            row += "<c><v>1</v></c>";
        row += "</row>";
        xlsxparts::Parts parts = xlsxparts::oneSheet({});
        *xlsxparts::find(parts, "xl/worksheets/sheet1.xml") = xlsxparts::Part{
            "xl/worksheets/sheet1.xml", std::string("<worksheet ") + xlsxparts::Ns + "><sheetData>", row,
            (255LL << 20) / (long long)row.size(), "</sheetData></worksheet>"};
        return xlsxparts::write(path, parts, 9);
    }
    if (shape == "twice") {
        xlsxparts::Parts parts = xlsxparts::oneSheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
        parts.push_back(*xlsxparts::find(parts, "xl/worksheets/sheet1.xml"));
        return xlsxparts::write(path, parts);
    }
    if (shape == "most-parts" || shape == "many-parts" || shape == "huge-directory") {
        // The one-sheet package listing this many parts, the others all naming its first part's data.
        const size_t count = shape == "most-parts" ? 65535 : shape == "many-parts" ? 70005 : 1940000;
        if (!xlsxparts::write(path, xlsxparts::oneSheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)")))
            return false;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray plain = file.readAll();
        file.close();
        std::vector<xlsxparts::DirectoryEntry> entries = xlsxparts::directoryOf(plain);
        const xlsxparts::DirectoryEntry first = entries.front();
        entries.reserve(count);
        while (entries.size() < count) {
            entries.push_back(first);
            entries.back().name = "xl/media/image" + QByteArray::number(qulonglong(entries.size())) + ".png";
        }
        return file.open(QIODevice::WriteOnly) && file.write(xlsxparts::withDirectory(plain, entries)) > 0;
    }
    std::fprintf(stderr, "no such shape: %s\n", shape.c_str());
    return false;
}

}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4 && !(argc == 3 && std::strcmp(argv[1], "read") == 0)) {
        std::fprintf(stderr, "usage: %s make SHAPE FILE | read FILE\n", argv[0]);
        return 2;
    }
    if (std::strcmp(argv[1], "make") == 0)
        return make(argv[2], QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    QElapsedTimer timer;
    timer.start();
    try {
        const wb::Sheet sheet = wb::readActiveSheet(QString::fromLocal8Bit(argv[2]));
        std::printf("read %lld cells, A1 of %lld characters, in %.0f ms\n", qlonglong(sheet.cellCount()),
                    qlonglong(sheet.cell(1, 1).size()), double(timer.nsecsElapsed()) / 1e6);
    } catch (const AppError& e) {
        std::printf("refused in %.0f ms: %s\n", double(timer.nsecsElapsed()) / 1e6, qPrintable(e.description()));
    }
    return 0;
}
