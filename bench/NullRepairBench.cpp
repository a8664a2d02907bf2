// Fills the empty fields of a school's catalogue and cards, through the
// program's repair and through a bare repair on a copy of the same file, and
// checks that both leave the same rows.
// The bare side is one UPDATE a table with the SQLite C API: every column's
// Nulls replaced in one pass, numbers by 0, the date columns by the zero date,
// texts by an empty text.
// Run: build/bench/null_repair_bench [copies]
#include "BenchSupport.h"
#include "SchoolData.h"
#include "core/Databases.h"
#include "platform/system/ProgramFolder.h"
#include "utilities/NullRepair.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// What an old school file looks like after years of partly filled forms:
// every third copy and card has lost a text, a number and a date.
void blankSome(db::Database& db) {
    db::Transaction tx(db);
    db.execute(QStringLiteral("UPDATE Book SET Author = NULL, Publisher = NULL, Cost = NULL, Date = NULL, "
                              "Remarks = NULL, IssueID = NULL WHERE BookID % 3 = 0"));
    db.execute(QStringLiteral("UPDATE Card SET GroupID = NULL, Contact2 = NULL, Remarks = NULL, OD1 = NULL "
                              "WHERE CardID % 3 = 0"));
    tx.commit();
}

std::string quoted(const std::string& name) { return '"' + name + '"'; }

// Columns of `table` after its key, each with what its Nulls become; only
// those that hold a Null, found in one scan, so that the update touches no
// other column (nor the indexes and triggers on it).
std::vector<std::pair<std::string, const char*>> columnsWithNulls(sqlite3* db, const char* table) {
    std::vector<std::pair<std::string, const char*>> all;
    sqlite3_stmt* info = nullptr;
    sqlite3_prepare_v2(db, ("PRAGMA table_info(" + quoted(table) + ")").c_str(), -1, &info, nullptr);
    for (bool key = true; sqlite3_step(info) == SQLITE_ROW; key = false) {
        if (key)
            continue;
        const std::string column = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(info, 2));
        // The card's valid-upto date is the one date column of the two tables;
        // the copy's dates are kept as texts.
        const bool date = column == "OD1";
        all.emplace_back(column, date ? "'1899-12-30'" : (type == "INTEGER" || type == "REAL") ? "0" : "''");
    }
    sqlite3_finalize(info);
    std::string counts;
    for (const auto& [column, value] : all)
        counts += (counts.empty() ? "SELECT " : ", ") + ("count(*) - count(" + quoted(column) + ")");
    counts += " FROM " + quoted(table);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, counts.c_str(), -1, &st, nullptr);
    std::vector<std::pair<std::string, const char*>> withNulls;
    if (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < int(all.size()); ++i)
            if (sqlite3_column_int64(st, i) > 0)
                withNulls.push_back(all[std::size_t(i)]);
    sqlite3_finalize(st);
    return withNulls;
}

void bareRepair(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    for (const char* table : {"Book", "Card"}) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        std::string set, where;
        for (const auto& [column, value] : columnsWithNulls(db, table)) {
            set += (set.empty() ? "" : ", ") + quoted(column) + " = IFNULL(" + quoted(column) + ", " + value + ")";
            where += (where.empty() ? "" : " OR ") + quoted(column) + " IS NULL";
        }
        if (!set.empty())
            sqlite3_exec(db, ("UPDATE " + quoted(table) + " SET " + set + " WHERE " + where).c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

// Rows of one file's table that the other file lacks, both ways.
qint64 differingRows(const QString& ours, const QString& bare, const char* table) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(ours).constData(), &db);
    char* attach = sqlite3_mprintf("ATTACH %Q AS bare", QFile::encodeName(bare).constData());
    sqlite3_exec(db, attach, nullptr, nullptr, nullptr);
    sqlite3_free(attach);
    const std::string t = quoted(table);
    const std::string sql = "SELECT (SELECT count(*) FROM (SELECT * FROM main." + t + " EXCEPT SELECT * FROM bare." + t
                            + ")) + (SELECT count(*) FROM (SELECT * FROM bare." + t + " EXCEPT SELECT * FROM main." + t + "))";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    const qint64 n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::school::Shape shape;
    shape.copies = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    shape.vouchers = 0;
    QTemporaryDir dir;
    bench::school::makeSchool(dir.path(), shape);
    blankSome(core::mainDb());
    const QString main = core::mainDb().path();
    const QString copy = dir.filePath(QStringLiteral("bare-copy.db"));
    QFile::copy(main, copy);

    QElapsedTimer ours;
    ours.start();
    utilities::fillTableNulls(core::mainDb(), QStringLiteral("Book"));
    utilities::fillTableNulls(core::mainDb(), QStringLiteral("Card"));
    const double oursMs = double(ours.nsecsElapsed()) / 1e6;

    QElapsedTimer bare;
    bare.start();
    bareRepair(copy);
    const double bareMs = double(bare.nsecsElapsed()) / 1e6;

    bench::line("null-repair", oursMs, bareMs, "ms", 1);
    std::printf("# %d copies and %d cards; rows that differ: Book %lld, Card %lld\n", shape.copies, shape.cards,
                differingRows(main, copy, "Book"), differingRows(main, copy, "Card"));
    core::closeHandle(core::Handle::Main);
    core::closeHandle(core::Handle::CompanyList);
    sys::setProgramFolderForTesting({});
    return 0;
}
