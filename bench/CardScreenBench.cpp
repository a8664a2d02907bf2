// Opens the library card screen over many cards and prints how long the list
// takes to load, search, select and refill after a save.
// Run: QT_QPA_PLATFORM=offscreen build/bench/card_screen_bench [cards]
#include "core/Databases.h"
#include "core/MakeDatabases.h"
#include "members/CardRecord.h"
#include "members/GroupRecord.h"
#include "members/frmLibraryCard.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

void timed(const char* step, const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    std::printf("%-40s %8.3f s\n", step, double(timer.elapsed()) / 1000.0);
    std::fflush(stdout);
}

void fillCards(db::Database& db, int cards) {
    db::Transaction tx(db);
    for (int g = 1; g <= 40; ++g)
        members::addGroup(db, {0, QStringLiteral("Class %1").arg(g), 1, 2, 14, QStringLiteral(""), 0, QString()});
    for (int i = 1; i <= cards; ++i)
        db.execute(QStringLiteral("INSERT INTO Card (CardID, CardNo, GroupID, GroupName, RollNo, Name, OT11, OT13, Contact1, "
                                  "Contact2, SessionID, OD1) VALUES (?, ?, 1, 'Class 1', ?, ?, ?, 'Pune', ?, '', 0, '2027-06-30')"),
                   {i, i, QString::number(i % 60), QStringLiteral("Member number %1").arg(i), QStringLiteral("Father of %1").arg(i),
                    QStringLiteral("98%1").arg(i, 8, 10, QLatin1Char('0'))});
    tx.commit();
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int cards = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    QTemporaryDir dir;
    sys::setProgramFolderForTesting(dir.path());
    core::makeDatabases(dir.path(), QStringLiteral("bench"));
    core::OpenMainDatabase();
    ui::setResponder([](const ui::BoxRecord&) { return ui::BoxAnswer{ui::OK, QString()}; });

    std::printf("%d cards\n", cards);
    timed("fill the Card table", [&] { fillCards(core::mainDb(), cards); });
    timed("list query alone", [&] { members::listCards(core::mainDb(), {}); });
    {
        members::frmLibraryCard* screen = nullptr;
        timed("open the screen", [&] { screen = new members::frmLibraryCard; });
        screen->show();
        auto* selectAll = screen->findChild<QCheckBox*>(QStringLiteral("chkSelectAll"));
        timed("select all", [&] { selectAll->click(); });
        timed("search Name 'Member number 1'", [&] {
            screen->findChild<QLineEdit*>(QStringLiteral("txtSearch"))->setText(QStringLiteral("1"));
            screen->findChild<QPushButton*>(QStringLiteral("cmdSearch"))->click();
        });
        timed("clear the form (one fill)", [&] { screen->ClearCardForm(); });
        delete screen;
    }
    ui::setResponder({});
    core::MainDatabase.reset();
    core::CompanyListDatabase.reset();
    sys::setProgramFolderForTesting({});
    return 0;
}
