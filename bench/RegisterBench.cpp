// Opening the issue register, the receipt register and the member ledger over
// a school's vouchers, each as the menu opens it (the shared window shown in
// the main window's MDI area, its first list read on activation), timed until
// the event loop is idle.
//
// The bare side is the same screen as a competent engineer would write it
// (BareScreen.h), in the same MDI area: the controls our opened screen shows,
// its list a QTreeView over a plain table model of texts with the same columns,
// widths and font. A register reads the session's first and last voucher dates
// into its pickers and the first 64 vouchers of its kind in the same order. The
// ledger opens as ours does, by design of the screen: the session's range in
// its pickers and no member, so an empty list. Statements are prepared once,
// on the bare program's own connection. Each window is closed and deleted
// before the next opens; runs interleave and the lines give medians. The
// catalogue sizes are 100,000 copies with 500,000 vouchers, and 25,000 /
// 200,000 copies with the vouchers scaled alike ("-25k" / "-200k").
// Run: QT_QPA_PLATFORM=offscreen build/bench/register_bench [runs [copies ...]]
//      REGISTER_BENCH_PICTURES=dir saves a PNG of both sides of each line.
#include "BareRegister.h"
#include "BareScreen.h"
#include "BenchSupport.h"
#include "SchoolData.h"
#include "core/Globals.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "registers/RegistersScreens.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Screen {
    const char* line;
    const char* name;
    QString kind;   // the vouchers its bare lists; none for the ledger
};

// Each screen opened as the menu opens it and closed again, beside the bare one.
void openScreens(const char* size, qint64 session, int runs) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare-register"));
    db.setDatabaseName(core::mainDb().path());
    db.open();
    {
        bench::BareRegister bare(db);
        QMdiArea area;
        area.resize(1400, 900);
        area.show();
        ui::setMdiArea(&area);
        registers::registerScreens();
        const Screen screens[] = {{"issue-register-open", "frmBookIssueRegister", QStringLiteral("Issue")},
                                  {"receipt-register-open", "frmBookReceiptRegister", QStringLiteral("Receipt")},
                                  {"ledger-open", "frmLedger", QString()}};
        for (const Screen& s : screens) {
            const QString name = QLatin1String(s.name);
            // The first opening reads the file's pages in and records what the screen shows.
            ui::showScreen(name);
            bench::untilIdle();
            const bench::Shape look =
                bench::recordShape(ui::openScreen(name) ? ui::openScreen(name) : area.activeSubWindow()->widget());
            bench::closeActive(area);
            const bench::Reader read = [&](bench::PlainModel& rows, std::vector<QDate>& dates) {
                if (s.kind.isEmpty())
                    bare.range(session, dates);
                else
                    bare.open(s.kind, session, rows, dates);
            };
            std::vector<double> ours, plain;
            for (int i = 0; i < runs; ++i) {
                ours.push_back(bench::untilIdleMs([&] { ui::showScreen(name); }));
                bench::closeActive(area);
                QMdiSubWindow* sub = nullptr;
                plain.push_back(bench::untilIdleMs([&] { sub = bench::showBare(area, look, read); }));
                if (i == 0 && qEnvironmentVariableIsSet("REGISTER_BENCH_PICTURES")) {
                    const QString dir = qEnvironmentVariable("REGISTER_BENCH_PICTURES");
                    const QString line = QLatin1String(s.line) + QLatin1String(size);
                    sub->grab().save(dir + QStringLiteral("/bare-%1.png").arg(line));
                    ui::showScreen(name);
                    bench::untilIdle();
                    area.activeSubWindow()->grab().save(dir + QStringLiteral("/ours-%1.png").arg(line));
                    bench::closeActive(area);
                }
                area.setActiveSubWindow(sub);
                bench::closeActive(area);
            }
            bench::line((QByteArray(s.line) + size).constData(), bench::median(ours), bench::median(plain));
        }
        ui::setMdiArea(nullptr);
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bare-register"));
}

void measure(const char* size, int copies, int runs) {
    bench::school::Shape shape = bench::school::Shape::ofCopies(copies);
    QTemporaryDir dir;
    bench::school::makeSchool(dir.path(), shape);
    core::CurrentSessionID = shape.sessionId;
    openScreens(size, shape.sessionId, runs);
    core::closeHandle(core::Handle::Main);
    sys::setProgramFolderForTesting({});
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    ui::setResponder([](const ui::BoxRecord&) { return ui::BoxAnswer{ui::OK, QString()}; });
    if (argc > 2) {
        for (int i = 2; i < argc; ++i) {
            const int copies = QString::fromLocal8Bit(argv[i]).toInt();
            measure(("-" + QByteArray::number(copies / 1000) + "k").constData(), copies, runs);
        }
    } else {
        measure("", 100000, runs);
        measure("-25k", 25000, runs);
        measure("-200k", 200000, runs);
    }
    ui::setResponder({});
    return 0;
}
