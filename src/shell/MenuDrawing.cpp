#include "shell/MenuDrawing.h"

#include "platform/system/AppError.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/Fonts.h"
#include "shell/MenuHandles.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QWidget>

#include <array>
#include <optional>

namespace shell::gdi {
namespace {

DeviceContext* target = nullptr;
std::optional<std::array<QFont, 2>> menuFonts;
std::optional<QFont> savedMenuFont;

QHash<qint64, QFont>& fonts() {
    static auto* table = new QHash<qint64, QFont>;
    return *table;
}

struct Picture {
    QImage image;
    bool icon = false;
};
// Kept for the whole run: the engine's records release their fonts even while
// the program ends.
QHash<qint64, Picture>& pictures() {
    static auto* table = new QHash<qint64, Picture>;
    return *table;
}

bool inside(const QImage& image, int x, int y) { return x >= 0 && y >= 0 && x < image.width() && y < image.height(); }

void setPixel(QImage& image, int x, int y, const QColor& colour) {
    if (inside(image, x, y))
        image.setPixelColor(x, y, colour);
}

// A line from the current position, leaving out its end point; the menus only
// draw horizontal and vertical lines.
void lineTo(DeviceContext& dc, int x, int y) {
    const QPoint from = dc.position;
    const int dx = (x > from.x()) - (x < from.x());
    const int dy = (y > from.y()) - (y < from.y());
    if (!dc.pen.null) {
        for (QPoint p = from; p != QPoint(x, y) && (dx == 0 || dy == 0); p += QPoint(dx, dy))
            setPixel(*dc.image, p.x(), p.y(), dc.pen.colour);
    }
    dc.position = QPoint(x, y);
}

// One stroke of a 3D frame in its own pen, which is put back afterwards.
void stroke(DeviceContext& dc, const QColor& colour, QPoint from, QPoint via, QPoint to) {
    const Pen previous = dc.pen;
    dc.pen = CreateSolidPen(1, colour);
    dc.position = from;
    lineTo(dc, via.x(), via.y());
    lineTo(dc, to.x(), to.y());
    dc.pen = previous;
}

QPainter::RenderHints noHints() { return {}; }

void drawTextAt(DeviceContext& dc, const Rect& rect, const QString& text) {
    QPainter p(dc.image);
    p.setRenderHints(noHints());
    p.setFont(dc.font);
    p.setPen(dc.textColour);
    p.drawText(QRect(rect.left, rect.top, qMax(0, rect.right - rect.left), qMax(0, rect.bottom - rect.top)),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip | Qt::TextShowMnemonic, text);
}

QImage scaledCopy(const QImage& image, int width, int height) {
    if (image.isNull() || width <= 0 || height <= 0)
        return {};
    QImage copy = image.size() == QSize(width, height) ? image : image.scaled(width, height);
    return copy.convertToFormat(QImage::Format_ARGB32);
}

// Draws the picture as the old image call would: an icon through its alpha
// mask, a bitmap opaque.
void drawPlain(QImage& onto, const QImage& picture, int x, int y) {
    QPainter p(&onto);
    p.drawImage(x, y, picture);
}

// The old raster operation 0xB8074A: where the source is white the target
// stays, where it is black the brush shows (bit by bit in between).
void embossPass(QImage& onto, const QImage& work, int x, int y, const QColor& brush) {
    const QRgb pattern = brush.rgb();
    for (int row = 0; row < work.height(); ++row)
        for (int col = 0; col < work.width(); ++col) {
            if (!inside(onto, x + col, y + row))
                continue;
            const QRgb s = work.pixel(col, row);
            const QRgb d = onto.pixel(x + col, y + row);
            onto.setPixel(x + col, y + row, 0xFF000000u | ((((d ^ pattern) & s) ^ pattern) & 0x00FFFFFFu));
        }
}

}

QColor sysColour(int index) { return ui::oleColor(0x80000000LL | index); }

QColor colourOf(qint64 value) { return ui::oleColor(value); }

qint64 colourNumber(const QColor& c) { return qint64(c.red()) | (qint64(c.green()) << 8) | (qint64(c.blue()) << 16); }

void SetDrawingTarget(DeviceContext* dc) { target = dc; }
DeviceContext* DrawingTarget() { return target; }

Pen CreateSolidPen(int width, const QColor& colour) { return Pen{width, colour, false}; }

void DrawRect(int left, int top, int right, int bottom) {
    if (!target || !target->image)
        return;
    QImage& image = *target->image;
    if (!target->nullBrush)
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                setPixel(image, x, y, target->brush);
    if (target->pen.null || right - left < 1 || bottom - top < 1)
        return;
    for (int x = left; x < right; ++x) {
        setPixel(image, x, top, target->pen.colour);
        setPixel(image, x, bottom - 1, target->pen.colour);
    }
    for (int y = top; y < bottom; ++y) {
        setPixel(image, left, y, target->pen.colour);
        setPixel(image, right - 1, y, target->pen.colour);
    }
}

void DrawMenuText(int x, int y, Rect& rect, const QString& text, const QString& shortcut, int shortcutX,
                  const QColor& colour, bool centred, int xOffset) {
    if (!target || !target->image)
        return;
    target->backMode = 3;
    const QColor previous = target->textColour;
    target->textColour = colour;
    if (centred) {
        const QRect measured = ui::textExtent(target->font, text, Qt::TextSingleLine | Qt::TextShowMnemonic);
        const int measuredRight = rect.left + measured.width();
        const int oldRight = rect.right;
        rect.bottom = rect.top + measured.height();
        rect.left = xOffset + (oldRight - xOffset - measuredRight) / 2;
        rect.right = measuredRight + rect.left;
    } else {
        rect.left = x + xOffset;
    }
    rect.top = y;
    rect.bottom = rect.bottom + y;
    drawTextAt(*target, rect, text);
    if (!shortcut.isEmpty()) {
        rect.left = shortcutX + rect.left - xOffset;
        rect.top = y;
        drawTextAt(*target, rect, shortcut);
    }
    target->textColour = previous;
}

void Draw3DRect(int x1, int y1, int x2, int y2, int style, bool sunken) {
    if (!target || !target->image)
        return;
    if (style < -1 || style > 1)
        throw AppError(5, QStringLiteral("Invalid procedure call or argument"));
    const QColor highlight = sysColour(20), shadow = sysColour(16), menu = sysColour(4);
    const QColor first = style == 0 ? menu : (sunken ? shadow : highlight);
    const QColor second = style == 0 ? menu : (sunken ? highlight : shadow);
    stroke(*target, first, {x1 + 2, y2}, {x1 + 2, y1}, {x2 - 2, y1});
    stroke(*target, second, {x2 - 2, y1}, {x2 - 2, y2}, {x1 + 2, y2});
}

void BlitTransparent(const QImage& bitmap, int x, int y, int width, int height, int sourceX, int sourceY,
                     qint64& transparent, DeviceContext*& onto) {
    if (!onto)
        onto = target;
    if (!onto || !onto->image || bitmap.isNull())
        return;
    if (transparent < 0)
        transparent = colourNumber(bitmap.pixelColor(0, 0));
    const QRgb clear = colourOf(transparent).rgb() & 0x00FFFFFFu;
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            if (!inside(bitmap, sourceX + col, sourceY + row))
                continue;
            const QRgb pixel = bitmap.pixel(sourceX + col, sourceY + row);
            if ((pixel & 0x00FFFFFFu) != clear && inside(*onto->image, x + col, y + row))
                onto->image->setPixel(x + col, y + row, pixel | 0xFF000000u);
        }
}

