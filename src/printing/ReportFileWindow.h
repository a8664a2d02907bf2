#pragma once

#include <QWidget>

class QPushButton;

namespace report {
class ReportPreview;
}

namespace printing {

// The window a report file runs in when a screen prints through its own
// report control: the file over copy B of the print table, in a preview.
class ReportFileWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* ScreenName = "frmReportFile";
    // The file the next window opens (set by RunReportFile).
    static QString& nextFile();

    ReportFileWindow();
    report::ReportPreview* preview() const { return preview_; }

private:
    report::ReportPreview* preview_ = nullptr;
};

}
