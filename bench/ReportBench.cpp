// The printed reports a librarian asks for, timed from the click on the
// screen's own button (found by its name on the real screen, opened as the
// menu opens it) to the viewer showing the first page, until the event loop
// is idle: Print Identity Cards and Print List of the card screen with 55
// cards checked, Print Sticker of the books list with 10 copies checked, and
// the issue screen's Print of its last voucher's slip. Each beside a bare
// program that reads the same rows with one prepared statement (the checked
// keys as its own list holds them) and draws the same pages with QPdfWriter
// and QPainter: the same strings in the same fonts at the same places, and
// each barcode drawn directly as bars from its code.
//
// Two figures a report: a print of a program that has printed it before, on
// the screen opened and its rows ticked afresh (medians of 15 interleaved
// runs; the opening and ticking are not timed), and the first print of a fresh program
// ("-first": each side a fresh process of this program that opens the school,
// its screen or its connection, and prints once; medians of 5 interleaved
// launches). Each as wall time and, beside it ("-cpu"), processor time, which
// leaves out the time other programs held the processor on a loaded machine.
// The print paths' fixed pauses (2 to 3 seconds each, the viewer's wait for
// its rows) go through the clock service, made instant here: they are the
// same on every machine.
// Run: QT_QPA_PLATFORM=offscreen build/bench/report_bench [copies ...]   (default 25000)
//      REPORT_BENCH_PICTURES=<folder> also leaves our first pages and viewer windows (PNG) and the bare PDFs there.
//      REPORT_BENCH_CASES=report-identity-cards,report-card-list measures those reports only.
//      REPORT_BENCH_KEEP=1 leaves the school's folder, to run one process by hand:
//      report_bench --first-and-next <report> <folder> <session>
// Last, "-first-click-cpu": in a fresh process warmed up as a day's work has it
// (a window shown, text drawn, a PDF written), the first click's processor
// time beside the next click's on the same rows and, for the cards, beside a
// click on 55 other cards, whose barcodes are still to draw (medians of 5 launches).
#include "BenchSupport.h"
#include "ViewerSupport.h"
#include "PageRecorder.h"
#include "SchoolData.h"

#include "circulation/CirculationScreens.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "members/MembersScreens.h"
#include "platform/db/Schema.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/system/Clock.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QueryListModel.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/PrintingScreens.h"
#include "registers/RegistersScreens.h"
#include "support/Code39Table.h"

#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QLineEdit>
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
#include <QTreeView>
#include <QWidget>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using bench::Drawn;
using bench::RecordingDevice;


// The symbol's bars over the top of `box` and its text below them, drawn directly.
void drawCode39(QPainter& painter, const QRectF& box, const QString& code, const QFont& font) {
    const QString framed = QLatin1Char('*') + code.toUpper() + QLatin1Char('*');
    // Each character: three wide and six narrow elements, and a narrow gap after it.
    const int modules = int(framed.size()) * (3 * 3 + 6 + 1);
    const double unit = box.width() / (modules + 1);
    const double barsHeight = box.height() * 0.7;
    double x = box.left() + unit;
    for (QChar c : framed) {
        const QString w = code39Widths(c);
        for (int i = 0; i < w.size(); ++i) {
            const double width = (w[i] == QLatin1Char('w') ? 3 : 1) * unit;
            if (i % 2 == 0)
                painter.fillRect(QRectF(x, box.top(), width, barsHeight), Qt::black);
            x += width;
        }
        x += unit;
    }
    painter.setFont(font);
    painter.drawText(QRectF(box.left(), box.top() + barsHeight, box.width(), box.height() - barsHeight),
                     Qt::AlignHCenter | Qt::AlignVCenter, code.toUpper());
}

struct Pages {
    QSizeF size;   // twips
    QList<QList<Drawn>> drawn;
};

// The pages our viewer holds, recorded in twips.
Pages record(const report::Report& report) {
    Pages pages{report.layout().pageSize, {}};
    RecordingDevice device(pages.size);
    QPainter painter(&device);
    for (int p = 0; p < report.pageCount(); ++p) {
        device.recorder.pages.append(QList<Drawn>());
        report.paintPage(painter, p, 1, 1);
    }
    painter.end();
    pages.drawn = device.recorder.pages;
    return pages;
}