void DrawMenuPicture(const QImage& image, int type, const Rect& rect, bool disabled, bool colourWork, int mode, int dx,
                     int dy, int width, int height, qint64& transparent) {
    if (image.isNull() || !target || !target->image)
        return;
    const bool icon = type >= 2;
    const QImage copy = scaledCopy(image, width, height);
    if (copy.isNull())
        return;
    const bool blit = !(mode == 2 || (mode < 2 && icon));
    const auto drawOnto = [&](DeviceContext* dc, int x, int y) {
        if (blit)
            BlitTransparent(copy, x, y, width, height, 0, 0, transparent, dc);
        else
            drawPlain(*dc->image, icon ? copy : copy.convertToFormat(QImage::Format_RGB32), x, y);
    };
    const int x = rect.left + dx, y = rect.top + dy;
    if (!disabled) {
        drawOnto(target, x, y);
        return;
    }
    QImage work(width, height, QImage::Format_RGB32);
    work.fill(Qt::white);
    DeviceContext memory(&work);
    drawOnto(&memory, 0, 0);
    if (!colourWork) {
        // A monochrome bitmap keeps white as white and turns every other colour black.
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                work.setPixel(col, row, (work.pixel(col, row) & 0x00FFFFFFu) == 0x00FFFFFFu ? 0xFFFFFFFFu : 0xFF000000u);
    }
    embossPass(*target->image, work, x + 1, y + 1, sysColour(20));
    embossPass(*target->image, work, x, y, sysColour(16));
}

