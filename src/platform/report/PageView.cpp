/*
 * Shows a report's laid-out pages as one vertical column of paper sheets on grey, drawing only the
 * part of each page the window exposes at the current zoom. All geometry comes from the page size
 * in twips: paper, border and slot feed origin and paperRect, which layOut uses to set the scroll
 * ranges and paintEvent uses to pick the pages to draw. Each vertical scroll re-picks the current
 * page through findCurrentPage, except while placing_ marks a deliberate scroll. In fitting mode
 * the zoom is worked out again on every resize. A report that throws while painting is marked
 * failed, and its error is shown afterwards rather than inside the paint.
 */
#include "platform/report/PageView.h"

#include "platform/report/Report.h"
#include "platform/system/AppError.h"
#include "platform/system/Stillness.h"
#include "platform/ui/ErrorTrap.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace report {
namespace {
// Pixels per twip is logicalDpiY / 1440 × zoom: at 96 dpi and zoom 1 that is about 0.0667, so an
// 8.5-inch (12240-twip) page is 816 pixels wide.
constexpr double TwipsPerInch = 1440;
constexpr int FitMargin = 2;   // pixels left free around a fitted page
}

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent) {
    viewport()->setAutoFillBackground(false);
    // paintEvent fills every exposed part itself, grey and then white paper, so Qt need not erase
    // the viewport first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::OpenHandCursor);
    setFocusPolicy(Qt::WheelFocus);
    // Every vertical scroll, whether by bar, wheel, drag or code, re-picks the current page unless
    // placing_ is set.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &PageView::findCurrentPage);
}

void PageView::setReport(std::shared_ptr<const Report> report) {
    report_ = std::move(report);
    failed_ = false;
    updateGeometry();
    {
        // Held for this block only, so the scroll-bar moves made by layOut, fit or scrollToPage
        // cannot pick a page; the page is set to 0 once it is rolled back.
        const QScopedValueRollback placing(placing_, true);
        layOut();
        if (fitting_)
            fit(0);
        else
            scrollToPage(0);
    }
    setCurrent(0);
    viewport()->update();
}

double PageView::pixelsPerTwip() const { return logicalDpiY() / TwipsPerInch * zoom_; }

QSizeF PageView::paper() const {
    if (!report_)
        return {};
    // Whole pixels at zoom 1, as a printer at the screen's resolution has it.
    const QSizeF exact = report_->layout().pageSize * (logicalDpiY() / TwipsPerInch);
    // Rounded before the zoom is applied, so that at zoom 1 the paper has whole-pixel sides, for
    // example 816 × 1056 at 96 dpi.
    return QSizeF(std::round(exact.width()), std::round(exact.height())) * zoom_;
}

double PageView::border() const {
    // A 25th of the paper's longer side, in whole pixels at zoom 1.
    const QSizeF size = paper() / zoom_;
    // Worked at zoom 1: the longer side of 1056 / 25 = 42.24 floors to 42 pixels, which is then
    // scaled, giving 84 at zoom 2.
    return std::floor(std::max(size.width(), size.height()) / 25) * zoom_;
}

QSizeF PageView::slot() const { return paper() + QSizeF(2 * border(), 2 * border()); }

QPointF PageView::origin() const {
    // A column narrower or shorter than the window stands in its middle.
    const QSizeF column(slot().width(), slot().height() * (report_ ? report_->pagesLaidOut() : 0));
    const QSize window = viewport()->size();
    // A column wider than the window gets offset 0 and moves with the scroll bar; a narrower one
    // is centred, and its scroll range is 0.
    return {std::max(0.0, (window.width() - column.width()) / 2) - horizontalScrollBar()->value(),
            std::max(0.0, (window.height() - column.height()) / 2) - verticalScrollBar()->value()};
}

QRectF PageView::paperRect(int page) const {
    // The paper lies `page` whole slots down the column, inset by one border on each side.
    const QPointF at = origin() + QPointF(border(), page * slot().height() + border());
    return {at, paper()};
}

QSize PageView::sizeHint() const {
    if (!report_)
        return QAbstractScrollArea::sizeHint();
    const QSizeF column(slot().width() + 2 * frameWidth(), slot().height() * report_->pagesLaidOut() + 2 * frameWidth());
    // Capped at three quarters of the screen's available area, however many pages there are.
    return column.toSize().boundedTo(screen()->availableGeometry().size() * 3 / 4);
}

