/*
 * Tests the grid's scrolling and header painting. A ScrollBarModel check shows how the page size,
 * range and position clamp one another. The ScrollTest fixture fills a shown grid with rows and
 * reads back when the Qt scroll bars appear, how the first visible row follows the bar value, how
 * the drag auto-scroll timer moves the view, and which header face each theme style paints. Colors
 * are compared as 24-bit values read from the image or the back buffer.
 */
#include "GridFixture.h"

#include "grid/GridColors.h"
#include "grid/GridHeaders.h"
#include "grid/ScrollBarModel.h"

#include <QPainter>
#include <QScrollBar>
#include <QTimer>

using namespace grid;

namespace {

// Converts a grid color value through colors::toQColor and drops the top byte, so it compares
// equal to a pixel masked with 0xFFFFFF.
QRgb rgb(qint32 colorValue) { return colors::toQColor(colorValue).rgb() & 0xFFFFFF; }

// The last reachable position is nMax - largeChange + 1. For range 25 and page 5 that is 21, so
// setPos(40) clamps to 21. Widening the page to 10 moves nMax to 30, which keeps the result at 30
// - 10 + 1 = 21.
TEST(ScrollBarModelTest, pagesRangesAndPositions) {
    ScrollBarModel m;
    m.setLargeChange(5);
    EXPECT_EQ(m.nMax, 5);
    m.setRange(0, 20 + 5);   // extent 20 with a page of 5
    EXPECT_EQ(m.lastReachable(), 21);
    m.setPos(40);
    EXPECT_EQ(m.nPos, 21);
    m.setLargeChange(10);    // the last reachable position stays
    EXPECT_EQ(m.nMax, 30);
    EXPECT_EQ(m.lastReachable(), 21);
    m.setPos(-3);
    EXPECT_EQ(m.nPos, 0);
}

class ScrollTest : public ShownGridTest {
protected:
    // Builds n rows "row 0" through "row n-1" over cols columns of type 0; the texts carry no tab.
    void fillRows(int n, int cols = 1) {
        QStringList rows;
        for (int i = 0; i < n; ++i)
            rows << QString("row %1").arg(i);
        std::vector<qint32> types(size_t(cols), 0);
        fill(types, rows);
    }
};

TEST_F(ScrollTest, barsShowOnlyWhenRowsOrColumnsDoNotFit) {
    grid->setRedraw(true);
    grid->Refresh();
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());

    fillRows(30);
    grid->setRedraw(true);
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    // The bar runs to the first row of the last full page.
    const qint32 last = grid->verticalScrollBar()->maximum();
    // The bar's value counts rows: at its maximum, that row is the first shown and row 29 is the
    // last.
    grid->verticalScrollBar()->setValue(last);
    EXPECT_EQ(grid->RowFirstVisible(), last);
    EXPECT_LE(grid->RowLastVisible(), 29);
    EXPECT_EQ(grid->RowLastVisible(), 29);

    // ScrollBars 3 never shows one.
    grid->setScrollBars(3);
    grid->Refresh();
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());

    // All rows fitting: back to the first row and no bar.
    grid->setScrollBars(2);
    grid->Refresh();
    grid->verticalScrollBar()->setValue(4);
    // Only rows 0 to 4 stay visible, which fit the view, so the bar goes and the first visible row
    // is reset from 4 to 0.
    for (qint32 r = 5; r < 30; ++r)
        grid->setRowVisible(r, false);
    grid->Refresh();
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
    EXPECT_EQ(grid->RowFirstVisible(), 0);
}

TEST_F(ScrollTest, theHorizontalBarStaysUntilScrolledBack) {
    fillRows(3, 4);
    for (qint32 c = 0; c < 4; ++c)
        grid->setColWidth(c, 1500);   // 400 pixels in all
    grid->setRedraw(true);
    ASSERT_TRUE(grid->horizontalScrollBar()->isVisible());
    // Scrolled to 2, the bar stays visible after the columns shrink to fit; it hides only on the
    // refresh after the value returns to 0.
    grid->horizontalScrollBar()->setValue(2);
    for (qint32 c = 0; c < 4; ++c)
        grid->setColWidth(c, 300);
    grid->Refresh();
    EXPECT_TRUE(grid->horizontalScrollBar()->isVisible());
    grid->horizontalScrollBar()->setValue(0);
    grid->Refresh();
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());

    // A hidden bar does not move, nor does one asked to a frozen column.
    grid->setFreezeAtCol(1);
    EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
}

TEST_F(ScrollTest, aDragHeldBelowTheRowsScrollsARowATick) {
    fillRows(30);
    grid->setRedraw(true);
    grid->setRow(0);
    events.log.clear();
    // Starts a 25 ms auto-scroll; each timeout below is emitted directly with invokeMethod, so no
    // waiting on the interval is needed.
    grid->AutoScrollDrag(2);
    QTimer* timer = grid->autoScrollTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 25);
    // Rows on the page beyond the first; after three ticks the current row has moved at least to
    // the page's last row.
    const qint32 capacity = grid->RowLastVisible() - grid->RowFirstVisible();
    for (int tick = 1; tick <= 3; ++tick) {
        QMetaObject::invokeMethod(timer, "timeout");
        EXPECT_EQ(grid->RowFirstVisible(), tick) << tick;
        EXPECT_EQ(grid->SelectedCount(), 1);
    }
    EXPECT_EQ(events.log.mid(0, 3), (QStringList{"RowColChanged", "SelectionChanged", "Scroll"}));
    EXPECT_GE(grid->Row(), 3 + capacity - 1);
    // After the release a stray timeout must not scroll, and the timer is left inactive.
    grid->stopDragScroll();   // the release
    const qint32 first = grid->RowFirstVisible();
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_EQ(grid->RowFirstVisible(), first);
    EXPECT_FALSE(timer->isActive());
}

