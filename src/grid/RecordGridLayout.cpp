// Layout metrics: the pixel geometry every painter, hit test and scroll bar reads.
#include "grid/RecordGrid.h"

#include "grid/GridConvert.h"
#include "grid/GridScale.h"
#include "grid/GridText.h"

#include "platform/ui/Drawing.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>

namespace grid {

// The grid's own cell font when one is set, else the widget's font; the header font falls back to
// this in turn, so with neither set both resolve to the widget font.
const QFont& RecordGrid::cellFont() const { return p_.Font ? *p_.Font : font(); }
const QFont& RecordGrid::headerFont() const { return p_.FontHeader ? *p_.FontHeader : cellFont(); }

double RecordGrid::twipsToScaleUnits(double twips) const {
    const qint32 units = scale::isScaleMode(p_.ScaleUnits) ? p_.ScaleUnits : 1;
    return twips / scale::twipsPerUnit(units, false);
}

void RecordGrid::CalcLayoutMetrics() {
    ++counts_.layouts;
    // The check box follows the previous default height: the recalculation
    // that always precedes a paint sets it right after a height change.
    lm_.CheckBoxSize = DefaultRowHeight > 16 ? 16 : DefaultRowHeight - 4;
    // With row check boxes the text starts 2 px past the box: a default row height of 20 gives a
    // 16 px box and text at x 18, and a height of 12 gives an 8 px box and text at 10.
    lm_.RowTextX = p_.RowCheckBoxes ? lm_.CheckBoxSize + 2 : 3;
    lm_.RowImageX = lm_.RowTextX;
    lm_.HasImageList = bool(ImageList_);
    if (ImageList_) {
        lm_.ImageHeight = ImageList_->ImageHeight;
        lm_.ImageWidth = ImageList_->ImageWidth;
        // One row with an image is enough to shift the text of every row by the image width plus
        // 2, so text lines up whether or not its own row has an image.
        for (qint32 r = 0; r <= t_.RowCount; ++r) {
            if (t_.RowTable[size_t(r)].Image != 0) {
                lm_.RowTextX += ImageList_->ImageWidth + 2;
                break;
            }
        }
    }
    lm_.HeaderTextHeight = text::lineHeight(headerFont());
    // The caption band is one and a half header lines, rounded half to even, so a 13 px line gives
    // 19.5, rounded to 20.
    lm_.CaptionHeight = p_.Caption.isEmpty() ? 0 : qint32(ui::roundHalfEven(lm_.HeaderTextHeight * 1.5));
    // Must follow the caption height, which CalcHeaderHeight adds to the header.
    lm_.HeaderHeight = CalcHeaderHeight(headerFont());
    DefaultRowHeight = scale::toPixels(p_.MinRowHeight, p_.ScaleUnits, true);
    if (DefaultRowHeight < lm_.HeaderTextHeight)
        DefaultRowHeight = lm_.HeaderTextHeight;
    // The padding is added in 64 bits before narrowing: a minimum of 0, a 15 px line and an offset
    // of 2 give 15 + 4 + 2 = 21.
    DefaultRowHeight = conv::toInt32(qint64(DefaultRowHeight) + 2 * qint64(p_.MinVerticalOffset) + 2);
    lm_.TextFlags = p_.DisplayEllipsis ? text::DT_WORD_ELLIPSIS : 0;
}

// With a 15 px line, one header line and no caption this gives 15 + 15 = 30, or 15 / 3 + 15 = 20
// with small headers; without column headers only the caption band remains.
qint32 RecordGrid::CalcHeaderHeight(const QFont& surfaceFont) const {
    if (!p_.ColumnHeaders)
        return lm_.CaptionHeight;
    const double h = text::lineHeight(surfaceFont);
    const double n = p_.ColumnHeaderLines;
    if (p_.ColumnHeaderSmall)
        return qint32(ui::roundHalfEven(h * n / 3.0 + h + lm_.CaptionHeight));
    return qint32(ui::roundHalfEven(h * n + h + lm_.CaptionHeight));
}

void RecordGrid::CalcRowHeight(qint32 displayRow) {
    if (!p_.AllowWordWrap)
        return;
    RowRecord& row = t_.rowAt(displayRow);
    const QFontMetrics fm(cellFont());
    const qint32 line = fm.height();
    qint64 bottom = 0;
    // Only the height of each cell's text counts here.
    for (qint32 c = 0; c < Cols() && c < qint32(row.Cells.size()); ++c) {
        const CellRecord& cell = row.Cells[size_t(c)];
        const qint32 width = t_.ColumnTable[size_t(c)].WidthPx;
        const bool wraps = HasFlag(cell.Flags, CellFlagWordWrap);
        const qint32 top = wraps ? 2 : 0;
        const qint32 flags = text::DT_CALCRECT | lm_.TextFlags | text::DT_NOPREFIX | (wraps ? text::DT_WORDBREAK : 0);
        // Wrapping cells are measured 5 px narrower than their column and start 2 px down; cells
        // and column widths are paired by physical index, not display order.
        const int lines = text::lineCount(cellFont(), cell.Text, wraps ? width - 5 : width, flags);
        bottom = qMax(bottom, top + qint64(lines) * line);
    }
    // Base is the default height without its padding, and the text height is clamped between one
    // base and MaxLineCount bases: with base 15, a 47 px wrapped cell and MaxLineCount 2, the row
    // gets 30 + 4 = 34.
    const qint64 base = qint64(DefaultRowHeight) - 2 * qint64(p_.MinVerticalOffset) - 2;
    qint64 height = bottom;
    if (bottom < base)
        height = base;
    else if (p_.MaxLineCount > 0 && bottom > p_.MaxLineCount * base)
        height = p_.MaxLineCount * base;
    row.Height = conv::toInt32(height + 2 * qint64(p_.MinVerticalOffset));
}

// Sums the heights of visible rows from the first shown row (the vertical scroll position by
// default) up to the row; rows past the last add nothing, so a row beyond the end gets the bottom
// of the last row.
qint32 RecordGrid::RowTop(qint32 row, qint32 first) const {
    if (first == -1)
        first = GetScrollBarPos(1);
    if (row < first)
        return -1;
    qint64 y = lm_.HeaderHeight;
    for (qint32 r = qMax(first, 0); r < row && r <= t_.RowCount; ++r) {
        const RowRecord& rec = t_.rowAt(r);
        if (rec.Visible)
            y += rec.Height;
    }
    return conv::toInt32(y);
}

void RecordGrid::ColumnLeft(qint32 col, ColumnSpan& rect) const {
    const qint32 h = GetScrollBarPos(0);
    const qint32 f = p_.FreezeAtCol;
    // A column scrolled off to the left and not frozen gets only Left set, one pixel left of the
    // row-number area; Right keeps whatever it held.
    if (h > 0 && col < h && (f < 0 || col > f)) {
        rect.Left = RowNumberWidth - 1;
        return;
    }
    qint32 x = RowNumberWidth;
    for (qint32 j = 0; j < col && j < Cols(); ++j) {
        // Frozen columns 0 to FreezeAtCol stay shown whatever the scroll; with widths 80 and 60,
        // no row numbers and no scroll, column 2 starts at x 140.
        const bool shown = f >= 0 ? (j <= f || j >= h) : (j >= h);
        const ColumnRecord& c = t_.ColumnTable[size_t(t_.ColumnOrder[size_t(j)])];
        if (shown && c.Visible)
            x += c.WidthPx;
    }
    const qint32 width = col >= 0 && col < Cols() ? t_.ColumnTable[size_t(t_.ColumnOrder[size_t(col)])].WidthPx : 0;
    rect.Right = x + width;
    rect.Left = ColumnClipTest(col) ? x + lm_.RowTextX : x;
}

qint32 RecordGrid::VisibleRowCapacity() const {
    if (DefaultRowHeight <= 0)
        return 0;
    const qint32 border = p_.BorderStyle == 1 ? 4 : 0;
    // Rounding half to even counts a part row: a 300 px viewport, 30 px header and 4 px border
    // leave 266 / 21 ≈ 12.7, which gives 13.
    return qint32(ui::roundHalfEven(double(viewport()->height() - lm_.HeaderHeight - border) / DefaultRowHeight));
}

qint32 RecordGrid::VisibleHeight() { return qint32(ui::roundHalfEven(innerTwips(true))); }

qint32 RecordGrid::VisibleWidth() {
    const double inner = double(ui::roundHalfEven(innerTwips(false)));
    return qint32(ui::roundHalfEven(inner - ui::pixelsToTwips(1) - ui::pixelsToTwips(RowNumberWidth)));
}

// The control's height (or width) in twips less its border and the scroll bar across it.
double RecordGrid::innerTwips(bool vertical) {
    // While redraw is off the scroll bars are updated first, so IsScrollBarShown reflects the
    // current content.
    if (!Redraw_)
        UpdateScrollBars();
    const double border = p_.BorderStyle == 1 ? double(ui::roundHalfEven(ui::pixelsToTwips(4))) : 0.0;
    const qint32 extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const double bar = IsScrollBarShown(vertical ? 0 : 1) ? ui::pixelsToTwips(extent) : 0.0;
    return ui::pixelsToTwips(vertical ? height() : width()) - bar - border;
}

}
