#pragma once

#include <QAbstractScrollArea>
#include <QPoint>
#include <memory>

namespace report {

class Report;

// A report's pages in one column on grey, each a sheet of paper with its
// shadow. Only what the window exposes is drawn, straight from the report at
// the zoom's scale: a report of many pages opens as fast as its first screen.
// The column holds the pages laid out so far.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    // Shows the first page's top left corner; keeps the zoom.
    void setReport(std::shared_ptr<const Report> report);
    // The report has laid out more pages: the column grows to hold them.
    void pagesAdded();
    // The report failed to draw or lay out: said once, its pages not drawn again.
    bool failed() const { return failed_; }
    void markFailed() { failed_ = true; }
    // 1 is the page's real size at the screen's resolution; leaves the whole
    // page view and keeps the current page, from its top left corner.
    void setZoom(double zoom);
    double zoom() const { return zoom_; }
    // Shows the whole current page, and keeps doing so as the window resizes.
    void fitPage();
    int currentPage() const { return current_; }   // 0-based: the page that fills most of the window
    void showPage(int page);                         // 0-based: its top left corner
    // The column of pages, up to three quarters of the screen.
    QSize sizeHint() const override;

signals:
    // Once for each change of the current page, and only then.
    void currentPageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double pixelsPerTwip() const;   // at the zoom
    QSizeF paper() const;           // a page's paper, in pixels at the zoom
    double border() const;          // the grey around each page, in pixels at the zoom
    QSizeF slot() const;            // a page with its border
    QPointF origin() const;         // the column's top left corner in the window
    QRectF paperRect(int page) const;
    void layOut();
    void fit(int page);   // the zoom that shows a whole page, `page` in the middle
    void scrollToPage(int page);
    void setCurrent(int page);
    void findCurrentPage();
    void paintPaper(QPainter& painter, int page, const QRect& exposed);

    std::shared_ptr<const Report> report_;
    double zoom_ = 1;
    bool fitting_ = false;
    int current_ = 0;
    bool placing_ = false;   // scrolling to a page on purpose: the scroll bars do not pick the current page
    bool failed_ = false;   // the report failed to draw: said once, not drawn again
    QPoint dragFrom_;
    bool dragging_ = false;
};

}
