// Times backing up and restoring a school's database (the shared school data:
// 100,000 copies, 20,000 cards, 500,000 vouchers) with the container coder,
// against gzip -1 on the same file: encoding against gzip's compression;
// restoring (decoding, writing the database and checking it whole before it
// replaces the school's) against gzip's decompression followed by SQLite's
// integrity check of the file it wrote. The runs interleave (ours, then the
// bare, step by step); the lines give the medians of wall time, then of
// processor time.
// Run: build/bench/huffman_bench [copies] [runs]   (cards = copies / 5, vouchers = copies * 5)
#include "BenchSupport.h"
#include "SchoolData.h"
#include "administration/SchoolRestore.h"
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
#include <vector>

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

// The median wall time and, apart, the median processor time of several runs.
Times median(const std::vector<Times>& runs) {
    std::vector<double> wall, cpu;
    for (const Times& t : runs) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    return {bench::median(wall), bench::median(cpu)};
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
    const int runs = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5;
    if (argc > 1) {
        shape = bench::school::Shape::ofCopies(std::max(1000, QString::fromLocal8Bit(argv[1]).toInt()));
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

    const auto gzip = [&] {
        QProcess gzip;
        gzip.setStandardOutputFile(dir.filePath("gz.out"));
        gzip.start("gzip", {"-1", "-c", database});
        gzip.waitForFinished(-1);
    };
    bool bareIntact = true;
    const auto gunzip = [&] {
        QProcess gzip;
        gzip.setStandardOutputFile(dir.filePath("gz.back"));
        gzip.start("gzip", {"-d", "-c", dir.filePath("gz.out")});
        gzip.waitForFinished(-1);
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(dir.filePath("gz.back")).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* check = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
        bareIntact = bareIntact && sqlite3_step(check) == SQLITE_ROW
                     && qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") == 0;
        sqlite3_finalize(check);
        sqlite3_close(db);
    };
    administration::clsHuffman coder;
    const QString backup = dir.filePath("school.bk");
    const auto encode = [&] { coder.EncodeFile(database, backup); };
    const auto restore = [&] { administration::SchoolRestore(coder).restore(backup, school); };
    // Each run times the four steps one after the other, so that the machine's
    // load falls alike on both sides.
    std::vector<Times> encodeTimes, gzipTimes, restoreTimes, gunzipTimes;
    for (int run = 0; run < runs; ++run) {
        encodeTimes.push_back(seconds(encode));
        gzipTimes.push_back(seconds(gzip));
        restoreTimes.push_back(seconds(restore));
        gunzipTimes.push_back(seconds(gunzip));
    }
    const Times encodeTime = median(encodeTimes), gzipTime = median(gzipTimes), decodeTime = median(restoreTimes),
                gunzipTime = median(gunzipTimes);

    std::printf("# database %.1f MB, container %.1f MB, gzip -1 %.1f MB\n", mb,
                double(QFileInfo(backup).size()) / (1024.0 * 1024.0),
                double(QFileInfo(dir.filePath("gz.out")).size()) / (1024.0 * 1024.0));
    line("huffman-encode", encodeTime, gzipTime);
    std::printf("# the bare restore found the database %s in every run\n", bareIntact ? "intact" : "DAMAGED");
    line("huffman-restore", decodeTime, gunzipTime);
    // The restore decodes as it reads: its memory stays a few blocks whatever the database's size.
    const double restoreMb = bench::peakGrowthMb(restore);
    std::printf("# restore peak memory growth %.1f MB for a %.1f MB database\n", restoreMb, mb);
    core::closeHandle(core::Handle::Main);
    sys::setProgramFolderForTesting({});
    return 0;
}
