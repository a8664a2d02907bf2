#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPrinter;
class QPushButton;
class QTimer;

namespace report {

class PageView;
class Report;

// The report window's viewer: pages through a report, zooms, prints through
// the print dialog and saves a PDF. Without a report it shows nothing.
// It shows a report's first page as soon as that page is laid out and lays
// out the rest in slices while the person looks; going to the last page,
// printing and saving wait for the rest in the progress window, whose Cancel
// leaves them undone.
class ReportPreview : public QWidget {
    Q_OBJECT
public:
    // A report of no more rows is laid out before it shows.
    static constexpr int AtOnceRows = 500;

    explicit ReportPreview(QWidget* parent = nullptr);
    ~ReportPreview() override;

    void setReport(std::shared_ptr<Report> report);
    const Report* report() const { return report_.get(); }

    // Zoom in percent of the page's real size (115 is the viewer's opening zoom).
    void setZoomPercent(double percent);
    double zoomPercent() const;
    // Shows the whole page in the window.
    void fitPage();
    int currentPage() const;   // 1-based; 0 without a report
    int pageCount() const;      // every page: lays out the rest first
    int pagesLaidOut() const;   // the pages known so far
    void showPage(int page);   // 1-based

    void printReport();
    void saveAsPdf();

    // Tests answer the print dialog here: the chooser sets up the printer and
    // says whether to print. Empty restores the real dialog.
    using PrintChooser = std::function<bool(QPrinter&)>;
    static void setPrintChooserForTesting(PrintChooser chooser);

private:
    void sizePageLabel();
    void refreshPageLabel();
    void layOutSlice();
    // Follows the pages laid out since it last looked.
    void layoutGrew();
    // Lays out every page in the progress window; false when stopped.
    bool finishLayout();

    static constexpr int SliceMs = 15;   // a slice of the layout between events

    std::shared_ptr<Report> report_;
    PageView* pages_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QTimer* layingOut_ = nullptr;
};

}
