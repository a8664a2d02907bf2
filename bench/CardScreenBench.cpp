// Opens the library card screen on a school's cards and searches its list by
// a name's start, beside a bare screen: a QTableView over a QSqlQueryModel
// with the same rows in the same order and a label with their count, on a
// second connection to the same file. Each step is timed until the event loop
// is idle; medians of 7, ours and bare interleaved.
// Run: QT_QPA_PLATFORM=offscreen build/bench/card_screen_bench [cards]
#include "BenchSupport.h"
#include "SchoolData.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "members/frmLibraryCard.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

// Seven runs give each median a single middle sample; every run times our screen first and then
// the bare one.
constexpr int Runs = 7;
// Both searches match this as a name prefix: the bare side binds it with a trailing '%' for LIKE.
const QString Start = QStringLiteral("Kav");

// The bare card screen: a search box, the list and its count.
struct BareCards {
    QWidget window;
    QLineEdit* box = new QLineEdit(&window);
    QTableView* view = new QTableView(&window);
    QLabel* count = new QLabel(&window);
    QSqlQueryModel model;
    QSqlDatabase db;
    // Prepared once in the constructor and run again by each call to list, so the count costs no
    // new prepare per search.
    QSqlQuery total;

    // Order matters: total must be prepared before the first list call, and the window is shown
    // last, so the timed open covers the first fill and the first paint.
    BareCards(const QSqlDatabase& connection, qint64 session) : db(connection), total(connection) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(view);
        layout->addWidget(count);
        view->setModel(&model);
        total.prepare(QStringLiteral("SELECT count(*) FROM Card WHERE SessionID = ? AND Name LIKE ?"));
        // An empty start binds just '%', so the first fill lists every card of the session,
        // ordered by CardNo.
        list(session, QString(), QStringLiteral("CardNo"));
        window.resize(1000, 650);
        window.show();
    }

    void list(qint64 session, const QString& start, const QString& order) {
        QSqlQuery q(db);
        // Column names cannot be bound, so the order is pasted into the text; CardID breaks ties,
        // keeping cards with equal names in a fixed order to match our screen.
        q.prepare(QStringLiteral("SELECT CardID, CardNo, RollNo, Name, Contact1, Contact2, OT11, OT13 FROM Card "
                                 "WHERE SessionID = ? AND Name LIKE ? ORDER BY %1, CardID").arg(order));
        q.addBindValue(session);
        q.addBindValue(start + QLatin1Char('%'));
        q.exec();
        // The model takes the executed query and fetches its rows for the view itself.
        model.setQuery(std::move(q));
        total.addBindValue(session);
        total.addBindValue(start + QLatin1Char('%'));
        total.exec();
        // If the count query returns no row, the label shows only its caption.
        count->setText(QStringLiteral("Total No. of Records = ") + (total.next() ? total.value(0).toString() : QString()));
    }
};

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::school::Shape shape;
    shape.copies = 2000;
    shape.vouchers = 0;
    // A first argument that is not a number gives zero cards.
    shape.cards = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    QTemporaryDir dir;
    bench::school::makeSchool(dir.path(), shape);
    core::CurrentSessionID = shape.sessionId;
    // Every message box is answered OK at once, so no dialog waits during a timed step.
    ui::setResponder([](const ui::BoxRecord&) { return ui::BoxAnswer{ui::OK, QString()}; });
    // A second, named connection, so the bare screen does not share our program's handle to the
    // same file.
    QSqlDatabase bareDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
    bareDb.setDatabaseName(core::mainDb().path());
    bareDb.open();

    std::vector<double> oursOpen, bareOpen, oursSearch, bareSearch;
    QString oursCount, bareCount;
    for (int run = 0; run < Runs; ++run) {
        std::unique_ptr<members::frmLibraryCard> screen;
        oursOpen.push_back(bench::untilIdleMs([&] {
            screen = std::make_unique<members::frmLibraryCard>();
            screen->show();
        }));
        // The search field and text are set before the clock starts; only the click is timed.
        screen->findChild<QComboBox*>(QStringLiteral("cboSearch"))->setCurrentText(QStringLiteral("Name"));
        screen->findChild<QLineEdit*>(QStringLiteral("txtSearch"))->setText(Start);
        auto* search = screen->findChild<QPushButton*>(QStringLiteral("cmdSearch"));
        oursSearch.push_back(bench::untilIdleMs([&] { search->click(); }));
        // Each run overwrites the count, so the printed counts come from the last run.
        oursCount = screen->findChild<QLabel*>(QStringLiteral("lblV1"))->text();
        // Our screen is destroyed before the bare one opens, so the two windows are never timed
        // together.
        screen.reset();

        std::unique_ptr<BareCards> bare;
        bareOpen.push_back(bench::untilIdleMs([&] { bare = std::make_unique<BareCards>(bareDb, shape.sessionId); }));
        bare->box->setText(Start);
        bareSearch.push_back(bench::untilIdleMs([&] { bare->list(shape.sessionId, Start, QStringLiteral("Name")); }));
        bareCount = bare->count->text();
    }
    std::printf("# %d cards in %d groups; search by Name \"%s\": ours \"%s\", bare \"%s\"\n", shape.cards, shape.groups,
                qPrintable(Start), qPrintable(oursCount), qPrintable(bareCount));
    bench::line("card-screen-open", bench::median(oursOpen), bench::median(bareOpen));
    bench::line("card-screen-search", bench::median(oursSearch), bench::median(bareSearch));
    ui::setResponder({});
    // Handles are closed before the temporary folder is removed at the end of main.
    core::closeHandle(core::Handle::Main);
    core::closeHandle(core::Handle::CompanyList);
    sys::setProgramFolderForTesting({});
    return 0;
}
