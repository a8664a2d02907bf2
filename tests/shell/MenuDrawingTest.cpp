#include "platform/system/AppError.h"
#include "platform/ui/Fonts.h"
#include "shell/MenuDrawing.h"

#include <QApplication>
#include <QMainWindow>
#include <gtest/gtest.h>

#include "shell/MenuHandles.h"

namespace {

using namespace shell::gdi;

// A colour no system colour has.
const QColor kPaper(1, 2, 3);

// A small image to draw on, made the drawing target, blank to start with.
class MenuDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDrawingForTesting();
        image = QImage(64, 32, QImage::Format_RGB32);
        image.fill(kPaper);
        dc = std::make_unique<DeviceContext>(&image);
        SetDrawingTarget(dc.get());
    }
    void TearDown() override { resetDrawingForTesting(); }

    // The columns of a row painted in a colour.
    QList<int> columnsIn(int row, const QColor& colour) const {
        QList<int> xs;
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
    std::unique_ptr<DeviceContext> dc;
};

TEST_F(MenuDrawingTest, NothingIsDrawnWithoutATarget) {
    SetDrawingTarget(nullptr);
    Rect r{0, 0, 60, 20};
    DrawRect(0, 0, 60, 30);
    DrawMenuText(2, 2, r, QStringLiteral("E&xit"), QStringLiteral("F1"), 30, Qt::black, false, 0);
    Draw3DRect(0, 0, 60, 30, -1, false);
    QImage blank(64, 32, QImage::Format_RGB32);
    blank.fill(kPaper);
    EXPECT_EQ(image, blank);
}

TEST_F(MenuDrawingTest, ThreeDLineLeavesOutItsEndPoints) {
    Draw3DRect(10, 5, 50, 6, -1, false);
    const QColor highlight = sysColour(20), shadow = sysColour(16);
    ASSERT_NE(highlight, shadow);
    EXPECT_EQ(columnsIn(5, highlight), range(12, 47));
    EXPECT_EQ(columnsIn(6, shadow), range(13, 48));
    EXPECT_EQ(image.pixel(12, 6), highlight.rgb());
    EXPECT_EQ(image.pixel(48, 5), shadow.rgb());
    EXPECT_EQ(image.pixel(11, 5), kPaper.rgb());

    image.fill(kPaper);
    Draw3DRect(10, 5, 50, 6, 0, false);   // style 0 draws in the menu colour only
    EXPECT_EQ(columnsIn(5, sysColour(4)).size() + columnsIn(6, sysColour(4)).size(), 74);
    EXPECT_THROW(Draw3DRect(10, 5, 50, 6, 2, false), AppError);
}

TEST_F(MenuDrawingTest, RectangleFillsInsideItsRightAndBottomEdges) {
    dc->brush = Qt::red;
    dc->pen = CreateSolidPen(1, Qt::blue);
    DrawRect(2, 2, 6, 5);
    EXPECT_EQ(image.pixel(2, 2), QColor(Qt::blue).rgb());
    EXPECT_EQ(image.pixel(5, 4), QColor(Qt::blue).rgb());
    EXPECT_EQ(image.pixel(3, 3), QColor(Qt::red).rgb());
    EXPECT_EQ(image.pixel(6, 4), kPaper.rgb());
    EXPECT_EQ(image.pixel(5, 5), kPaper.rgb());
}

TEST_F(MenuDrawingTest, CentredTextSitsBetweenOffsetAndRightEdge) {
    SelectMenuFont(true);
    const int width = ui::textWidth(dc->font, QStringLiteral("Reports"), Qt::TextSingleLine | Qt::TextShowMnemonic);
    Rect r{0, 0, 100, 18};
    DrawMenuText(0, 4, r, QStringLiteral("Reports"), {}, 0, Qt::black, true, 20);
    EXPECT_EQ(r.left, 20 + (100 - 20 - width) / 2);
    EXPECT_EQ(r.right, r.left + width);
    EXPECT_EQ(r.top, 4);

    Rect plain{0, 0, 100, 18};
    DrawMenuText(7, 3, plain, QStringLiteral("E&xit"), {}, 0, Qt::black, false, 5);
    EXPECT_EQ(plain.left, 12);
    EXPECT_EQ(plain.bottom, 21);
    EXPECT_EQ(dc->textColour, QColor(Qt::black));   // the previous text colour is put back
}

