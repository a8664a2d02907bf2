// The fill of a school's word indexes as an upgrade or a restore makes it:
// ours by ranges of keys, telling its share after each, against SQLite's own
// 'rebuild' of each index in one statement, on the same file, each in one
// transaction. Thread processor time, the best of three.
//
//   index_fill_bench [copies]     (default 200000: a million vouchers)
#include "BenchSupport.h"
#include "SchoolData.h"

#include "core/Databases.h"
#include "platform/db/Schema.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int copies = argc > 1 ? std::atoi(argv[1]) : 200000;
    QTemporaryDir folder;
    bench::school::makeSchool(folder.path(), bench::school::Shape::ofCopies(copies));
    db::Database* database = &core::mainDb();
    const auto timed = [&](const std::function<void()>& fill) {
        double best = 1e300;
        for (int run = 0; run < 3; ++run) {
            const double before = bench::threadCpuMs();
            db::Transaction tx(*database);
            fill();
            tx.commit();
            best = std::min(best, bench::threadCpuMs() - before);
        }
        return best;
    };
    qint64 ticks = 0;
    const double ours = timed([&] {
        schema::rebuildWordIndexes(*database, [&](const schema::WordIndex&, qint64, qint64) { ++ticks; });
    });
    const double bare = timed([&] {
        for (const schema::WordIndex& index : schema::wordIndexes())
            database->execute(QStringLiteral("INSERT INTO \"%1\"(\"%1\") VALUES ('rebuild')").arg(index.name()));
    });
    std::printf("rows: %d copies, %d vouchers; our fill told its share %lld times in three runs\n", copies, copies * 5,
                ticks);
    bench::line("index-fill", ours / 1000, bare / 1000, "s", 2);
    return schema::wordIndexesMatchTheirRows(*database) ? 0 : 1;
}
