// The fill of a school's word indexes as an upgrade, a restore or a start's
// mending makes it: ours by ranges of keys, telling its share after each,
// against SQLite's own 'rebuild' of each index in one statement, on the same
// file, each in one transaction. Thread processor time, the best of three.
// The rows are made here with SQL (varied titles, authors and publishers from
// word lists, names of members, vouchers copying both), so that the bench
// needs the core library alone.
//
//   index_fill_bench [copies]     (default 200000: 40,000 cards, a million vouchers)
#include "BenchSupport.h"

#include "core/Databases.h"
#include "platform/db/Schema.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {
void fillSchool(db::Database& database, int copies) {
    db::Transaction tx(database);
    database.execute("CREATE TEMP TABLE w(k INTEGER PRIMARY KEY, a TEXT, b TEXT, c TEXT)");
    const char* const first[] = {"Monsoon", "History", "Garden", "Birds", "Science", "Physics", "Chemistry", "Stories",
                                 "Mathematics", "Geography", "Ramayana", "Panchatantra", "English", "Hindi", "Civics",
                                 "Biology", "Atlas", "Poems", "Grammar", "Economics"};
    const char* const second[] = {"of the Deccan", "for Class IX", "and Rivers", "Reader", "Part II", "Made Easy",
                                  "Workbook", "Tales", "of India", "Primer", "for Beginners", "Companion", "Handbook",
                                  "Essentials", "Revision", "Activities", "Practice", "Guide", "Journey", "Anthology"};
    const char* const people[] = {"R. K. Narayan", "S. Sharma", "Mehta", "Irani", "Premchand", "Ruskin Bond",
                                  "A. P. J. Abdul Kalam", "N. C. E. R. T.", "Tagore", "Verma", "Gupta", "Iyer", "Das",
                                  "Khan", "Patel", "Singh", "Rao", "Nair", "Bose", "Joshi"};
    for (int i = 0; i < 20; ++i)
        database.execute("INSERT INTO w VALUES (?, ?, ?, ?)", {i, first[i], second[i], people[i]});
    database.execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO Book (BookID, AccessionNo, AccessionValue, Title, Author, Subject, Publisher, Edition, Year) "
        "SELECT i, 'A/' || i, i, (SELECT a FROM w WHERE k = i % 20) || ' ' || (SELECT b FROM w WHERE k = i * 7 % 20) "
        "|| CASE WHEN i % 3 = 0 THEN ' ' || (i * 7919 % 997) ELSE '' END, (SELECT c FROM w WHERE k = i * 13 % 20), "
        "(SELECT a FROM w WHERE k = i * 3 % 20), (SELECT c FROM w WHERE k = i * 11 % 20) || ' Press', "
        "(i % 9 + 1) || 'th', 1990 + i % 35 FROM n").arg(copies));
    database.execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO Card (CardID, CardNo, Name, GroupName, RollNo) SELECT i, i, (SELECT c FROM w WHERE k = i % 20) || "
        "' ' || (SELECT a FROM w WHERE k = i * 17 % 20), 'Class ' || (i % 12 + 1), 'R-' || i FROM n").arg(copies / 5));
    database.execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO Voucher (VoucherID, AccessionNo, Name, RollNo, Title, Author, Publisher, Edition) "
        "SELECT i, b.AccessionNo, c.Name, c.RollNo, b.Title, b.Author, b.Publisher, b.Edition FROM n "
        "JOIN Book AS b ON b.BookID = (i * 7919) % %2 + 1 JOIN Card AS c ON c.CardID = (i * 31) % %3 + 1")
                         .arg(copies * 5)
                         .arg(copies)
                         .arg(copies / 5));
    tx.commit();
}
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int copies = argc > 1 ? std::atoi(argv[1]) : 200000;
    QTemporaryDir folder;
    bench::openFreshDatabases(folder.path());
    db::Database& database = core::mainDb();
    fillSchool(database, copies);
    const auto timed = [&](const std::function<void()>& fill) {
        double best = 1e300;
        for (int run = 0; run < 3; ++run) {
            const double before = bench::threadCpuMs();
            db::Transaction tx(database);
            fill();
            tx.commit();
            best = std::min(best, bench::threadCpuMs() - before);
        }
        return best;
    };
    qint64 ticks = 0;
    const double ours = timed([&] {
        schema::rebuildWordIndexes(database, [&](const schema::WordIndex&, qint64, qint64) { ++ticks; });
    });
    const double bare = timed([&] {
        for (const schema::WordIndex& index : schema::wordIndexes())
            database.execute(QStringLiteral("INSERT INTO \"%1\"(\"%1\") VALUES ('rebuild')").arg(index.name()));
    });
    std::printf("%d copies, %d cards, %d vouchers; our fill told its share %lld times a run\n", copies, copies / 5,
                copies * 5, ticks / 3);
    bench::line("index-fill", ours / 1000, bare / 1000, "s", 2);
    const bool whole = schema::wordIndexesMatchTheirRows(database);
    core::ReleaseDatabases();
    return whole ? 0 : 1;
}
