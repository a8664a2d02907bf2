// The top of the grid: caption bar and column headers in their looks, with
// their states and sort arrows; the same backgrounds serve the totals line and
// button cells.
#include "grid/RecordGrid.h"

#include "grid/GridColors.h"
#include "grid/GridHeaders.h"
#include "grid/GridPaintContext.h"
#include "grid/GridText.h"

#include "platform/ui/Drawing.h"

#include <QStyle>
#include <QStyleOptionButton>

namespace grid {

// Visual styles do not exist on this platform: every caller paints its drawn look.
bool RecordGrid::DrawThemePart(const QString& className, qint32 part, qint32 state, const WinRect& rect, bool CloseAfter) {
    Q_UNUSED(className) Q_UNUSED(part) Q_UNUSED(state) Q_UNUSED(rect) Q_UNUSED(CloseAfter)
    return false;
}

// rect is taken by value, so widening it by one pixel to the right and bottom does not reach the
// caller. With no theme part available the classic header item is drawn.
void RecordGrid::DrawHeaderButton(PaintContext& pc, WinRect rect, qint32 state) {
    rect.right += 1;
    rect.bottom += 1;
    if (!DrawThemePart(QStringLiteral("Button"), 1, state, rect, true))
        headers::DrawClassicHeaderItem(pc.p, rect, state, p_.ThemeCustomColorFrom, p_.ThemeCustomColorTo);
}

// ThemeStyle picks the drawing: 0 and 1 use the platform style's push-button panel, 2 to 7 the
// header helpers, and any other value draws nothing. For a caption bar, styles 2 to 7 force state
// 1, and styles 0 and 1 never draw it sunken or hot.
void RecordGrid::paintHeaderBackground(PaintContext& pc, const WinRect& rect, qint32 state, bool captionBar) {
    const qint32 from = p_.ThemeCustomColorFrom, to = p_.ThemeCustomColorTo;
    switch (p_.ThemeStyle) {
    case 0:
    case 1: {
        // The push-button face of the platform's style: raised, flat, hot or sunken.
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = rect.toQRect();
        option.state = QStyle::State_Enabled;
        // Example: state 3 on a column header draws sunken; the same state on the caption bar
        // draws raised.
        if (state == 3 && !captionBar)
            option.state |= QStyle::State_Sunken;
        else
            option.state |= QStyle::State_Raised;
        if (state == 2 && !captionBar)
            option.state |= QStyle::State_MouseOver;
        // Only style 1 at state 1 draws a flat face; hot and pressed states in style 1 still get
        // the full button.
        if (p_.ThemeStyle == 1 && state == 1)
            option.features |= QStyleOptionButton::Flat;
        pc.p.fillRect(option.rect, colors::toQColor(qint32(0x8000000F)));
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &pc.p, this);
        break;
    }
    case 2:
        if (!DrawThemePart(QStringLiteral("Header"), 1, captionBar ? 1 : state, rect, true))
            headers::DrawFlatHeaderItem(pc.p, rect, captionBar ? 1 : state, false, false, from, to);
        break;
    case 3: headers::DrawClassicHeaderItem(pc.p, rect, captionBar ? 1 : state, from, to); break;
    case 4: headers::DrawFlatHeaderItem(pc.p, rect, captionBar ? 1 : state, captionBar, false, from, to); break;
    case 5: headers::DrawFlatHeaderItem(pc.p, rect, captionBar ? 1 : state, captionBar, true, from, to); break;
    case 6: headers::DrawOfficeHeaderBack(pc.p, rect, captionBar ? 1 : state, captionBar, false, from, to); break;
    case 7: headers::DrawOfficeHeaderBack(pc.p, rect, captionBar ? 1 : state, captionBar, true, from, to); break;
    default: break;
    }
}

// The totals line: a header item in its normal state, by ThemeStyle.
void RecordGrid::paintHeaderItem(PaintContext& pc, const WinRect& rect, qint32 state) {
    const qint32 from = p_.ThemeCustomColorFrom, to = p_.ThemeCustomColorTo;
    switch (p_.ThemeStyle) {
    case 0:
    case 1:
    case 3:
    case 4: paintHeaderBackground(pc, rect, state, false); break;
    case 2:
        if (!DrawThemePart(QStringLiteral("Header"), 1, state, rect, true))
            headers::DrawFlatHeaderItem(pc.p, rect, state, false, false, from, to);
        break;
    // Styles 5 to 7 pass true where paintHeaderBackground passes its captionBar flag, so the
    // totals line takes the caption-bar variant of those helpers, with state not forced to 1.
    case 5: headers::DrawFlatHeaderItem(pc.p, rect, state, true, true, from, to); break;
    case 6: headers::DrawOfficeHeaderBack(pc.p, rect, state, true, false, from, to); break;
    case 7: headers::DrawOfficeHeaderBack(pc.p, rect, state, true, true, from, to); break;
    default: break;
    }
}

