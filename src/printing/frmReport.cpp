/*
 * Shows the barcode sticker sheet of the barcode database's Cake table. Form_Load reads the layout
 * file that the report number names, fills it with cakeRows, and hooks Section5 so that
 * sect_Format sets "picCake" for each row. Closing the window or destroying it calls Form_Unload,
 * which drops the report and closes the barcode connection; the unloaded_ flag makes that happen
 * once.
 */
#include "printing/frmReport.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/report/LayoutFile.h"
#include "platform/report/ReportPreview.h"
#include "platform/system/AppError.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/WaitCursor.h"
#include "printing/CardPrints.h"
#include "printing/PrintHandOff.h"
#include "printing/ReportNumbers.h"
#include "printing/ViewerClose.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

// There are 23 columns: CakeID, CakeName, Filename and OT1 to OT20. The same list is used to read
// the layout and to build the rows.
QStringList cakeColumns() {
    QStringList columns = {QStringLiteral("CakeID"), QStringLiteral("CakeName"), QStringLiteral("Filename")};
    for (int i = 1; i <= 20; ++i)
        columns << QStringLiteral("OT%1").arg(i);
    return columns;
}

report::RowSource cakeRows() {
    report::RowSource rows(cakeColumns());
    // With the barcode handle closed, the sheet gets the columns but no rows.
    if (!core::isOpen(core::Handle::Barcode))
        return rows;
    const report::RowSource sheet = printing::rowsToShow(core::barcodeDb(), QStringLiteral("Cake"));
    for (int row = 0; row < sheet.count(); ++row) {
        // Each row is copied value by value, under the column names the source sheet has.
        QHash<QString, QVariant> values;
        for (const QString& column : sheet.columns())
            values.insert(column, sheet.value(row, column));
        rows.addRow(values);
    }
    return rows;
}

}

frmReport::frmReport() {
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("Catalogue"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CRViewer1 = new report::ReportPreview(this);
    CRViewer1->setObjectName(QStringLiteral("CRViewer1"));
    layout->addWidget(CRViewer1, 1);
    connect(printing::addViewerClose(this, layout), &QPushButton::clicked, this, [this] { printing::closeViewer(this); });
    resize(1000, 720);
    Form_Load();
}

// The destructor also unloads; the unloaded_ flag keeps this from running twice after a close.
frmReport::~frmReport() { Form_Unload(); }

void frmReport::Form_Load() {
    core::OpenBarcodeDatabase();
    ui::WaitCursor wait;
    const printing::ReportNumber* number = printing::reportNumber(core::ReportNo);
    // Any other report number leaves the window empty.
    if (!number || number->data != printing::ReportData::Cake)
        return;
    // A missing sheet file leaves the window empty, as the catalogue always has;
    // a file that is there but wrong fails the load, naming the file and the line.
    const QString path = sys::shippedFile(number->file);
    if (!QFileInfo::exists(path))
        return;
    const report::Layout layout = report::readLayoutFile(path, cakeColumns());
    auto sheet = std::make_shared<report::Report>(layout, cakeRows());
    // Without Section5 there is no hook, and no sticker gets a picture.
    if (const report::Section* stickers = layout.section(QStringLiteral("Section5"))) {
        const report::Section copy = *stickers;
        sheet->setSectionHook(QStringLiteral("Section5"), [copy](const report::RowSource& rows, int row,
                                                                 report::PictureSet& pictures) {
            sect_Format(copy, rows, row, pictures);
        });
    }
    CRViewer1->setReport(sheet);
    CRViewer1->fitPage();
}

void frmReport::sect_Format(const report::Section& section, const report::RowSource& rows, int row,
                            report::PictureSet& pictures) {
    // Each row starts with the blank picture Bar/ck99.gif; a row with no file name keeps it.
    const QString bar = sys::programFile(QStringLiteral("Bar"));
    const QImage blank = report::loadPicture(bar + QStringLiteral("/ck99.gif"));
    if (!blank.isNull())
        pictures.insert(QStringLiteral("picCake"), blank);
    for (const report::ReportObject& object : section.objects) {
        // Only field objects named "adoFileName" give a picture file name.
        if (object.kind != report::ObjectKind::Field || object.name != QLatin1String("adoFileName"))
            continue;
        const QString name = rows.value(row, object.field).toString();
        if (name.isEmpty())
            continue;
        // A missing picture leaves the position empty, never the picture before it.
        pictures.remove(QStringLiteral("picCake"));
        printing::putBarcodePicture(pictures, QStringLiteral("picCake"), name,
                                    rows.value(row, QStringLiteral("CakeName")).toString());
    }
}

void frmReport::closeEvent(QCloseEvent* event) {
    Form_Unload();
    QWidget::closeEvent(event);
}

void frmReport::Form_Unload() {
    // closeEvent and the destructor can both reach this, and only the first call acts.
    if (unloaded_)
        return;
    unloaded_ = true;
    CRViewer1->setReport(nullptr);
    // Only an open connection is closed; a failed open left none.
    core::closeHandle(core::Handle::Barcode);
}
