/*
 * Wraps QPainter calls in the old window system's conventions: a one-pixel line stops short of its
 * end point, and a rectangle's right and bottom edges lie outside it.
 */
#include "grid/GridDrawing.h"

#include <QLinearGradient>
#include <QPainter>

namespace grid::draw {

void DrawLine(QPainter& p, int x1, int y1, int x2, int y2, const QColor& color, int width) {
    if (x1 == x2 && y1 == y2)
        return;
    QPen pen(color);
    pen.setWidth(qMax(width, 1));
    // A one-pixel line covers the pixels of both its (kept) ends.
    pen.setCapStyle(width <= 1 ? Qt::SquareCap : Qt::FlatCap);
    p.setPen(pen);
    if (width <= 1) {
        // The end point is left out, as the old line call did.
        const int dx = x2 > x1 ? -1 : (x2 < x1 ? 1 : 0);
        const int dy = y2 > y1 ? -1 : (y2 < y1 ? 1 : 0);
        p.drawLine(x1, y1, x2 + dx, y2 + dy);
    } else {
        p.drawLine(QLineF(x1, y1, x2, y2));
    }
}

void FillOrFrameRect(QPainter& p, const WinRect& rect, const QColor& color, bool fill) {
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    if (fill) {
        p.fillRect(rect.toQRect(), color);
        return;
    }
    p.setPen(QPen(color, 1));
    p.setBrush(Qt::NoBrush);
    // A one-pixel drawRect covers width + 1 pixels, so one is taken off each size to keep the
    // frame inside right and bottom.
    p.drawRect(rect.left, rect.top, rect.width() - 1, rect.height() - 1);
}

void DrawGradient(QPainter& p, const WinRect& rect, const QColor& first, const QColor& second, bool vertical) {
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    QLinearGradient gradient(rect.left, rect.top, vertical ? rect.left : rect.right, vertical ? rect.bottom : rect.top);
    gradient.setColorAt(0, first);
    gradient.setColorAt(1, second);
    p.fillRect(rect.toQRect(), gradient);
}

}
