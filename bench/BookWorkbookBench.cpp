// Importing a school's catalogue from a workbook (100,000 rows in the book
// layout, every one a new copy) against a bare import: the same sheet read
// with minizip and expat directly (bench/BareXlsx.h), and the same rows
// written with SQLite's C API, one statement prepared once, in one
// transaction, on the bare program's own connection to its own file (a copy
// of ours: the same schema and data). Each side empties its Book table before
// its run; runs interleave (ours, bare, ours, bare ...), the line gives
// medians. Also the export of the same copies beside libxlsxwriter writing the
// same cells alone from the bare file, interleaved the same way, and the
// memory the reading takes beside the sheet's own text.
// Run: build/bench/book_workbook_bench [copies] [runs]
#include "BareSqlite.h"
#include "BareXlsx.h"
#include "BenchSupport.h"
#include "SchoolData.h"
#include "core/Databases.h"
#include "platform/system/ProgramFolder.h"
#include "platform/workbook/Sheet.h"
#include "platform/workbook/WorkbookReader.h"
#include "registers/BookWorkbook.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <unzip.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The bytes of every part of the package, inflated.
qint64 unpackedBytes(const QString& path) {
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    qint64 total = 0;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
        total += qint64(info.uncompressed_size);
    }
    unzClose(zip);
    return total;
}

const char* const Columns = "AccessionNo, Title, Author, Subject, Publisher, Edition, \"Year\", Pages, Vol, Source, "
                            "BillNo, Cost, Class, BookNo, WithdrawlNo, Remarks, OT11, OT12, OT13, OT14, \"Date\", "
                            "OT15, OT16, OT17, OT18";

// The same cells through libxlsxwriter alone, read with one prepared statement.
void rawExport(const bare::Connection& c, const QString& path) {
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    for (int col = 0; col < 26; ++col)
        worksheet_write_string(sheet, 0, lxw_col_t(col), "Header", nullptr);
    bare::Statement q(c, QStringLiteral("SELECT %1, BookID FROM Book ORDER BY AccessionNo, BookID").arg(QLatin1String(Columns)));
    sqlite3_stmt* s = q.handle();
    for (lxw_row_t row = 1; q.step(); ++row)
        for (int col = 0; col < 26; ++col) {
            switch (sqlite3_column_type(s, col)) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                worksheet_write_number(sheet, row, lxw_col_t(col), sqlite3_column_double(s, col), nullptr);
                break;
            default:
                worksheet_write_string(sheet, row, lxw_col_t(col), reinterpret_cast<const char*>(sqlite3_column_text(s, col)),
                                       nullptr);
            }
        }
    workbook_close(book);
}

// What a competent engineer writes for the same rows: every row a new copy
// under the next key, the cost as a number, the loan columns empty.
int bareImport(bare::Connection& c, const QString& path, int count, qint64 session, const QString& sessionName) {
    // The accession number's value goes beside it, read as a plain number (the
    // catalogue's numbers are digits or a letter prefix, which reads 0).
    bare::Statement insert(c, QStringLiteral("INSERT INTO Book (%1, BookID, Status, SessionID, SessionName, IssueID, Name, "
                                             "RollNo, CardID, CardNo, IssueDate, AccessionValue) "
                                             "VALUES (%2?, 'Available', ?, ?, 0, '', '', 0, 0, '', ?)")
                                  .arg(QLatin1String(Columns), QString(QStringLiteral("?, ")).repeated(25)));
    bare::Statement largest(c, QStringLiteral("SELECT max(BookID) FROM Book"));
    c.exec("BEGIN IMMEDIATE");
    largest.step();
    qint64 next = largest.int64(0) + 1;
    largest.reset();
    int stored = 0;
    bare::readRows(path, [&](int row, const std::vector<QString>& cells) {
        if (row < 2 || row > count + 1)
            return;
        const auto cell = [&](int column) { return bare::cellText(cells, column); };
        if (bare::rowIsEmpty(cells, 26))
            return;
        for (int col = 1; col <= 25; ++col) {
            if (col == 12)
                insert.bind(col, cell(col).toDouble());
            else
                insert.bind(col, cell(col));
        }
        insert.bind(26, next++);
        insert.bind(27, session);
        insert.bind(28, sessionName);
        insert.bind(29, cell(1).trimmed().toDouble());
        insert.run();
        ++stored;
    });
    c.exec("COMMIT");
    return stored;
}