// The bare program's PDF: the recorded strings, lines and boxes, each picture
// being the next code's barcode drawn directly.
void writeBare(const QString& path, const Pages& pages, const QStringList& codes) {
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(pages.size.width() / 1440.0, pages.size.height() / 1440.0),
                                               QPageSize::Inch, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont codeFont(QStringLiteral("Liberation Sans"));
    codeFont.setPixelSize(120);
    const double scale = writer.resolution() / 1440.0;
    int image = 0;
    for (int p = 0; p < pages.drawn.size(); ++p) {
        if (p > 0)
            writer.newPage();
        painter.resetTransform();
        painter.scale(scale, scale);
        for (const Drawn& d : pages.drawn[p]) {
            switch (d.kind) {
            case Drawn::Text:
                painter.setPen(d.pen);
                painter.setFont(d.font);
                painter.drawText(d.at, d.text);
                break;
            case Drawn::Line:
                painter.setPen(d.pen);
                painter.drawLine(d.line);
                break;
            case Drawn::Rect:
                painter.setPen(d.pen);
                painter.setBrush(d.brush);
                painter.drawRect(d.rect);
                painter.setBrush(Qt::NoBrush);
                break;
            case Drawn::Image:
                if (image < codes.size())
                    drawCode39(painter, d.rect, codes[image++], codeFont);
                break;
            }
        }
    }
}

// One prepared statement, run once per key (a key: the statement's values).
QVector<QVariantList> readRows(const QString& connection, const QString& sql, const QVector<QVariantList>& keys) {
    QSqlQuery q(QSqlDatabase::database(connection));
    q.setForwardOnly(true);
    q.prepare(sql);
    QVector<QVariantList> rows;
    int columns = -1;
    for (const QVariantList& key : keys) {
        for (int i = 0; i < key.size(); ++i)
            q.bindValue(i, key[i]);
        q.exec();
        if (columns < 0)
            columns = q.record().count();   // the same columns for every key
        while (q.next()) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row << q.value(i);
            rows << row;
        }
    }
    return rows;
}

struct Case {
    const char* name;
    const char* screen;
    std::function<void(QWidget*)> prepare;   // what the librarian did before the click
    const char* button;
    QString bareSql;                          // the bare program's rows, one key at a time
    std::function<QVector<QVariantList>(QWidget*)> keys;   // the keys the bare program's own screen holds
    int codeColumn = -1;                      // the barcode's column in those rows
    // Other rows of the same number ticked in place of the first ones: a later
    // print of the day, whose barcodes are not yet drawn (none: no such print).
    std::function<void(QWidget*)> prepareOther = {};
};

QTreeView* rowList(QWidget* screen) { return screen->findChild<QTreeView*>(QStringLiteral("LV1")); }

// Checks the list's first `count` rows, as the librarian ticks them.
void checkRows(QWidget* screen, int count) {
    QAbstractItemModel* model = rowList(screen)->model();
    for (int row = 0; row < count && row < model->rowCount(); ++row)
        model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
}

