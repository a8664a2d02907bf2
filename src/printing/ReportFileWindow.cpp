/*
 * Builds the window that shows one report file over copy B of the print table. The constructor
 * reads nextFile once for both its title and its layout, so the name must be set before the window
 * is made. The Close button and Esc both go through closeViewer.
 */
#include "printing/ReportFileWindow.h"

#include "core/Databases.h"
#include "platform/report/LayoutFile.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/WaitCursor.h"
#include "printing/PrintTableWriter.h"
#include "printing/ViewerClose.h"

#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace printing {

// A function-local static carries the name from the setter to the constructor. It is never
// cleared, so a window made without setting it again opens the same file.
QString& ReportFileWindow::nextFile() {
    static QString file;
    return file;
}

ReportFileWindow::ReportFileWindow() {
    setObjectName(QLatin1String(ScreenName));
    const QString fileName = nextFile();
    setWindowTitle(QFileInfo(fileName).completeBaseName());
    auto* layout = new QVBoxLayout(this);
    preview_ = new report::ReportPreview(this);
    preview_->setObjectName(QStringLiteral("CrystalReport1"));
    layout->addWidget(preview_, 1);
    connect(addViewerClose(this, layout), &QPushButton::clicked, this, [this] { closeViewer(this); });

    ui::WaitCursor wait;
    // Read before anything is shown, so a bad file leaves no empty window behind.
    report::Layout reportLayout = report::readLayoutFile(sys::shippedFile(fileName), printingColumns());
    // The company list is opened before readPrintTable reads copy B, because copy B lives in that
    // list.
    core::OpenCompanyList();
    auto shown = std::make_shared<report::Report>(std::move(reportLayout), readPrintTable(PrintCopy::B));
    preview_->setReport(shown);
    preview_->setZoomPercent(100);
    resize(1000, 700);
}

}
