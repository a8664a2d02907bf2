/*
 * Shows in a preview window the one report that core::ReportNo names, loaded once from the
 * constructor. Form_Load picks the source. A report number whose data is CopyA gets a built-in
 * layout over copy A of the print table. The identity card and issue slip numbers get a shipped
 * layout file over copy B through OpenReportFile, which may also add a per-row picture hook that
 * calls sect_Format. opened_ holds the report that the preview is given. The timer does nothing
 * but stop itself on its first tick.
 */
#include "printing/frmCRViewer.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/report/LayoutFile.h"
#include "platform/report/ReportPreview.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/WaitCursor.h"
#include "printing/BuiltInLayouts.h"
#include "printing/CardPrints.h"
#include "printing/ListPrint.h"
#include "printing/PrintTableWriter.h"
#include "printing/ReportNumbers.h"
#include "printing/ViewerClose.h"

#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

frmCRViewer::frmCRViewer() {
    setObjectName(QStringLiteral("frmCRViewer"));
    setWindowTitle(QStringLiteral("Report"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CRViewer1 = new report::ReportPreview(this);
    CRViewer1->setObjectName(QStringLiteral("CRViewer1"));
    layout->addWidget(CRViewer1, 1);
    cmdClose = printing::addViewerClose(this, layout);
    connect(cmdClose, &QPushButton::clicked, this, &frmCRViewer::cmdClose_Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(200);
    // The preview is ready as soon as it exists; the first tick only ends the set-up.
    connect(Timer1, &QTimer::timeout, Timer1, &QTimer::stop);
    Timer1->start();
    resize(1000, 720);
    // This must run after CRViewer1 exists, because Form_Load hands the opened report to it.
    Form_Load();
}

void frmCRViewer::Form_Load() {
    core::OpenMainDatabase();
    ui::WaitCursor wait;
    // reportNumber may give null for a number it does not know; then only the two fixed report
    // numbers below are tried.
    const printing::ReportNumber* number = printing::reportNumber(core::ReportNo);
    if (number && number->data == printing::ReportData::CopyA) {
        opened_ = std::make_shared<report::Report>(printing::builtInLayout(number->builtIn),
                                                   printing::readPrintTable(printing::PrintCopy::A));
    } else if (core::ReportNo == printing::IdentityCardReport) {
        OpenReportFile(QStringLiteral("IdentityCard.rpt"), QStringLiteral("Printing"), QStringLiteral("D"),
                       QStringLiteral("T9"));
        printing::pauseBeforePreview(2000);
    } else if (core::ReportNo == printing::IssueSlipReport) {
        OpenReportFile(QStringLiteral("IssueSlip.rpt"), QStringLiteral("Printing"), {}, {});
        printing::pauseBeforePreview(2000);
    }
    // If no branch matched, opened_ is still empty and the preview is handed a null report.
    CRViewer1->setReport(opened_);
    wait.restore();
    // The zoom is set after the wait cursor is restored, so it applies to the report just set.
    CRViewer1->setZoomPercent(115);
}

void frmCRViewer::OpenReportFile(const QString& fileName, const QString& table, const QString& section,
                                 const QString& pictureField) {
    core::OpenCompanyList();
    report::Layout layout = report::readLayoutFile(sys::shippedFile(fileName), printing::printingColumns());
    Q_UNUSED(table);   // the report files read the print table, the only table they know
    opened_ = std::make_shared<report::Report>(layout, printing::readPrintTable(printing::PrintCopy::B));
    // An empty section, as the issue slip passes, means the report gets no picture hook.
    if (section.isEmpty())
        return;
    const report::Section* searched = opened_->layout().section(section);
    // The hook always goes on section "D", whichever section was searched for the field; with
    // section "D" both pointers name the same section.
    const report::Section* cards = opened_->layout().section(QStringLiteral("D"));
    if (searched && cards && searched->hasField(pictureField)) {
        // The lambda captures this value copy of the section, not a pointer into opened_'s layout.
        const report::Section copy = *cards;
        opened_->setSectionHook(QStringLiteral("D"), [copy](const report::RowSource& rows, int row,
                                                          report::PictureSet& pictures) {
            sect_Format(copy, rows, row, pictures);
        });
    }
}

void frmCRViewer::sect_Format(const report::Section& section, const report::RowSource& rows, int row,
                              report::PictureSet& pictures) {
    // Only field objects matter; each one's value is read from the current row under its field
    // name.
    for (const report::ReportObject& object : section.objects) {
        if (object.kind != report::ObjectKind::Field)
            continue;
        const QString value = rows.value(row, object.field).toString();
        // Field names are compared without case. The T9 value is loaded as a picture path, and an
        // image that fails to load leaves "picCake" unset.
        if (object.field.compare(QLatin1String("T9"), Qt::CaseInsensitive) == 0) {
            const QImage photo = report::loadPicture(value);
            if (!photo.isNull())
                pictures.insert(QStringLiteral("picCake"), photo);
        } else if (object.field.compare(QLatin1String("T14"), Qt::CaseInsensitive) == 0) {
            // The card's barcode draws its card number.
            printing::putBarcodePicture(pictures, QStringLiteral("Picture1"), value, rows.value(row, QStringLiteral("T1")).toString());
        }
    }
}

// Closing goes through the shared viewer close, as in the other report windows.
void frmCRViewer::cmdClose_Click() { printing::closeViewer(this); }