// Unticks the list's first `count` rows and ticks the `count` after them.
void checkOtherRows(QWidget* screen, int count) {
    QAbstractItemModel* model = rowList(screen)->model();
    for (int row = 0; row < 2 * count && row < model->rowCount(); ++row)
        model->setData(model->index(row, 0), row < count ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

// The keys of the checked rows among the list's first `count`.
QVector<QVariantList> checkedKeys(QWidget* screen, int count) {
    auto* model = qobject_cast<ui::QueryListModel*>(rowList(screen)->model());
    QVector<QVariantList> keys;
    for (int row = 0; model && row < count && row < model->rowCount(); ++row)
        if (model->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
            keys.push_back({model->keyAt(row)});
    return keys;
}

QString text(QWidget* screen, const char* box) {
    auto* edit = screen->findChild<QLineEdit*>(QLatin1String(box));
    return edit ? edit->text() : QString();
}

const QString CardColumns = QStringLiteral("SELECT CardNo, GroupName, RollNo, Name, OT11, OT12, OT13, OT14, OT15, "
                                           "Contact1, Contact2, Remarks, SessionName, OD1 FROM Card WHERE CardID = ?");

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"report-identity-cards", "frmLibraryCard", [](QWidget* s) { checkRows(s, 55); }, "cmdIdentityCard",
         CardColumns, [](QWidget* s) { return checkedKeys(s, 55); }, 0, [](QWidget* s) { checkOtherRows(s, 55); }},
        {"report-card-list", "frmLibraryCard", [](QWidget* s) { checkRows(s, 55); }, "cmdPrintList", CardColumns,
         [](QWidget* s) { return checkedKeys(s, 55); }, -1, [](QWidget* s) { checkOtherRows(s, 55); }},
        {"report-stickers", "frmBooksList",
         [](QWidget* s) {
             s->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
             bench::untilIdle();
             checkRows(s, 10);
         },
         "cmdSticker",
         QStringLiteral("SELECT IFNULL(NULLIF(OT14, ''), AccessionNo), AccessionNo, Title, Author, Subject, Publisher "
                        "FROM Book WHERE BookID = ?"),
         [](QWidget* s) { return checkedKeys(s, 10); }, 0},
        {"report-issue-slip", "frmBookIssue",
         [](QWidget* s) { s->findChild<QPushButton*>(QStringLiteral("cmdLast"))->click(); }, "cmdPrint",
         QStringLiteral("SELECT c.CardNo, c.Name, c.GroupName, c.RollNo, b.AccessionNo, b.Title, b.Author, g.MaxDays, "
                        "g.FinePerDay FROM Card c JOIN Group1 g ON g.GroupID = c.GroupID, Book b "
                        "WHERE c.CardNo = ? AND b.AccessionNo = ?"),
         [](QWidget* s) { return QVector<QVariantList>{{text(s, "txtCardNo"), text(s, "txtAccessionNo")}}; }, -1},
    };
    return all;
}

// The viewer showing a report: the workspace's front window's, else any
// window's that holds one.
const report::ReportPreview* shownPreview(QMdiArea& area) {
    QMdiSubWindow* front = area.activeSubWindow();
    if (auto* preview = front && front->widget() ? front->widget()->findChild<report::ReportPreview*>() : nullptr)
        return preview;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* preview = qobject_cast<report::ReportPreview*>(w); preview && preview->isVisible())
            return preview;
    return nullptr;
}

const report::Report* shownReport(QMdiArea& area) {
    const report::ReportPreview* preview = shownPreview(area);
    return preview ? preview->report() : nullptr;
}

// The window around a viewer: its workspace window, or its own.
const QWidget* viewerWindow(const report::ReportPreview* preview) {
    for (const QWidget* w = preview; w; w = w->parentWidget())
        if (qobject_cast<const QMdiSubWindow*>(w) || w->isWindow())
            return w;
    return nullptr;
}

void click(QWidget* screen, const char* button) {
    if (auto* b = screen->findChild<QPushButton*>(QLatin1String(button)))
        b->click();
    else
        std::printf("# no button %s\n", button);
}

// What every process of this bench sets up: the screens, the install folder,
// the message boxes answered, the fixed pauses instant, the workspace.
void setUp(QMdiArea& area) {
    members::registerScreens();
    registers::registerScreens();
    circulation::registerScreens();
    printing::registerScreens();
    sys::setInstantDelaysForTesting(true);
    bench::setUpPrinting(area);
}

QString pagesFile(const QString& folder, const Case& c) {
    return folder + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".pages");
}

// The pages and the bare program's keys, for a fresh bare process.
void savePages(const QString& path, const Pages& pages, const QVector<QVariantList>& keys) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QDataStream out(&file);
    out << pages.size << pages.drawn << keys;
}

Pages loadPages(const QString& path, QVector<QVariantList>& keys) {
    Pages pages;
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QDataStream in(&file);
    in >> pages.size >> pages.drawn >> keys;
    return pages;
}

bench::Spent printBare(const Case& c, const QString& connection, const QString& pdf, const Pages& pages,
                       const QVector<QVariantList>& keys) {
    return bench::spent([&] {
        const QVector<QVariantList> rows = readRows(connection, c.bareSql, keys);
        QStringList codes;
        if (c.codeColumn >= 0)
            for (const QVariantList& row : rows)
                codes << row.value(c.codeColumn).toString();
        writeBare(pdf, pages, codes);
    });
}

