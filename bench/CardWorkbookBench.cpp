// Exports and imports 50,000 library cards and prints how long each step took.
// Run: build/bench/card_workbook_bench [cards]
#include "core/Databases.h"
#include "core/MakeDatabases.h"
#include "members/CardWorkbook.h"
#include "platform/system/ProgramFolder.h"
#include "platform/workbook/Sheet.h"
#include "platform/workbook/WorkbookReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

void timed(const char* step, const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    std::printf("%-40s %8.2f s\n", step, double(timer.elapsed()) / 1000.0);
    std::fflush(stdout);
}

void fillCards(db::Database& db, int cards) {
    db::Transaction tx(db);
    for (int g = 1; g <= 40; ++g)
        db.execute(QStringLiteral("INSERT INTO Group1 (GroupID, GroupName, FinePerDay, MaxBooks, MaxDays, Remarks, SessionID, SessionName) "
                                  "VALUES (?, ?, 1, 2, 14, '', 0, '')"),
                   {g, QStringLiteral("Class %1").arg(g)});
    for (int i = 1; i <= cards; ++i) {
        const int g = 1 + i % 40;
        db.execute(QStringLiteral("INSERT INTO Card (CardID, CardNo, GroupID, GroupName, RollNo, Name, OT11, OT12, OT13, OT14, "
                                  "Contact1, Contact2, Remarks, SessionID, SessionName, OT15, OD1) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, '', '', ?)"),
                   {i, i, g, QStringLiteral("Class %1").arg(g), QString::number(i % 60), QStringLiteral("Member number %1").arg(i),
                    QStringLiteral("Father of %1").arg(i), QStringLiteral("%1 Long Street").arg(i), QStringLiteral("Pune"),
                    QStringLiteral("Pune"), QStringLiteral("98%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral(""),
                    QStringLiteral("remarks"), QStringLiteral("2027-06-30")});
    }
    tx.commit();
}

}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int cards = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    QTemporaryDir dir;
    sys::setProgramFolderForTesting(dir.path());
    core::makeDatabases(dir.path(), QStringLiteral("bench"));
    core::OpenMainDatabase();
    db::Database& db = core::mainDb();
    const QString path = dir.filePath(QStringLiteral("cards.xlsx"));
    const QDate today = QDate::currentDate();

    std::printf("%d cards\n", cards);
    timed("fill the Card table", [&] { fillCards(db, cards); });
    timed("export to .xlsx", [&] { members::exportCards(db, path, today); });
    wb::Sheet sheet;
    timed("read the .xlsx", [&] { sheet = wb::readActiveSheet(path); });
    timed("import: every card updated", [&] {
        members::importCards(db, sheet, {double(cards), 0, QStringLiteral(""), today});
    });
    db.execute(QStringLiteral("DELETE FROM Card"));
    timed("import: every card new", [&] {
        members::importCards(db, sheet, {double(cards), 0, QStringLiteral(""), today});
    });
    // Connections must close while the application object still exists.
    core::MainDatabase.reset();
    core::CompanyListDatabase.reset();
    sys::setProgramFolderForTesting({});
    return 0;
}
