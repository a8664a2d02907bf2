// Opening the daily screens on a school's data: the home screen, the book
// screen, the library card screen and the issue and receipt registers, each as
// the program opens it (by name, in the main window's MDI area), timed until
// the event loop is idle with the screen shown.
//
// The bare side is the same screen as a competent engineer would write it
// (BareScreen.h): a plain QWidget holding the controls our opened screen shows,
// its list a QTreeView over a plain table model of the first 64 rows in the
// same order, read (with any count, dates or branding the screen shows) by
// statements prepared once when the bare program starts, on its own connection
// to the same files. Each window is closed and deleted before the next opens.
// Runs interleave; the lines give medians.
// Run: QT_QPA_PLATFORM=offscreen build/bench/open_bench [copies ...] (default 25000)
//      add "--only=<line>" to time one line (for a profiler).
#include "BareRegister.h"
#include "BenchSupport.h"
#include "SchoolData.h"
#include "catalogue/CatalogueScreens.h"
#include "core/Globals.h"
#include "platform/db/Schema.h"
#include "members/MembersScreens.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "registers/RegistersScreens.h"
#include "shell/ShellScreens.h"

#include <QApplication>
#include <QDate>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using bench::PlainModel;

QStringList texts(QSqlQuery& q, int columns) {
    QStringList row;
    for (int c = 0; c < columns; ++c)
        row << q.value(c).toString();
    return row;
}

// The bare program's statements, prepared once when it starts.
struct BareStatements {
    QSqlQuery branding, books, cards, cardCount;
    bench::BareRegister registers;

    BareStatements(const QSqlDatabase& main, const QSqlDatabase& package)
        : branding(package), books(main), cards(main), cardCount(main), registers(main) {
        for (QSqlQuery* q : {&branding, &books, &cards, &cardCount})
            q->setForwardOnly(true);
        branding.prepare(QStringLiteral("SELECT * FROM Develop ORDER BY rowid LIMIT 1"));
        books.prepare(QStringLiteral("SELECT BookID, AccessionNo, Title, Author, Subject, Publisher, Edition, Remarks "
                                     "FROM Book WHERE SessionID = ? ORDER BY AccessionValue, Title, BookID LIMIT 64"));
        // The card screen opens on its first two search fields (card and roll
        // number) with nothing typed: the cards that have both, and their count.
        cards.prepare(QStringLiteral("SELECT CardID, CardNo, RollNo, Name, Contact1, Contact2, OT11, OT13 FROM Card "
                                     "WHERE SessionID = ? AND CardNo IS NOT NULL AND RollNo IS NOT NULL "
                                     "ORDER BY CardNo, CardID LIMIT 64"));
        cardCount.prepare(QStringLiteral(
            "SELECT count(*) FROM Card WHERE SessionID = ? AND CardNo IS NOT NULL AND RollNo IS NOT NULL"));
    }

    void page(QSqlQuery& q, PlainModel& model, int columns) {
        q.exec();
        while (q.next())
            model.rows.push_back(texts(q, columns));
        q.finish();
    }
};

struct Line {
    const char* name;
    const char* screen;
    std::function<void(BareStatements&, qint64, PlainModel&, std::vector<QDate>&)> read;
};

const Line Lines[] = {
    {"open-home", "frmHome",
     [](BareStatements& s, qint64, PlainModel&, std::vector<QDate>&) {
         s.branding.exec();
         if (s.branding.next())
             (void)s.branding.value(0);
         s.branding.finish();
     }},
    {"open-book", "frmBook",
     [](BareStatements& s, qint64 session, PlainModel& m, std::vector<QDate>&) {
         s.books.bindValue(0, session);
         s.page(s.books, m, 8);
     }},
    {"open-card", "frmLibraryCard",
     [](BareStatements& s, qint64 session, PlainModel& m, std::vector<QDate>&) {
         s.cards.bindValue(0, session);
         s.page(s.cards, m, 8);
         s.cardCount.bindValue(0, session);
         s.cardCount.exec();
         if (s.cardCount.next())
             (void)s.cardCount.value(0).toLongLong();
         s.cardCount.finish();
     }},
    {"open-issue-register", "frmBookIssueRegister",
     [](BareStatements& s, qint64 session, PlainModel& m, std::vector<QDate>& d) {
         s.registers.open(QStringLiteral("Issue"), session, m, d);
     }},
    {"open-receipt-register", "frmBookReceiptRegister",
     [](BareStatements& s, qint64 session, PlainModel& m, std::vector<QDate>& d) {
         s.registers.open(QStringLiteral("Receipt"), session, m, d);
     }},
};

