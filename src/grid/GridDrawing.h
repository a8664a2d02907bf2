#pragma once

#include <QColor>
#include <QRect>

class QPainter;

// The small drawing helpers of the paint pass, in the old window system's
// terms: rectangles with exclusive right and bottom edges, lines without their
// end point.
namespace grid {

struct WinRect {
    qint32 left = 0;
    qint32 top = 0;
    qint32 right = 0;
    qint32 bottom = 0;

    QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
    qint32 width() const { return right - left; }
    qint32 height() const { return bottom - top; }
};

namespace draw {

// A solid line of the given width from (x1, y1) up to, not including, (x2, y2).
void DrawLine(QPainter& p, int x1, int y1, int x2, int y2, const QColor& color, int width);
// Fills the rectangle, or draws its one-pixel frame.
void FillOrFrameRect(QPainter& p, const WinRect& rect, const QColor& color, bool fill);
// From the first colour at the top (vertical) or left to the second at the bottom or right.
void DrawGradient(QPainter& p, const WinRect& rect, const QColor& first, const QColor& second, bool vertical);
// The same 16 bits as a signed value.
inline qint16 ToSignedWord(qint32 v) { return qint16(v > 32767 ? v - 65536 : v); }

}
}