void PageView::layOut() {
    const int pages = report_ ? report_->pagesLaidOut() : 0;
    const QSize window = viewport()->size();
    // Rounded up so that the last pixel of the column can still be scrolled into view.
    const QSize column(int(std::ceil(slot().width())), int(std::ceil(slot().height() * pages)));
    horizontalScrollBar()->setRange(0, std::max(0, column.width() - window.width()));
    horizontalScrollBar()->setPageStep(window.width());
    // A step is a twentieth of the window, and at least one pixel.
    horizontalScrollBar()->setSingleStep(std::max(1, window.width() / 20));
    verticalScrollBar()->setRange(0, std::max(0, column.height() - window.height()));
    verticalScrollBar()->setPageStep(window.height());
    verticalScrollBar()->setSingleStep(std::max(1, window.height() / 20));
}

void PageView::pagesAdded() {
    updateGeometry();
    const QScopedValueRollback placing(placing_, true);
    layOut();
}

void PageView::setZoom(double zoom) {
    // Written as !(zoom > 0) so that NaN is rejected as well as zero and negatives.
    if (!(zoom > 0))
        return;
    fitting_ = false;
    zoom_ = zoom;
    updateGeometry();
    const QScopedValueRollback placing(placing_, true);
    layOut();
    // Keeps the current page at the top after the zoom changes; placing_ stops the scroll from
    // choosing another page.
    scrollToPage(current_);
    viewport()->update();
}

void PageView::fitPage() {
    fitting_ = true;
    fit(current_);
    viewport()->update();
}

void PageView::fit(int page) {
    if (!report_ || report_->layout().pageSize.isEmpty())
        return;
    // The slot at zoom 1, and the window less its margin.
    const QSizeF whole = slot() / zoom_;
    const QSizeF room = QSizeF(viewport()->size()) - QSizeF(2 * FitMargin, 2 * FitMargin);
    // Example: a 804 × 604 window gives room 800 × 600; a slot of 900 × 1140 at zoom 1 gives
    // min(0.889, 0.526) = 0.526. The 0.01 floor keeps the zoom positive when the window is smaller
    // than its margins.
    zoom_ = std::max(0.01, std::min(room.width() / whole.width(), room.height() / whole.height()));
    const QScopedValueRollback placing(placing_, true);
    layOut();
    // The fitted page stands in the middle of the window.
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    // Puts the page's middle at the window's middle; setValue clamps, so the first page cannot
    // rise above the top.
    verticalScrollBar()->setValue(int(std::lround((page + 0.5) * slot().height() - viewport()->height() / 2.0)));
}

void PageView::showPage(int page) {
    if (!report_)
        return;
    // With no pages laid out yet this is 0.
    page = std::clamp(page, 0, std::max(0, report_->pagesLaidOut() - 1));
    if (fitting_) {
        fit(page);
    } else {
        const QScopedValueRollback placing(placing_, true);
        scrollToPage(page);
    }
    // The last pages cannot scroll to the top: the one asked for is current all the same.
    setCurrent(page);
}

void PageView::setCurrent(int page) {
    // Emits only on a real change, so repeated picks of the same page stay silent.
    if (page == current_)
        return;
    current_ = page;
    emit currentPageChanged();
}

void PageView::scrollToPage(int page) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    verticalScrollBar()->setValue(int(std::lround(page * slot().height())));
}

void PageView::findCurrentPage() {
    // A page scrolled to on purpose stays current, whatever else the window shows.
    if (placing_)
        return;
    // The page of which the window shows most; the earlier one on a tie.
    const int pages = report_ ? report_->pagesLaidOut() : 0;
    int best = 0;
    if (pages > 0 && slot().height() > 0) {
        const double top = verticalScrollBar()->value(), bottom = top + viewport()->height();
        const double height = slot().height();
        double most = -1;
        // Starts at the page under the top edge and stops once a page begins below the bottom.
        // Example: slot 500, top 700, window 600 high: pages 1 and 2 each show 300 pixels, and the
        // strict > keeps page 1.
        for (int page = std::clamp(int(top / height), 0, pages - 1); page < pages && page * height < bottom; ++page) {
            const double shown = std::min(bottom, (page + 1) * height) - std::max(top, page * height);
            if (shown > most) {
                most = shown;
                best = page;
            }
        }
    }
    setCurrent(best);
}

void PageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // While fitting, a resize re-fits the current page; otherwise only the scroll ranges follow
    // the new size.
    if (fitting_)
        fit(current_);
    else
        layOut();
}

// Moves the pixels already drawn; Qt then asks paintEvent for only the strip that was uncovered.
void PageView::scrollContentsBy(int dx, int dy) { viewport()->scroll(dx, dy); }

void PageView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    for (const QRect& part : event->region())
        painter.fillRect(part, Qt::gray);
    const double height = slot().height();
    if (!report_ || report_->pagesLaidOut() == 0 || !(height > 0))
        return;
    const QRect exposed = event->rect();
    const double top = exposed.top() - origin().y();
    // The first page is found from the exposed top measured against the column's origin, and
    // clamped to the pages laid out.
    const int first = std::clamp(int(std::floor(top / height)), 0, report_->pagesLaidOut() - 1);
    // Stops once a paper's top lies below the exposed area; QRect's bottom is inclusive, hence the
    // +1.
    for (int page = first; page < report_->pagesLaidOut() && paperRect(page).top() <= exposed.bottom() + 1; ++page)
        paintPaper(painter, page, exposed);
}

void PageView::paintPaper(QPainter& painter, int page, const QRect& exposed) {
    const QRectF paper = paperRect(page);
    // A shadow a hundredth of the page wide along its right and bottom edges.
    const double shadow = paper.width() / 100;
    // A page whose paper and shadow both miss the exposed area is skipped entirely.
    if (!exposed.intersects(paper.adjusted(0, 0, shadow, shadow).toAlignedRect()))
        return;
    const auto fade = [&](const QRectF& place, QGradient&& gradient) {
        gradient.setColorAt(0, QColor(0, 0, 0, 255));
        gradient.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(place, gradient);
    };
    // Each edge fades from opaque black at the paper to clear, one shadow-width long. The right
    // strip starts one shadow below the top and the bottom strip one shadow right of the left
    // edge; the radial corner joins the two.
    const QRectF right(paper.topRight() + QPointF(0, shadow), paper.bottomRight() + QPointF(shadow, 0));
    fade(right, QLinearGradient(right.topLeft(), right.topRight()));
    const QRectF bottom(paper.bottomLeft() + QPointF(shadow, 0), paper.bottomRight() + QPointF(0, shadow));
    fade(bottom, QLinearGradient(bottom.topLeft(), bottom.bottomLeft()));
    const QRectF corner(paper.bottomRight(), paper.bottomRight() + QPointF(shadow, shadow));
    fade(corner, QRadialGradient(corner.topLeft(), shadow, corner.topLeft()));

    const QRectF shown = paper & QRectF(exposed);
    if (shown.isEmpty())
        return;
    painter.fillRect(shown, Qt::white);
    // Once failed_ is set, pages show as blank white paper and the error is not raised again.
    if (failed_)
        return;
    painter.save();
    painter.setClipRect(shown);
    // The report paints in twips from the paper's top-left corner, scaled by pixelsPerTwip on both
    // axes.
    painter.translate(paper.topLeft());
    try {
        report_->paintPage(painter, page, pixelsPerTwip(), pixelsPerTwip());
    } catch (...) {
        // Said once, after the painting: a box cannot open inside it.
        failed_ = true;
        sys::later(this, [error = err::caught()] { ui::showStandardError(error); });
    }
    painter.restore();
}

void PageView::mousePressEvent(QMouseEvent* event) {
    // The page is dragged with the hand.
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    dragging_ = true;
    // Each move scrolls by the difference from the last point, which then becomes the new start.
    dragFrom_ = event->position().toPoint();
    viewport()->setCursor(Qt::ClosedHandCursor);
}

void PageView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_)
        return QAbstractScrollArea::mouseMoveEvent(event);
    const QPoint moved = event->position().toPoint() - dragFrom_;
    dragFrom_ = event->position().toPoint();
    // Scrolls opposite to the mouse so the page follows the hand; setValue clamps, and the
    // vertical move re-picks the current page.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
}

void PageView::mouseReleaseEvent(QMouseEvent* event) {
    // Other buttons, or a release without a drag, go to the base class.
    if (!dragging_ || event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    dragging_ = false;
    viewport()->setCursor(Qt::OpenHandCursor);
}

}
