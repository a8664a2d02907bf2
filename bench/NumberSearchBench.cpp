// The periodicals' screen searched by serial number (an integer column) on a
// school's periodicals, beside a bare program. Ours is the screen's Search
// clicked with a typed digit start in its first box (the typed digits as
// index ranges of the numbers written with them, the Like deciding), timed
// from the click until the event loop is idle: the query, the list's first
// page and its paint. The bare program is a line edit and a QTreeView over a
// plain model of texts, as wide and as high as ours, filled from a second
// sqlite3 connection by a statement prepared once that reads the same page:
// the serials in those same ranges, knowing that every serial is a whole
// number, with SQLite's built-in functions and the serial's index. Figures
// are the thread's processor time (the machine is shared), each the median
// of 9 runs, ours and bare interleaved, over the starts typed (the worst
// ratio is printed).
// Run: QT_QPA_PLATFORM=offscreen build/bench/number_search_bench [periodicals]   (default 50000)
#include "BenchSupport.h"
#include "BareScreen.h"
#include "SchoolData.h"

#include "catalogue/frmMagazine.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

struct Rows : bench::PlainModel {
    void take(std::vector<QStringList> taken) {
        beginResetModel();
        rows = std::move(taken);
        endResetModel();
    }
};

// The bare screen: a box, a list, and the search its Enter runs.
struct Bare {
    QWidget window;
    QLineEdit* box = new QLineEdit(&window);
    QTreeView* view = new QTreeView(&window);
    Rows model;
    sqlite3_stmt* stmt = nullptr;

    Bare(sqlite3* db, const QTreeView& ours) {
        // Up to six digits of serials: a start p stands for p, 10p..10p+9, 100p..100p+99, ...
        const char* sql = "SELECT BookID, AccessionNo, Title, Publisher FROM Magazine WHERE +SessionID = 0 AND "
                          "(AccessionNo = ?1 OR AccessionNo BETWEEN ?1 * 10 AND ?1 * 10 + 9 "
                          "OR AccessionNo BETWEEN ?1 * 100 AND ?1 * 100 + 99 OR AccessionNo BETWEEN ?1 * 1000 AND ?1 * 1000 + 999 "
                          "OR AccessionNo BETWEEN ?1 * 10000 AND ?1 * 10000 + 9999 "
                          "OR AccessionNo BETWEEN ?1 * 100000 AND ?1 * 100000 + 99999) ORDER BY AccessionNo, BookID LIMIT 64";
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bare prepare: %s\n", sqlite3_errmsg(db));
            std::exit(2);
        }
        model.headers = {QStringLiteral("ID"), QStringLiteral("Serial"), QStringLiteral("Title"), QStringLiteral("Publisher")};
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(view, 1);
        view->setModel(&model);
        view->setRootIsDecorated(false);
        view->setUniformRowHeights(true);
        view->setFont(ours.font());
        view->setFixedSize(ours.size());
        window.show();
        bench::untilIdle();
    }
    ~Bare() { sqlite3_finalize(stmt); }

    void search() {
        std::vector<QStringList> rows;
        sqlite3_bind_int64(stmt, 1, box->text().toLongLong());
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < 4; ++c)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                         sqlite3_column_bytes(stmt, c));
            rows.push_back(row);
        }
        sqlite3_reset(stmt);
        model.take(std::move(rows));
        if (!model.rows.empty())
            view->setCurrentIndex(model.index(0, 0));
    }
};

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::setResponder([](const ui::BoxRecord&) { return ui::BoxAnswer{ui::OK, QString()}; });
    const int count = argc > 1 ? std::atoi(argv[1]) : 50000;
    QTemporaryDir dir;
    bench::openFreshDatabases(dir.path());
    core::CurrentSessionID = 0;
    db::Database& db = core::mainDb();
    {
        db::Transaction tx(db);
        const std::vector<bench::school::Copy> copies = bench::school::copies(count);
        for (const bench::school::Copy& c : copies)
            db.execute(QStringLiteral("INSERT INTO Magazine (BookID, AccessionNo, Title, Publisher, SessionID) "
                                      "VALUES (?, ?, ?, ?, 0)"),
                       {c.bookId, c.bookId, c.title, c.publisher});
        tx.commit();
    }

    sqlite3* bareDb = nullptr;
    sqlite3_open_v2(QFile::encodeName(db.path()).constData(), &bareDb, SQLITE_OPEN_READONLY, nullptr);
    {
        catalogue::frmMagazine screen;
        screen.resize(1100, 700);
        screen.show();
        bench::untilIdle();
        screen.findChild<QComboBox*>(QStringLiteral("cboSearch"))->setCurrentText(QStringLiteral("AccessionNo"));
        auto* box = screen.findChild<QLineEdit*>(QStringLiteral("txtSearch"));
        auto* search = screen.findChild<QPushButton*>(QStringLiteral("cmdSearch"));
        const auto* list = screen.findChild<QTreeView*>(QStringLiteral("LV1"));
        Bare bare(bareDb, *list);

        double worstOurs = 0, worstBare = 0, worstRatio = 0;
        QString worstStart;
        for (const char* start : {"1", "12", "123", "4", "49", "4999"}) {
            std::vector<double> ours, base;
            box->setText(QString::fromLatin1(start));
            bare.box->setText(QString::fromLatin1(start));
            bench::untilIdle();
            for (int run = 0; run < 10; ++run) {   // the first run warms up
                const double o = bench::threadCpuUntilIdleMs([&] { search->click(); });
                const double b = bench::threadCpuUntilIdleMs([&] { bare.search(); });
                if (run > 0) {
                    ours.push_back(o);
                    base.push_back(b);
                }
            }
            const int oursRows = list->model()->rowCount(), bareRows = int(bare.model.rows.size());
            if (oursRows != bareRows)
                std::printf("# start %s: ours lists %d rows, bare %d\n", start, oursRows, bareRows);
            const double o = bench::median(ours), b = bench::median(base);
            if (o / b > worstRatio) {
                worstRatio = o / b;
                worstOurs = o;
                worstBare = b;
                worstStart = QString::fromLatin1(start);
            }
        }
        std::printf("# periodicals %d, worst start \"%s\"\n", count, qPrintable(worstStart));
        bench::line("serial-search", worstOurs, worstBare);
    }
    sqlite3_close(bareDb);
    core::closeHandle(core::Handle::Main);
    ui::setResponder({});
    return 0;
}
