// The periodicals' list searched by serial number (an integer column) on a
// school's periodicals, beside a bare program: the rows the list shows for a
// typed digit start, read whole in the list's order. Ours is the catalogue's
// list query (the typed digits as index ranges of the numbers written with
// them, the Like deciding). The bare program asks a second sqlite3 connection,
// statement prepared once, for the serials in those same ranges, knowing that
// every serial is a whole number, with SQLite's built-in functions and the
// serial's index. Each figure is the median of 9 runs, ours and bare
// interleaved, over the starts typed (the worst ratio is printed).
// Run: QT_QPA_PLATFORM=offscreen build/bench/number_search_bench [periodicals]   (default 50000)
#include "BenchSupport.h"
#include "SchoolData.h"

#include "catalogue/CatalogueRecords.h"
#include "core/Databases.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 50000;
    QTemporaryDir dir;
    bench::openFreshDatabases(dir.path());
    db::Database& db = core::mainDb();
    {
        db::Transaction tx(db);
        const std::vector<bench::school::Copy> copies = bench::school::copies(count);
        for (const bench::school::Copy& c : copies)
            db.execute(QStringLiteral("INSERT INTO Magazine (BookID, AccessionNo, Title, Publisher, SessionID) "
                                      "VALUES (?, ?, ?, ?, 0)"),
                       {c.bookId, c.bookId, c.title, c.publisher});
        tx.commit();
    }

    sqlite3* bare = nullptr;
    sqlite3_open_v2(QFile::encodeName(db.path()).constData(), &bare, SQLITE_OPEN_READONLY, nullptr);
    // Up to six digits of serials: a start p stands for p, 10p..10p+9, 100p..100p+99, ...
    sqlite3_stmt* stmt = nullptr;
    const char* sql = "SELECT BookID, AccessionNo, Title FROM Magazine WHERE SessionID = 0 AND Title IS NOT NULL AND "
                      "(AccessionNo = ?1 OR AccessionNo BETWEEN ?1 * 10 AND ?1 * 10 + 9 "
                      "OR AccessionNo BETWEEN ?1 * 100 AND ?1 * 100 + 99 OR AccessionNo BETWEEN ?1 * 1000 AND ?1 * 1000 + 999 "
                      "OR AccessionNo BETWEEN ?1 * 10000 AND ?1 * 10000 + 9999 "
                      "OR AccessionNo BETWEEN ?1 * 100000 AND ?1 * 100000 + 99999) ORDER BY AccessionNo, BookID";
    if (sqlite3_prepare_v3(bare, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bare prepare: %s\n", sqlite3_errmsg(bare));
        return 2;
    }

    double worstOurs = 0, worstBare = 0, worstRatio = 0;
    QString worstStart;
    for (const char* start : {"1", "12", "123", "4", "49"}) {
        std::vector<double> ours, base;
        qsizetype oursRows = 0, bareRows = 0;
        for (int run = 0; run < 9; ++run) {
            QElapsedTimer t;
            t.start();
            const auto rows = catalogue::listRows(db, catalogue::Kind::Magazine,
                                                  {0, QStringLiteral("AccessionNo"), QString::fromLatin1(start),
                                                   QStringLiteral("Title"), QString(), QString()},
                                                  {QStringLiteral("BookID"), QStringLiteral("AccessionNo"), QStringLiteral("Title")});
            ours.push_back(t.nsecsElapsed() / 1e6);
            oursRows = rows.size();

            t.restart();
            sqlite3_bind_int64(stmt, 1, std::atoll(start));
            std::vector<QString> titles;
            while (sqlite3_step(stmt) == SQLITE_ROW)
                titles.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2))));
            sqlite3_reset(stmt);
            base.push_back(t.nsecsElapsed() / 1e6);
            bareRows = qsizetype(titles.size());
        }
        if (oursRows != bareRows) {
            std::fprintf(stderr, "start %s: ours %lld rows, bare %lld\n", start, qlonglong(oursRows), qlonglong(bareRows));
            return 1;
        }
        const double o = bench::median(ours), b = bench::median(base);
        if (o / b > worstRatio) {
            worstRatio = o / b;
            worstOurs = o;
            worstBare = b;
            worstStart = QString::fromLatin1(start);
        }
    }
    std::printf("(periodicals %d, worst start \"%s\")\n", count, qPrintable(worstStart));
    bench::line("serial-search", worstOurs, worstBare);
    sqlite3_finalize(stmt);
    sqlite3_close(bare);
    return 0;
}
