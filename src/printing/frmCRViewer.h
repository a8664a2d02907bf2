#pragma once

#include "platform/report/Report.h"

#include <QWidget>
#include <memory>

class QPushButton;
class QTimer;

namespace report {
class ReportPreview;
}

// The "Report" window: the report ReportNo names, loaded once when the window
// opens. Built-in layouts read copy A of the print table, report files copy B.
class frmCRViewer : public QWidget {
    Q_OBJECT
public:
    frmCRViewer();

    report::ReportPreview* CRViewer1 = nullptr;
    QPushButton* cmdClose = nullptr;
    QTimer* Timer1 = nullptr;

    // Opens a layout file of the program's folder over the company list's
    // `table`; when `section` holds a field showing `pictureField`, the
    // picture hook runs for each of its rows.
    void OpenReportFile(const QString& fileName, const QString& table, const QString& section,
                        const QString& pictureField);
    // The pictures of one identity card: the member's photo (T9) into
    // "picCake", the card's barcode (Bar/ + T14) into "Picture1"; a picture
    // that cannot be read is left out.
    static void sect_Format(const report::Section& section, const report::RowSource& rows, int row,
                            report::PictureSet& pictures);

    void cmdClose_Click();

private:
    void Form_Load();
    std::shared_ptr<report::Report> opened_;
};
