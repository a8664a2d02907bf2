// The prints made from checked rows, clicked on the screens as a librarian
// clicks them: the books list's Print Sticker with 10 rows checked, and the
// card screen's Print Identity Cards and Print List with 55 cards checked,
// each from the button's click until the event loop is idle with the report
// shown. Beside each, a bare program that reads the same checked rows, by the
// keys it holds in list order, with one prepared statement and draws the same
// pages with QPdfWriter (bench/BarePages.h). The prints' fixed pauses go
// through the clock service and are not timed: the work is compared, not the
// wait. Figures are the main thread's processor time (the machine is shared),
// medians of 9 runs, ours and bare interleaved; the wall time's medians follow
// in a comment. The peak memory that one sticker print adds is printed for
// each size: it should not grow with the catalogue.
// Run: QT_QPA_PLATFORM=offscreen build/bench/checked_print_bench [copies ...]   (default 25000 100000 200000)
// With CHECKED_PRINT_PNG=FOLDER each report's pages are saved there as pictures.
#include "BarePages.h"
#include "BenchSupport.h"
#include "SchoolData.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "members/frmLibraryCard.h"
#include "platform/system/Clock.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QueryListModel.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/PrintingScreens.h"
#include "registers/frmBooksList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int Runs = 9;

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Figure {
    double cpu = 0, wall = 0, process = 0;   // the main thread's processor time, wall time, all threads'
};

// `work` until the event loop is idle again.
Figure measure(const std::function<void()>& work) {
    const double cpu = threadCpuMs(), process = bench::cpuMs();
    const double wall = bench::untilIdleMs(work);
    return {threadCpuMs() - cpu, wall, bench::cpuMs() - process};
}

// A print from a checked list, ours from its button and the bare side's.
struct Case {
    QString name;
    std::function<void()> prepare;   // the list freshly filled and the rows checked, as before a first print
    QPushButton* button;
    std::function<const report::Report*()> shown;
    QString bareSql;        // one row a key
    QVariantList keys;      // the checked rows' keys in list order
    int codeColumn = -1;    // the barcode's column in those rows
};

// Checks `rows` of a screen's list as a click on their check boxes does; their keys in list order.
QVariantList check(QTreeView* view, const std::vector<int>& rows) {
    auto* model = qobject_cast<ui::QueryListModel*>(view->model());
    QVariantList keys;
    for (const int row : rows) {
        model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
        keys << model->keyAt(row);
    }
    return keys;
}

