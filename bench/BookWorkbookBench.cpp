// Importing copies from a workbook into a school that is already filled
// (bench/SchoolData: 100,000 and 200,000 copies with their cards and vouchers),
// from the books list's import pane: the path and the number of rows given,
// "Import Data" clicked, the confirmation answered, timed until the event loop
// is idle (the list filled again). The sheet holds 100,000 new copies (the
// ones that follow the school's). Beside it a bare import: the same sheet read
// with minizip and expat directly (bench/BareXlsx.h), and the same rows
// written with SQLite's C API, one statement prepared once, in one
// transaction, on the bare program's own connection to its own file (a copy of
// ours: the same schema and data). After each run each side takes out the
// copies it added, untimed; runs interleave (ours, bare, ours, bare ...), the
// lines give medians of wall and processor time. Also the export of the
// school's catalogue beside libxlsxwriter writing the same cells alone from
// the bare file, each row as it is read (its constant_memory mode),
// interleaved the same way, and the memory the reading takes beside the
// sheet's own text.
// The export's lines give wall time and, beside it ("-cpu"), the thread's
// processor time, which leaves out the time other programs held the
// processor, and ("-memory") how far each side's peak resident memory rose
// above what the process held before it.
// Run: QT_QPA_PLATFORM=offscreen build/bench/book_workbook_bench [copies ...]
//      (default 100000 200000; BOOK_BENCH_ROWS and BOOK_BENCH_RUNS change 100000 and 3;
//      BOOK_BENCH_EXPORT_ONLY=1 leaves out the import and the reading)
#include "BareSqlite.h"
#include "BareXlsx.h"
#include "BareXlsxWrite.h"
#include "BenchSupport.h"
#include "SchoolData.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/workbook/Sheet.h"
#include "platform/workbook/WorkbookReader.h"
#include "registers/BookWorkbook.h"
#include "registers/RegistersScreens.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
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

// The same cells through libxlsxwriter alone (bench/BareXlsxWrite.h), read
// with one prepared statement and written as they are read.
void rawExport(const bare::Connection& c, const QString& path) {
    const bare::Sheet out = bare::streamingSheet(path, 26);
    bare::Statement q(c, QStringLiteral("SELECT %1, BookID FROM Book ORDER BY AccessionNo, BookID").arg(QLatin1String(Columns)));
    for (lxw_row_t row = 1; q.step(); ++row)
        for (int col = 0; col < 26; ++col)
            bare::writeStored(out, row, col, q.handle(), col);
    workbook_close(out.book);
}