// Out of line, so that a profiler can collect this opening alone: valgrind
// --tool=callgrind "--toggle-collect=(anonymous namespace)::openOurs(QString const&)"
// (a pattern such as '*openOurs*' also matches the lambda inside, which turns
// the collection off again).
[[gnu::noinline]] double openOurs(const QString& name) {
    return bench::untilIdleMs([&] { ui::showScreen(name); });
}

[[gnu::noinline]] double openBare(QMdiArea& area, const bench::Shape& look, const bench::Reader& read,
                                  QMdiSubWindow*& sub) {
    return bench::untilIdleMs([&] { sub = bench::showBare(area, look, read); });
}

using bench::closeActive;

void measure(int copies, int runs, const QString& only) {
    bench::school::Shape shape = bench::school::Shape::ofCopies(copies);
    QTemporaryDir dir;
    bench::school::makeSchool(dir.path(), shape);
    core::CurrentSessionID = shape.sessionId;
    const qint64 session = shape.sessionId;

    QSqlDatabase main = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare-main"));
    main.setDatabaseName(core::mainDb().path());
    main.open();
    QSqlDatabase package = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare-package"));
    package.setDatabaseName(sys::programFile(schema::fileName(schema::DbFile::Package)));
    package.open();
    {
        BareStatements statements(main, package);
        QMdiArea area;
        area.resize(1400, 900);
        area.show();
        ui::setMdiArea(&area);
        std::printf("# %d copies, %d cards, %d vouchers; medians of %d interleaved runs\n", shape.copies, shape.cards,
                    shape.vouchers, runs);
        for (const Line& l : Lines) {
            if (!only.isEmpty() && only != QLatin1String(l.name))
                continue;
            const QString name = QLatin1String(l.screen);
            // The first opening reads the file's pages in and records what the screen shows.
            ui::showScreen(name);
            bench::untilIdle();
            const bench::Shape look = bench::recordShape(ui::openScreen(name) ? ui::openScreen(name)
                                                                : area.activeSubWindow()->widget());
            closeActive(area);
            std::printf("# %s: %d controls, %d tabs, a list of %d columns\n", l.screen, int(look.controls.size()),
                        int(look.tabs.size()), int(look.mainHeaders.size()));
            std::vector<double> ours, bare;
            for (int i = 0; i < runs; ++i) {
                ours.push_back(openOurs(name));
                closeActive(area);
                QMdiSubWindow* sub = nullptr;
                bare.push_back(openBare(
                    area, look, [&](PlainModel& m, std::vector<QDate>& d) { l.read(statements, session, m, d); }, sub));
                if (i == 0 && qEnvironmentVariableIsSet("OPEN_BENCH_PICTURES")) {
                    const QString dir = qEnvironmentVariable("OPEN_BENCH_PICTURES");
                    sub->grab().save(dir + QStringLiteral("/bare-%1.png").arg(QLatin1String(l.name)));
                    ui::showScreen(name);
                    bench::untilIdle();
                    area.activeSubWindow()->grab().save(dir + QStringLiteral("/ours-%1.png").arg(QLatin1String(l.name)));
                    closeActive(area);
                }
                area.setActiveSubWindow(sub);
                closeActive(area);
            }
            bench::line((QByteArray(l.name) + (copies == 25000 ? "" : "-" + QByteArray::number(copies / 1000) + "k"))
                            .constData(),
                        bench::median(ours), bench::median(bare));
        }
        ui::setMdiArea(nullptr);
    }
    main.close();
    package.close();
    main = QSqlDatabase();
    package = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bare-main"));
    QSqlDatabase::removeDatabase(QStringLiteral("bare-package"));
    core::closeHandle(core::Handle::Main);
    sys::setProgramFolderForTesting({});
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::setResponder([](const ui::BoxRecord&) { return ui::BoxAnswer{ui::OK, QString()}; });
    shell::registerScreens();
    catalogue::registerScreens();
    members::registerScreens();
    registers::registerScreens();
    QString only;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--only=")))
            only = arg.mid(7);
        else
            sizes.push_back(arg.toInt());
    }
    if (sizes.empty())
        sizes.push_back(25000);
    for (int copies : sizes)
        measure(copies, only.isEmpty() ? 7 : 3, only);
    ui::setResponder({});
    return 0;
}
