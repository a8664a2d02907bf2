// The issue register of the last school year, printed from the real screen
// as the menu opens it, until its viewer has painted its first page; beside
// a bare program that reads the same vouchers with one statement prepared
// once (every row: the page count needs them) and paints page one of the
// same paper, fonts and columns into a window of the viewer's size and zoom.
//
// Each run of each side is a fresh process on the same school, the sides
// taking turns; the figures are the medians of the runs: the main thread's
// processor time (the machine is shared) and the wall time, from the click
// (ours) or the statement's preparing (the bare) to the end of the first
// paint of the page. Ours then goes on laying out the rest while the window
// is shown: the pages known at the first paint, and the wall time until
// every page is laid out, are printed as comments.
// Run: QT_QPA_PLATFORM=offscreen build/bench/register_preview_bench [copies ...]   (default 100000 200000)
//      REGISTER_BENCH_RUNS=<n> runs of each side (default 5);
//      REGISTER_BENCH_PICTURES=<folder> leaves both windows there as PNG;
//      REGISTER_BENCH_SCHOOLS=<folder> keeps each school made there (<folder>/<copies>)
//      and uses it again; `register_preview_bench ours|bare <school> <session>`
//      runs one side once (for a profiler).
#include "BenchSupport.h"
#include "ViewerSupport.h"
#include "SchoolData.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/db/Schema.h"
#include "platform/report/PageView.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/BuiltInLayouts.h"
#include "printing/PrintingScreens.h"
#include "registers/RegistersScreens.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The last school year of the vouchers (they end in March 2026).
const QDate YearFrom(2025, 4, 1), YearTo(2026, 3, 31);
const char* const LibraryName = "Riverside Public School Library";

// Notes the end of the first paint of `watched` that drew a page: the first
// event of any kind after it (or the caller, when none comes).
struct FirstPaint : QObject {
    QPointer<QWidget> watched;
    std::function<bool()> drawsPage;
    bool painted = false, stamped = false;
    double cpu = 0, wall = 0;
    QElapsedTimer clock;
    double cpuAtStart = 0;
    void start() {
        cpuAtStart = bench::threadCpuMs();
        clock.start();
    }
    void stamp() {
        if (stamped)
            return;
        stamped = true;
        cpu = bench::threadCpuMs() - cpuAtStart;
        wall = double(clock.nsecsElapsed()) / 1e6;
    }
    bool eventFilter(QObject* object, QEvent* event) override {
        if (painted) {
            stamp();
        } else if (event->type() == QEvent::Paint && watched && object == watched && drawsPage()) {
            painted = true;
        }
        return false;
    }
    void waitForIt() {
        while (!painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        stamp();
    }
};

void savePng(QWidget* window, const char* side) {
    const QString folder = qEnvironmentVariable("REGISTER_BENCH_PICTURES");
    if (!folder.isEmpty())
        window->grab().save(QStringLiteral("%1/register-%2.png").arg(folder, QLatin1String(side)));
}

report::ReportPreview* shownPreview() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* preview = qobject_cast<report::ReportPreview*>(w); preview && preview->isVisible() && preview->report())
            return preview;
    return nullptr;
}

// Ours: the issue register's screen, the year's dates and OK, then Print.
void runOurs(const QString& folder, qint64 session) {
    QMdiArea area;
    QWidget* screen = bench::openPrintingScreen(area, folder, session, QStringLiteral("frmBookIssueRegister"));
    screen->findChild<QDateEdit*>(QStringLiteral("dtpFromDate"))->setDate(YearFrom);
    screen->findChild<QDateEdit*>(QStringLiteral("dtpToDate"))->setDate(YearTo);
    screen->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    bench::untilIdle();

    FirstPaint first;
    report::ReportPreview* preview = nullptr;
    first.drawsPage = [&] {
        // The viewer is made by the click; its pages are watched once it shows one.
        preview = shownPreview();
        return preview != nullptr;
    };
    struct Finder : QObject {
        FirstPaint* first;
        bool eventFilter(QObject* object, QEvent* event) override {
            if (event->type() == QEvent::Paint && !first->watched) {
                auto* w = qobject_cast<QWidget*>(object);
                auto* view = w ? qobject_cast<report::PageView*>(w->parentWidget()) : nullptr;
                if (view && w == view->viewport())
                    first->watched = w;
            }
            return false;
        }
    } finder;
    finder.first = &first;
    qApp->installEventFilter(&first);
    qApp->installEventFilter(&finder);   // sees each event first
    first.start();
    screen->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->click();
    first.waitForIt();
    qApp->removeEventFilter(&finder);
    qApp->removeEventFilter(&first);
    if (!preview) {
        std::printf("# no viewer showed\n");
        std::_Exit(1);
    }
    const int known = preview->pagesLaidOut();
    const bool whole = preview->report()->isLaidOut();
    // The rest is laid out while the window is shown, between events.
    while (!preview->report()->isLaidOut())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    const double allWall = double(first.clock.nsecsElapsed()) / 1e6;
    bench::untilIdle();
    for (QWidget* w = preview; w; w = w->parentWidget())
        if (qobject_cast<QMdiSubWindow*>(w)) {
            savePng(w, "ours");
            break;
        }
    std::printf("ours %.2f %.2f %d %d %d %.1f\n", first.cpu, first.wall, known, int(whole), preview->pageCount(), allWall);
    std::fflush(stdout);
    std::_Exit(0);
}

