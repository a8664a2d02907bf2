// Importing cards from a workbook into a school that is already filled
// (bench/SchoolData: 100,000 and 200,000 copies with their cards, groups and
// vouchers), from the card screen's import pane: the path and the number of
// rows typed, "Import Data" clicked, the confirmation answered, timed until the
// event loop is idle (the list filled again). The sheet holds 40,000 new
// pupils' cards (the members after the school's) in its class groups. Beside it a bare import: the same sheet read
// with minizip and expat directly (bench/BareXlsx.h), and the same rows written
// with SQLite's C API, statements prepared once, in one transaction (groups
// found or added by name, the card number and the validity date read from
// their cells), on the bare program's own connection to its own file (a copy
// of ours: the same schema and data). After each run each side takes out the
// cards and groups it added, untimed; runs interleave (ours, bare, ours, bare
// ...), the lines give medians of wall and processor time. Then the school's
// cards exported (members::exportCards) beside libxlsxwriter writing the same
// cells from the bare file as it reads them: the thread's processor time and
// how far each side's peak resident memory rose.
// Run: QT_QPA_PLATFORM=offscreen build/bench/card_workbook_bench [copies ...]
//      (default 100000 200000; CARD_BENCH_ROWS and CARD_BENCH_RUNS change 40000 and 5;
//      CARD_BENCH_EXPORT_ONLY=1 leaves out the import)
#include "BareSqlite.h"
#include "BareXlsx.h"
#include "BareXlsxWrite.h"
#include "BenchSupport.h"
#include "SchoolData.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "members/CardWorkbook.h"
#include "members/frmLibraryCard.h"
#include "platform/system/Clock.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QDate>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>
#include <cstdio>
#include <vector>

