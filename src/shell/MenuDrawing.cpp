/*
 * Paints owner-drawn menu pieces with a QPainter: boxes, captions with shortcuts, 3D edges,
 * colour-keyed and embossed pictures, a side-bar gradient and a check mark. Every line is built
 * from fillRect strips that leave out their end pixel, so consecutive segments never paint a
 * corner twice. Colours come from system indices resolved by ui::oleColor. DrawMenuText and
 * BlitTransparent write back into their reference arguments, so callers see the final rectangle
 * and the chosen key colour.
 */
#include "shell/MenuDrawing.h"

#include "platform/system/AppError.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/Fonts.h"

#include <QApplication>
#include <QPainter>

#include <array>
#include <optional>

namespace shell::drawing {
namespace {

// A horizontal or vertical line from `from` towards `to`, leaving out `to`.
void segment(QPainter& p, QPoint from, QPoint to, const QColor& colour) {
    // Zero-length and diagonal segments draw nothing.
    if (from == to || (from.x() != to.x() && from.y() != to.y()))
        return;
    // The step is the sign on each axis. For example, from (2,5) to (6,5) the step is (1,0) and
    // last is (5,5), so pixels 2 to 5 on row 5 are filled.
    const QPoint step((to.x() > from.x()) - (to.x() < from.x()), (to.y() > from.y()) - (to.y() < from.y()));
    const QPoint last = to - step;
    p.fillRect(QRect(QPoint(qMin(from.x(), last.x()), qMin(from.y(), last.y())),
                     QPoint(qMax(from.x(), last.x()), qMax(from.y(), last.y()))),
               colour);
}

// Each point becomes the start of the next segment. Because segment omits its end, the final point
// of the list is never painted.
void polyline(QPainter& p, QPoint from, std::initializer_list<QPoint> points, const QColor& colour) {
    for (const QPoint& to : points) {
        segment(p, from, to, colour);
        from = to;
    }
}

// Negative sizes clamp to zero, and TextDontClip still lets the text show in an empty rectangle.
void drawTextAt(QPainter& p, const Rect& rect, const QString& text) {
    p.drawText(QRect(rect.left, rect.top, qMax(0, rect.right - rect.left), qMax(0, rect.bottom - rect.top)),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip | Qt::TextShowMnemonic, text);
}

// Returns a null image for an empty source or a non-positive size. Scaling ignores the aspect
// ratio.
QImage scaledCopy(const QImage& image, int width, int height) {
    if (image.isNull() || width <= 0 || height <= 0)
        return {};
    const QImage copy = image.size() == QSize(width, height) ? image : image.scaled(width, height);
    return copy.convertToFormat(QImage::Format_ARGB32);
}

// Where the work picture is white the target stays, where it is black the
// brush shows, and bit by bit in between: ((target ^ brush) & work) ^ brush.
void embossPass(QPainter& p, const QImage& work, int x, int y, const QColor& brush) {
    const QRect area(x, y, work.width(), work.height());
    p.save();
    // First XOR gives target^brush. The AND keeps that where work is white (all ones) and zeroes
    // it where work is black. The second XOR then restores the target or leaves the brush.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(area, brush);
    p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    p.drawImage(x, y, work);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(area, brush);
    p.restore();
}

}

QColor sysColour(int index) { return ui::oleColor(0x80000000LL | index); }

QColor colourOf(qint64 value) { return ui::oleColor(value); }

// Both fonts are built on the first call and reused afterwards.
QFont MenuFont(int which) {
    static std::optional<std::array<QFont, 2>> fonts;
    if (!fonts) {
        const QFont menu = QApplication::font("QMenu");
        QFont title = menu;
        title.setFamily(QStringLiteral("Tahoma"));
        // 150 / 15 is exactly 10, so the title font is 10 pixels.
        title.setPixelSize(int(ui::roundHalfEven(150.0 / 15.0)));
        fonts = std::array<QFont, 2>{menu, title};
    }
    // Index 0 gives the menu font. Both -1 and 1 give the title font through abs. Any other value
    // throws, but only after the cache has been filled.
    if (which < -1 || which > 1)
        throw AppError(9, QStringLiteral("Subscript out of range"));
    return (*fonts)[std::abs(which)];
}

// Right and bottom are exclusive, so a width or height of zero or less draws nothing.
void DrawRect(QPainter& p, int left, int top, int right, int bottom) {
    if (right - left < 1 || bottom - top < 1)
        return;
    p.fillRect(QRect(left, top, right - left, bottom - top), p.brush());
    if (p.pen().style() == Qt::NoPen)
        return;
    // The outline sits on the innermost pixels of the filled area. With NoPen the rectangle is
    // filled only.
    const QColor pen = p.pen().color();
    segment(p, {left, top}, {right, top}, pen);
    segment(p, {left, bottom - 1}, {right, bottom - 1}, pen);
    segment(p, {left, top}, {left, bottom}, pen);
    segment(p, {right - 1, top}, {right - 1, bottom}, pen);
}

// In centred mode, with left 0, text width 40, right 100 and xOffset 10: measuredRight is 40, left
// becomes 10 + (100 - 10 - 40) / 2 = 35, and right becomes 75.
void DrawMenuText(QPainter& p, int x, int y, Rect& rect, const QString& text, const QString& shortcut, int shortcutX,
                  const QColor& colour, bool centred, int xOffset) {
    p.save();
    p.setPen(colour);
    if (centred) {
        const QRect measured = ui::textExtent(p.font(), text, Qt::TextSingleLine | Qt::TextShowMnemonic);
        const int measuredRight = rect.left + measured.width();
        const int oldRight = rect.right;
        rect.bottom = rect.top + measured.height();
        rect.left = xOffset + (oldRight - xOffset - measuredRight) / 2;
        rect.right = measuredRight + rect.left;
    } else {
        rect.left = x + xOffset;
    }
    rect.top = y;
    // Bottom is shifted down by y rather than set from y.
    rect.bottom = rect.bottom + y;
    drawTextAt(p, rect, text);
    if (!shortcut.isEmpty()) {
        // In the non-centred case left is x + xOffset, so the shortcut starts at shortcutX + x and
        // xOffset cancels out.
        rect.left = shortcutX + rect.left - xOffset;
        rect.top = y;
        drawTextAt(p, rect, shortcut);
    }
    p.restore();
}

void Draw3DRect(QPainter& p, int x1, int y1, int x2, int y2, int style, bool sunken) {
    // Styles -1 and 1 draw alike. Style 0 paints both edges in the menu colour. Sunken swaps the
    // highlight and shadow edges.
    if (style < -1 || style > 1)
        throw AppError(5, QStringLiteral("Invalid procedure call or argument"));
    const QColor highlight = sysColour(20), shadow = sysColour(16), menu = sysColour(4);
    const QColor first = style == 0 ? menu : (sunken ? shadow : highlight);
    const QColor second = style == 0 ? menu : (sunken ? highlight : shadow);
    // Both polylines are inset two pixels horizontally. Each one omits its own end point, which is
    // the other one's start, so every corner is painted exactly once.
    polyline(p, {x1 + 2, y2}, {{x1 + 2, y1}, {x2 - 2, y1}}, first);
    polyline(p, {x2 - 2, y1}, {{x2 - 2, y2}, {x1 + 2, y2}}, second);
}

void BlitTransparent(QPainter& p, const QImage& bitmap, int x, int y, int width, int height, int sourceX, int sourceY,
                     QColor& transparent) {
    if (bitmap.isNull())
        return;
    // An unset key colour is taken from the top-left pixel of the whole bitmap and written back,
    // so later calls reuse it.
    if (!transparent.isValid())
        transparent = bitmap.pixelColor(0, 0);
    const QRgb clear = transparent.rgb() & 0x00FFFFFFu;
    QImage part = bitmap.copy(sourceX, sourceY, width, height).convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < part.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(row));
        for (int col = 0; col < part.width(); ++col)
            line[col] = (line[col] & 0x00FFFFFFu) == clear ? 0u : (line[col] | 0xFF000000u);
    }
    p.drawImage(x, y, part);
}