// One first print in this fresh process: ours from the screen, or the bare program's.
int firstPrint(const Case& c, bool ours, const QString& folder, qint64 session) {
    QMdiArea area;
    setUp(area);
    bench::Spent took;
    if (ours) {
        sys::setProgramFolderForTesting(folder);
        core::OpenMainDatabase();
        core::OpenCompanyList();
        core::OpenBarcodeDatabase();
        core::CurrentSessionID = session;
        QWidget* screen = ui::showScreen(QLatin1String(c.screen));
        bench::untilIdle();
        c.prepare(screen);
        bench::untilIdle();
        took = bench::spentUntilIdle([&] { click(screen, c.button); });
        if (!shownReport(area))
            std::printf("# %s: no viewer showed\n", c.name);
    } else {
        QVector<QVariantList> keys;
        const Pages pages = loadPages(pagesFile(folder, c), keys);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(folder + QLatin1Char('/') + schema::fileName(schema::DbFile::Main));
        db.open();
        took = printBare(c, QStringLiteral("bare"), folder + QStringLiteral("/first.pdf"), pages, keys);
    }
    std::printf("first %.3f %.3f\n", took.wall, took.cpu);
    std::fflush(stdout);
    // A measuring process: what it leaves is the operating system's to clear.
    std::_Exit(0);
}

// What a program that has been at work a while has already paid for, and no
// print should be charged: a window shown, text drawn in the reports' fonts, a PDF written.
void warmUp(const QString& folder) {
    QImage image(400, 100, QImage::Format_RGB32);
    QPainter onImage(&image);
    for (const char* family : {"Liberation Sans", "Liberation Serif", "DejaVu Sans"}) {
        onImage.setFont(QFont(QLatin1String(family), 12));
        onImage.drawText(QPointF(5, 50), QStringLiteral("Riverside Public School Library 0123456789"));
    }
    onImage.end();
    QPdfWriter writer(folder + QStringLiteral("/warm.pdf"));
    QPainter onPdf(&writer);
    onPdf.setFont(QFont(QStringLiteral("Liberation Sans"), 12));
    onPdf.drawText(QPointF(100, 100), QStringLiteral("Riverside Public School Library"));
    onPdf.end();
    bench::untilIdle();
}

// One click's processor time until idle; a function of its own, for a profiler to single out.
[[gnu::noinline]] double timedClick(QWidget* screen, const char* button) {
    return bench::threadCpuUntilIdleMs([&] { click(screen, button); });
}

// The first click of a report in this fresh process (its screen opened, rows
// ticked, the program warmed up as a day's work has it) and the next click
// of the same report, each as the thread's processor time until idle.
int firstAndNext(const Case& c, const QString& folder, qint64 session) {
    QMdiArea area;
    setUp(area);
    sys::setProgramFolderForTesting(folder);
    core::OpenMainDatabase();
    core::OpenCompanyList();
    core::OpenBarcodeDatabase();
    core::CurrentSessionID = session;
    warmUp(folder);
    QWidget* screen = ui::showScreen(QLatin1String(c.screen));
    bench::untilIdle();
    // The first print, the same cards again, then other cards (when the report has them).
    double took[3] = {0, 0, -1};
    for (int i = 0; i < (c.prepareOther ? 3 : 2); ++i) {
        (i < 2 ? c.prepare : c.prepareOther)(screen);
        // Ticking the rows takes the librarian a few seconds: a second passes.
        QElapsedTimer ticking;
        ticking.start();
        while (ticking.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        bench::untilIdle();
        took[i] = timedClick(screen, c.button);
        if (!shownReport(area))
            std::printf("# %s: no viewer showed\n", c.name);
        bench::closeViewers(area, screen);
    }
    std::printf("first-next %.3f %.3f %.3f\n", took[0], took[1], took[2]);
    std::fflush(stdout);
    std::_Exit(0);
}

bench::Spent launchFirst(const Case& c, const char* side, const QString& folder, qint64 session) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first"), QLatin1String(c.name), QLatin1String(side),
                                                      folder, QString::number(session)});
    p.waitForFinished(120000);
    bench::Spent took;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("first ")) {
            const QList<QByteArray> fields = line.split(' ');
            took = {fields.value(1).toDouble(), fields.value(2).toDouble()};
        } else if (!line.isEmpty()) {
            std::printf("# %s %s: %s\n", c.name, side, line.constData());
        }
    }
    return took;
}

