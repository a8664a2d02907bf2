// The restore's check of a backup's file, with its share counted from the
// pages it reads, beside the same check without counting (the check as the
// restore ran it before: SQLite's page check on a read-only connection, then
// each word index's own check on the restore's connection) and beside bare
// SQLite (the same statements on one connection of the C API). Prints how
// far each part of the check showed itself at its last tick, how many ticks
// each part had and the longest the share stood still.
// Run: build/bench/restore_check_bench FILE [rounds]   (FILE: a school's
// main database, e.g. Vexmoor12.mdb made by bench/school_data at 200,000
// copies). With TRACE set, every tick prints: ms, part, done, total.
#include "BareSqlite.h"
#include "BenchSupport.h"

#include "platform/db/CheckReads.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlFunctions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdio>
#include <map>

namespace {

struct PartSeen {
    int ticks = 0;
    qint64 lastPermille = -1;
    bool backwards = false;
    qint64 stillSince = 0;
    qint64 longestStill = 0;
};

double oursMs(const QString& path, std::map<int, PartSeen>& parts) {
    QElapsedTimer clock;
    clock.start();
    const schema::FileCheck found = schema::checkFileTicking(path, true, [&](const db::CheckReads::Share& share) {
        if (qEnvironmentVariableIsSet("TRACE"))
            std::printf("%lld %d %lld %lld\n", qint64(clock.elapsed()), int(share.part), share.done, share.total), std::fflush(stdout);
        PartSeen& seen = parts[int(share.part)];
        ++seen.ticks;
        const qint64 permille = share.total > 0 ? share.done * 1000 / share.total : 0;
        if (permille < seen.lastPermille || permille > 1000)
            seen.backwards = true;
        if (permille != seen.lastPermille) {
            seen.stillSince = clock.elapsed();
            seen.lastPermille = permille;
        }
        seen.longestStill = std::max(seen.longestStill, clock.elapsed() - seen.stillSince);
    });
    if (!found.intact || !found.wordIndexesMatch)
        std::fprintf(stderr, "ours: the file was not found sound\n");
    return double(clock.elapsed());
}

double beforeMs(const QString& path) {
    QElapsedTimer clock;
    clock.start();
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("before"));
        connection.setDatabaseName(path);
        connection.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        connection.open();
        db::registerSqlFunctions(connection);
        QSqlQuery q(connection);
        q.exec(QStringLiteral("PRAGMA integrity_check"));
        if (!q.next() || q.value(0).toString() != QLatin1String("ok"))
            std::fprintf(stderr, "before: the file was not found sound\n");
    }
    QSqlDatabase::removeDatabase(QStringLiteral("before"));
    const db::DatabasePtr candidate = db::Database::openUnverified(path);
    if (!schema::wordIndexesMatchTheirRows(*candidate))
        std::fprintf(stderr, "before: a word index does not match\n");
    return double(clock.elapsed());
}

double bareMs(const QString& path) {
    QElapsedTimer clock;
    clock.start();
    const bare::Connection connection(path);
    const auto run = [&](const QByteArray& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(connection.handle(), sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
            bare::fail(connection.handle(), "prepare", sql.constData());
        while (sqlite3_step(statement) == SQLITE_ROW) {
        }
        sqlite3_finalize(statement);
    };
    run("PRAGMA integrity_check");
    for (const char* table : {"Book", "Card", "Voucher"})
        run(QByteArray("INSERT INTO words_") + table + "(words_" + table + ", rank) VALUES ('integrity-check', 1)");
    return double(clock.elapsed());
}

}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: restore_check_bench FILE [rounds]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 2;
    std::vector<double> ours, before, bare;
    std::map<int, PartSeen> parts;
    for (int round = 0; round < rounds; ++round) {
        parts.clear();
        ours.push_back(oursMs(path, parts));
        before.push_back(beforeMs(path));
        bare.push_back(bareMs(path));
    }
    const char* names[] = {"waiting", "pages", "rows", "words"};
    for (const auto& [part, seen] : parts)
        std::printf("part %s: %d ticks, last share %.1f%%, longest still %lld ms%s\n", names[part], seen.ticks,
                    double(seen.lastPermille) / 10, qint64(seen.longestStill), seen.backwards ? ", WENT BACK" : "");
    bench::line("restore-check-vs-before", bench::median(ours) / 1000, bench::median(before) / 1000, "s");
    bench::line("restore-check-vs-bare", bench::median(ours) / 1000, bench::median(bare) / 1000, "s");
    return 0;
}
