#include "platform/report/ReportPreview.h"

#include "platform/report/PageView.h"
#include "platform/report/Report.h"
#include "platform/system/AppError.h"
#include "platform/system/Stillness.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WorkProgress.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace report {
namespace {
ReportPreview::PrintChooser& chooser() {
    static ReportPreview::PrintChooser c;
    return c;
}

QPushButton* toolButton(QWidget* parent, QHBoxLayout* bar, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::TabFocus);
    bar->addWidget(button);
    return button;
}
}

void ReportPreview::setPrintChooserForTesting(PrintChooser c) { chooser() = std::move(c); }

ReportPreview::ReportPreview(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 0);
    layout->addLayout(bar);
    pages_ = new PageView(this);
    pages_->setObjectName(QStringLiteral("previewPages"));
    layout->addWidget(pages_, 1);

    connect(toolButton(this, bar, "cmdFirstPage", QStringLiteral("|<")), &QPushButton::clicked, this, [this] { showPage(1); });
    connect(toolButton(this, bar, "cmdPreviousPage", QStringLiteral("<")), &QPushButton::clicked, this,
            [this] { showPage(currentPage() - 1); });
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("lblPage"));
    bar->addWidget(pageLabel_);
    connect(toolButton(this, bar, "cmdNextPage", QStringLiteral(">")), &QPushButton::clicked, this,
            [this] { showPage(currentPage() + 1); });
    connect(toolButton(this, bar, "cmdLastPage", QStringLiteral(">|")), &QPushButton::clicked, this,
            [this] {
                if (finishLayout())
                    showPage(pageCount());
            });
    bar->addSpacing(12);
    connect(toolButton(this, bar, "cmdZoomOut", QStringLiteral("Zoom -")), &QPushButton::clicked, this,
            [this] { setZoomPercent(zoomPercent() / 1.25); });
    connect(toolButton(this, bar, "cmdZoomIn", QStringLiteral("Zoom +")), &QPushButton::clicked, this,
            [this] { setZoomPercent(zoomPercent() * 1.25); });
    connect(toolButton(this, bar, "cmdWholePage", QStringLiteral("Whole Page")), &QPushButton::clicked, this,
            &ReportPreview::fitPage);
    bar->addSpacing(12);
    connect(toolButton(this, bar, "cmdPrintReport", QStringLiteral("Print...")), &QPushButton::clicked, this,
            &ReportPreview::printReport);
    connect(toolButton(this, bar, "cmdSavePdf", QStringLiteral("Save as PDF...")), &QPushButton::clicked, this,
            &ReportPreview::saveAsPdf);
    bar->addStretch(1);

    connect(pages_, &PageView::currentPageChanged, this, &ReportPreview::refreshPageLabel);
    // The pages after the first are laid out a slice at a time between the
    // person's own events, so the viewer answers them meanwhile.
    layingOut_ = new QTimer(this);
    layingOut_->setInterval(0);
    connect(layingOut_, &QTimer::timeout, this, &ReportPreview::layOutSlice);
    pages_->setVisible(false);
    refreshPageLabel();
}

namespace {
// A report of many rows frees its memory in many pieces; the heap gives
// back to the system the pages that freeing left empty, so a viewer that
// closes leaves the program as small as before it opened.
void giveBackMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
}

ReportPreview::~ReportPreview() {
    layingOut_->stop();
    if (report_) {
        pages_->setReport(nullptr);
        report_.reset();
        giveBackMemory();
    }
}

void ReportPreview::setReport(std::shared_ptr<Report> report) {
    const bool dropping = report_ && report_ != report;
    report_ = std::move(report);
    layingOut_->stop();
    if (report_) {
        // A short report is laid out whole at once: its first page shows its
        // count and is drawn once.
        report_->layOutPages(1);
        report_->layOutRows(AtOnceRows);
        if (!report_->isLaidOut())
            layingOut_->start();
    }
    pages_->setReport(report_);
    pages_->setVisible(report_ != nullptr);
    sizePageLabel();
    refreshPageLabel();
    if (dropping)
        giveBackMemory();
}

void ReportPreview::sizePageLabel() {
    // As wide as the label's text at the last page in the font's widest digit,
    // so that no page's text is cut however narrow the window opens.
    const QFontMetrics metrics = pageLabel_->fontMetrics();
    QChar widest = QLatin1Char('0');
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    // Until every page is laid out, as wide as the rows could make it.
    const int most = !report_ ? 0 : report_->isLaidOut() ? report_->pageCount() : int(report_->rows().expectedCount()) + 2;
    const QString number(QString::number(most).size(), widest);
    pageLabel_->setText(QStringLiteral("Page %1 of %1%2").arg(number, report_ && !report_->isLaidOut() ? QStringLiteral("+") : QString()));
    pageLabel_->setMinimumWidth(report_ ? pageLabel_->sizeHint().width() : 0);
}