// The first click's processor time in a fresh process, the next one's on the
// same rows, and one's on other rows (-1: the report has none).
std::array<double, 3> launchFirstAndNext(const Case& c, const QString& folder, qint64 session) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--first-and-next"), QLatin1String(c.name), folder, QString::number(session)});
    p.waitForFinished(120000);
    std::array<double, 3> took = {0, 0, -1};
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("first-next ")) {
            const QList<QByteArray> fields = line.split(' ');
            took = {fields.value(1).toDouble(), fields.value(2).toDouble(), fields.value(3).toDouble()};
        } else if (!line.isEmpty()) {
            std::printf("# %s: %s\n", c.name, line.constData());
        }
    }
    return took;
}

// Our first page as a picture, the viewer's window as the librarian sees it,
// and the bare program's PDF beside them, to look at.
void savePictures(const QString& folder, const Case& c, const report::Report& ours, const QWidget* viewer,
                  const QString& barePdf) {
    const QString base = folder + QLatin1Char('/') + QLatin1String(c.name);
    if (viewer)
        const_cast<QWidget*>(viewer)->grab().save(base + QStringLiteral("-viewer.png"));
    const double scale = 150.0 / 1440;
    const QSizeF size = ours.layout().pageSize;
    QImage page(int(size.width() * scale), int(size.height() * scale), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.scale(scale, scale);
        ours.paintPage(painter, 0, 1, 1);
    }
    page.save(base + QStringLiteral("-ours.png"));
    QFile::remove(base + QStringLiteral("-bare.pdf"));
    QFile::copy(barePdf, base + QStringLiteral("-bare.pdf"));
}

void lines(const char* name, const char* kind, int copies, const std::vector<bench::Spent>& ours,
           const std::vector<bench::Spent>& bare) {
    std::vector<double> oursWall, bareWall, oursCpu, bareCpu;
    for (const bench::Spent& s : ours) {
        oursWall.push_back(s.wall);
        oursCpu.push_back(s.cpu);
    }
    for (const bench::Spent& s : bare) {
        bareWall.push_back(s.wall);
        bareCpu.push_back(s.cpu);
    }
    const QByteArray base = QByteArray(name) + kind;
    bench::line((base + '-' + QByteArray::number(copies)).constData(), bench::median(oursWall), bench::median(bareWall),
                "ms", 1);
    bench::line((base + "-cpu-" + QByteArray::number(copies)).constData(), bench::median(oursCpu),
                bench::median(bareCpu), "ms", 1);
}

