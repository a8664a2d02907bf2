#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QString>

class QPainter;
class QRectF;

namespace printing {

// A drawn Code 39 symbol with its text line under the bars.
struct Barcode39 {
    QImage image;        // null when nothing was drawn (empty text)
    int module = 0;      // narrow element width in pixels
    int barsBottom = 0;  // first pixel row below the bars
};

// Draws `text` (upper-cased, framed by the start and stop character) as Code 39
// into a picture of `height` pixels, printing the text in `font` under the bars.
// The picture is as wide as the symbol plus one module. Characters without a
// pattern draw nothing but still show in the text line. An empty text draws nothing,
// so the caller keeps whatever picture it showed.
Barcode39 DrawBarcode39(const QString& text, int height, const QFont& font);

// Draws what DrawBarcode39 draws for the same text, height and font into
// `target` (the picture's place on a page) as bars and text rather than
// pixels, so that it prints sharp at any resolution.
void paintBarcode39(QPainter& painter, const QRectF& target, const QString& text, int height, const QFont& font);

// The picture as a Windows bitmap file of 24 bits a pixel, as the reports
// read barcode pictures; written directly, as pictures are saved at every print.
QByteArray windowsBitmap(const QImage& image);

// The bar pattern of one character: "1" narrow bar, "2" wide bar, a blank for a
// wide space after the bar; empty when the character has none.
QString code39Pattern(QChar c);

}
