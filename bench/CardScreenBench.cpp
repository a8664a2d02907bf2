// Opens the library card screen over many cards and prints how long the list
// takes to load, search, select and refill after a save.
// Run: QT_QPA_PLATFORM=offscreen build/bench/card_screen_bench [cards]
#include "BenchSupport.h"
#include "BenchCards.h"
#include "core/Databases.h"
#include "members/CardRecord.h"
#include "members/frmLibraryCard.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int cards = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    QTemporaryDir dir;
    bench::openFreshDatabases(dir.path());
    ui::setResponder([](const ui::BoxRecord&) { return ui::BoxAnswer{ui::OK, QString()}; });

    std::printf("%d cards\n", cards);
    bench::timed("fill the Card table", [&] { bench::fillCards(core::mainDb(), cards); });
    bench::timed("list query alone", [&] { members::listCards(core::mainDb(), {}); });
    {
        members::frmLibraryCard* screen = nullptr;
        bench::timed("open the screen", [&] { screen = new members::frmLibraryCard; });
        screen->show();
        auto* selectAll = screen->findChild<QCheckBox*>(QStringLiteral("chkSelectAll"));
        bench::timed("select all", [&] { selectAll->click(); });
        bench::timed("search Name 'Member number 1'", [&] {
            screen->findChild<QComboBox*>(QStringLiteral("cboSearch"))->setCurrentText(QStringLiteral("Name"));
            screen->findChild<QLineEdit*>(QStringLiteral("txtSearch"))->setText(QStringLiteral("Member number 1"));
            screen->findChild<QPushButton*>(QStringLiteral("cmdSearch"))->click();
        });
        bench::timed("clear the form (one fill)", [&] { screen->ClearCardForm(); });
        delete screen;
    }
    ui::setResponder({});
    core::closeHandle(core::Handle::Main);
    core::closeHandle(core::Handle::CompanyList);
    sys::setProgramFolderForTesting({});
    return 0;
}
