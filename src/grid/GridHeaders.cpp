/*
 * Paints header items in three looks, plus the sort arrow. Every colour goes through small local
 * helpers that translate colour values to QColor, blend two colours evenly, and draw one-pixel
 * lines or vertical gradients. The state argument picks the colours and shapes. In each look,
 * states 1, 2 and 3 have their own drawing, and any other state draws nothing.
 */
#include "grid/GridHeaders.h"

#include "grid/GridColors.h"

#include "platform/ui/Drawing.h"

#include <QPainter>

namespace grid::headers {

namespace {

// Alpha 128 takes just over half of the first colour: a channel of 255 against one of 0 gives 128.
qint32 blend(qint32 a, qint32 b) { return colors::BlendColors(a, b, 128); }
qint32 lighten(qint32 c, qint32 n) { return colors::LightenColor(c, n); }
void line(QPainter& p, int x1, int y1, int x2, int y2, qint32 color) { draw::DrawLine(p, x1, y1, x2, y2, colors::toQColor(color), 1); }
void gradient(QPainter& p, const WinRect& r, qint32 top, qint32 bottom) {
    draw::DrawGradient(p, r, colors::toQColor(top), colors::toQColor(bottom), true);
}

}  // namespace

void DrawClassicHeaderItem(QPainter& p, WinRect r, qint32 state, qint32 from, qint32 to) {
    const qint32 L = r.left, T = r.top, B = r.bottom;
    if (state == 1) {
        const qint32 R = r.right;
        gradient(p, r, from, to);
        line(p, L, T, R, T, from);
        line(p, L, B - 1, R, B - 1, from);
        // The separator runs two pixels in from the right edge and stops four pixels above the
        // bottom. The white left line is inset three pixels at each end.
        line(p, R - 2, T + 2, R - 2, B - 4, to);
        line(p, L, T + 3, L, B - 3, 0xFFFFFF);
    } else if (state == 2 || state == 3) {
        // States 2 and 3 paint one pixel narrower than the item, so the item's rightmost column is
        // left as it was.
        r.right -= 1;
        const qint32 R = r.right;
        if (state == 2)
            gradient(p, r, 0xDCFFFF, 0x5BC0F7);
        else
            gradient(p, r, 0x087FE8, 0x7CDAF7);
        line(p, L, T, R, T, 0x9C613B);
        line(p, L, B - 1, R, B - 1, 0x9C613B);
        line(p, L, T + 3, L, B - 3, 0xFFFFFF);
    }
}

void DrawFlatHeaderItem(QPainter& p, const WinRect& r, qint32 state, bool captionStyle, bool themeColours,
                        qint32 from, qint32 to) {
    const qint32 L = r.left, T = r.top, R = r.right, B = r.bottom;
    const qint32 face = colors::TranslateColor(qint32(0x8000000F));
    struct Bottom { qint32 color; qint32 inset; };
    qint32 fill = -1, separator = -1, left = -1;
    // Each bottom line is a colour plus an inset taken off both ends. A colour of -1 leaves that
    // line, separator or left line undrawn, and a fill of -1 makes the item draw nothing at all.
    Bottom lines[3] = {{-1, 0}, {-1, 0}, {-1, 0}};
    // In both colour sets, captionStyle only changes state 1. That state then draws two bottom
    // lines and no separator or left line.
    if (themeColours) {
        if (state == 1 && !captionStyle) {
            fill = blend(from, to);
            lines[0] = {from, 0}; lines[1] = {from, 0}; lines[2] = {from, 0};
            separator = blend(to, 0x99A8AC);
            left = blend(from, 0xE0E0E0);
        } else if (state == 1) {
            fill = blend(from, to);
            lines[0] = {blend(from, 0xE0E0E0), 0};
            lines[1] = {blend(to, 0x99A8AC), 0};
        } else if (state == 2) {
            fill = blend(from, 0xF3F8FA);
            lines[0] = {to, 2}; lines[1] = {to, 1}; lines[2] = {to, 0};
            separator = blend(to, 0x99A8AC);
            left = blend(from, 0xE0E0E0);
        } else if (state == 3) {
            fill = to;
            lines[0] = {0x19B1F9, 2}; lines[1] = {0x47C2FC, 1}; lines[2] = {0x00A9F8, 0};
        }
    } else {
        if (state == 1 && !captionStyle) {
            fill = face;
            lines[0] = {0xB2C2C5, 0}; lines[1] = {0xBECFD2, 0}; lines[2] = {0xC8D8DC, 0};
            separator = 0x99A8AC;
            left = 0xFFFFFF;
        } else if (state == 1) {
            fill = face;
            lines[0] = {0xFFFFFF, 0};
            lines[1] = {0x99A8AC, 0};
        } else if (state == 2) {
            fill = 0xF3F8FA;
            lines[0] = {0x19B1F9, 2}; lines[1] = {0x47C2FC, 1}; lines[2] = {0x00A9F8, 0};
            separator = 0x99A8AC;
            left = 0xFFFFFF;
        } else if (state == 3) {
            fill = colors::TranslateColor(qint32(0x80000016));
            lines[0] = {0x7DD2FA, 2}; lines[1] = {0xB1E4FC, 1}; lines[2] = {0x63C8F7, 0};
            separator = 0x717C80;
            left = 0xCCCCCC;
        }
    }
    if (fill < 0)
        return;
    draw::FillOrFrameRect(p, r, colors::toQColor(fill), true);
    for (int i = 0; i < 3; ++i)
        if (lines[i].color >= 0)
            line(p, L + lines[i].inset, B - 1 - i, R - lines[i].inset, B - 1 - i, lines[i].color);
    if (separator >= 0)
        line(p, R - 2, T + 2, R - 2, B - 4, separator);
    if (left >= 0)
        line(p, L, T + 2, L, B - 4, left);
}

void DrawOfficeHeaderBack(QPainter& p, const WinRect& r, qint32 state, bool captionStyle, bool fixedColours,
                          qint32 from, qint32 to) {
    const qint32 face = colors::TranslateColor(qint32(0x8000000F));
    qint32 c1 = 0, c2 = 0;
    // State 1 works from `to` and a slightly darker `to`, the other states from `from`. With
    // fixedColours, state 1 uses darkened `face` instead, and the other states use fixed
    // constants.
    if (state == 1) {
        c1 = fixedColours ? lighten(face, -20) : to;
        c2 = fixedColours ? lighten(face, -25) : lighten(to, -5);
    } else {
        c1 = fixedColours ? 0xFBEFCC : from;
        c2 = fixedColours ? 0xE6C97C : lighten(from, -5);
    }
    const qint32 L = r.left, T = r.top, R = r.right, B = r.bottom;
    // The bands are measured from the bottom coordinate, not the height.
    if (state == 1 && captionStyle) {
        gradient(p, r, lighten(c1, 40), c1);
        line(p, L + 2, B - 1, R - 2, B - 1, c1);
    } else if (state == 1) {
        // Example: with B = 25 the band is round(3.0) = 3 pixels, so for T = 0 the three gradients
        // cover 0 to 3, 3 to 22 and 22 to 25.
        const qint32 h = qint32(ui::roundHalfEven(B * 0.12));
        gradient(p, {L, T, R, T + h}, lighten(c1, 30), c1);
        gradient(p, {L, T + h, R, B - h}, c1, lighten(c2, 30));
        gradient(p, {L, B - h, R, B}, lighten(c2, 30), c2);
        if (fixedColours)
            line(p, L + 2, B - 1, R - 2, B - 1, 0xBFBFBF);
        line(p, R - 2, T + 2, R - 2, B - 4, c2);
        line(p, L, T + 3, L, B - 3, 0xFFFFFF);
    } else if (state == 2) {
        // With B = 25, h = round(7.0) = 7. The upper gradient covers T to 18 and the lower one T +
        // 7 to B. In the overlap the lower one, painted second, is what shows.
        const qint32 h = qint32(ui::roundHalfEven(B * 0.28));
        gradient(p, {L, T, R - 1, B - h}, lighten(c1, 15), lighten(c1, 5));
        gradient(p, {L, T + h, R - 1, B}, c1, lighten(c2, 30));
        // The frame is drawn last, on top of the gradients. Its right column is R - 1, the column
        // the gradients leave out.
        draw::FillOrFrameRect(p, r, colors::toQColor(to), false);
    } else if (state == 3) {
        const qint32 h = qint32(ui::roundHalfEven(B * 0.28));
        gradient(p, {L, T, R - 1, B - h}, c1, lighten(c1, -10));
        gradient(p, {L, T + h, R - 1, B - 5}, c1, lighten(c2, 10));
        // The last five pixels get their own gradient of fixed size, whatever the item's height.
        gradient(p, {L, B - 5, R - 1, B}, lighten(c2, 10), c2);
        draw::FillOrFrameRect(p, r, colors::toQColor(to), false);
    }
}

void DrawSortArrow(QPainter& p, qint32 x, qint32 y, qint32 width, qint32 rows, qint32 direction) {
    if (direction == 0)
        return;
    const qint32 color = colors::TranslateColor(qint32(0x80000015));
    // Direction 2 starts at the last row and climbs, so the widest row is at the bottom and the
    // triangle points up. Any non-zero direction other than 2 draws downward like 1.
    qint32 row = direction == 2 ? y + rows - 1 : y;
    const qint32 step = direction == 2 ? -1 : 1;
    for (qint32 i = 0; i < rows; ++i) {
        // Each row loses one pixel at each side. Once the width reaches zero, the remaining rows
        // are counted but not drawn. Width 7 over 4 rows draws 7, 5, 3 and 1 pixels.
        if (width > 0)
            line(p, x, row, x + width, row, color);
        x += 1;
        width -= 2;
        row += step;
    }
}

}
