// Exports and imports 50,000 book copies: the export beside libxlsxwriter
// writing the same 26 x 50,000 cells alone, the import beside reading the
// sheet alone, measured in the same run.
// Run: build/bench/book_workbook_bench [copies]
#include "BenchSupport.h"
#include "core/Databases.h"
#include "platform/system/ProgramFolder.h"
#include "platform/workbook/Sheet.h"
#include "platform/workbook/WorkbookReader.h"
#include "registers/BookWorkbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <unzip.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <functional>

namespace {
double timed(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

void fillBooks(db::Database& db, int count) {
    db::Transaction tx(db);
    QSqlQuery q(db.connection());
    q.prepare(QStringLiteral("INSERT INTO Book (BookID, AccessionNo, Title, Author, Subject, Publisher, Edition, \"Year\", "
                             "Pages, Vol, Source, BillNo, Cost, Class, BookNo, WithdrawlNo, Remarks, OT11, OT12, OT13, "
                             "OT14, \"Date\", OT15, OT16, OT17, OT18, Status, SessionID) VALUES (?, ?, ?, 'An Author', "
                             "'Science', 'Lake Press', '2nd', '2020', '300', '1', 'Gift', 'B-1', ?, 'X', 'BN', '', '', "
                             "'Shelf A', 'Topic', ?, ?, '01-04-2020', 'General', 'Science', 'Lakeside', ?, 'Available', 1)"));
    for (int i = 1; i <= count; ++i) {
        int k = 0;
        for (const QVariant& v : QVariantList{i, QString::number(i), QStringLiteral("Title of book %1").arg(i),
                                              100.0 + i % 400, QStringLiteral("978-%1").arg(i),
                                              QStringLiteral("BC%1").arg(i), QStringLiteral("C-%1").arg(i)})
            q.bindValue(k++, v);
        q.exec();
    }
    tx.commit();
}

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

// The same cells through libxlsxwriter alone: strings, and numbers where the copy has them.
void rawWrite(const QString& path, int count) {
    lxw_workbook* book = workbook_new(path.toLocal8Bit().constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    for (int c = 0; c < 26; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), "Header", nullptr);
    for (int i = 1; i <= count; ++i) {
        const QByteArray acc = QByteArray::number(i), title = "Title of book " + acc, isbn = "978-" + acc,
                         bc = "BC" + acc, call = "C-" + acc;
        const char* texts[] = {acc.constData(), title.constData(), "An Author", "Science", "Lake Press", "2nd", "2020",
                               "300", "1", "Gift", "B-1", nullptr, "X", "BN", "", "", "Shelf A", "Topic",
                               isbn.constData(), bc.constData(), "01-04-2020", "General", "Science", "Lakeside",
                               call.constData(), nullptr};
        for (int c = 0; c < 26; ++c) {
            if (c == 11)
                worksheet_write_number(sheet, lxw_row_t(i), lxw_col_t(c), 100.0 + i % 400, nullptr);
            else if (c == 25)
                worksheet_write_number(sheet, lxw_row_t(i), lxw_col_t(c), i, nullptr);
            else
                worksheet_write_string(sheet, lxw_row_t(i), lxw_col_t(c), texts[c], nullptr);
        }
    }
    workbook_close(book);
}
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int copies = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    QTemporaryDir dir;
    bench::openFreshDatabases(dir.path());
    db::Database& db = core::mainDb();
    fillBooks(db, copies);
    const QString ours = dir.filePath(QStringLiteral("books.xlsx"));
    const QString bare = dir.filePath(QStringLiteral("raw.xlsx"));

    const double rawMs = timed([&] { rawWrite(bare, copies); });
    const double exportMs = timed([&] { registers::exportBooks(db, ours, QStringLiteral("ISBN")); });
    std::printf("book-export ours=%.2fms bare=%.2fms ratio=%.2f\n", exportMs, rawMs, exportMs / rawMs);

    wb::Sheet sheet;
    // A catalogue's sheet must take no more memory than about its own text.
    const double text = double(unpackedBytes(ours)) / 1048576;
    const double peak = bench::peakGrowthMb([&] { sheet = wb::readActiveSheet(ours); });
    std::printf("book-import-memory peak=%.1fMB text=%.1fMB ratio=%.2f (%lld cells read of %d copies)\n", peak, text,
                peak / text, qlonglong(sheet.cellCount()), copies);
    sheet = wb::Sheet();
    const double readMs = timed([&] { sheet = wb::readActiveSheet(ours); });
    const double importMs = timed([&] {
        sheet = wb::readActiveSheet(ours);
        registers::importBooks(db, sheet, {double(copies), 1, QStringLiteral("2026-27")});
    });
    std::printf("book-import ours=%.2fms bare=%.2fms ratio=%.2f (bare: reading the sheet alone; every copy updated)\n",
                importMs, readMs, importMs / readMs);
    db.execute(QStringLiteral("DELETE FROM Book"));
    const double newMs = timed([&] {
        sheet = wb::readActiveSheet(ours);
        registers::importBooks(db, sheet, {double(copies), 1, QStringLiteral("2026-27")});
    });
    std::printf("book-import-new ours=%.2fms bare=%.2fms ratio=%.2f (every copy new)\n", newMs, readMs, newMs / readMs);
    core::MainDatabase.reset();
    core::CompanyListDatabase.reset();
    sys::setProgramFolderForTesting({});
    return 0;
}