void RecordGrid::DrawCaptionBar() {
    if (p_.Caption.isEmpty())
        return;
    withSurface([this](PaintContext& pc) {
        pc.font = headerFont();
        pc.textColor = colors::toQColor(p_.ForeColorHdr);
        // The right edge is in pixels: the visible width in twips over twips per pixel, plus one,
        // plus the row-number column. Example: 7200 twips at 15 per pixel with RowNumberWidth 19
        // gives 480 + 1 + 19 = 500.
        const qint32 right = qint32(ui::roundHalfEven(VisibleWidth() / ui::pixelsToTwips(1) + 1 + RowNumberWidth));
        const WinRect bar{-1, 0, right, lm_.CaptionHeight};
        paintHeaderBackground(pc, bar, 1, true);
        WinRect text{bar.left + 15, lm_.CaptionHeight / 8, bar.right - 15, bar.bottom};
        DrawTextAuto(pc, p_.Caption, text, p_.CaptionAlignment);
        pc.font = cellFont();
    });
}

// Clears HotHeaderCol, lays the columns out from the column scroll position and redraws every
// header at state 1, returning layoutColumns' result. With no columns it returns 0 and leaves
// HotHeaderCol as it was.
qint32 RecordGrid::UpdateHotHeader(bool SingleLine) {
    if (Cols() == 0)
        return 0;
    HotHeaderCol = -1;
    const qint32 right = layoutColumns(GetScrollBarPos(0));
    if (p_.ShowRowNumbers)
        DrawColumnHeader(-1, 1, false, true);
    for (qint32 i = 0; i < Cols(); ++i) {
        const ColumnRecord& col = t_.ColumnTable[size_t(t_.ColumnOrder[size_t(i)])];
        // A column is drawn when scrolled into view or at or before FreezeAtCol, and only if
        // visible.
        if ((i >= GetScrollBarPos(0) || i <= p_.FreezeAtCol) && col.Visible)
            DrawColumnHeader(i, 1, SingleLine, false);
    }
    return right;
}

// i is a display position mapped through ColumnOrder; -1 with RowNumberCell draws the corner above
// the row numbers, and any other negative i draws nothing.
void RecordGrid::DrawColumnHeader(qint32 i, qint32 state, bool SingleLine, bool RowNumberCell) {
    if (!p_.ColumnHeaders || (i < 0 && !RowNumberCell))
        return;
    withSurface([&](PaintContext& pc) {
        pc.font = headerFont();
        if (i >= 0 && (i == SwapSourceCol || i == DragSourceCol))
            state = 3;
        // This runs after the swap/drag check, so when no sorting, swapping or dragging is allowed
        // every header, even a source column, is drawn at state 1.
        if (!p_.AllowColumnSort && !p_.AllowColumnSwap && !p_.AllowColumnDrag)
            state = 1;
        pc.textColor = colors::toQColor(p_.ForeColorHdr);
        if (i < 0) {
            paintHeaderBackground(pc, {-1, lm_.CaptionHeight, RowNumberWidth, lm_.HeaderHeight}, 1, false);
            pc.font = cellFont();
            return;
        }
        const qint32 k = t_.ColumnOrder[size_t(i)];
        const ColumnRecord& col = t_.ColumnTable[size_t(k)];
        const qint32 X = col.LeftX, W = col.WidthPx;
        const WinRect cell{RowNumberWidth + X - 1, lm_.CaptionHeight, RowNumberWidth + X + W, lm_.HeaderHeight};
        paintHeaderBackground(pc, cell, state, false);
        qint32 textRight = X + W - 6;
        // Arrows need more than 8 pixels of width; the first sort column gets the larger arrow,
        // the second the smaller, and either pulls the text's right edge from 6 to 13 pixels
        // before the column end.
        if (W > 8) {
            if (k == SortColumn1) {
                headers::DrawSortArrow(pc.p, RowNumberWidth + X + W - 12, lm_.CaptionHeight + 6, 9, 5, col.SortState);
                textRight = X + W - 13;
            } else if (k == SortColumn2) {
                headers::DrawSortArrow(pc.p, RowNumberWidth + X + W - 12, lm_.CaptionHeight + 6, 6, 3, col.SortState);
                textRight = X + W - 13;
            }
        }
        WinRect text{RowNumberWidth + X + 5, lm_.CaptionHeight, RowNumberWidth + textRight, lm_.HeaderHeight};
        // Text moves up a pixel at state 2 and down a pixel at state 3, following the raised and
        // pressed faces.
        if (state == 2)
            text.top -= 1;
        else if (state == 3)
            text.top += 1;
        pc.p.save();
        pc.p.setClipRect(cell.toQRect());
        if (p_.ColumnHeaderLines > 1 && !SingleLine) {
            const QString fitted = text::FitTextWithEllipsis(pc.font, col.Heading, text.width(), p_.ColumnHeaderLines);
            const qint32 height = text::lineCount(pc.font, fitted, text.width(), 0) * text::lineHeight(pc.font);
            // Centres the wrapped text in the header band, whose height is HeaderHeight minus
            // CaptionHeight: with 60 and 20 and two 14-pixel lines, top moves down (40 - 28) / 2 =
            // 6.
            text.top += qint32(ui::roundHalfEven((lm_.HeaderHeight - lm_.CaptionHeight - height) / 2.0));
            DrawTextAuto(pc, fitted, text, col.Alignment | text::DT_WORD_ELLIPSIS | text::DT_WORDBREAK);
        } else {
            DrawTextAuto(pc, col.Heading, text, col.Alignment | text::DT_SINGLELINE);
        }
        pc.p.restore();
        pc.font = cellFont();
    });
}

}