namespace {

// What a competent engineer writes for the same rows.
int bareImport(bare::Connection& c, const QString& path, int count, const QDate& today) {
    const QString columns = QStringLiteral("CardNo, GroupID, GroupName, RollNo, Name, OT11, OT12, OT13, OT14, Contact1, "
                                           "Contact2, Remarks, OD1, SessionID, SessionName, OT15");
    bare::Statement findCard(c, QStringLiteral("SELECT 1 FROM Card WHERE CardID = ?"));
    bare::Statement findGroup(c, QStringLiteral("SELECT GroupID FROM Group1 WHERE GroupName = ? LIMIT 1"));
    bare::Statement addGroup(c, QStringLiteral("INSERT INTO Group1 (GroupID, GroupName, FinePerDay, MaxBooks, MaxDays, "
                                               "Remarks, SessionID, SessionName) VALUES (?, ?, 0, 0, 0, '', 0, '')"));
    bare::Statement insert(c, QStringLiteral("INSERT INTO Card (") + columns + QStringLiteral(", CardID) VALUES (") +
                                  QString(QStringLiteral("?, ")).repeated(16) + QStringLiteral("?)"));
    bare::Statement update(c, QStringLiteral("UPDATE Card SET ") +
                                  columns.split(QStringLiteral(", ")).join(QStringLiteral(" = ?, ")) +
                                  QStringLiteral(" = ? WHERE CardID = ?"));
    bare::Statement largest(c, QStringLiteral("SELECT max(CardID), (SELECT max(GroupID) FROM Group1) FROM Card"));
    c.exec("BEGIN IMMEDIATE");
    largest.step();
    qint64 nextCard = largest.int64(0) + 1, nextGroup = largest.int64(1) + 1;
    largest.reset();
    QHash<QString, qint64> groups;
    int stored = 0;
    bare::readRows(path, [&](int row, const std::vector<QString>& cells) {
        if (row < 2 || row > count + 1)
            return;
        const auto cell = [&](int column) { return bare::cellText(cells, column); };
        if (bare::rowIsEmpty(cells, 13))
            return;
        const qint64 key = cell(13).toLongLong();
        bool known = false;
        if (key != 0) {
            findCard.bind(1, key);
            known = findCard.step();
            findCard.reset();
        }
        const QString group = cell(4);
        auto g = groups.find(group);
        if (g == groups.end()) {
            findGroup.bind(1, group);
            qint64 id = 0;
            if (findGroup.step()) {
                id = findGroup.int64(0);
            } else {
                id = nextGroup++;
                addGroup.bind(1, id);
                addGroup.bind(2, group);
                addGroup.run();
            }
            findGroup.reset();
            g = groups.insert(group, id);
        }
        QDate valid = QDate::fromString(cell(12), QStringLiteral("dd-MM-yyyy"));
        if (!valid.isValid())
            valid = today.addDays(365);
        bare::Statement& q = known ? update : insert;
        q.bind(1, cell(1).toLongLong());
        q.bind(2, *g);
        q.bind(3, group);
        q.bind(4, cell(3));
        q.bind(5, cell(2));
        for (int i = 6; i <= 12; ++i)
            q.bind(i, cell(i - 1));
        q.bind(13, valid.toString(Qt::ISODate));
        q.bind(14, qint64(0));
        q.bind(15, QString(QLatin1String("")));
        q.bind(16, QString(QLatin1String("")));
        q.bind(17, known ? key : nextCard++);
        q.run();
        ++stored;
    });
    c.exec("COMMIT");
    return stored;
}

// The school's cards as the card export writes them, through libxlsxwriter
// alone (bench/BareXlsxWrite.h), each row as it is read: the eleven columns as
// stored, Valid Upto as "dd-MM-yyyy" (a year from today where a card has no
// date), the key.
void bareExport(const bare::Connection& c, const QString& path, const QDate& today) {
    const bare::Sheet out = bare::streamingSheet(path, 13);
    const QByteArray nextYear = today.addDays(365).toString(QStringLiteral("dd-MM-yyyy")).toLatin1();
    bare::Statement q(c, QStringLiteral("SELECT CardNo, Name, RollNo, GroupName, OT11, OT12, OT13, OT14, Contact1, "
                                        "Contact2, Remarks, OD1, CardID FROM Card ORDER BY CardNo, CardID"));
    sqlite3_stmt* s = q.handle();
    for (lxw_row_t row = 1; q.step(); ++row)
        for (int col = 0; col < 13; ++col) {
            if (col != 11) {
                bare::writeStored(out, row, col, s, col);
                continue;
            }
            // "yyyy-MM-dd" turned about into "dd-MM-yyyy".
            const auto* iso = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
            char shown[11] = {};
            if (iso && sqlite3_column_bytes(s, col) >= 10 && iso[4] == '-' && iso[7] == '-') {
                std::memcpy(shown, iso + 8, 2);
                shown[2] = '-';
                std::memcpy(shown + 3, iso + 5, 2);
                shown[5] = '-';
                std::memcpy(shown + 6, iso, 4);
            }
            worksheet_write_string(out.sheet, row, lxw_col_t(col), shown[0] ? shown : nextYear.constData(), nullptr);
        }
    workbook_close(out.book);
}

// What the cards above `from` add up to, to see both sides stored the same.
QString digest(const bare::Connection& c, qint64 from) {
    bare::Statement q(c, QStringLiteral("SELECT count(*), sum(CardNo), count(DISTINCT GroupID), sum(length(GroupName) + "
                                        "length(RollNo) + length(Name) + length(OT11) + length(OT12) + length(OT13) + "
                                        "length(OT14) + length(Contact1) + length(Contact2) + length(Remarks)), min(OD1), "
                                        "max(OD1) FROM Card WHERE CardID > ?"));
    q.bind(1, from);
    q.step();
    QStringList parts;
    for (int i = 0; i < 6; ++i)
        parts << q.text(i);
    return parts.join(QLatin1Char(' '));
}

// The largest card and group keys of a file.
std::pair<qint64, qint64> largestKeys(const bare::Connection& c) {
    bare::Statement q(c, QStringLiteral("SELECT (SELECT max(CardID) FROM Card), (SELECT max(GroupID) FROM Group1)"));
    q.step();
    return {q.int64(0), q.int64(1)};
}

// Takes out what a run added.
void takeOut(bare::Connection& c, std::pair<qint64, qint64> before) {
    c.exec(QStringLiteral("DELETE FROM Card WHERE CardID > %1; DELETE FROM Group1 WHERE GroupID > %2")
               .arg(before.first)
               .arg(before.second)
               .toUtf8()
               .constData());
}

void measure(int copies, int rows, int runs) {
    QTemporaryDir dir;
    bench::school::Shape shape = bench::school::Shape::ofCopies(copies);
    bench::school::makeSchool(dir.path(), shape);
    core::CurrentSessionID = shape.sessionId;
    const QString mainFile = core::mainDb().path();
    const QString path = dir.filePath(QStringLiteral("cards.xlsx"));
    bench::school::writeCardWorkbook(path, rows, shape.groups, shape.cards);
    const QDate today = sys::today();
    // The bare program's own file: the same schema and data, its own connection.
    const QString bareFile = dir.filePath(QStringLiteral("bare.db"));
    bare::copyDatabase(mainFile, bareFile);
    bare::Connection bareDb(bareFile);
    bare::Connection oursDb(mainFile);
    const auto before = largestKeys(oursDb);
    std::printf("# %d copies, %d cards, %d vouchers; %d rows imported\n", shape.copies, shape.cards, shape.vouchers, rows);

    members::frmLibraryCard screen;
    screen.show();
    bench::untilIdle();
    screen.findChild<QPushButton*>(QStringLiteral("cmdImport"))->click();
    screen.findChild<QLineEdit*>(QStringLiteral("txtChallanDBPath"))->setText(path);
    auto* count = screen.findChild<QLineEdit*>(QStringLiteral("txtTotalRecords"));
    auto* import = screen.findChild<QPushButton*>(QStringLiteral("cmdImportData"));
    bench::untilIdle();

    std::vector<double> oursWall, oursCpu, bareWall, bareCpu;
    QString oursRows, bareRows;
    const int importRuns = qEnvironmentVariableIsSet("CARD_BENCH_EXPORT_ONLY") ? 0 : runs;
    for (int i = 0; i < importRuns; ++i) {
        screen.findChild<QPushButton*>(QStringLiteral("cmdImport"))->click();
        count->setText(QString::number(rows));
        bench::untilIdle();
        const bench::Spent ours = bench::spentUntilIdle([&] { import->click(); });
        oursWall.push_back(ours.wall);
        oursCpu.push_back(ours.cpu);
        oursRows = digest(oursDb, before.first);
        // The screen opens the main database again: its handle is the one of now.
        core::mainDb().execute(QStringLiteral("DELETE FROM Card WHERE CardID > ?"), {before.first});
        core::mainDb().execute(QStringLiteral("DELETE FROM Group1 WHERE GroupID > ?"), {before.second});
        const bench::Spent bare = bench::spent([&] { bareImport(bareDb, path, rows, today); });
        bareWall.push_back(bare.wall);
        bareCpu.push_back(bare.cpu);
        bareRows = digest(bareDb, before.first);
        takeOut(bareDb, before);
    }
    const QByteArray size = QByteArray::number(copies);
    if (importRuns > 0) {
        bench::line(("card-import-" + size).constData(), bench::median(oursWall), bench::median(bareWall), "ms", 1);
        bench::line(("card-import-cpu-" + size).constData(), bench::median(oursCpu), bench::median(bareCpu), "ms", 1);
        std::printf("# %s\n", oursRows == bareRows ? "both stored the same rows"
                                                   : qPrintable(QStringLiteral("ROWS DIFFER: ours %1, bare %2").arg(oursRows, bareRows)));
    }

    // The school's cards exported, each side's thread time and how far its
    // peak resident memory rose, interleaved the same way.
    const QString oursFile = dir.filePath(QStringLiteral("ours-export.xlsx")), bareExported = dir.filePath(QStringLiteral("bare-export.xlsx"));
    std::vector<double> oursExportCpu, oursPeak, bareExportCpu, barePeak;
    const auto measured = [](const std::function<void()>& work, std::vector<double>& cpu, std::vector<double>& peak) {
        peak.push_back(bench::peakGrowthMb([&] {
            const double before = bench::threadCpuMs();
            work();
            cpu.push_back(bench::threadCpuMs() - before);
        }));
    };
    for (int i = 0; i < runs; ++i) {
        measured([&] { members::exportCards(core::mainDb(), oursFile, today); }, oursExportCpu, oursPeak);
        measured([&] { bareExport(bareDb, bareExported, today); }, bareExportCpu, barePeak);
    }
    bench::line(("card-export-cpu-" + size).constData(), bench::median(oursExportCpu), bench::median(bareExportCpu), "ms", 1);
    bench::line(("card-export-memory-" + size).constData(), bench::median(oursPeak), bench::median(barePeak), "MB", 1);
    std::printf("# exported %d cards, %s\n", shape.cards,
                bench::school::sameCells(oursFile, bareExported, 13) ? "the same cells" : "CELLS DIFFER");
    core::closeHandle(core::Handle::Main);
    core::closeHandle(core::Handle::CompanyList);
    sys::setProgramFolderForTesting({});
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rows = qEnvironmentVariableIsSet("CARD_BENCH_ROWS") ? qEnvironmentVariableIntValue("CARD_BENCH_ROWS") : 40000;
    const int runs = qEnvironmentVariableIsSet("CARD_BENCH_RUNS") ? std::max(1, qEnvironmentVariableIntValue("CARD_BENCH_RUNS")) : 5;
    // The confirmation is answered Yes, the count of rows fetched OK.
    ui::setResponder([](const ui::BoxRecord& box) {
        if (!box.text.contains(QLatin1String("successfully fetched")) && !box.text.contains(QLatin1String("Are you sure")))
            std::printf("# box: %s\n", qPrintable(box.text.left(200)));
        return ui::BoxAnswer{box.text.contains(QLatin1String("Are you sure")) ? ui::Yes : ui::OK, QString()};
    });
    for (const int copies : bench::sizesFrom(argc, argv, {100000, 200000}))
        measure(copies, rows, runs);
    ui::setResponder({});
    return 0;
}
