// The printed reports a librarian asks for, from the click to the viewer
// showing the first page (until the event loop is idle): 55 identity cards,
// the card list of the same 55 cards, a sheet of 10 barcode stickers and an
// issue slip, on the shared school data. Each beside a bare program that reads
// the same rows with one prepared statement and draws the same pages with
// QPdfWriter and QPainter: the same strings in the same fonts at the same
// places, and each barcode drawn directly as bars from its code. Our viewers
// open as child windows of a workspace, as the program shows them. The print
// paths' fixed pauses (2 to 3 seconds each, the viewer's wait for its rows)
// are left out of our figures: they are the same on every machine.
// Run: QT_QPA_PLATFORM=offscreen build/bench/report_bench [copies ...]
#include "BenchSupport.h"
#include "PageRecorder.h"
#include "SchoolData.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "core/RecordHandOff.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/system/Clock.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/CardPrints.h"
#include "printing/IssueSlipWriter.h"
#include "printing/PrintingScreens.h"
#include "printing/ReportNumbers.h"
#include "printing/StickerSheet.h"
#include "support/Code39Table.h"

#include <QApplication>
#include <QDate>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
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

// The report in the workspace's front window.
const report::Report* shownReport(QMdiArea& area) {
    QMdiSubWindow* front = area.activeSubWindow();
    auto* preview = front && front->widget() ? front->widget()->findChild<report::ReportPreview*>() : nullptr;
    return preview ? preview->report() : nullptr;
}

void closeWindows(QMdiArea& area) {
    for (const char* shared : {"frmCRViewer", "frmReport"})
        ui::closeScreen(QLatin1String(shared));
    area.closeAllSubWindows();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &area && w->isVisible())
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bench::untilIdle();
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