// What the rows stored add up to, to see both sides stored the same.
QString digest(const bare::Connection& c) {
    bare::Statement q(c, QStringLiteral("SELECT count(*), total(Cost), total(AccessionValue), sum(length(%1)), "
                                        "count(DISTINCT Status), count(DISTINCT SessionName) FROM Book")
                             .arg(QString::fromLatin1(Columns).split(QStringLiteral(", ")).join(QStringLiteral(") + length("))));
    q.step();
    QStringList parts;
    for (int i = 0; i < 6; ++i)
        parts << q.text(i);
    return parts.join(QLatin1Char(' '));
}

}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int copies = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 3;
    QTemporaryDir dir;
    bench::openFreshDatabases(dir.path());
    db::Database& db = core::mainDb();
    const QString path = dir.filePath(QStringLiteral("books.xlsx"));
    bench::school::writeBookWorkbook(path, copies);
    const QString session = QStringLiteral("2026-27");

    // The bare program's own file: the same schema and data, its own connection.
    const QString bareFile = dir.filePath(QStringLiteral("bare.db"));
    bare::copyDatabase(db.path(), bareFile);
    bare::Connection bareDb(bareFile);
    const bare::Connection oursDigest(db.path());

    std::vector<double> ours, bareRuns;
    QString oursRows, bareRows;
    for (int i = 0; i < runs; ++i) {
        db.execute(QStringLiteral("DELETE FROM Book"));
        ours.push_back(bench::bestOf(1, [&] {
            registers::importBooks(db, wb::readActiveSheet(path), {double(copies), 1, session});
        }));
        oursRows = digest(oursDigest);
        bareDb.exec("DELETE FROM Book");
        bareRuns.push_back(bench::bestOf(1, [&] { bareImport(bareDb, path, copies, 1, session); }));
        bareRows = digest(bareDb);
    }
    bench::line("book-import", bench::median(ours), bench::median(bareRuns));
    std::printf("# %s\n", oursRows == bareRows ? "both stored the same rows" : qPrintable(QStringLiteral("ROWS DIFFER: ours %1, bare %2").arg(oursRows, bareRows)));

    // Both files now hold the same copies.
    const QString exported = dir.filePath(QStringLiteral("export.xlsx"));
    std::vector<double> oursExport, bareExport;
    for (int i = 0; i < runs; ++i) {
        oursExport.push_back(bench::bestOf(1, [&] { registers::exportBooks(db, exported, QStringLiteral("ISBN")); }));
        bareExport.push_back(bench::bestOf(1, [&] { rawExport(bareDb, dir.filePath(QStringLiteral("raw.xlsx"))); }));
    }
    bench::line("book-export", bench::median(oursExport), bench::median(bareExport));

    // A catalogue's sheet must take no more memory than about its own text.
    wb::Sheet sheet;
    const double text = double(unpackedBytes(exported)) / 1048576;
    const double peak = bench::peakGrowthMb([&] { sheet = wb::readActiveSheet(exported); });
    // The bare side is the sheet's own unpacked text: what holding it at all costs.
    bench::line("book-import-memory", peak, text, "MB", 1);
    std::printf("# %lld cells read of %d copies\n", qlonglong(sheet.cellCount()), copies);
    core::closeHandle(core::Handle::Main);
    core::closeHandle(core::Handle::CompanyList);
    sys::setProgramFolderForTesting({});
    return 0;
}
