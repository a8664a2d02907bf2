/*
 * Registers each printing screen by name with the screen registry, together with a factory that
 * builds it. The report-file window and frmPendingBooks are registered as NewEachTime, so each
 * show builds a fresh window; the other two use the registry's default.
 */
#include "printing/PrintingScreens.h"

#include "platform/ui/ScreenRegistry.h"
#include "printing/ReportFileWindow.h"
#include "printing/frmCRViewer.h"
#include "printing/frmPendingBooks.h"
#include "printing/frmReport.h"

namespace printing {
void registerScreens() {
    ui::registerScreen(QStringLiteral("frmCRViewer"), [] { return new frmCRViewer; });
    ui::registerScreen(QString::fromLatin1(ReportFileWindow::ScreenName), [] { return new ReportFileWindow; },
                       ui::Instance::NewEachTime);
    ui::registerScreen(QStringLiteral("frmReport"), [] { return new frmReport; });
    ui::registerScreen(QStringLiteral("frmPendingBooks"), [] { return new frmPendingBooks; }, ui::Instance::NewEachTime);
}
}
