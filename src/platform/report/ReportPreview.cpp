#include "platform/report/ReportPreview.h"

#include "platform/report/Report.h"
#include "platform/system/AppError.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTimer>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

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

ReportPreview::ReportPreview(QWidget* parent) : QWidget(parent), printer_(std::make_unique<QPrinter>(QPrinter::ScreenResolution)) {
    // The preview draws through this printer only; printing asks for its own.
    printer_->setOutputFormat(QPrinter::PdfFormat);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 0);
    layout->addLayout(bar);
    preview_ = new QPrintPreviewWidget(printer_.get(), this);
    preview_->setObjectName(QStringLiteral("previewPages"));
    preview_->setViewMode(QPrintPreviewWidget::SinglePageView);
    layout->addWidget(preview_, 1);

    connect(toolButton(this, bar, "cmdFirstPage", QStringLiteral("|<")), &QPushButton::clicked, this, [this] { showPage(1); });
    connect(toolButton(this, bar, "cmdPreviousPage", QStringLiteral("<")), &QPushButton::clicked, this,
            [this] { showPage(currentPage() - 1); });
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("lblPage"));
    bar->addWidget(pageLabel_);
    connect(toolButton(this, bar, "cmdNextPage", QStringLiteral(">")), &QPushButton::clicked, this,
            [this] { showPage(currentPage() + 1); });
    connect(toolButton(this, bar, "cmdLastPage", QStringLiteral(">|")), &QPushButton::clicked, this,
            [this] { showPage(pageCount()); });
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

    connect(preview_, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paintPreview);
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::refreshPageLabel);
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::drawPagesDirectly);
    preview_->setVisible(false);
    refreshPageLabel();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::setReport(std::shared_ptr<Report> report) {
    report_ = std::move(report);
    if (!report_) {
        preview_->setVisible(false);
        refreshPageLabel();
        return;
    }
    report_->preparePage(*printer_);
    // The preview draws every page when it is first shown, and again at each
    // update: the first report is drawn by the showing alone, never twice.
    const bool drawnByShowing = !previewed_;
    previewed_ = true;
    preview_->setVisible(true);
    // A window opening in the workspace is drawn twice, once as it shows and
    // once more as it becomes the active one: its pages wait for the second.
    preview_->setUpdatesEnabled(false);
    QTimer::singleShot(0, preview_, [pages = preview_] { pages->setUpdatesEnabled(true); });
    if (!drawnByShowing)
        preview_->updatePreview();
    refreshPageLabel();
}

void ReportPreview::drawPagesDirectly() {
    // The preview keeps a picture of each page it has shown, as large as the
    // page on the screen: made anew for every report opened, it costs more
    // than drawing the part of the page the window shows.
    if (auto* view = preview_->findChild<QGraphicsView*>())
        if (QGraphicsScene* scene = view->scene())
            for (QGraphicsItem* item : scene->items())
                item->setCacheMode(QGraphicsItem::NoCache);
}

void ReportPreview::paintPreview(QPrinter* printer) {
    if (!report_)
        return;
    ui::errorTrap([&] { report_->print(*printer); });
}

void ReportPreview::setZoomPercent(double percent) {
    // The preview's factor 1 is the page at the printer's resolution; ours at the screen's.
    preview_->setZoomMode(QPrintPreviewWidget::CustomZoom);
    preview_->setZoomFactor(percent / 100.0);
    showTopLeft();
}

void ReportPreview::showTopLeft() {
    // The preview centres a zoomed page; a reader starts at its top left corner.
    if (auto* view = preview_->findChild<QGraphicsView*>()) {
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
    }
}

double ReportPreview::zoomPercent() const { return preview_->zoomFactor() * 100.0; }

void ReportPreview::fitPage() { preview_->setZoomMode(QPrintPreviewWidget::FitInView); }

int ReportPreview::currentPage() const { return report_ ? preview_->currentPage() : 0; }

int ReportPreview::pageCount() const { return report_ ? report_->pageCount() : 0; }

void ReportPreview::showPage(int page) {
    if (!report_)
        return;
    preview_->setCurrentPage(std::clamp(page, 1, std::max(1, pageCount())));
    refreshPageLabel();
}

void ReportPreview::refreshPageLabel() {
    pageLabel_->setText(report_ ? QStringLiteral("Page %1 of %2").arg(currentPage()).arg(pageCount()) : QString());
}

void ReportPreview::printReport() {
    if (!report_)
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
        report_->writePdf(target);
    });
}

}