// The bare viewer: page one of the rows read, at the viewer's zoom.
class BarePage : public QWidget {
public:
    struct Cell {
        QRectF rect;
        Qt::Alignment align;
        bool wraps;
    };
    const report::Layout* layout = nullptr;
    std::vector<Cell> cells;
    std::vector<QStringList> rows;
    QString title;
    double scale = 1;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::gray);
        const QSizeF paper = layout->pageSize * scale;
        const double border = 20;
        p.translate(border, border);
        p.fillRect(QRectF(QPointF(0, 0), paper), Qt::white);
        p.scale(scale, scale);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.translate(layout->marginLeft, layout->marginTop);
        const double width = layout->bodyWidth();
        auto font = [](double points, bool bold) {
            QFont f(QStringLiteral("Liberation Sans"));
            f.setPixelSize(int(std::lround(points * 20)));
            f.setBold(bold);
            f.setHintingPreference(QFont::PreferNoHinting);
            return f;
        };
        const QFont body = font(8, false), heading = font(8, true);
        p.setFont(font(16, true));
        p.drawText(QRectF(0, 0, width, 380), Qt::AlignCenter, QLatin1String(LibraryName));
        p.setFont(font(9, false));
        p.drawText(QRectF(0, 380, width, 260), Qt::AlignCenter, QStringLiteral("12 Mill Road, Ashford"));
        p.setPen(QPen(Qt::black, 20));
        p.drawLine(QPointF(0, 920), QPointF(width, 920));
        p.setFont(font(11, true));
        p.drawText(QRectF(0, 960, width, 320), Qt::AlignCenter, title);
        p.setPen(QPen(Qt::black, 15));
        p.setBrush(QColor(0xe8, 0xe8, 0xe8));
        p.drawRect(QRectF(0, 1340, width, 300));
        p.setBrush(Qt::NoBrush);
        p.setFont(heading);
        static const char* const captions[] = {"Date", "Sr No.", "Card No.", "Acc No.", "Name", "Roll No.", "Title",
                                               "Author", "Subject", "Publisher", "Edition", "Year", "To be recd."};
        for (size_t i = 0; i < cells.size(); ++i)
            p.drawText(cells[i].rect.translated(0, 1340).adjusted(0, 0, 0, 30), cells[i].align, QLatin1String(captions[i]));
        // The rows that fit above the footer, each as tall as its most lines.
        const double bottom = layout->pageSize.height() - layout->marginTop - layout->marginBottom - 300;
        const QFontMetricsF metrics(body);
        p.setFont(body);
        double y = 1640;
        for (const QStringList& row : rows) {
            double lines = 1;
            for (size_t i = 0; i < cells.size(); ++i)
                if (cells[i].wraps && metrics.horizontalAdvance(row[int(i)]) > cells[i].rect.width())
                    lines = std::max(lines, std::round(metrics.boundingRect(QRectF(0, 0, cells[i].rect.width(), 1e6),
                                                                           Qt::TextWordWrap, row[int(i)]).height() /
                                                       metrics.lineSpacing()));
            const double height = 270 + (lines - 1) * metrics.lineSpacing();
            if (y + height > bottom)
                break;
            p.setPen(Qt::black);
            for (size_t i = 0; i < cells.size(); ++i) {
                QRectF cell = cells[i].rect.translated(0, y);
                if (cells[i].wraps && lines > 1) {
                    cell.setHeight(height);
                    p.drawText(cell.adjusted(0, (270 - metrics.height()) / 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                               row[int(i)]);
                } else {
                    p.drawText(cell, cells[i].align, row[int(i)]);
                }
            }
            p.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 5));
            p.drawLine(QPointF(0, y + height), QPointF(width, y + height));
            y += height;
        }
        p.setPen(QPen(Qt::black, 10));
        p.drawLine(QPointF(0, bottom + 20), QPointF(width, bottom + 20));
        p.setPen(Qt::black);
        // A row a line: the count a bare program would print.
        const int perPage = int((bottom - 1640) / 270);
        p.drawText(QRectF(0, bottom + 60, width, 240), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Page 1 of %1").arg((int(rows.size()) + perPage - 1) / perPage));
    }
};