void measure(int copies) {
    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("REPORT_BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::printf("# the school is kept in %s\n", qPrintable(dir.path()));
    }
    bench::school::Shape shape = bench::school::Shape::ofCopies(copies);
    shape.cards = std::max(1000, shape.cards);
    bench::school::makeSchool(dir.path(), shape);
    db::Database& main = core::mainDb();
    main.execute(QStringLiteral("UPDATE Company SET CompanyName = 'Riverside Public School Library', Address = '12 Mill Road,', "
                                "City = 'Ashford', Phone = '0120 245 7788', Mobile = '98100 12345', "
                                "Email = 'library@riverside.example'"));
    core::OpenCompanyList();
    core::OpenBarcodeDatabase();
    core::CurrentSessionID = shape.sessionId;
    const QString bare = QStringLiteral("bare");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), bare);
        db.setDatabaseName(main.path());
        db.open();
    }
    std::printf("# %d copies, %d cards, %d vouchers\n", shape.copies, shape.cards, shape.vouchers);

    QMdiArea& area = *ui::mdiArea();
    const QStringList only = qEnvironmentVariable("REPORT_BENCH_CASES").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const Case& c : cases()) {
        if (!only.isEmpty() && !only.contains(QLatin1String(c.name)))
            continue;
        // The screen as the librarian has it before each click: opened, rows ticked.
        const auto ready = [&] {
            QWidget* screen = ui::showScreen(QLatin1String(c.screen));
            bench::untilIdle();
            c.prepare(screen);
            bench::untilIdle();
            return screen;
        };
        const auto done = [&](QWidget* screen) {
            bench::closeViewers(area, screen);
            ui::closeScreen(QLatin1String(c.screen));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            bench::untilIdle();
        };
        // This program's first print of it, then the pages it drew for the bare side.
        QWidget* screen = ready();
        const QVector<QVariantList> keys = c.keys(screen);
        click(screen, c.button);
        bench::untilIdle();
        const report::Report* shown = shownReport(area);
        if (!shown) {
            std::printf("# %s: no viewer showed\n", c.name);
            done(screen);
            continue;
        }
        const Pages pages = record(*shown);
        savePages(pagesFile(dir.path(), c), pages, keys);
        if (qEnvironmentVariableIsSet("REPORT_BENCH_PICTURES")) {
            printBare(c, bare, dir.filePath(QStringLiteral("bare.pdf")), pages, keys);
            savePictures(qEnvironmentVariable("REPORT_BENCH_PICTURES"), c, *shown, viewerWindow(shownPreview(area)),
                         dir.filePath(QStringLiteral("bare.pdf")));
        }
        done(screen);
        std::vector<bench::Spent> ours, bareRuns;
        for (int run = 0; run < 15; ++run) {
            screen = ready();
            ours.push_back(bench::spentUntilIdle([&] { click(screen, c.button); }));
            done(screen);
            bareRuns.push_back(printBare(c, bare, dir.filePath(QStringLiteral("bare.pdf")), pages, keys));
        }
        lines(c.name, "", copies, ours, bareRuns);
        std::printf("# %s: %d pages, %d keys, %d bare rows\n", c.name, int(pages.drawn.size()), int(keys.size()),
                    int(readRows(bare, c.bareSql, keys).size()));
    }
    for (const Case& c : cases()) {
        if (!QFile::exists(pagesFile(dir.path(), c)))
            continue;
        std::vector<bench::Spent> ours, bareRuns;
        for (int run = 0; run < 5; ++run) {
            ours.push_back(launchFirst(c, "ours", dir.path(), shape.sessionId));
            bareRuns.push_back(launchFirst(c, "bare", dir.path(), shape.sessionId));
        }
        lines(c.name, "-first", copies, ours, bareRuns);
        // The first click after the start beside the next one, in the same
        // fresh process; and beside a click on other cards, whose barcodes are
        // still to draw, as a later print of the day has them.
        std::vector<double> first, next, other;
        for (int run = 0; run < 5; ++run) {
            const auto [one, two, three] = launchFirstAndNext(c, dir.path(), shape.sessionId);
            first.push_back(one);
            next.push_back(two);
            other.push_back(three);
        }
        const double f = bench::median(first), n = bench::median(next), o = bench::median(other);
        std::printf("%s-first-click-cpu-%d first=%.1fms next=%.1fms ratio=%.2f\n", c.name, copies, f, n,
                    n > 0 ? f / n : 0.0);
        if (o >= 0)
            std::printf("%s-first-beside-other-cards-cpu-%d first=%.1fms other=%.1fms ratio=%.2f\n", c.name, copies, f, o,
                        o > 0 ? f / o : 0.0);
        std::fflush(stdout);
    }
    QSqlDatabase::removeDatabase(bare);
    core::closeHandle(core::Handle::Barcode);
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == QLatin1String("--first-and-next")) {
        const Case* c = bench::named(cases(), args.value(2));
        return c ? firstAndNext(*c, args.value(3), args.value(4).toLongLong()) : 2;
    }
    if (args.value(1) == QLatin1String("--first")) {
        const Case* c = bench::named(cases(), args.value(2));
        return c ? firstPrint(*c, args.value(3) == QLatin1String("ours"), args.value(4), args.value(5).toLongLong()) : 2;
    }
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.empty())
        sizes = {25000};
    QMdiArea area;
    setUp(area);
    for (const int copies : sizes)
        measure(copies);
    ui::setMdiArea(nullptr);
    return 0;
}