QFont MenuFont(int which) {
    if (!menuFonts) {
        const QFont menu = QApplication::font("QMenu");
        QFont title = menu;
        title.setFamily(QStringLiteral("Tahoma"));
        title.setPixelSize(int(ui::roundHalfEven(150.0 / 15.0)));
        menuFonts = std::array<QFont, 2>{menu, title};
    }
    if (which < -1 || which > 1)
        throw AppError(9, QStringLiteral("Subscript out of range"));
    return (*menuFonts)[std::abs(which)];
}

void SelectMenuFont(bool select, DeviceContext* dc, int which, qint64 font) {
    if (dc)
        target = dc;
    if (!select) {
        if (target && savedMenuFont) {
            target->font = *savedMenuFont;
            target->fontHandle = 0;
        }
        return;
    }
    if (!target)
        return;
    if (font != 0) {
        target->font = FontOf(font);
        target->fontHandle = font;
        return;
    }
    const QFont chosen = MenuFont(which);
    if (!savedMenuFont)
        savedMenuFont = target->font;
    target->font = chosen;
    target->fontHandle = 0;
}

void DrawSideBarGradient(qint64 colour, const Rect& rect, qint64 window) {
    if (!target || !target->image || !qobject_cast<QWidget*>(objectOf(window)))
        return;
    const int right = rect.right, bottom = rect.bottom;
    if (right <= 0 || bottom <= 0)
        return;
    QImage surface(right, bottom, QImage::Format_RGB32);
    surface.fill(sysColour(15));
    QColor row = colourOf(colour);
    for (int i = 1; i <= bottom - 1; ++i) {
        const int step = int(ui::roundHalfEven(2.0 / bottom * i));
        row = QColor(qBound(0, row.red() - step, 255), qBound(0, row.green() - step, 255),
                     qBound(0, row.blue() - step, 255));
        for (int x = 0; x < right; ++x)
            surface.setPixelColor(x, i - 1, row);
    }
    QPainter p(target->image);
    p.drawImage(0, 0, surface);
}

void DrawCheckMark(const Rect& rect, const QColor& colour, int, int left) {
    if (!target || !target->image)
        return;
    const Pen previous = target->pen;
    target->pen = CreateSolidPen(1, colour);
    const int L = left + 6, T = rect.top + 6;
    target->position = QPoint(L + 1, T + 4);
    const QPoint points[] = {{L + 2, T + 4}, {L + 2, T + 5}, {L + 3, T + 5}, {L + 3, T + 6}, {L + 4, T + 6},
                             {L + 4, T + 4}, {L + 5, T + 4}, {L + 5, T + 2}, {L + 6, T + 2}, {L + 6, T + 1},
                             {L + 7, T + 1}, {L + 7, T}};
    for (const QPoint& p : points) lineTo(*target, p.x(), p.y());
    target->pen = previous;
}

qint64 CreateFontHandle(const QFont& font) {
    static qint64 next = 0x4000;
    fonts().insert(++next, font);
    return next;
}

bool DeleteFontHandle(qint64 handle) { return fonts().remove(handle) > 0; }
bool FontExists(qint64 handle) { return fonts().contains(handle); }
QFont FontOf(qint64 handle) { return fonts().value(handle); }
int LiveFontCount() { return int(fonts().size()); }

qint64 CreatePictureHandle(const QImage& picture, bool icon) {
    static qint64 next = 0x8000;
    pictures().insert(++next, Picture{picture, icon});
    return next;
}

QImage PictureOf(qint64 handle) { return pictures().value(handle).image; }
bool PictureIsIcon(qint64 handle) { return pictures().value(handle).icon; }

void resetDrawingForTesting() {
    target = nullptr;
    menuFonts.reset();
    savedMenuFont.reset();
}

}
