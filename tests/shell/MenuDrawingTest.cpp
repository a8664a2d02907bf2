/*
 * Checks the menu drawing helpers by painting on a small image and reading the pixels back. Each
 * test starts from a 64×32 RGB32 image filled with kPaper, so any pixel still in that colour was
 * left untouched. A painter is opened on it in SetUp. Painting must be ended with done() before
 * pixels are read, and a second drawing needs the image refilled and the painter begun again.
 */
#include "platform/system/AppError.h"
#include "platform/ui/Fonts.h"
#include "shell/MenuDrawing.h"

#include <QApplication>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using namespace shell::drawing;

// A colour no system colour has.
const QColor kPaper(1, 2, 3);

// A small image to draw on, blank to start with, and a painter on it.
class MenuDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        image = QImage(64, 32, QImage::Format_RGB32);
        image.fill(kPaper);
        p = std::make_unique<QPainter>(&image);
    }
    // Ends the painting so that the pixels can be read.
    void done() { p->end(); }

    // The columns of a row painted in a colour.
    QList<int> columnsIn(int row, const QColor& colour) const {
        QList<int> xs;
        // Only exact RGB matches count. Columns come out in ascending order, so the list compares
        // directly with range(), whose ends are both inclusive.
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, row) == colour.rgb())
                xs << x;
        return xs;
    }
    static QList<int> range(int from, int to) {
        QList<int> xs;
        for (int x = from; x <= to; ++x) xs << x;
        return xs;
    }

    QImage image;
    std::unique_ptr<QPainter> p;
};

TEST_F(MenuDrawingTest, ThreeDLineLeavesOutItsEndPoints) {
    // Style -1 draws a raised line over x 10 to 50 on rows 5 and 6. The highlight covers row 5
    // from 12 to 47 plus (12,6), the shadow covers row 6 from 13 to 48 plus (48,5), and x 10, 11,
    // 49 and 50 stay blank.
    Draw3DRect(*p, 10, 5, 50, 6, -1, false);
    done();
    const QColor highlight = sysColour(20), shadow = sysColour(16);
    ASSERT_NE(highlight, shadow);
    EXPECT_EQ(columnsIn(5, highlight), range(12, 47));
    EXPECT_EQ(columnsIn(6, shadow), range(13, 48));
    EXPECT_EQ(image.pixel(12, 6), highlight.rgb());
    EXPECT_EQ(image.pixel(48, 5), shadow.rgb());
    EXPECT_EQ(image.pixel(11, 5), kPaper.rgb());

    image.fill(kPaper);
    p->begin(&image);
    Draw3DRect(*p, 10, 5, 50, 6, 0, false);   // style 0 draws in the menu colour only
    // Style 2 throws AppError.
    EXPECT_THROW(Draw3DRect(*p, 10, 5, 50, 6, 2, false), AppError);
    done();
    // 74 is the pixel count of the style -1 line: 36 plus one corner on each of the two rows.
    // Style 0 covers those same pixels in sysColour(4).
    EXPECT_EQ(columnsIn(5, sysColour(4)).size() + columnsIn(6, sysColour(4)).size(), 74);
}

TEST_F(MenuDrawingTest, RectangleFillsInsideItsRightAndBottomEdges) {
    p->setBrush(Qt::red);
    p->setPen(Qt::blue);
    // Right and bottom are exclusive: the blue pen outlines x 2 to 5 and y 2 to 4, red fills the
    // inside, and column 6 and row 5 stay blank.
    DrawRect(*p, 2, 2, 6, 5);
    done();
    EXPECT_EQ(image.pixel(2, 2), QColor(Qt::blue).rgb());
    EXPECT_EQ(image.pixel(5, 4), QColor(Qt::blue).rgb());
    EXPECT_EQ(image.pixel(3, 3), QColor(Qt::red).rgb());
    EXPECT_EQ(image.pixel(6, 4), kPaper.rgb());
    EXPECT_EQ(image.pixel(5, 5), kPaper.rgb());
}

TEST_F(MenuDrawingTest, CentredTextSitsBetweenOffsetAndRightEdge) {
    p->setFont(MenuFont(0));
    p->setPen(Qt::red);
    const int width = ui::textWidth(MenuFont(0), QStringLiteral("Reports"), Qt::TextSingleLine | Qt::TextShowMnemonic);
    Rect r{0, 0, 100, 18};
    // With centring on, the text sits between offset 20 and right edge 100, so left = 20 + (100 -
    // 20 - width) / 2 and a width of 40 gives 40. Right becomes left + width and top becomes the y
    // argument 4, all written back into r.
    DrawMenuText(*p, 0, 4, r, QStringLiteral("Reports"), {}, 0, Qt::black, true, 20);
    EXPECT_EQ(r.left, 20 + (100 - 20 - width) / 2);
    EXPECT_EQ(r.right, r.left + width);
    EXPECT_EQ(r.top, 4);

    Rect plain{0, 0, 100, 18};
    // Without centring, left is x 7 plus offset 5 = 12, and the rect moves down by y 3, so bottom
    // 18 becomes 21.
    DrawMenuText(*p, 7, 3, plain, QStringLiteral("E&xit"), {}, 0, Qt::black, false, 5);
    EXPECT_EQ(plain.left, 12);
    EXPECT_EQ(plain.bottom, 21);
    EXPECT_EQ(p->pen().color(), QColor(Qt::red));   // the previous text colour is put back
}

