// Times backing up and restoring a school database of about 50 MB with the
// container coder, against gzip -1 on the same file: encoding against gzip's
// compression, decoding against its decompression.
// Run: build/bench/huffman_bench [megabytes]
#include "BenchSupport.h"
#include "administration/clsHuffman.h"
#include "core/Databases.h"
#include "core/MakeDatabases.h"
#include "platform/db/Database.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Books with catalogue-like text, until the file reaches the wanted size.
void fillBooks(const QString& path, qint64 megabytes) {
    db::DatabasePtr db = db::Database::open(path, core::mainDatabasePassword());
    const QStringList words{"History", "of", "the", "Modern", "World", "Science", "Primer", "Grammar", "Stories",
                            "Atlas", "Poems", "Physics", "Chemistry", "Biology", "Mathematics", "English", "Hindi"};
    QRandomGenerator random(11);
    auto text = [&](int count) {
        QStringList parts;
        for (int i = 0; i < count; ++i)
            parts << words[int(random.bounded(words.size()))];
        return parts.join(' ');
    };
    qint64 id = 1;
    while (QFileInfo(path).size() < megabytes * 1024 * 1024) {
        db::Transaction tx(*db);
        for (int i = 0; i < 5000; ++i, ++id)
            db->execute("INSERT INTO Book (BookID, AccessionNo, Title, Author, Subject, Publisher, Year, Cost, "
                        "Status, Remarks) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Available', ?)",
                        {id, QString::number(10000 + id), text(5), text(2), text(1), text(2),
                         QString::number(1980 + random.bounded(40)), double(random.bounded(900)) + 0.5, text(4)});
        tx.commit();
    }
}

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

void line(const char* name, double mb, const Times& ours, const Times& bare) {
    std::printf("%s ours=%.1fMB/s bare=%.1fMB/s ratio=%.2f\n", name, mb / ours.wall, mb / bare.wall, bare.wall / ours.wall);
    std::printf("%s-cpu ours=%.1fMB/s bare=%.1fMB/s ratio=%.2f\n", name, mb / ours.cpu, mb / bare.cpu, bare.cpu / ours.cpu);
}

}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 50;
    QTemporaryDir dir;
    sys::setProgramFolderForTesting(dir.path());
    core::makeDatabases(dir.path(), QStringLiteral("bench"));
    ui::setResponder([](const ui::BoxRecord&) { return ui::BoxAnswer{}; });

    const QString school = dir.filePath("Data 1");
    QDir().mkpath(school);
    const QString database = school + "/Vexmoor12.mdb";
    QFile::copy(dir.filePath("Vexmoor12.mdb"), database);
    fillBooks(database, megabytes);
    if (qEnvironmentVariableIsSet("HUFFMAN_BENCH_KEEP"))
        QFile::copy(database, qEnvironmentVariable("HUFFMAN_BENCH_KEEP"));
    const double mb = double(QFileInfo(database).size()) / (1024.0 * 1024.0);

    const Times gzipTime = seconds([&] {
        QProcess gzip;
        gzip.setStandardOutputFile(dir.filePath("gz.out"));
        gzip.start("gzip", {"-1", "-c", database});
        gzip.waitForFinished(-1);
    });
    const Times gunzipTime = seconds([&] {
        QProcess gzip;
        gzip.setStandardOutputFile(dir.filePath("gz.back"));
        gzip.start("gzip", {"-d", "-c", dir.filePath("gz.out")});
        gzip.waitForFinished(-1);
    });
    administration::clsHuffman coder;
    const QString backup = dir.filePath("school.bk");
    const Times encodeTime = seconds([&] { coder.EncodeFile(database, backup); });
    const Times decodeTime = seconds([&] { coder.DecodeFile(backup, school + "/Vexmoor12_bk.mdb", school); });

    std::printf("database %.1f MB, container %.1f MB, gzip -1 %.1f MB\n", mb,
                double(QFileInfo(backup).size()) / (1024.0 * 1024.0),
                double(QFileInfo(dir.filePath("gz.out")).size()) / (1024.0 * 1024.0));
    line("huffman-encode", mb, encodeTime, gzipTime);
    line("huffman-decode", mb, decodeTime, gunzipTime);
    core::closeHandle(core::Handle::Main);
    sys::setProgramFolderForTesting({});
    return 0;
}
