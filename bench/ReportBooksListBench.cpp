// The books list of 1,000 copies (report 29) written as a PDF, beside a bare
// QPdfWriter + QPainter loop that draws the same strings, lines and boxes at
// the same places: what our report adds is pagination, growing rows and
// the fitting of each text.
// Run: QT_QPA_PLATFORM=offscreen build/bench/report_books_list_bench [copies]
#include "BenchSupport.h"
#include "PageRecorder.h"
#include "platform/report/Report.h"
#include "printing/BuiltInLayouts.h"
#include "printing/PrintTableWriter.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using bench::Drawn;
using bench::RecordingDevice;

// Builds the report's rows over the printing columns. Titles cycle by i % 7 and authors by i % 5,
// so the mix of long and short texts repeats every 35 rows. For example, row 1 gets both the
// longest title and the two-author name, which makes that row grow. T25 holds the total count on
// every row, and T13 runs from 100.50 to 499.50.
report::RowSource books(int count) {
    const char* titles[] = {"Wings of Fire", "The Complete Illustrated Encyclopaedia of Indian Birds, Mammals and Reptiles",
                            "Malgudi Days", "A Brief History of Time: From the Big Bang to Black Holes", "Gitanjali",
                            "Discovery of India", "The Story of My Experiments with Truth, Volume Two"};
    const char* authors[] = {"A. P. J. Abdul Kalam", "Dr. Bhalchandra Ramakrishna Deshpande and Prof. Annapurna Ghosh",
                             "R. K. Narayan", "Stephen Hawking", "Rabindranath Tagore"};
    report::RowSource rows(printing::printingColumns());
    for (int i = 1; i <= count; ++i)
        rows.addRow(QHash<QString, QVariant>{
            {QStringLiteral("c1"), QStringLiteral("Riverside Public School Library")},
            {QStringLiteral("c2"), QStringLiteral("12 Mill Road,")}, {QStringLiteral("c4"), QStringLiteral("Ashford")},
            {QStringLiteral("N1"), i}, {QStringLiteral("T1"), QString::number(1000 + i)},
            {QStringLiteral("T2"), QString::fromLatin1(titles[i % 7])}, {QStringLiteral("T3"), QString::fromLatin1(authors[i % 5])},
            {QStringLiteral("T4"), QStringLiteral("Science")}, {QStringLiteral("T5"), QStringLiteral("Oxford University Press")},
            {QStringLiteral("T6"), QStringLiteral("2nd")}, {QStringLiteral("T7"), QStringLiteral("2004")},
            {QStringLiteral("T8"), QStringLiteral("320")}, {QStringLiteral("T13"), QStringLiteral("%1.50").arg(100 + i % 400)},
            {QStringLiteral("T15"), QStringLiteral("VIII")}, {QStringLiteral("T21"), QStringLiteral("BC%1").arg(500000 + i)},
            {QStringLiteral("T25"), QString::number(count)}, {QStringLiteral("T26"), QStringLiteral("150500.00")},
            {QStringLiteral("T27"), QStringLiteral("%1.54 RAM").arg(300 + i % 600)}});
    return rows;
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The copy count defaults to 1000. A non-numeric argument converts to 0, which gives a report
    // with no rows.
    const int copies = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    QTemporaryDir dir;
    const report::Layout layout = printing::builtInLayout(QStringLiteral("crtBooksList"));
    const report::RowSource rows = books(copies);

    // Each of the three timed runs builds a fresh Report and overwrites ours.pdf. This means
    // pagination and text fitting are counted in every run, not only the writing.
    const double ours = bench::bestOf(3, [&] {
        const report::Report report(layout, rows);
        report.writePdf(dir.filePath(QStringLiteral("ours.pdf")));
    });

    // The same strings at the same places, as the report drew them.
    const report::Report report(layout, rows);
    // Records what the report paints at the layout's page size, so the bare loop can replay
    // exactly the same items without doing any layout work.
    RecordingDevice device(layout.pageSize);
    {
        // The painter lives in its own block so that it is destroyed, which ends painting, before
        // the recorded pages are read.
        QPainter painter(&device);
        for (int p = 0; p < report.pageCount(); ++p) {
            // A fresh list is appended before each page is painted, so page p's items sit at
            // pages[p].
            device.recorder.pages.append(QList<Drawn>());
            report.paintPage(painter, p, 1, 1);
        }
    }
    const auto& pages = device.recorder.pages;
    const double bare = bench::bestOf(3, [&] {
        QPdfWriter writer(dir.filePath(QStringLiteral("bare.pdf")));
        writer.setResolution(1200);
        // The layout's page size is divided by 1440 to get inches. For example, a width of 12240
        // becomes 8.5 in. ExactMatch keeps this custom size rather than snapping to a standard
        // paper size. Zero margins put the painter's origin at the page corner, where the
        // recording had it.
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(layout.pageSize.width() / 1440.0, layout.pageSize.height() / 1440.0),
                                                   QPageSize::Inch, QString(), QPageSize::ExactMatch),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        // At 1200 dpi the scale is 1200 / 1440 ≈ 0.833 device dots per layout unit.
        const double scale = writer.resolution() / 1440.0;
        for (int p = 0; p < pages.size(); ++p) {
            if (p > 0)
                writer.newPage();
            // The transform is reset before scaling on each page, so the scale is not applied
            // again on top of the previous page's scale.
            painter.resetTransform();
            painter.scale(scale, scale);
            for (const Drawn& d : pages[p]) {
                painter.setPen(d.pen);
                if (d.kind == Drawn::Text) {
                    painter.setFont(d.font);
                    painter.drawText(d.at, d.text);
                } else if (d.kind == Drawn::Line) {
                    painter.drawLine(d.line);
                } else if (d.kind == Drawn::Rect) {
                    painter.setBrush(d.brush);
                    painter.drawRect(d.rect);
                    // The fill is cleared after each box so that no brush is left on the painter
                    // between items.
                    painter.setBrush(Qt::NoBrush);
                }
            }
        }
    });
    bench::line(qPrintable(QStringLiteral("report-books-list-%1").arg(copies)), ours, bare, "ms", 1);
    // The page count comes from the same report that was recorded and replayed.
    std::printf("# %d pages\n", report.pageCount());
    return 0;
}
