// Feeds the two workbook readers mutated copies of the fixture workbooks and
// checks that each is either read or refused with the workbook error, never a
// crash. Meant for the sanitizer tree: build-asan/bench/workbook_fuzz [COUNT] [SEED]
#include "platform/system/AppError.h"
#include "platform/workbook/WorkbookReader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <unzip.h>
#include <zip.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

using Parts = std::vector<std::pair<QByteArray, QByteArray>>;

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Parts unpack(const QString& path) {
    Parts parts;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return parts;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char name[512];
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        QByteArray data;
        if (unzOpenCurrentFile(zip) == UNZ_OK) {
            char buffer[65536];
            int n = 0;
            while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
                data.append(buffer, n);
            unzCloseCurrentFile(zip);
        }
        parts.emplace_back(QByteArray(name), data);
    }
    unzClose(zip);
    return parts;
}

void pack(const QString& path, const Parts& parts) {
    zipFile zip = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    for (const auto& [name, data] : parts) {
        zipOpenNewFileInZip(zip, name.constData(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1);
        zipWriteInFileInZip(zip, data.constData(), unsigned(data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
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

}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 3000;
    QRandomGenerator random(argc > 2 ? quint32(std::atoi(argv[2])) : 17u);
    const QString fixtures = QStringLiteral(TOMEVALE_FIXTURES);
    const Parts xlsx = unpack(fixtures + QStringLiteral("/cards.xlsx"));
    const QByteArray xls = readFile(fixtures + QStringLiteral("/cards.xls"));
    const QByteArray xlsxBytes = readFile(fixtures + QStringLiteral("/cards.xlsx"));
    if (xlsx.empty() || xls.isEmpty()) {
        std::fprintf(stderr, "fixtures missing in %s\n", qPrintable(fixtures));
        return 2;
    }
    QTemporaryDir dir;
    int read = 0, refused = 0, other = 0;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QStringLiteral("mutant-%1").arg(i % 16));
        QFile::remove(path);
        switch (i % 3) {
        case 0: {   // one part of the package changed, the package itself sound
            Parts parts = xlsx;
            auto& part = parts[random.bounded(int(parts.size()))].second;
            part = mutate(part, random);
            pack(path, parts);
            break;
        }
        case 1: {   // the legacy file's bytes
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(mutate(xls, random));
            break;
        }
        default: {  // the package's own bytes
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(mutate(xlsxBytes, random));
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