TEST(HeaderPaintTest, sortArrowsAndHeaderFaces) {
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    headers::DrawSortArrow(p, 10, 5, 9, 5, 1);    // primary, pointing down
    headers::DrawSortArrow(p, 30, 5, 6, 3, 2);    // secondary, pointing up
    headers::DrawFlatHeaderItem(p, {0, 20, 20, 40}, 2, false, false, 0, 0);
    p.end();
    const QRgb dark = rgb(qint32(0x80000015));
    // Counts the pixels of the dark arrow color in a 12-pixel run starting at x0 on row y.
    const auto runLength = [&](int x0, int y) {
        int n = 0;
        for (int x = x0; x < x0 + 12; ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == dark)
                ++n;
        return n;
    };
    // The primary arrow is 9 wide and 5 high pointing down, so each row loses one pixel on each
    // side: 9, 7, 5, 3, 1.
    const int primary[] = {9, 7, 5, 3, 1};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(runLength(8, 5 + row), primary[row]) << row;
    const int secondary[] = {2, 4, 6};   // up: the widest row at the bottom
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(runLength(28, 5 + row), secondary[row]) << row;
    // A pixel inside the flat header item drawn in the rectangle from (0,20) to (20,40).
    EXPECT_EQ(image.pixel(10, 25) & 0xFFFFFF, rgb(0xF3F8FA));
}

TEST_F(ScrollTest, headerFacesFollowTheThemeStyle) {
    fillRows(3, 2);
    grid->setCaption("Templates");
    grid->setRedraw(true);
    const auto& lm = grid->layoutMetrics();
    // Samples a point 20 pixels into column 1, halfway down from the top of the caption to the
    // header bottom.
    const int headerY = (lm.CaptionHeight + lm.HeaderHeight) / 2;
    RecordGrid::ColumnSpan span;
    grid->ColumnLeft(1, span);
    const int x = span.Left + 20;
    grid->setThemeStyle(4);
    EXPECT_EQ(grid->backBuffer().pixel(x, headerY) & 0xFFFFFF, rgb(qint32(0x8000000F)));
    grid->setThemeStyle(5);
    // Style 5 fills the header with the theme's custom from and to colors blended at weight 128.
    const qint32 blend = colors::BlendColors(grid->ThemeCustomColorFrom(), grid->ThemeCustomColorTo(), 128);
    EXPECT_EQ(grid->backBuffer().pixel(x, headerY) & 0xFFFFFF, rgb(blend));
    // The caption bar sits above the headers, in the same face.
    EXPECT_EQ(grid->backBuffer().pixel(x, lm.CaptionHeight / 2 + 2) & 0xFFFFFF, rgb(blend));

    // The lines the flat and Office faces draw along a header's bottom (B the
    // header row's bottom), and the classic face's top line.
    const int bottom = lm.HeaderHeight;
    const QRgb from = rgb(grid->ThemeCustomColorFrom());
    struct Case { qint32 style; int y; QRgb want; };
    const Case cases[] = {
        {2, bottom - 1, 0xC5C2B2}, {2, bottom - 2, 0xD2CFBE}, {2, bottom - 3, 0xDCD8C8},   // no visual styles: as 4
        {4, bottom - 1, 0xC5C2B2}, {4, bottom - 2, 0xD2CFBE}, {4, bottom - 3, 0xDCD8C8},
        {5, bottom - 1, from}, {5, bottom - 2, from}, {5, bottom - 3, from},
        {3, lm.CaptionHeight, from},
        {7, bottom - 1, 0xBFBFBF},
    };
    // Each case sets a style and reads one pixel row; style 2 gives the same bottom lines as style
    // 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        grid->setThemeStyle(c.style);
        EXPECT_EQ(grid->backBuffer().pixel(x, c.y) & 0xFFFFFF, c.want) << c.y;
    }
    // Saves every style's back buffer for visual inspection; nothing is asserted here.
    for (qint32 style = 0; style < 8; ++style) {
        grid->setThemeStyle(style);
        savePicture(grid->backBuffer(), QString("headers-style-%1").arg(style));
    }
}

TEST_F(ScrollTest, theSmsListScrollsByWholeRows) {
    QStringList headings;
    grid->setTextSink([&](const QString& text, const QRect&, qint32) { headings << text; });
    setUpAsSmsList();
    for (int i = 1; i <= 20; ++i)
        grid->AddItem(QString("Template %1: please return your book by Friday.").arg(i));
    grid->ColForceFit();
    grid->setRedraw(true);
    EXPECT_TRUE(headings.contains("Message"));
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    // Two single steps scroll exactly two rows, and row 2's top then lies right at the header's
    // bottom, with no part of a row cut off.
    grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(grid->RowFirstVisible(), 2);
    EXPECT_EQ(grid->RowTop(2), grid->layoutMetrics().HeaderHeight);
    savePicture(grid->backBuffer(), "sms-list-scrolled");
}

}
