// Fills the empty fields of many copies and cards, through the program's repair
// and through the bare SQLite C API on a copy of the same file, and prints both.
// Run: build/bench/null_repair_bench [rows]
#include "BenchSupport.h"
#include "core/Databases.h"
#include "platform/db/Schema.h"
#include "platform/system/ProgramFolder.h"
#include "utilities/NullRepair.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

// Every third row has Nulls in several columns of each kind.
void fill(db::Database& db, int rows) {
    db::Transaction tx(db);
    db.execute(QStringLiteral(
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "INSERT INTO Book (BookID, AccessionNo, Title, Author, Cost, IssueID, CardID, SessionID, Status, Remarks) "
                   "SELECT i, CASE WHEN i % 3 THEN 'A' || i END, 'Title ' || i, CASE WHEN i % 3 THEN 'Author' END, "
                   "CASE WHEN i % 3 THEN 10.5 END, CASE WHEN i % 3 THEN 0 END, NULL, NULL, 'Available', NULL FROM n"),
               {rows});
    db.execute(QStringLiteral(
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "INSERT INTO Card (CardID, CardNo, GroupID, Name, Remarks, SessionID, OD1) "
                   "SELECT i, i, CASE WHEN i % 3 THEN 1 END, 'Member ' || i, NULL, NULL, "
                   "CASE WHEN i % 3 THEN '2027-06-30' END FROM n"),
               {rows});
    tx.commit();
}

void bindValue(sqlite3_stmt* st, const QVariant& v) {
    if (v.typeId() == QMetaType::Int)
        sqlite3_bind_int(st, 1, v.toInt());
    else {
        const QByteArray text = v.toString().toUtf8();
        sqlite3_bind_text(st, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
}

void bareRepair(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    for (const char* name : {"Book", "Card"}) {
        const QString table = QString::fromLatin1(name);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        const QStringList columns = schema::tableColumns(table);
        for (int i = 1; i < columns.size(); ++i) {
            const QByteArray sql =
                QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE \"%2\" IS NULL").arg(table, columns[i]).toUtf8();
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
            bindValue(st, utilities::nullReplacement(schema::partsType(table, columns[i])));
            sqlite3_step(st);
            sqlite3_finalize(st);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    bench::openFreshDatabases(dir.path());
    fill(core::mainDb(), rows);
    const QString main = dir.filePath(schema::fileName(schema::DbFile::Main));
    const QString copy = dir.filePath(QStringLiteral("bare-copy.db"));
    QFile::copy(main, copy);

    QElapsedTimer ours;
    ours.start();
    utilities::fillTableNulls(core::mainDb(), QStringLiteral("Book"));
    utilities::fillTableNulls(core::mainDb(), QStringLiteral("Card"));
    const double oursMs = msSince(ours);

    QElapsedTimer bare;
    bare.start();
    bareRepair(copy);
    const double bareMs = msSince(bare);

    std::printf("%d books and %d cards\n", rows, rows);
    std::printf("null-repair ours=%.1fms bare=%.1fms ratio=%.2f\n", oursMs, bareMs, oursMs / bareMs);
    core::closeHandle(core::Handle::Main);
    core::closeHandle(core::Handle::CompanyList);
    sys::setProgramFolderForTesting({});
    return 0;
}
