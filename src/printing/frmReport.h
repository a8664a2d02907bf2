#pragma once

#include "platform/report/Report.h"

#include <QWidget>
#include <memory>

namespace report {
class ReportPreview;
}

// "Catalogue": the barcode sticker sheet of the Cake table, through the layout
// file that ReportNo names, loaded once when the window opens.
class frmReport : public QWidget {
    Q_OBJECT
public:
    frmReport();
    ~frmReport() override;

    report::ReportPreview* CRViewer1 = nullptr;

    // The picture of one sticker: the blank-position picture Bar/ck99.gif,
    // then the copy's barcode picture named by the field object "adoFileName".
    static void sect_Format(const report::Section& section, const report::RowSource& rows, int row,
                            report::PictureSet& pictures);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    bool unloaded_ = false;
};
