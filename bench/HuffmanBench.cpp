// Times backing up and restoring a school's database (the shared school data:
// 100,000 copies, 20,000 cards, 500,000 vouchers) with the container coder,
// against gzip -1 on the same file: encoding against gzip's compression;
// restoring (decoding, writing the database and checking it whole before it
// replaces the school's) against gzip's decompression followed by SQLite's
// integrity check of the file it wrote. Wall time, then processor time.
// Run: build/bench/huffman_bench [copies]
#include "BenchSupport.h"
#include "SchoolData.h"
#include "administration/clsHuffman.h"
#include "core/Databases.h"
#include "core/MakeDatabases.h"
#include "platform/db/Database.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/WorkingFiles.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct Times {
    double wall = 0;
    double cpu = 0;   // this process's and its children's processor time
};

// Processor time counts gzip too: it runs as a child that is waited for.
Times seconds(const std::function<void()>& step) {
    QElapsedTimer timer;
    const double cpu = bench::cpuMs();
    timer.start();
    step();
    return {double(timer.nsecsElapsed()) / 1e9, (bench::cpuMs() - cpu) / 1e3};
}

void line(const char* name, const Times& ours, const Times& bare) {
    bench::line(name, ours.wall * 1e3, bare.wall * 1e3, "ms", 0);
    bench::line((QByteArray(name) + "-cpu").constData(), ours.cpu * 1e3, bare.cpu * 1e3, "ms", 0);
}

}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::school::Shape shape;
    if (argc > 1) {
        shape.copies = std::max(1000, QString::fromLocal8Bit(argv[1]).toInt());
        shape.cards = shape.copies / 5;
        shape.vouchers = shape.copies * 5;
    }
    QTemporaryDir dir;
    sys::setProgramFolderForTesting(dir.path());
    core::makeDatabases(dir.path(), QStringLiteral("bench"));
    ui::setResponder([](const ui::BoxRecord&) { return ui::BoxAnswer{}; });

    const QString school = dir.filePath("Data 1");
    QDir().mkpath(school);
    const QString database = school + "/Vexmoor12.mdb";
    QFile::copy(dir.filePath("Vexmoor12.mdb"), database);
    bench::school::fill(*db::Database::open(database, core::mainDatabasePassword()), shape);
    if (qEnvironmentVariableIsSet("HUFFMAN_BENCH_KEEP"))
        QFile::copy(database, qEnvironmentVariable("HUFFMAN_BENCH_KEEP"));
    const double mb = double(QFileInfo(database).size()) / (1024.0 * 1024.0);

    const Times gzipTime = seconds([&] {
        QProcess gzip;
        gzip.setStandardOutputFile(dir.filePath("gz.out"));
        gzip.start("gzip", {"-1", "-c", database});
        gzip.waitForFinished(-1);
    });
    bool bareIntact = false;
    const Times gunzipTime = seconds([&] {
        QProcess gzip;
        gzip.setStandardOutputFile(dir.filePath("gz.back"));
        gzip.start("gzip", {"-d", "-c", dir.filePath("gz.out")});
        gzip.waitForFinished(-1);
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(dir.filePath("gz.back")).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* check = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
        bareIntact = sqlite3_step(check) == SQLITE_ROW
                     && qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") == 0;
        sqlite3_finalize(check);
        sqlite3_close(db);
    });
    administration::clsHuffman coder;
    const QString backup = dir.filePath("school.bk");
    const Times encodeTime = seconds([&] { coder.EncodeFile(database, backup); });
    const Times decodeTime = seconds([&] {
        const sys::WorkingFile decoded(QStringLiteral("restore"));
        coder.DecodeFile(backup, decoded.path(), school);
    });

    std::printf("# database %.1f MB, container %.1f MB, gzip -1 %.1f MB\n", mb,
                double(QFileInfo(backup).size()) / (1024.0 * 1024.0),
                double(QFileInfo(dir.filePath("gz.out")).size()) / (1024.0 * 1024.0));
    line("huffman-encode", encodeTime, gzipTime);
    std::printf("# the bare restore found the database %s\n", bareIntact ? "intact" : "DAMAGED");
    line("huffman-restore", decodeTime, gunzipTime);
    // The restore decodes as it reads: its memory stays a few blocks whatever the database's size.
    const double restoreMb = bench::peakGrowthMb([&] {
        const sys::WorkingFile decoded(QStringLiteral("restore"));
        coder.DecodeFile(backup, decoded.path(), school);
    });
    std::printf("# restore peak memory growth %.1f MB for a %.1f MB database\n", restoreMb, mb);
    core::closeHandle(core::Handle::Main);
    sys::setProgramFolderForTesting({});
    return 0;
}