// One prepared statement, run once per key.
QVector<QVariantList> readRows(const QString& connection, const QString& sql, const QVariantList& keys) {
    QSqlQuery q(QSqlDatabase::database(connection));
    q.setForwardOnly(true);
    q.prepare(sql);
    QVector<QVariantList> rows;
    int columns = -1;
    for (const QVariant& key : keys) {
        q.addBindValue(key);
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
    std::function<void()> print;          // ours, from the click
    std::function<const report::Report*()> shown;
    QString bareSql;                       // the bare program's rows, one key at a time
    QVariantList keys;
    int codeColumn = -1;                   // the barcode's column in those rows
};

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.empty())
        sizes = {25000};
    printing::registerScreens();
    // The layouts the build puts beside the program, one folder up.
    sys::setInstallFolderForTesting(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    // No box should show; one that does is named, and answered.
    ui::setResponder([](const ui::BoxRecord& box) {
        std::printf("# box: %s\n", qPrintable(box.text.left(200)));
        std::fflush(stdout);
        return ui::BoxAnswer{ui::OK, QString()};
    });
    // The print paths' fixed pauses are the same on every machine; they are not timed.
    sys::setInstantDelaysForTesting(true);
    // The main window's workspace, where the program opens its viewers.
    QMdiArea area;
    area.resize(1400, 900);
    area.show();
    ui::setMdiArea(&area);

    for (const int copies : sizes) {
        QTemporaryDir dir;
        bench::school::Shape shape = bench::school::Shape::ofCopies(copies);
        shape.cards = std::max(1000, shape.cards);
        bench::school::makeSchool(dir.path(), shape);
        db::Database& main = core::mainDb();
        main.execute(QStringLiteral("UPDATE Company SET CompanyName = 'Riverside Public School Library', Address = '12 Mill Road,', "
                                    "City = 'Ashford', Phone = '0120 245 7788', Mobile = '98100 12345', "
                                    "Email = 'library@riverside.example'"));
        core::OpenCompanyList();
        core::OpenBarcodeDatabase();
        const QString bare = QStringLiteral("bare");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), bare);
            db.setDatabaseName(main.path());
            db.open();
        }

        QList<qint64> cards;
        QVariantList cardKeys;
        for (qint64 id = 1; id <= 55; ++id) {
            cards << id;
            cardKeys << id;
        }
        QList<printing::StickerBook> books;
        QVariantList bookKeys;
        {
            QSqlQuery q = main.query(QStringLiteral("SELECT BookID, AccessionNo, Title, Author, Subject, Publisher, OT14 "
                                                    "FROM Book ORDER BY BookID LIMIT 10"));
            while (q.next()) {
                printing::StickerBook b;
                b.accessionNo = q.value(1).toString();
                b.details = {q.value(2).toString(), q.value(3).toString(), q.value(4).toString(), q.value(5).toString()};
                b.barcode = q.value(6).toString();
                books << b;
                bookKeys << q.value(0);
            }
        }
        auto viewerReport = []() -> const report::Report* {
            QWidget* w = ui::openScreen(QStringLiteral("frmCRViewer"));
            auto* preview = w ? w->findChild<report::ReportPreview*>() : nullptr;
            return preview ? preview->report() : nullptr;
        };
        auto anyReport = [&area]() { return shownReport(area); };
        const std::vector<Case> cases = {
            {"report-identity-cards", [&] { printing::PrintIdentityCards(cards); }, viewerReport,
             QStringLiteral("SELECT CardNo, GroupName, RollNo, Name, OT11, OT12, OT13, OT14, OT15, Contact1, Contact2, "
                            "Remarks, SessionName, OD1 FROM Card WHERE CardID = ?"),
             cardKeys, 0},
            {"report-card-list", [&] { printing::PrintCardList(cards); }, anyReport,
             QStringLiteral("SELECT CardNo, GroupName, RollNo, Name, OT11, OT12, OT13, OT14, OT15, Contact1, Contact2, "
                            "Remarks, SessionName, OD1 FROM Card WHERE CardID = ?"),
             cardKeys, -1},
            {"report-stickers",
             [&] {
                 core::ReportNo = printing::StickerCatalogueReport;
                 printing::PrintBarcodeStickers(QStringLiteral("0"), books);
             },
             anyReport,
             QStringLiteral("SELECT IFNULL(NULLIF(OT14, ''), AccessionNo), AccessionNo, Title FROM Book WHERE BookID = ?"),
             bookKeys, 0},
            {"report-issue-slip",
             [&] {
                 printing::WriteIssueSlip({1, 1, 1, QStringLiteral("4711"), QDate(2026, 7, 14)});
                 core::ShowReportViewer(printing::IssueSlipReport);
             },
             viewerReport,
             QStringLiteral("SELECT c.CardNo, c.Name, c.GroupName, c.RollNo, b.AccessionNo, b.Title, b.Author, g.MaxDays, "
                            "g.FinePerDay FROM Card c, Book b, Group1 g WHERE c.CardID = ? AND b.BookID = 1 AND g.GroupID = 1"),
             {QVariant(1)}, -1},
        };

        for (const Case& c : cases) {
            // The first print of a fresh program, then the pages it drew for the bare side.
            const double first = bench::untilIdleMs(c.print);
            const report::Report* shown = c.shown();
            if (!shown) {
                std::printf("# %s: no viewer showed\n", c.name);
                closeWindows(area);
                continue;
            }
            const Pages pages = record(*shown);
            closeWindows(area);
            std::vector<double> ours, bareRuns;
            for (int run = 0; run < 15; ++run) {
                ours.push_back(bench::untilIdleMs(c.print));
                closeWindows(area);
                QElapsedTimer t;
                t.start();
                const QVector<QVariantList> rows = readRows(bare, c.bareSql, c.keys);
                QStringList codes;
                if (c.codeColumn >= 0)
                    for (const QVariantList& row : rows)
                        codes << row.value(c.codeColumn).toString();
                writeBare(dir.filePath(QStringLiteral("bare.pdf")), pages, codes);
                bareRuns.push_back(double(t.nsecsElapsed()) / 1e6);
            }
            bench::line(qPrintable(QStringLiteral("%1-%2").arg(QLatin1String(c.name)).arg(copies)), bench::median(ours),
                        bench::median(bareRuns), "ms", 1);
            std::printf("# %s: %d pages, first print %.1f ms\n", c.name, int(pages.drawn.size()), first);
        }
        QSqlDatabase::removeDatabase(bare);
        core::closeHandle(core::Handle::Barcode);
    }
    ui::setMdiArea(nullptr);
    return 0;
}