TEST_F(MenuDrawingTest, CheckMarkPixels) {
    DrawCheckMark({0, 0, 40, 20}, Qt::black, 0, 0);
    QList<QPoint> painted;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (image.pixel(x, y) == QColor(Qt::black).rgb())
                painted << QPoint(x, y);
    const QList<QPoint> expected{{12, 7}, {13, 7}, {11, 8}, {12, 8}, {11, 9}, {7, 10}, {8, 10},
                                 {10, 10}, {11, 10}, {8, 11}, {9, 11}, {10, 11}, {9, 12}, {10, 12}};
    QList<QPoint> sorted = painted, want = expected;
    const auto order = [](const QPoint& a, const QPoint& b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); };
    std::sort(sorted.begin(), sorted.end(), order);
    std::sort(want.begin(), want.end(), order);
    EXPECT_EQ(sorted, want);
}

TEST_F(MenuDrawingTest, TransparentCopyTakesTheCornerColourWhenAskedTo) {
    QImage bitmap(4, 4, QImage::Format_RGB32);
    bitmap.fill(QColor(192, 192, 192));
    bitmap.setPixelColor(1, 1, Qt::red);
    qint64 transparent = -1;
    DeviceContext* onto = nullptr;
    BlitTransparent(bitmap, 10, 10, 4, 4, 0, 0, transparent, onto);
    EXPECT_EQ(transparent, 192 | (192 << 8) | (192 << 16));
    EXPECT_EQ(onto, dc.get());
    EXPECT_EQ(image.pixel(11, 11), QColor(Qt::red).rgb());
    EXPECT_EQ(image.pixel(10, 10), kPaper.rgb());
}

TEST_F(MenuDrawingTest, DisabledIconIsEmbossedInHighlightThenShadow) {
    QImage icon(2, 2, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    icon.setPixelColor(0, 0, Qt::black);   // a one-pixel shape
    qint64 transparent = -1;
    DrawMenuPicture(icon, 3, {4, 4, 6, 6}, true, false, 0, 0, 0, 2, 2, transparent);
    EXPECT_EQ(image.pixel(4, 4), sysColour(16).rgb());   // the shape, in shadow, on top
    EXPECT_EQ(image.pixel(5, 5), sysColour(20).rgb());   // its highlight, one down and right
    EXPECT_EQ(image.pixel(5, 4), kPaper.rgb());
}

TEST_F(MenuDrawingTest, GradientDarkensRowByRowAndLeavesTheLastRow) {
    QMainWindow window;
    const qint64 handle = shell::handleOf(&window);
    DrawSideBarGradient(255, {0, 0, 3, 4}, handle);
    EXPECT_EQ(image.pixel(0, 0), QColor(255, 0, 0).rgb());   // step 0 (half rounds to even)
    EXPECT_EQ(image.pixel(0, 1), QColor(254, 0, 0).rgb());   // step 1
    EXPECT_EQ(image.pixel(0, 2), QColor(252, 0, 0).rgb());   // step 2
    EXPECT_EQ(image.pixel(0, 3), sysColour(15).rgb());
    EXPECT_EQ(image.pixel(3, 0), kPaper.rgb());

    image.fill(kPaper);
    DrawSideBarGradient(255, {0, 0, 3, 1}, handle);
    EXPECT_EQ(image.pixel(0, 0), sysColour(15).rgb());        // one row: nothing painted on it
    image.fill(kPaper);
    DrawSideBarGradient(255, {0, 0, 3, 4}, 0);               // no such window: nothing
    EXPECT_EQ(image.pixel(0, 0), kPaper.rgb());
}

TEST_F(MenuDrawingTest, SavedFontComesBack) {
    QFont own(QStringLiteral("Liberation Serif"), 21);
    dc->font = own;
    SelectMenuFont(true, nullptr, 0);
    SelectMenuFont(true, nullptr, 1);
    EXPECT_EQ(dc->font.family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(dc->font.pixelSize(), 10);
    SelectMenuFont(false);
    EXPECT_EQ(dc->font, own);
    EXPECT_THROW(SelectMenuFont(true, nullptr, 2), AppError);
}

}