// "E&xit" shows "Exit" with the x underlined: ink below the letters only under the x.
TEST_F(MenuDrawingTest, AccessKeyIsUnderlinedAndNotPrinted) {
    done();
    image = QImage(80, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    p->begin(&image);
    p->setFont(MenuFont(0));
    Rect r{0, 0, 80, 24};
    DrawMenuText(*p, 2, 2, r, QStringLiteral("E&xit"), {}, 0, Qt::black, false, 0);
    done();
    const QFontMetrics metrics(MenuFont(0));
    const int baseline = 2 + metrics.ascent();
    const int xFrom = 2 + metrics.horizontalAdvance(QStringLiteral("E"));
    const int xTo = xFrom + metrics.horizontalAdvance(QStringLiteral("x"));
    QList<int> inked;   // none of the letters reaches below the line
    // Dark pixels below the baseline can only be the underline, since no letter of "Exit"
    // descends. Their columns must fall within the x, with one pixel of slack on the left.
    for (int x = 0; x < image.width(); ++x)
        for (int y = baseline + 1; y <= baseline + metrics.descent() && y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128 && !inked.contains(x))
                inked << x;
    ASSERT_FALSE(inked.isEmpty());
    EXPECT_GE(inked.first(), xFrom - 1);
    EXPECT_LE(inked.last(), xTo);
}

TEST_F(MenuDrawingTest, CheckMarkPixels) {
    DrawCheckMark(*p, {0, 0, 40, 20}, Qt::black, 0);
    done();
    QList<QPoint> painted;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (image.pixel(x, y) == QColor(Qt::black).rgb())
                painted << QPoint(x, y);
    const QList<QPoint> expected{{12, 7}, {13, 7}, {11, 8}, {12, 8}, {11, 9}, {7, 10}, {8, 10},
                                 {10, 10}, {11, 10}, {8, 11}, {9, 11}, {10, 11}, {9, 12}, {10, 12}};
    QList<QPoint> sorted = painted, want = expected;
    const auto order = [](const QPoint& a, const QPoint& b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); };
    // Sorting both lists by row, then column, makes the check independent of scan order.
    std::sort(sorted.begin(), sorted.end(), order);
    std::sort(want.begin(), want.end(), order);
    EXPECT_EQ(sorted, want);
}

TEST_F(MenuDrawingTest, TransparentCopyTakesTheCornerColourWhenAskedTo) {
    QImage bitmap(4, 4, QImage::Format_RGB32);
    bitmap.fill(QColor(192, 192, 192));
    bitmap.setPixelColor(1, 1, Qt::red);
    QColor transparent;
    // An invalid QColor asks for the transparent colour to be read from the bitmap's top-left
    // pixel and written back. Pixels of that colour are skipped, so only the red one lands, at
    // (11,11).
    BlitTransparent(*p, bitmap, 10, 10, 4, 4, 0, 0, transparent);
    done();
    EXPECT_EQ(transparent, QColor(192, 192, 192));
    EXPECT_EQ(image.pixel(11, 11), QColor(Qt::red).rgb());
    EXPECT_EQ(image.pixel(10, 10), kPaper.rgb());
}

TEST_F(MenuDrawingTest, DisabledIconIsEmbossedInHighlightThenShadow) {
    QImage icon(2, 2, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    icon.setPixelColor(0, 0, Qt::black);   // a one-pixel shape
    QColor transparent;
    // For a disabled icon, each opaque pixel is painted in the highlight one pixel down and right,
    // then in the shadow at its own place, from the rect's corner (4,4).
    DrawMenuPicture(*p, icon, true, {4, 4, 6, 6}, true, false, 0, 0, 0, 2, 2, transparent);
    done();
    EXPECT_EQ(image.pixel(4, 4), sysColour(16).rgb());   // the shape, in shadow, on top
    EXPECT_EQ(image.pixel(5, 5), sysColour(20).rgb());   // its highlight, one down and right
    EXPECT_EQ(image.pixel(5, 4), kPaper.rgb());
}

TEST_F(MenuDrawingTest, GradientDarkensRowByRowAndLeavesTheLastRow) {
    // The right edge 3 is exclusive. Rows 0 to 2 step darker from the given red, and the last row
    // is painted sysColour(15), which is all a one-row rect gets.
    DrawSideBarGradient(*p, QColor(255, 0, 0), {0, 0, 3, 4});
    done();
    EXPECT_EQ(image.pixel(0, 0), QColor(255, 0, 0).rgb());   // step 0 (half rounds to even)
    EXPECT_EQ(image.pixel(0, 1), QColor(254, 0, 0).rgb());   // step 1
    EXPECT_EQ(image.pixel(0, 2), QColor(252, 0, 0).rgb());   // step 2
    EXPECT_EQ(image.pixel(0, 3), sysColour(15).rgb());
    EXPECT_EQ(image.pixel(3, 0), kPaper.rgb());

    image.fill(kPaper);
    p->begin(&image);
    DrawSideBarGradient(*p, QColor(255, 0, 0), {0, 0, 3, 1});
    done();
    EXPECT_EQ(image.pixel(0, 0), sysColour(15).rgb());        // one row: nothing painted on it
}

TEST_F(MenuDrawingTest, MenuFonts) {
    done();
    EXPECT_EQ(MenuFont(0), QApplication::font("QMenu"));
    EXPECT_EQ(MenuFont(-1), MenuFont(1));
    EXPECT_EQ(MenuFont(1).family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(MenuFont(1).pixelSize(), 10);
    EXPECT_THROW(MenuFont(2), AppError);
}

}