void ReportPreview::setZoomPercent(double percent) { pages_->setZoom(percent / 100.0); }

double ReportPreview::zoomPercent() const { return pages_->zoom() * 100.0; }

void ReportPreview::fitPage() { pages_->fitPage(); }

int ReportPreview::currentPage() const { return report_ ? pages_->currentPage() + 1 : 0; }

int ReportPreview::pageCount() const { return report_ ? report_->pageCount() : 0; }

void ReportPreview::showPage(int page) {
    if (!report_)
        return;
    if (page > report_->pagesLaidOut()) {
        // The rows may be read back from their file, which can fail.
        if (!ui::errorTrap([&] { report_->layOutPages(page); }))
            pages_->markFailed();
        layoutGrew();
    }
    pages_->showPage(page - 1);   // the label follows the page's change
}

int ReportPreview::pagesLaidOut() const { return report_ ? report_->pagesLaidOut() : 0; }

void ReportPreview::refreshPageLabel() {
    if (!report_) {
        pageLabel_->setText(QString());
        return;
    }
    // While the pages are being laid out the count says how many are known so far.
    const QString pages = report_->isLaidOut() ? QString::number(report_->pageCount())
                                               : QString::number(report_->pagesLaidOut()) + QLatin1Char('+');
    pageLabel_->setText(QStringLiteral("Page %1 of %2").arg(currentPage()).arg(pages));
}

void ReportPreview::layOutSlice() {
    if (!report_ || report_->isLaidOut()) {
        layoutGrew();   // laid out meanwhile by whoever asked for every page
        return;
    }
    // The rows still to come may be read from a database a waiting handler is using.
    if (sys::stillWaiting())
        return;
    QElapsedTimer slice;
    slice.start();
    // A failure is said once, with the pages' own: no slice runs while its
    // box is up, nor after.
    layingOut_->stop();
    try {
        report_->layOutSome([&] { return slice.elapsed() >= SliceMs; });
    } catch (...) {
        const AppError error = err::caught();
        refreshPageLabel();
        if (!pages_->failed()) {
            pages_->markFailed();
            ui::showStandardError(error);
        }
        return;
    }
    layingOut_->start();
    layoutGrew();
}

void ReportPreview::layoutGrew() {
    if (!report_)
        return;
    pages_->pagesAdded();
    if (report_->isLaidOut() && layingOut_->isActive()) {
        layingOut_->stop();
        sizePageLabel();
        // Pages drawn with the count known so far show the whole count.
        if (report_->drewPartialCount())
            pages_->viewport()->update();
    }
    refreshPageLabel();
}

bool ReportPreview::finishLayout() {
    if (!report_)
        return false;
    bool done = false;
    ui::errorTrap([&] {
        try {
            report_->layOutAll(true);
            done = true;
        } catch (const ui::WorkStopped&) {
            // Stopped: the pages stay as far as they got, and the slices go on.
        }
    });
    layoutGrew();
    return done;
}

void ReportPreview::printReport() {
    if (!report_ || !finishLayout())
        return;
    ui::errorTrap([&] {
        QPrinter printer(QPrinter::HighResolution);
        report_->preparePage(printer);
        printer.setFromTo(0, 0);
        bool go = false;
        if (chooser()) {
            go = chooser()(printer);
        } else {
            QPrintDialog dialog(&printer, this);
            dialog.setMinMax(1, pageCount());
            go = dialog.exec() == QDialog::Accepted;
        }
        if (go) {
            ui::WaitCursor wait;   // many pages take a while to print
            report_->print(printer);
        }
    });
}

void ReportPreview::saveAsPdf() {
    if (!report_)
        return;
    const QString path = ui::saveFileName(QStringLiteral("Save as PDF"), QStringLiteral("PDF files (*.pdf)"),
                                          ui::datedFileName(report_->layout().shownTitle(), QStringLiteral(".pdf")),
                                          ui::FileUse::PdfExport);
    if (path.isEmpty())
        return;
    ui::errorTrap([&] {
        QString target = path;
        if (!target.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            target += QLatin1String(".pdf");
        ui::WaitCursor wait;
        try {
            report_->writePdf(target);
        } catch (const ui::WorkStopped&) {
            // Stopped before the file was touched: nothing is saved.
        }
    });
    layoutGrew();
}

}