void run(const Case& c, QMdiArea& area, const QString& bareConnection, const QString& pdf, int copies) {
    // The first print draws the pages the bare side draws again.
    c.prepare();
    measure([&] { c.button->click(); });
    const report::Report* shown = c.shown();
    if (!shown) {
        std::printf("# %s: no report showed\n", qPrintable(c.name));
        bench::closeWindows(area);
        return;
    }
    const bench::Pages pages = bench::record(*shown);
    // CHECKED_PRINT_PNG=FOLDER keeps each report's pages as pictures, to compare two builds' prints.
    const QString pictures = qEnvironmentVariable("CHECKED_PRINT_PNG");
    for (int p = 0; !pictures.isEmpty() && p < shown->pageCount(); ++p)
        shown->pageImage(p).save(QStringLiteral("%1/%2-%3-%4.png").arg(pictures, c.name).arg(copies).arg(p + 1));
    bench::closeWindows(area);
    std::vector<double> oursCpu, oursWall, oursProcess, bareCpu, bareWall, bareProcess;
    for (int i = 0; i < Runs; ++i) {
        c.prepare();
        const Figure ours = measure([&] { c.button->click(); });
        bench::closeWindows(area);
        const Figure bare = measure([&] {
            const QVector<QVariantList> rows = bench::readRows(bareConnection, c.bareSql, c.keys);
            QStringList codes;
            if (c.codeColumn >= 0)
                for (const QVariantList& row : rows)
                    codes << row.value(c.codeColumn).toString();
            bench::writeBare(pdf, pages, codes);
        });
        oursCpu.push_back(ours.cpu);
        oursWall.push_back(ours.wall);
        oursProcess.push_back(ours.process);
        bareCpu.push_back(bare.cpu);
        bareWall.push_back(bare.wall);
        bareProcess.push_back(bare.process);
    }
    bench::line(qPrintable(QStringLiteral("%1-%2").arg(c.name).arg(copies)), bench::median(oursCpu),
                bench::median(bareCpu), "ms", 1);
    std::printf("# %s-%d wall: ours=%.1fms bare=%.1fms; all threads: ours=%.1fms bare=%.1fms; %d pages\n",
                qPrintable(c.name), copies, bench::median(oursWall), bench::median(bareWall),
                bench::median(oursProcess), bench::median(bareProcess), int(pages.drawn.size()));
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.empty())
        sizes = {25000, 100000, 200000};
    printing::registerScreens();
    // The layouts the build puts beside the program, one folder up.
    sys::setInstallFolderForTesting(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    ui::setResponder([](const ui::BoxRecord& box) {
        std::printf("# box: %s\n", qPrintable(box.text.left(200)));
        std::fflush(stdout);
        return ui::BoxAnswer{ui::OK, QString()};
    });
    sys::setInstantDelaysForTesting(true);
    QMdiArea area;
    area.resize(1400, 900);
    area.show();
    ui::setMdiArea(&area);

    for (const int copies : sizes) {
        QTemporaryDir dir;
        bench::school::Shape shape = bench::school::Shape::ofCopies(copies);
        shape.vouchers = 0;   // no print here reads them
        bench::school::makeSchool(dir.path(), shape);
        core::CurrentSessionID = shape.sessionId;
        core::mainDb().execute(QStringLiteral(
            "UPDATE Company SET CompanyName = 'Riverside Public School Library', Address = '12 Mill Road,', "
            "City = 'Ashford', Phone = '0120 245 7788', Mobile = '98100 12345', Email = 'library@riverside.example'"));
        core::OpenCompanyList();
        core::OpenBarcodeDatabase();
        const QString bare = QStringLiteral("bare");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), bare);
            db.setDatabaseName(core::mainDb().path());
            db.open();
        }
        const QString pdf = dir.filePath(QStringLiteral("bare.pdf"));
        auto anyReport = [&area]() { return bench::shownReport(area); };
        auto viewerReport = []() -> const report::Report* {
            QWidget* w = ui::openScreen(QStringLiteral("frmCRViewer"));
            auto* preview = w ? w->findChild<report::ReportPreview*>() : nullptr;
            return preview ? preview->report() : nullptr;
        };

        {
            auto books = std::make_unique<registers::frmBooksList>();
            books->resize(1100, 700);
            books->show();
            books->findChild<QLineEdit*>(QStringLiteral("txtBlank"))->setText(QStringLiteral("0"));
            std::vector<int> rows;
            for (int r = 0; r < 10; ++r)
                rows.push_back(r * 6);
            QVariantList keys;
            const auto prepare = [&] {
                books->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
                bench::untilIdle();
                keys = check(books->findChild<QTreeView*>(QStringLiteral("LV1")), rows);
            };
            auto* sticker = books->findChild<QPushButton*>(QStringLiteral("cmdSticker"));
            prepare();
            std::printf("# sticker-%d peak memory added by one print: %.1f MB\n", copies,
                        bench::peakGrowthMb([&] { measure([&] { sticker->click(); }); }));
            bench::closeWindows(area);
            run({QStringLiteral("sticker"), prepare, sticker, anyReport,
                 QStringLiteral("SELECT IFNULL(NULLIF(OT14, ''), AccessionNo), AccessionNo, Title, Author, Subject, "
                                "Publisher FROM Book WHERE BookID = ?"),
                 keys, 0},
                area, bare, pdf, copies);
        }
        {
            auto cards = std::make_unique<members::frmLibraryCard>();
            cards->show();
            std::vector<int> rows;
            for (int r = 0; r < 55; ++r)
                rows.push_back(r);
            QVariantList keys;
            const auto prepare = [&] {
                cards->findChild<QPushButton*>(QStringLiteral("cmdSearch"))->click();
                bench::untilIdle();
                keys = check(cards->findChild<QTreeView*>(QStringLiteral("LV1")), rows);
            };
            prepare();
            std::printf("# identity-cards-%d peak memory added by one print: %.1f MB\n", copies,
                        bench::peakGrowthMb([&] {
                            measure([&] { cards->findChild<QPushButton*>(QStringLiteral("cmdIdentityCard"))->click(); });
                        }));
            bench::closeWindows(area);
            const QString cardSql = QStringLiteral(
                "SELECT CardNo, GroupName, RollNo, Name, OT11, OT12, OT13, OT14, OT15, Contact1, Contact2, Remarks, "
                "SessionName, OD1 FROM Card WHERE CardID = ?");
            run({QStringLiteral("identity-cards"), prepare, cards->findChild<QPushButton*>(QStringLiteral("cmdIdentityCard")),
                 viewerReport, cardSql, keys, 0},
                area, bare, pdf, copies);
            run({QStringLiteral("card-list"), prepare, cards->findChild<QPushButton*>(QStringLiteral("cmdPrintList")), anyReport,
                 cardSql, keys, -1},
                area, bare, pdf, copies);
        }
        QSqlDatabase::removeDatabase(bare);
        core::closeHandle(core::Handle::Barcode);
        core::closeHandle(core::Handle::CompanyList);
        core::closeHandle(core::Handle::Main);
    }
    ui::setMdiArea(nullptr);
    ui::setResponder({});
    sys::setProgramFolderForTesting({});
    return 0;
}