void runBare(const QString& folder, qint64 session) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
    db.setDatabaseName(folder + QLatin1Char('/') + schema::fileName(schema::DbFile::Main));
    db.open();
    // The paper and the columns' places, worked out before the clock starts.
    const report::Layout layout = printing::builtInLayout(QStringLiteral("crtBookReceiptRegister"));
    BarePage page;
    page.layout = &layout;
    for (const report::ReportObject& o : layout.sectionOfKind(report::SectionKind::Detail)->objects)
        if (o.kind == report::ObjectKind::Field)
            page.cells.push_back({o.rect, o.align, o.grow});
    page.resize(1000, 720);
    page.scale = page.logicalDpiY() / 1440.0 * 1.15;

    FirstPaint first;
    first.watched = &page;
    first.drawsPage = [] { return true; };
    qApp->installEventFilter(&first);
    first.start();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT \"Date\", SrNo, CardNo, AccessionNo, Name, RollNo, Title, Author, Subject, "
                             "Publisher, Edition, \"Year\", date(\"Date\", '+' || ON1 || ' days') FROM Voucher "
                             "WHERE SessionID = ? AND TransactionType = 'Issue' AND \"Date\" >= ? AND \"Date\" < ? "
                             "ORDER BY \"Date\", SrNo, VoucherID"));
    q.addBindValue(session);
    q.addBindValue(YearFrom.toString(Qt::ISODate));
    q.addBindValue(YearTo.addDays(1).toString(Qt::ISODate));
    q.exec();
    const auto shownDate = [](const QVariant& v) {
        return QDate::fromString(v.toString().left(10), Qt::ISODate).toString(QStringLiteral("dd-MM-yyyy"));
    };
    while (q.next()) {
        QStringList row;
        row.reserve(13);
        for (int i = 0; i < 13; ++i)
            row << (i == 0 || i == 12 ? shownDate(q.value(i)) : q.value(i).toString());
        page.rows.push_back(std::move(row));
    }
    page.title = QStringLiteral("ISSUE REGISTER FROM %1 TO %2")
                     .arg(YearFrom.toString(QStringLiteral("dd-MM-yyyy")), YearTo.toString(QStringLiteral("dd-MM-yyyy")));
    page.show();
    first.waitForIt();
    qApp->removeEventFilter(&first);
    savePng(&page, "bare");
    std::printf("bare %.2f %.2f %d\n", first.cpu, first.wall, int(page.rows.size()));
    std::fflush(stdout);
    std::_Exit(0);
}

void measure(int copies, int runs) {
    QTemporaryDir made;
    const bench::school::Shape shape = bench::school::Shape::ofCopies(copies);
    const QString kept = qEnvironmentVariable("REGISTER_BENCH_SCHOOLS");
    const QString school = kept.isEmpty() ? made.path() : kept + QLatin1Char('/') + QString::number(copies);
    if (!QFile::exists(school + QLatin1Char('/') + schema::fileName(schema::DbFile::Main))) {
        QDir().mkpath(school);
        bench::school::makeSchool(school, shape);
        core::mainDb().execute(QStringLiteral("UPDATE Company SET CompanyName = ?, Address = '12 Mill Road,', City = 'Ashford'"),
                               {QLatin1String(LibraryName)});
        core::closeHandle(core::Handle::Main);
    }
    std::printf("# %d copies, %d cards, %d vouchers; session %lld in %s\n", shape.copies, shape.cards, shape.vouchers,
                shape.sessionId, qPrintable(school));
    std::fflush(stdout);
    std::vector<double> oursCpu, oursWall, bareCpu, bareWall, allWall;
    QByteArray known, total, rows;
    const QStringList args = {school, QString::number(shape.sessionId)};
    for (int run = 0; run < runs; ++run) {
        // The sides take turns at going first.
        for (int side = 0; side < 2; ++side) {
            const bool ours = (run + side) % 2 == 0;
            const QList<QByteArray> f = bench::runFresh(QStringList{ours ? QStringLiteral("ours") : QStringLiteral("bare")} + args,
                                                        ours ? "ours" : "bare", ours ? "ours" : "bare");
            if (ours && f.size() >= 7) {
                oursCpu.push_back(f[1].toDouble());
                oursWall.push_back(f[2].toDouble());
                known = f[3];
                total = f[5];
                allWall.push_back(f[6].toDouble());
            } else if (!ours && f.size() >= 4) {
                bareCpu.push_back(f[1].toDouble());
                bareWall.push_back(f[2].toDouble());
                rows = f[3];
            } else {
                std::printf("# a run of %s did not finish\n", ours ? "ours" : "bare");
            }
        }
    }
    const QByteArray size = QByteArray::number(copies / 1000) + 'k';
    bench::line(("register-year-first-page-" + size).constData(), bench::median(oursCpu), bench::median(bareCpu), "ms", 1);
    bench::line(("register-year-first-page-wall-" + size).constData(), bench::median(oursWall), bench::median(bareWall), "ms", 1);
    std::printf("# %s vouchers; ours: %s of %s pages laid out at the first paint, every page laid out %.0f ms after the click "
                "(median of %d runs, main thread's processor time, then wall)\n",
                rows.constData(), known.constData(), total.constData(), bench::median(allWall), runs);
    std::fflush(stdout);
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == QLatin1String("ours")) {
        runOurs(args.value(2), args.value(3).toLongLong());
    } else if (args.value(1) == QLatin1String("bare")) {
        runBare(args.value(2), args.value(3).toLongLong());
    }
    const int runs = qEnvironmentVariableIntValue("REGISTER_BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("REGISTER_BENCH_RUNS") : 5;
    for (const int copies : bench::sizesFrom(argc, argv, {100000, 200000}))
        measure(copies, runs);
    return 0;
}
