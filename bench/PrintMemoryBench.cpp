// The long prints a librarian makes from a list screen, clicked on the real
// screen as the menu opens it: the issue register's Print over its last
// school year, and the books list's Print List over every copy. Beside each,
// a bare program that reads the same rows with one statement prepared once
// and writes them as a PDF with QPdfWriter and QPainter, page after page as
// the rows come (a page header with the columns' captions, a line a row, a
// page footer), in the same paper, fonts and columns.
//
// Each side runs in a fresh process of its own on the same school, so each
// peak is the whole process's (VmHWM):
//   -peak     the highest memory while it prints (ours: from the click until
//             the program is idle again, every page laid out and the print
//             table written; the bare: its whole run);
//   -closed   ours once the viewer is closed, the list screen still open;
//             the bare's once its writer has finished;
//   -screen-closed  ours once the list screen is closed too (beside the same bare figure).
// Then the wall time from the click until the program is idle again (ours;
// its viewer shows the first page long before) and of the whole run (bare),
// and the longest time the windows went without a repaint
// during our print ("-longest-unpainted"; what the librarian sees of a
// frozen window), beside the bare PDF writer's time, which shows nothing.
// Run: QT_QPA_PLATFORM=offscreen build/bench/print_memory_bench [copies ...]   (default 100000 200000)
//      PRINT_BENCH_CASES=issue-register-year measures that print alone.
//      PRINT_BENCH_PICTURES=<folder> leaves our viewer window and first page (PNG) and the bare PDF there.
#include "BenchSupport.h"
#include "ViewerSupport.h"
#include "SchoolData.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/db/Schema.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/PrintingScreens.h"
#include "registers/RegistersScreens.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// The last school year of the vouchers (they end in March 2026).
const QDate YearFrom(2025, 4, 1), YearTo(2026, 3, 31);

struct Column {
    const char* caption;
    int twips;
    Qt::Alignment align = Qt::AlignLeft;
};

struct Case {
    const char* name;
    const char* screen;
    std::function<void(QWidget*)> prepare;   // what the librarian did before the click
    const char* button;
    // The bare program: its statement (bound values: the session, the year's
    // first day and the day after its last), its paper and its columns.
    QString bareSql;
    bool overTheYear;   // the statement takes the year's dates after the session
    bool numbered;      // the first column prints the row's number, not the statement's first value
    bool landscape;
    const char* title;
    std::vector<Column> columns;
};

QPushButton* button(QWidget* screen, const char* name) { return screen->findChild<QPushButton*>(QLatin1String(name)); }

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"issue-register-year", "frmBookIssueRegister",
         [](QWidget* s) {
             s->findChild<QDateEdit*>(QStringLiteral("dtpFromDate"))->setDate(YearFrom);
             s->findChild<QDateEdit*>(QStringLiteral("dtpToDate"))->setDate(YearTo);
             button(s, "cmdOK")->click();
         },
         "cmdPrint",
         QStringLiteral("SELECT \"Date\", SrNo, CardNo, Name, RollNo, AccessionNo, Title, Author, Edition, \"Year\", "
                        "date(\"Date\", '+' || ON1 || ' days') FROM Voucher WHERE SessionID = ? AND TransactionType = 'Issue' "
                        "AND \"Date\" >= ? AND \"Date\" < ? ORDER BY \"Date\", SrNo, VoucherID"),
         true, false, false, "ISSUE REGISTER",
         {{"Date", 850}, {"Sr No.", 600, Qt::AlignRight}, {"Card No.", 650, Qt::AlignRight}, {"Name", 1500},
          {"Roll No.", 600}, {"Acc. No.", 750}, {"Title", 2000}, {"Author", 1300}, {"Edition", 600}, {"Year", 550},
          {"To be recd.", 850}}},
        {"books-list-all", "frmBooksList", [](QWidget* s) { button(s, "cmdOK")->click(); }, "cmdPrint",
         QStringLiteral("SELECT BookID, AccessionNo, OT13, Title, Author, Publisher, Edition, \"Year\", OT11, OT12, OT15, "
                        "OT18, Cost FROM Book WHERE SessionID = ? ORDER BY AccessionValue, BookID"),
         false, true, true, "BOOKS LIST",
         {{"S.No.", 963, Qt::AlignRight}, {"Acc. No.", 742}, {"ISBN", 1312}, {"Title", 2910}, {"Author", 1769},
          {"Publisher", 1426}, {"Edition", 570}, {"Year", 456}, {"Location", 856}, {"Topic", 970}, {"Category", 856},
          {"Call No.", 742}, {"Cost", 1009, Qt::AlignRight}}},
    };
    return all;
}