void DrawMenuPicture(QPainter& p, const QImage& image, bool icon, const Rect& rect, bool disabled, bool colourWork,
                     int mode, int dx, int dy, int width, int height, QColor& transparent) {
    const QImage copy = scaledCopy(image, width, height);
    if (copy.isNull())
        return;
    // The picture is blitted through the colour key unless mode is 2, or mode is below 2 and the
    // picture is an icon. Mode 3 always blits.
    const bool blit = !(mode == 2 || (mode < 2 && icon));
    const auto drawOnto = [&](QPainter& onto, int x, int y) {
        if (blit)
            BlitTransparent(onto, copy, x, y, width, height, 0, 0, transparent);
        else
            onto.drawImage(x, y, icon ? copy : copy.convertToFormat(QImage::Format_RGB32));
    };
    const int x = rect.left + dx, y = rect.top + dy;
    if (!disabled) {
        drawOnto(p, x, y);
        return;
    }
    // A disabled picture is first drawn onto white so it can act as the mask for the emboss
    // passes.
    QImage work(width, height, QImage::Format_RGB32);
    work.fill(Qt::white);
    {
        QPainter onWork(&work);
        drawOnto(onWork, 0, 0);
    }
    if (!colourWork) {
        // A monochrome picture keeps white as white and turns every other colour black.
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                work.setPixel(col, row, (work.pixel(col, row) & 0x00FFFFFFu) == 0x00FFFFFFu ? 0xFFFFFFFFu : 0xFF000000u);
    }
    // The highlight pass is offset one pixel down and right, then the shadow pass covers it at the
    // true position.
    embossPass(p, work, x + 1, y + 1, sysColour(20));
    embossPass(p, work, x, y, sysColour(16));
}

