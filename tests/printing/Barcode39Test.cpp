/*
 * Checks the pictures DrawBarcode39 makes: the module width it picks from the height, the image
 * size, the bars read back from the top pixel row, where the bars end above the text, and how
 * lower case, letters without a pattern, a star and empty text are drawn. It also checks that
 * printing::windowsBitmap writes the same bytes as Qt's own BMP writer. Finally it checks that
 * paintBarcode39 on a widget placed inside a window gives the same pixels as on a plain image.
 */
#include "platform/ui/Fonts.h"
#include "printing/Barcode39.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <cmath>
#include <gtest/gtest.h>

using printing::DrawBarcode39;

namespace {

// A fixed family and pixel size keep the text height, and so barsBottom, the same from run to run.
QFont smallFont() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(8);
    return f;
}

// The top pixel row read back as modules: "1" black, "0" white.
QString modulesOfTopRow(const QImage& image, int module) {
    // Takes one pixel every module pixels, so each character reads as 13 symbols whatever the
    // module width; gray below 128 counts as black.
    QString bits;
    for (int x = 0; x < image.width(); x += module)
        bits += qGray(image.pixel(x, 0)) < 128 ? QLatin1Char('1') : QLatin1Char('0');
    return bits;
}

// Scans every pixel from fromRow down, so any dark pixel of the text under the bars is enough to
// return true.
bool anyDarkBelow(const QImage& image, int fromRow) {
    for (int y = fromRow; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

// The top-row module strings the tests expect, 13 modules each; the start and stop characters
// share one pattern.
const QString kStartStop = QStringLiteral("0100101101101");
const QString kA = QStringLiteral("0110101001011");
const QString kOne = QStringLiteral("0110100101011");

}

TEST(Barcode39, DrawsStartTextStopAndTwoClosingModules) {
    const auto code = DrawBarcode39(QStringLiteral("A1"), 43, smallFont());
    ASSERT_FALSE(code.image.isNull());
    EXPECT_EQ(code.module, 1);
    // For "A1": 13 × 2 = 26 for the text, plus 13 each for start and stop and 2 closing modules,
    // which is 28, giving 54.
    EXPECT_EQ(code.image.width(), 54);  // 13 per character plus 28
    EXPECT_EQ(code.image.height(), 43);
    EXPECT_EQ(modulesOfTopRow(code.image, 1), kStartStop + kA + kOne + kStartStop + "00");
}

TEST(Barcode39, ModuleIsHeightOverFortyRoundedHalfToEven) {
    struct Case { int height; int module; };
    // Each case traced: 43/40 = 1.075 → 1; 60/40 = 1.5 → 2; 100/40 = 2.5 → 2 (the even one);
    // 140/40 = 3.5 → 4; 180/40 = 4.5 → 4. For 19, 0.475 would round to 0, yet the module drawn is
    // 1.
    for (const Case c : {Case{43, 1}, Case{60, 2}, Case{100, 2}, Case{19, 1}, Case{140, 4}, Case{180, 4}}) {
        SCOPED_TRACE(c.height);
        const auto code = DrawBarcode39(QStringLiteral("A"), c.height, smallFont());
        EXPECT_EQ(code.module, c.module);
        // "A" alone is start, A and stop at 13 modules each, plus 2 closing ones: 41 modules.
        EXPECT_EQ(code.image.width(), 41 * c.module);
        EXPECT_EQ(modulesOfTopRow(code.image, c.module), kStartStop + kA + kStartStop + "00");
    }
}

TEST(Barcode39, BarsEndOneAndAHalfTextHeightsAboveTheBottomWithTheTextBelow) {
    const QFont font = smallFont();
    const auto code = DrawBarcode39(QStringLiteral("A"), 60, font);
    const int textHeight = ui::textHeight(font);
    // With a text height of h pixels, the bars stop at 60 − 1.5h, rounded to the nearest integer.
    EXPECT_EQ(code.barsBottom, int(std::nearbyint(60 - 1.5 * textHeight)));
    // Pixel column 0 is white, so column module is the first that holds a bar.
    const int firstBar = code.module;  // the start character opens with a one-module gap
    EXPECT_LT(qGray(code.image.pixel(firstBar, code.barsBottom - 1)), 128);
    EXPECT_GT(qGray(code.image.pixel(firstBar, code.barsBottom)), 128);
    EXPECT_TRUE(anyDarkBelow(code.image, code.barsBottom));
}

TEST(Barcode39, LongTextIsNeverCutOff) {
    const QString text(40, QLatin1Char('W'));
    const auto code = DrawBarcode39(text, 80, smallFont());
    // 40 characters at height 80 (module 2) give (520 + 28) × 2 = 1096 pixels. The whole text
    // fits, and the picture still ends in the stop pattern.
    EXPECT_EQ(code.image.width(), (13 * 40 + 28) * 2);
    EXPECT_TRUE(modulesOfTopRow(code.image, 2).endsWith(kStartStop + "00"));
}

TEST(Barcode39, LowerCaseDrawsAsUpperCase) {
    const auto lower = DrawBarcode39(QStringLiteral("a1"), 43, smallFont());
    const auto upper = DrawBarcode39(QStringLiteral("A1"), 43, smallFont());
    EXPECT_EQ(lower.image, upper.image);
}

TEST(Barcode39, CharactersWithoutPatternDrawNoBarsAndNoGap) {
    for (const QString& odd : {QStringLiteral("#"), QStringLiteral("@"), QStringLiteral("_"), QStringLiteral("é")}) {
        SCOPED_TRACE(odd.toStdString());
        const auto code = DrawBarcode39(QStringLiteral("A") + odd + QStringLiteral("1"), 43, smallFont());
        // The same width as "A1": the letters without a pattern add no modules at all, not even
        // the gap between characters.
        EXPECT_EQ(code.image.width(), 54);
        EXPECT_EQ(modulesOfTopRow(code.image, 1), kStartStop + kA + kOne + kStartStop + "00");
    }
}

TEST(Barcode39, StarInsideTheTextDrawsTheStartStopPattern) {
    const auto code = DrawBarcode39(QStringLiteral("A*"), 43, smallFont());
    // The star inside the text gets the start/stop pattern, so the row shows that pattern twice
    // before the closing modules.
    EXPECT_EQ(modulesOfTopRow(code.image, 1), kStartStop + kA + kStartStop + kStartStop + "00");
}

TEST(Barcode39, EmptyTextDrawsNothing) {
    EXPECT_TRUE(DrawBarcode39(QString(), 43, smallFont()).image.isNull());
}

// The saved pictures are written without the image writer: the file must be the
// bitmap that writer makes, for every row padding, and read back pixel for pixel.
TEST(Barcode39, SavedBitmapIsTheStandardBitmapOfThePicture) {
    for (const QString& text : {QStringLiteral("A"), QStringLiteral("A1"), QStringLiteral("BC0000007"), QStringLiteral("12345")}) {
        for (const int height : {43, 80}) {
            SCOPED_TRACE((text + QLatin1Char(' ') + QString::number(height)).toStdString());
            const QImage image = DrawBarcode39(text, height, smallFont()).image;
            QByteArray expected;
            QBuffer buffer(&expected);
            ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
            ASSERT_TRUE(image.save(&buffer, "BMP"));
            // windowsBitmap must match QImage::save byte for byte, and it must also read back
            // through Qt as the same RGB32 picture.
            const QByteArray written = printing::windowsBitmap(image);
            EXPECT_EQ(written, expected);
            EXPECT_EQ(QImage::fromData(written, "BMP").convertToFormat(QImage::Format_RGB32), image);
        }
    }
    // Widths of every remainder by four, so each row's padding is tried.
    for (int width = 1; width <= 4; ++width) {
        SCOPED_TRACE(width);
        // Widths 1 to 4 give every remainder modulo 4, so each amount of row padding is compared.
        QImage image(width, 3, QImage::Format_RGB32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(40 * x + 1, 70 * y + 2, 90));
        QByteArray expected;
        QBuffer buffer(&expected);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(image.save(&buffer, "BMP"));
        EXPECT_EQ(printing::windowsBitmap(image), expected);
    }
}

// On a window the bars fall in their place wherever the drawing widget sits in
// it: the same pixels as on an image of the widget's size.
TEST(Barcode39, PaintedOnAWindowTheBarsFallInTheirPlace) {
    const QRectF place(10, 5, 120, 43);
    // The same drawing serves both the widget and the reference image. The place it gets is offset
    // inside the drawing area, so the painter's own offset is tested too.
    auto paint = [&](QPainter& painter, const QSize& size) {
        painter.fillRect(QRect(QPoint(), size), Qt::white);
        printing::paintBarcode39(painter, place, QStringLiteral("A1"), 43, smallFont());
    };
    struct Canvas : QWidget {
        std::function<void(QPainter&, const QSize&)> draw;
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            draw(painter, size());
        }
    };
    QWidget window;
    window.resize(300, 200);
    auto* canvas = new Canvas;
    canvas->draw = paint;
    canvas->setParent(&window);
    // The canvas sits at an odd offset inside the window. The grab is cropped to the canvas's
    // geometry before the comparison.
    canvas->setGeometry(37, 61, 200, 100);
    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(canvas->geometry());
    QImage expected(canvas->size(), QImage::Format_RGB32);
    {
        QPainter painter(&expected);
        paint(painter, expected.size());
    }
    EXPECT_EQ(shown, expected);
}