using bench::peakMb;
using bench::rssMb;

// The bare program: rows as they come from one prepared statement, drawn at once.
void printBare(const Case& c, const QString& folder, qint64 session) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
    db.setDatabaseName(folder + QLatin1Char('/') + schema::fileName(schema::DbFile::Main));
    db.open();
    QElapsedTimer clock;
    clock.start();
    int rows = 0, pages = 0;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(c.bareSql);
        q.addBindValue(session);
        if (c.overTheYear) {
            q.addBindValue(YearFrom.toString(Qt::ISODate));
            q.addBindValue(YearTo.addDays(1).toString(Qt::ISODate));
        }
        q.exec();
        QPdfWriter writer(folder + QStringLiteral("/bare-%1.pdf").arg(QLatin1String(c.name)));
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), c.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        const double scale = writer.resolution() / 1440.0;
        const QSizeF paper = c.landscape ? QSizeF(16838, 11906) : QSizeF(11906, 16838);
        const double margin = 540, rowHeight = 270, headerHeight = 1640, footerHeight = 300;
        QFont body(QStringLiteral("Liberation Sans"));
        body.setPixelSize(8 * 20);
        QFont heading = body;
        heading.setPixelSize(15 * 20);
        heading.setBold(true);
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const double bottom = paper.height() - margin - footerHeight;
        double y = bottom;   // a new page first
        const auto footer = [&] {
            painter.setFont(body);
            painter.drawText(QRectF(margin, bottom + 60, paper.width() - 2 * margin, 240), Qt::AlignCenter,
                             QStringLiteral("Page %1").arg(pages));
        };
        const int columns = int(c.columns.size());
        while (q.next()) {
            if (y + rowHeight > bottom) {
                if (pages > 0) {
                    footer();
                    writer.newPage();
                }
                ++pages;
                painter.resetTransform();
                painter.scale(scale, scale);
                painter.setFont(heading);
                painter.drawText(QRectF(margin, margin, paper.width() - 2 * margin, 380), Qt::AlignCenter,
                                 QStringLiteral("Riverside Public School Library"));
                painter.setFont(body);
                painter.drawText(QRectF(margin, margin + 950, paper.width() - 2 * margin, 320), Qt::AlignCenter,
                                 QLatin1String(c.title));
                painter.drawRect(QRectF(margin, margin + 1340, paper.width() - 2 * margin, 300));
                double x = margin;
                for (const Column& col : c.columns) {
                    painter.drawText(QRectF(x + 45, margin + 1340, col.twips - 90, 300), Qt::AlignVCenter | col.align,
                                     QLatin1String(col.caption));
                    x += col.twips;
                }
                y = margin + headerHeight;
            }
            double x = margin;
            for (int i = 0; i < columns; ++i) {
                const QString text = i == 0 && c.numbered ? QString::number(rows + 1) : q.value(i).toString();
                painter.drawText(QRectF(x + 45, y, c.columns[i].twips - 90, rowHeight),
                                 Qt::AlignVCenter | c.columns[i].align, text);
                x += c.columns[i].twips;
            }
            painter.drawLine(QPointF(margin, y + rowHeight), QPointF(paper.width() - margin, y + rowHeight));
            y += rowHeight;
            ++rows;
        }
        if (pages > 0)
            footer();
    }
    const double took = double(clock.nsecsElapsed()) / 1e6;
    malloc_trim(0);
    std::printf("bare %.1f %.1f %.1f %d %d\n", peakMb(), rssMb(), took, rows, pages);
}

struct PaintWatch : QObject {
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    int paints = 0;
    void start() {
        clock.start();
        last = 0;
        longest = 0;
        paints = 0;
    }
    void seen() {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            seen();
        }
        return false;
    }
};

const report::ReportPreview* shownPreview() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* preview = qobject_cast<report::ReportPreview*>(w); preview && preview->isVisible() && preview->report())
            return preview;
    return nullptr;
}

