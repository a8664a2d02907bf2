// Exports and imports 50,000 library cards and prints how long each step took.
// Run: build/bench/card_workbook_bench [cards]
#include "BenchSupport.h"
#include "BenchCards.h"
#include "core/Databases.h"
#include "members/CardWorkbook.h"
#include "platform/system/ProgramFolder.h"
#include "platform/workbook/Sheet.h"
#include "platform/workbook/WorkbookReader.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int cards = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    QTemporaryDir dir;
    bench::openFreshDatabases(dir.path());
    db::Database& db = core::mainDb();
    const QString path = dir.filePath(QStringLiteral("cards.xlsx"));
    const QDate today = QDate::currentDate();

    std::printf("%d cards\n", cards);
    bench::timed("fill the Card table", [&] { bench::fillCards(db, cards); });
    bench::timed("export to .xlsx", [&] { members::exportCards(db, path, today); });
    wb::Sheet sheet;
    bench::timed("read the .xlsx", [&] { sheet = wb::readActiveSheet(path); });
    bench::timed("import: every card updated", [&] {
        members::importCards(db, sheet, {double(cards), 0, QStringLiteral(""), today});
    });
    db.execute(QStringLiteral("DELETE FROM Card"));
    bench::timed("import: every card new", [&] {
        members::importCards(db, sheet, {double(cards), 0, QStringLiteral(""), today});
    });
    // Connections must close while the application object still exists.
    core::MainDatabase.reset();
    core::CompanyListDatabase.reset();
    sys::setProgramFolderForTesting({});
    return 0;
}