void DrawSideBarGradient(QPainter& p, const QColor& colour, const Rect& rect) {
    const int right = rect.right, bottom = rect.bottom;
    if (right <= 0 || bottom <= 0)
        return;
    // The surface spans from the origin to rect's right and bottom and is drawn at (0,0). Rect's
    // left and top are ignored.
    QImage surface(right, bottom, QImage::Format_RGB32);
    surface.fill(sysColour(15));
    QColor row = colour;
    for (int i = 1; i <= bottom - 1; ++i) {
        // The darkening carries over from row to row. With bottom 4, i = 1, 2 and 3 give steps 0,
        // 1 and 2, so the rows are colour, colour-1 and colour-3. The last row keeps the fill
        // colour.
        const int step = int(ui::roundHalfEven(2.0 / bottom * i));
        row = QColor(qBound(0, row.red() - step, 255), qBound(0, row.green() - step, 255),
                     qBound(0, row.blue() - step, 255));
        auto* line = reinterpret_cast<QRgb*>(surface.scanLine(i - 1));
        std::fill(line, line + right, row.rgb());
    }
    p.drawImage(0, 0, surface);
}

void DrawCheckMark(QPainter& p, const Rect& rect, const QColor& colour, int left) {
    // The mark is placed from the left argument rather than rect.left. It spans L+1 to L+7, and
    // its final point (L+7, T) is left unpainted.
    const int L = left + 6, T = rect.top + 6;
    polyline(p, {L + 1, T + 4},
             {{L + 2, T + 4}, {L + 2, T + 5}, {L + 3, T + 5}, {L + 3, T + 6}, {L + 4, T + 6}, {L + 4, T + 4},
              {L + 5, T + 4}, {L + 5, T + 2}, {L + 6, T + 2}, {L + 6, T + 1}, {L + 7, T + 1}, {L + 7, T}},
             colour);
}

}