// Our print from the screen, in this fresh process.
void printOurs(const Case& c, const QString& folder, qint64 session) {
    QMdiArea area;
    QWidget* screen = bench::openPrintingScreen(area, folder, session, QLatin1String(c.screen));
    c.prepare(screen);
    bench::untilIdle();
    malloc_trim(0);
    const double before = rssMb();
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    watch.start();
    button(screen, c.button)->click();
    bench::untilIdle();
    watch.seen();
    const double took = double(watch.clock.nsecsElapsed()) / 1e6;
    qApp->removeEventFilter(&watch);
    const double peak = peakMb();
    const report::ReportPreview* preview = shownPreview();
    const int pages = preview ? preview->pageCount() : 0;
    if (!preview)
        std::printf("# %s: no viewer showed\n", c.name);
    const QString pictures = qEnvironmentVariable("PRINT_BENCH_PICTURES");
    if (preview && !pictures.isEmpty()) {
        const QWidget* window = preview->window();
        for (const QWidget* w = preview; w; w = w->parentWidget())
            if (qobject_cast<const QMdiSubWindow*>(w)) {
                window = w;
                break;
            }
        const_cast<QWidget*>(window)->grab().save(QStringLiteral("%1/%2-viewer.png").arg(pictures, QLatin1String(c.name)));
        preview->report()->pageImage(0).save(QStringLiteral("%1/%2-page1.png").arg(pictures, QLatin1String(c.name)));
    }
    bench::closeViewers(area, screen);
    malloc_trim(0);
    const double closed = rssMb();
    ui::closeScreen(QLatin1String(c.screen));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bench::untilIdle();
    malloc_trim(0);
    const double screenClosed = rssMb();
    std::printf("ours %.1f %.1f %.1f %.1f %.1f %lld %d %d\n", peak, closed, screenClosed, before, took,
                watch.longest, watch.paints, pages);
    std::fflush(stdout);
    std::_Exit(0);
}

QList<QByteArray> launch(const Case& c, const char* side, const QString& folder, qint64 session) {
    return bench::runFresh({QLatin1String(side), QLatin1String(c.name), folder, QString::number(session)}, side,
                           QByteArray(c.name) + ' ' + side);
}

void measure(int copies) {
    QTemporaryDir dir;
    bench::school::Shape shape = bench::school::Shape::ofCopies(copies);
    bench::school::makeSchool(dir.path(), shape);
    core::mainDb().execute(QStringLiteral("UPDATE Company SET CompanyName = 'Riverside Public School Library', "
                                          "Address = '12 Mill Road,', City = 'Ashford'"));
    core::closeHandle(core::Handle::Main);
    std::printf("# %d copies, %d cards, %d vouchers\n", shape.copies, shape.cards, shape.vouchers);
    const QStringList only = qEnvironmentVariable("PRINT_BENCH_CASES").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const Case& c : cases()) {
        if (!only.isEmpty() && !only.contains(QLatin1String(c.name)))
            continue;
        const QList<QByteArray> ours = launch(c, "ours", dir.path(), shape.sessionId);
        const QList<QByteArray> bare = launch(c, "bare", dir.path(), shape.sessionId);
        if (ours.size() < 9 || bare.size() < 6) {
            std::printf("# %s: a side did not finish\n", c.name);
            continue;
        }
        const QByteArray base = QByteArray(c.name) + '-';
        const QByteArray size = '-' + QByteArray::number(copies);
        bench::line((base + "peak" + size).constData(), ours[1].toDouble(), bare[1].toDouble(), "MB", 1);
        bench::line((base + "closed" + size).constData(), ours[2].toDouble(), bare[2].toDouble(), "MB", 1);
        bench::line((base + "screen-closed" + size).constData(), ours[3].toDouble(), bare[2].toDouble(), "MB", 1);
        // Ours until idle, every page laid out; the bare's whole PDF.
        bench::line((base + "time-until-idle" + size).constData(), ours[5].toDouble(), bare[3].toDouble(), "ms", 0);
        bench::line((base + "longest-unpainted" + size).constData(), ours[6].toDouble(), bare[3].toDouble(), "ms", 0);
        std::printf("# %s: ours %s pages (%s paints; %.1f MB before the click), bare %s rows on %s pages\n", c.name,
                    ours[8].constData(), ours[7].constData(), ours[4].toDouble(), bare[4].constData(), bare[5].constData());
        std::fflush(stdout);
        if (qEnvironmentVariableIsSet("PRINT_BENCH_PICTURES")) {
            const QString to = qEnvironmentVariable("PRINT_BENCH_PICTURES") + QStringLiteral("/%1-bare.pdf").arg(QLatin1String(c.name));
            QFile::remove(to);
            QFile::copy(dir.filePath(QStringLiteral("bare-%1.pdf").arg(QLatin1String(c.name))), to);
        }
    }
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == QLatin1String("ours") || args.value(1) == QLatin1String("bare")) {
        const Case* c = bench::named(cases(), args.value(2));
        if (!c)
            return 2;
        if (args.value(1) == QLatin1String("ours"))
            printOurs(*c, args.value(3), args.value(4).toLongLong());
        else
            printBare(*c, args.value(3), args.value(4).toLongLong());
        std::fflush(stdout);
        std::_Exit(0);
    }
    for (const int copies : bench::sizesFrom(argc, argv, {100000, 200000}))
        measure(copies);
    return 0;
}