// What a competent engineer writes for the same rows: every row a new copy
// under the next key unless a copy has its accession number, the cost as a
// number, the loan columns empty.
int bareImport(bare::Connection& c, const QString& path, int count, qint64 session, const QString& sessionName) {
    // The accession number's value goes beside it, read as a plain number (the
    // catalogue's numbers are digits or a letter prefix, which reads 0).
    bare::Statement insert(c, QStringLiteral("INSERT INTO Book (%1, BookID, Status, SessionID, SessionName, IssueID, Name, "
                                             "RollNo, CardID, CardNo, IssueDate, AccessionValue) "
                                             "VALUES (%2?, 'Available', ?, ?, 0, '', '', 0, 0, '', ?)")
                                  .arg(QLatin1String(Columns), QString(QStringLiteral("?, ")).repeated(25)));
    bare::Statement largest(c, QStringLiteral("SELECT max(BookID) FROM Book"));
    bare::Statement held(c, QStringLiteral("SELECT 1 FROM Book WHERE AccessionNo = ?"));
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
        if (!cell(1).isEmpty()) {
            held.bind(1, cell(1));
            const bool taken = held.step();
            held.reset();
            if (taken)
                return;
        }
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

// What the copies above `from` add up to, to see both sides stored the same.
QString digest(const bare::Connection& c, qint64 from) {
    bare::Statement q(c, QStringLiteral("SELECT count(*), total(Cost), total(AccessionValue), sum(length(%1)), "
                                        "count(DISTINCT Status), count(DISTINCT SessionName) FROM Book WHERE BookID > ?")
                             .arg(QString::fromLatin1(Columns).split(QStringLiteral(", ")).join(QStringLiteral(") + length("))));
    q.bind(1, from);
    q.step();
    QStringList parts;
    for (int i = 0; i < 6; ++i)
        parts << q.text(i);
    return parts.join(QLatin1Char(' '));
}

qint64 largestCopy(const bare::Connection& c) {
    bare::Statement q(c, QStringLiteral("SELECT max(BookID) FROM Book"));
    q.step();
    return q.int64(0);
}

void measureImport(const QByteArray& size, const QString& folder, int rows, int runs, const bench::school::Shape& shape,
                   const bare::Connection& oursDb, bare::Connection& bareDb, qint64 before) {
    const QString path = folder + QStringLiteral("/books.xlsx");
    bench::school::writeBookWorkbook(path, rows, QStringLiteral("ISBN"), shape.copies);
    QWidget* screen = ui::showScreen(QStringLiteral("frmBooksList"));
    bench::untilIdle();
    auto* import = screen->findChild<QPushButton*>(QStringLiteral("cmdImportData"));
    auto* count = screen->findChild<QLineEdit*>(QStringLiteral("txtTotalRecords"));
    screen->findChild<QLineEdit*>(QStringLiteral("txtChallanDBPath"))->setText(path);

    std::vector<double> oursWall, oursCpu, bareWall, bareCpu;
    QString oursRows, bareRows;
    for (int i = 0; i < runs; ++i) {
        screen->findChild<QPushButton*>(QStringLiteral("cmdImport"))->click();
        count->setText(QString::number(rows));
        bench::untilIdle();
        const bench::Spent ours = bench::spentUntilIdle([&] { import->click(); });
        oursWall.push_back(ours.wall);
        oursCpu.push_back(ours.cpu);
        oursRows = digest(oursDb, before);
        // The screen may open the main database again: its handle is the one of now.
        core::mainDb().execute(QStringLiteral("DELETE FROM Book WHERE BookID > ?"), {before});
        const bench::Spent bare = bench::spent([&] { bareImport(bareDb, path, rows, shape.sessionId, core::CurrentSessionName); });
        bareWall.push_back(bare.wall);
        bareCpu.push_back(bare.cpu);
        bareRows = digest(bareDb, before);
        bareDb.exec(QStringLiteral("DELETE FROM Book WHERE BookID > %1").arg(before).toUtf8().constData());
    }
    ui::closeScreen(QStringLiteral("frmBooksList"));
    bench::untilIdle();
    std::printf("# %d rows imported\n", rows);
    bench::line(("book-import-" + size).constData(), bench::median(oursWall), bench::median(bareWall), "ms", 1);
    bench::line(("book-import-cpu-" + size).constData(), bench::median(oursCpu), bench::median(bareCpu), "ms", 1);
    std::printf("# %s\n", oursRows == bareRows ? "both stored the same rows"
                                               : qPrintable(QStringLiteral("ROWS DIFFER: ours %1, bare %2").arg(oursRows, bareRows)));
}

void measure(int copies, int rows, int runs) {
    QTemporaryDir dir;
    bench::school::Shape shape = bench::school::Shape::ofCopies(copies);
    bench::school::makeSchool(dir.path(), shape);
    core::CurrentSessionID = shape.sessionId;
    core::CurrentSessionName = QStringLiteral("2026-27");
    const QString mainFile = core::mainDb().path();
    // The bare program's own file: the same schema and data, its own connection.
    const QString bareFile = dir.filePath(QStringLiteral("bare.db"));
    bare::copyDatabase(mainFile, bareFile);
    bare::Connection bareDb(bareFile);
    const bare::Connection oursDb(mainFile);
    const qint64 before = largestCopy(oursDb);
    std::printf("# %d copies, %d cards, %d vouchers\n", shape.copies, shape.cards, shape.vouchers);

    const QByteArray size = QByteArray::number(copies);
    if (!qEnvironmentVariableIsSet("BOOK_BENCH_EXPORT_ONLY"))
        measureImport(size, dir.path(), rows, runs, shape, oursDb, bareDb, before);

    // Both files hold the school's copies.
    const QString exported = dir.filePath(QStringLiteral("export.xlsx"));
    std::vector<double> oursWall, oursCpu, oursPeak, bareWall, bareCpu, barePeak;
    const auto timed = [](const std::function<void()>& work, std::vector<double>& wall, std::vector<double>& cpu,
                          std::vector<double>& peak) {
        QElapsedTimer timer;
        peak.push_back(bench::peakGrowthMb([&] {
            timer.start();
            const double before = bench::threadCpuMs();
            work();
            cpu.push_back(bench::threadCpuMs() - before);
            wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        }));
    };
    for (int i = 0; i < runs; ++i) {
        timed([&] { registers::exportBooks(core::mainDb(), exported, QStringLiteral("ISBN")); }, oursWall, oursCpu, oursPeak);
        timed([&] { rawExport(bareDb, dir.filePath(QStringLiteral("raw.xlsx"))); }, bareWall, bareCpu, barePeak);
    }
    bench::line(("book-export-" + size).constData(), bench::median(oursWall), bench::median(bareWall), "ms", 1);
    bench::line(("book-export-cpu-" + size).constData(), bench::median(oursCpu), bench::median(bareCpu), "ms", 1);
    // What the export holds at its peak above what the process held before it.
    bench::line(("book-export-memory-" + size).constData(), bench::median(oursPeak), bench::median(barePeak), "MB", 1);
    std::printf("# exported %.1f MB of XML (%.1f MB the file), %s\n", double(unpackedBytes(exported)) / 1048576,
                double(QFileInfo(exported).size()) / 1048576,
                bench::school::sameCells(exported, dir.filePath(QStringLiteral("raw.xlsx")), 26) ? "the same cells"
                                                                                              : "CELLS DIFFER");

    if (!qEnvironmentVariableIsSet("BOOK_BENCH_EXPORT_ONLY")) {
        // A catalogue's sheet must take no more memory than about its own text.
        wb::Sheet sheet;
        const double text = double(unpackedBytes(exported)) / 1048576;
        const double peak = bench::peakGrowthMb([&] { sheet = wb::readActiveSheet(exported); });
        // The bare side is the sheet's own unpacked text: what holding it at all costs.
        bench::line(("book-import-memory-" + size).constData(), peak, text, "MB", 1);
        std::printf("# %lld cells read of %d copies\n", qlonglong(sheet.cellCount()), copies);
    }
    core::closeHandle(core::Handle::Main);
    core::closeHandle(core::Handle::CompanyList);
    sys::setProgramFolderForTesting({});
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rows = qEnvironmentVariableIsSet("BOOK_BENCH_ROWS") ? qEnvironmentVariableIntValue("BOOK_BENCH_ROWS") : 100000;
    const int runs = qEnvironmentVariableIsSet("BOOK_BENCH_RUNS") ? std::max(1, qEnvironmentVariableIntValue("BOOK_BENCH_RUNS")) : 3;
    registers::registerScreens();
    // The confirmation is answered Yes, the count of rows fetched OK.
    ui::setResponder([](const ui::BoxRecord& box) {
        const bool asked = box.text.contains(QLatin1String("Are you sure"));
        if (!asked && !box.text.contains(QLatin1String("successfully fetched")))
            std::printf("# box: %s\n", qPrintable(box.text.left(200)));
        return ui::BoxAnswer{asked ? ui::Yes : ui::OK, QString()};
    });
    for (const int copies : bench::sizesFrom(argc, argv, {100000, 200000}))
        measure(copies, rows, runs);
    ui::setResponder({});
    return 0;
}
