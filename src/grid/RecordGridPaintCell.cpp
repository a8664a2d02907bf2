// What a cell shows: row marks, check boxes, buttons, progress bars, the text
// in the cell's font, its picture or image; and drawing text the old way.
#include "grid/RecordGrid.h"

#include "grid/GridColors.h"
#include "grid/GridDrawing.h"
#include "grid/GridConvert.h"
#include "grid/GridFormat.h"
#include "grid/GridPaintContext.h"
#include "grid/GridText.h"

#include "platform/ui/Drawing.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>

namespace grid {

namespace {


// The longest start of a text that fits the width with "..." after it.
QString elide(const QFontMetrics& fm, const QString& text, int width) {
    // Text that already fits comes back unchanged, without dots.
    if (fm.horizontalAdvance(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    qsizetype n = text.size();
    // Drops one character from the end per step; if even a single character with the dots is too
    // wide, n reaches 0 and only the dots are returned.
    while (n > 0 && fm.horizontalAdvance(text.left(n) + dots) > width)
        --n;
    return text.left(n) + dots;
}

}  // namespace

// Every call adds lm_.TextFlags and DT_NOPREFIX. With DT_CALCRECT it only measures: right and
// bottom become exclusive edges, one past QRect's inclusive ones, and the height is answered
// without drawing.
qint32 RecordGrid::DrawTextAuto(PaintContext& pc, const QString& text, WinRect& rect, qint32 flags) {
    flags |= lm_.TextFlags | text::DT_NOPREFIX;
    const QFontMetrics fm(pc.font);
    if (flags & text::DT_CALCRECT) {
        const QRect r = text::calcRect(pc.font, text, rect.toQRect(), flags);
        rect.right = r.right() + 1;
        rect.bottom = r.bottom() + 1;
        return rect.height();
    }
    // The sink sees every drawing call, empty text included, before anything is drawn.
    if (textSink_)
        textSink_(text, rect.toQRect(), flags);
    if (text.isEmpty())
        return 0;
    QStringList lines = text::layoutLines(pc.font, text, rect.width(), flags);
    const int lineHeight = fm.height();
    // The answer is the number of lines times the line height, whatever the alignment: 3 lines of
    // 14 pixels answer 42.
    const int blockHeight = int(lines.size()) * lineHeight;
    int top = rect.top;
    // Only single-line text is placed vertically: in a 20-pixel rectangle a 14-pixel line centred
    // starts 3 pixels down. Several lines always start at the top.
    if (flags & text::DT_SINGLELINE) {
        if (flags & text::DT_VCENTER)
            top = rect.top + (rect.height() - lineHeight) / 2;
        else if (flags & text::DT_BOTTOM)
            top = rect.bottom - lineHeight;
    }
    QPainter& p = pc.p;
    p.save();
    // The text stays within its rectangle, as the old text call kept it.
    p.setClipRect(rect.toQRect(), p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    p.setFont(pc.font);
    p.setPen(pc.textColor);
    int y = top;
    // Each line is shortened on its own to the rectangle's width.
    for (QString line : lines) {
        if (flags & (text::DT_WORD_ELLIPSIS | text::DT_END_ELLIPSIS))
            line = elide(fm, line, rect.width());
        const int width = fm.horizontalAdvance(line);
        int x = rect.left;
        if (flags & text::DT_CENTER)
            x = rect.left + (rect.width() - width) / 2;
        else if (flags & text::DT_RIGHT)
            x = rect.right - width;
        p.drawText(x, y + fm.ascent(), line);
        y += lineHeight;
    }
    p.restore();
    return blockHeight;
}

// Places part 0 (the whole cell), 1 (a check box square) or 2 (a list image) in the cell at
// display position col; any other part gets zero size at the top left. LeftX counts from the
// row-number column's end, so RowNumberWidth is added to give viewport pixels.
void RecordGrid::CellPartRect(qint32 row, qint32 col, qint32 top, WinRect& rect, qint32 part) const {
    const ColumnRecord& column = t_.ColumnTable.at(size_t(t_.columnAtPosition(col)));
    const double L = column.LeftX, W = column.WidthPx, H = t_.rowAt(row).Height;
    double w = 0, h = 0;
    qint32 a = 0;
    switch (part) {
    case 0: w = W; h = H; a = column.Alignment; break;
    case 1: w = h = lm_.CheckBoxSize; a = column.Alignment; break;
    case 2: w = lm_.ImageWidth; h = lm_.ImageHeight; a = column.ImageAlignment; break;
    default: break;
    }
    double x = 0, y = 0;
    // Alignment a splits into across = a % 4 and down = a / 4, each 0, 1 or 2 for start, middle or
    // end; a 6 gives across 2 and down 1, right and middle. Values 3, 7 and those outside 0 to 10
    // leave x and y at 0.
    if (a >= 0 && a <= 10 && a != 3 && a != 7) {
        const qint32 across = a % 4, down = a / 4;
        // With L 100, W 80 and a 13-pixel check box, centred x is 100 + 40 - 6.5 = 133.5, rounded
        // half to even to 134.
        x = across == 0 ? L + 1 : across == 1 ? L + W / 2 - w / 2 : L + W - w - 1;
        y = down == 0 ? top + 2 : down == 1 ? top + H / 2 - h / 2 : top + H - h - 2;
    }
    const qint32 xi = qint32(ui::roundHalfEven(x)), yi = qint32(ui::roundHalfEven(y));
    rect = {xi + RowNumberWidth, yi, xi + RowNumberWidth + qint32(w), yi + qint32(h)};
}

void RecordGrid::paintCheckBox(PaintContext& pc, const WinRect& area, bool checked) {
    WinRect rect = area;
    // A rectangle taller than 14 pixels shrinks evenly toward its middle: top 0 and bottom 30 give
    // d -8, so top 8 and bottom 22. Shorter ones stay as they are.
    const qint32 d = (rect.top + 14 - rect.bottom) / 2;
    if (d < 0) {
        rect.top -= d;
        rect.bottom += d;
    }
    // A classic flat check box, about 14 pixels high, centred.
    QStyleOptionButton option;
    option.initFrom(this);
    // The box is square, its side the smaller of width and height.
    option.rect = QRect(rect.left, rect.top, qMin(rect.width(), rect.height()), rect.height());
    option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &pc.p, this);
}

// One cell on its way through the painting steps: where it lies, and what its
// text rectangle, text, text flags and image have come to so far.
struct RecordGrid::CellPaint {
    qint32 row, pos;       // display row and position
    qint32 x, y, w, h;     // the cell rectangle
    bool selected;
    // Starts 3 pixels inside each side of the cell; the first column, the column kind, wrapping
    // and the image move its edges.
    WinRect T;             // where the text goes
    QString shown = QString();
    qint32 flags = 0;
    // The image index from the cell's format, replaced by the expand image or 0 when the text
    // wraps.
    qint32 image = 0;
    // Cleared for check box columns, whose box takes the place of the text.
    bool drawText = true;
    // Set for progress bars, whose text ignores the cell's bold, italic and underline flags.
    bool plainFont = false;
};

void RecordGrid::paintCell(PaintContext& pc, qint32 row, qint32 pos, qint32 x, qint32 y, bool selected) {
    // pos is a display position; k is the ColumnTable index, and also picks the row's cell.
    const qint32 k = t_.ColumnOrder[size_t(pos)];
    const ColumnRecord& col = t_.ColumnTable[size_t(k)];
    const RowRecord& rec = t_.rowAt(row);
    const CellRecord& cell = rec.Cells[size_t(k)];
    CellPaint cp{row, pos, x, y, col.WidthPx, rec.Height, selected, {x + 3, y, x + col.WidthPx - 3, y + rec.Height}};
    // In the first position the text starts after the row's marks, RowTextX past the row numbers.
    if (pos == 0) {
        paintRowMarks(pc, rec, y, cp.h, selected);
        cp.T = {RowNumberWidth + lm_.RowTextX + 3, y, x + cp.w - 3, y + cp.h};
    }
    if (!paintCellKind(pc, cp, col, rec, cell))
        return;
    // The cell's font stays on the surface for what is painted next.
    const CellFormatRecord look = cell.FormatIndex >= 0 ? pool_.entry(cell.FormatIndex) : defaultFormat();
    pc.font.setFamily(look.FontName);
    pc.font.setBold(!cp.plainFont && HasFlag(cell.Flags, CellFlagBold));
    pc.font.setItalic(!cp.plainFont && HasFlag(cell.Flags, CellFlagItalic));
    pc.font.setUnderline(!cp.plainFont && HasFlag(cell.Flags, CellFlagUnderline));
    layoutCellText(pc, cp, col, rec, cell, look.Image);
    // A usable picture takes precedence, and the list image is then not drawn.
    if (cell.Picture && !cell.Picture->isNull() && cell.Picture->width() > 0 && cell.Picture->height() > 0)
        paintCellPicture(pc, cp, col, *cell.Picture);
    else if (cp.image != 0 && lm_.HasImageList && ImageList_)
        paintCellImage(pc, cp, col);
    if (cp.drawText)
        DrawTextAuto(pc, cp.shown, cp.T, cp.flags);
}

// The first column carries the row's own check box and image.
void RecordGrid::paintRowMarks(PaintContext& pc, const RowRecord& rec, qint32 y, qint32 h, bool selected) {
    if (!rec.GroupHeader && p_.RowCheckBoxes)
        paintCheckBox(pc, {RowNumberWidth + 3, y, RowNumberWidth + lm_.CheckBoxSize, y + h},
                      HasFlag(rec.Flags, RowFlagChecked));
    if (lm_.HasImageList && ImageList_ && rec.Image != 0) {
        // The row image's left edge is kept in the paint context once known, and reused for the
        // rows below.
        if (!pc.rowImageXKnown) {
            pc.rowImageX = lm_.RowImageX + RowNumberWidth;
            pc.rowImageXKnown = true;
        }
        const qint32 v = p_.CenterRowImage ? (h - lm_.ImageHeight) / 2 : p_.MinVerticalOffset;
        // The sign of rec.Image is dropped before the lookup; a null answer draws nothing.
        if (const auto* image = ImageList_->ListImages(qAbs(rec.Image)))
            image->Draw(pc.p, pc.rowImageX, y + v, selected && p_.ApplySelectionToImages);
    }
}

// What the column type adds: a check box instead of the text, a push button,
// a progress bar. False when the cell stays empty.
bool RecordGrid::paintCellKind(PaintContext& pc, CellPaint& cp, const ColumnRecord& col, const RowRecord& rec,
                               const CellRecord& cell) {
    const qint32 x = cp.x, y = cp.y, w = cp.w, h = cp.h;
    if (col.ColType == ColTypeCheckBox) {
        if (rec.GroupHeader)
            return false;
        WinRect box;
        CellPartRect(cp.row, cp.pos, y, box, 1);
        paintCheckBox(pc, box, HasFlag(cell.Flags, CellFlagChecked));
        cp.drawText = false;
    } else if (!rec.GroupHeader && col.ColType == ColTypeButton) {
        // Shown pressed only while the mouse is down on this row and the current column is this
        // position.
        const bool pressed = MouseButtonDown && MouseDownRow == cp.row && CurrentCol == cp.pos;
        DrawHeaderButton(pc, {x, y, x + w, y + h}, pressed ? 3 : 1);
        pc.textColor = colors::toQColor(qint32(0x80000012));
    } else if (!rec.GroupHeader && col.ColType == ColTypeProgressBar) {
        const qint32 v = cell.Progress;
        if (v >= 1) {
            // With w 102 and Progress 50, b = 100 / 100 * 50 = 50, filling from x + 2 to x + 50.
            // Progress below 1 fills nothing.
            const qint32 b = qint32(ui::roundHalfEven(double(w - 2) / 100.0 * v));
            draw::FillOrFrameRect(pc.p, {x + 2, y + 2, x + b, y + h - 2}, colors::toQColor(p_.CellProgressBarColor), true);
        }
        cp.T = {x + 3, y, x + w - 3, y + h};
        cp.plainFont = true;
    }
    return true;
}

// The text as the column formats it, on one line with the cell's alignment or,
// when it must wrap, from the top left, with the expand image in place of the
// format's image.
void RecordGrid::layoutCellText(PaintContext& pc, CellPaint& cp, const ColumnRecord& col, const RowRecord& rec,
                                const CellRecord& cell, qint32 formatImage) {
    // 15 pixels of the cell width are kept back from the text, and an image in the cell takes its
    // width as well.
    qint32 available = cp.w - 15;
    cp.shown = col.Format.isEmpty() ? cell.Text : FormatCellText(cell.Text, col.Format);
    cp.flags = cell.Alignment | text::DT_SINGLELINE;
    cp.image = formatImage;
    if (cp.image != 0 || (cp.pos == 0 && rec.Image != 0))
        available -= lm_.ImageWidth;
    // A carriage return in the text counts as a line break.
    bool breaks = cp.shown.contains(QChar(13));
    const bool wraps = p_.AllowWordWrap && HasFlag(cell.Flags, CellFlagWordWrap);
    // With a minimum row height set, the text fitted to the width is checked for a break the
    // fitting put in.
    if (wraps && p_.MinRowHeight > 0 && !breaks)
        breaks = text::FitTextWithEllipsis(pc.font, cp.shown, available, -1).contains(QChar(13));
    WinRect measure{0, 0, available, cp.h};
    DrawTextAuto(pc, cp.shown, measure, text::DT_CALCRECT | text::DT_SINGLELINE);
    const qint32 oneLine = measure.right;
    // Wrapping needs the cell's flag and either a break or a row taller than the default whose
    // one-line width plus 6 exceeds the room: with available 85, a line of 82 gives 88 and wraps.
    if (wraps && ((oneLine + 6 > available && cp.h > DefaultRowHeight) || breaks)) {
        WinRect wrapped{0, 0, available, cp.h};
        DrawTextAuto(pc, cp.shown, wrapped, text::DT_CALCRECT | text::DT_WORDBREAK);
        cp.flags = text::DT_WORDBREAK;
        // The expand image shows only when the wrapped text is taller than HeaderTextHeight.
        cp.image = wrapped.bottom > lm_.HeaderTextHeight ? p_.ExpandRowImage : 0;
        cp.T.top += p_.MinVerticalOffset;
    }
}

// The picture keeps its proportions within the cell, placed by the column's image alignment.
void RecordGrid::paintCellPicture(PaintContext& pc, const CellPaint& cp, const ColumnRecord& col, const QPixmap& picture) {
    const qint32 w = cp.w;
    WinRect P;
    CellPartRect(cp.row, cp.pos, cp.y, P, 0);
    const double ratio = double(picture.height()) / picture.width();
    double pw = P.width(), ph = P.height();
    // Fits the picture's proportions into the cell: a 40 by 20 picture (ratio 0.5) in an 80 by 30
    // cell fails 0.375 > 0.5, so the width becomes 30 / 0.5 = 60 with height 30.
    if (pw > 0 && ph / pw > ratio)
        ph = ratio * pw;
    else
        pw = ph / ratio;
    const qint32 natural = picture.width();
    const qint32 align = col.ImageAlignment;
    // Right alignments (2, 6, 10) shift by the picture's natural width, not the scaled one, and
    // only when that is narrower than the cell.
    if ((align == 2 || align == 6 || align == 10) && natural < w)
        P.left += (w - natural) - 5;
    else if (align == 5 && natural < w)
        P.left += qint32(ui::roundHalfEven(qAbs(w - pw))) / 2 - 2;
    pc.p.drawPixmap(QRect(P.left, P.top, qint32(pw), qint32(ph)), picture);
}

// The list image, placed by the column's image alignment, narrows the text rectangle.
void RecordGrid::paintCellImage(PaintContext& pc, CellPaint& cp, const ColumnRecord& col) {
    const qint32 h = cp.h;
    WinRect& T = cp.T;
    WinRect G;
    CellPartRect(cp.row, cp.pos, cp.y, G, 2);
    const qint32 gw = G.width();
    qint32 v = p_.MinVerticalOffset;
    // Images on the left move the text's left edge past them and those on the right pull its right
    // edge in; the vertical offset follows the top, middle or bottom row of alignments.
    switch (col.ImageAlignment) {
    case 0: case 1: v = p_.MinVerticalOffset; T.left += gw; break;
    case 4: v = (h - lm_.ImageHeight) / 2; T.left += gw; break;
    case 8: case 9: v = h - lm_.ImageHeight - p_.MinVerticalOffset; T.left += gw; break;
    case 2: v = p_.MinVerticalOffset; T.right -= gw; break;
    case 6: v = (h - lm_.ImageHeight) / 2; T.right -= gw; break;
    case 10: v = h - lm_.ImageHeight - p_.MinVerticalOffset; T.right -= gw; break;
    case 5: v = (h - lm_.ImageHeight - p_.MinVerticalOffset) / 2; T.right += (T.right - gw) / 2; break;
    default: break;   // not a place: the image keeps the top offset
    }
    // Nothing is drawn when the image's place lies left of the viewport's edge.
    if (G.left >= 0)
        if (const auto* picture = ImageList_->ListImages(qAbs(qint32(cp.image))))
            picture->Draw(pc.p, G.left, cp.y + v, cp.selected && p_.ApplySelectionToImages);
}

void RecordGrid::paintRowNumber(PaintContext& pc, qint32 row, qint32 y, qint32 h) {
    draw::FillOrFrameRect(pc.p, {0, y, RowNumberWidth, y + h}, colors::toQColor(pc.headerColor), true);
    pc.textColor = colors::toQColor(p_.ForeColorHdr);
    WinRect rect{0, y, RowNumberWidth - 3, y + h};
    // Rows are numbered from 1, centred in the row-number column less 3 pixels on the right.
    DrawTextAuto(pc, QString::number(row + 1), rect, text::DT_CENTER | text::DT_VCENTER | text::DT_SINGLELINE);
}

void RecordGrid::paintTotalsLine(PaintContext& pc, qint32 y) {
    pc.textColor = colors::toQColor(p_.ForeColorHdr);
    paintHeaderItem(pc, {0, y + 1, pc.R, y + DefaultRowHeight + 1}, 1);
    draw::DrawLine(pc.p, 0, y, pc.R, y, colors::toQColor(p_.ForeColorHdr), p_.GridLineWidth);
    qint32 x = RowNumberWidth;
    for (qint32 c = 0; c < Cols(); ++c) {
        const qint32 k = t_.ColumnOrder[size_t(c)];
        const ColumnRecord& col = t_.ColumnTable[size_t(k)];
        // Skips the same columns as the row cells, so the totals line up beneath them.
        if ((c > p_.FreezeAtCol && c < pc.H) || !col.Visible)
            continue;
        WinRect T{x + 3, y + 3, x + col.WidthPx - 3, y + DefaultRowHeight};
        const QString caption = t_.TotalsLineInfo[size_t(k)].Caption;
        // Number columns show their total, formatted like the column when it has a format, after
        // any caption and a space.
        if (col.ColType == ColTypeNumber) {
            const double v = TotalsLineValue(k);
            const QString value = col.Format.isEmpty() ? conv::doubleToText(v) : FormatCellNumber(v, col.Format);
            DrawTextAuto(pc, caption.isEmpty() ? value : caption + QLatin1Char(' ') + value, T, col.Alignment);
        } else if (!caption.isEmpty()) {
            DrawTextAuto(pc, caption, T, col.Alignment);
        }
        x += col.WidthPx;
    }
}

void RecordGrid::paintFocusRect(PaintContext& pc) {
    // No focus mark without a current row, in mode 0, or for a current row past the last.
    if (CurrentRow == -1 || p_.FocusRectMode == 0 || CurrentRow > t_.RowCount)
        return;
    const qint32 y = RowTop(CurrentRow, FirstVisibleRow);
    // A -1 from RowTop leaves the mark out.
    if (y == -1)
        return;
    const qint32 h = t_.rowAt(CurrentRow).Height;
    WinRect F{0, y + 1, RowNumberWidth, y + h};
    // Mode 2 marks the current cell; with no current column the span stays on the row-number
    // column and the check below ends the paint. Other modes mark the whole row.
    if (p_.FocusRectMode == 2) {
        ColumnSpan span{0, RowNumberWidth};
        if (CurrentCol >= 0)
            ColumnLeft(CurrentCol, span);
        F.left = span.Left;
        F.right = span.Right;
    } else {
        F = {1, y + 1, pc.R, y + h};
    }
    if (F.right <= RowNumberWidth)
        return;
    const QColor k = p_.FocusRowHighlight ? colors::toQColor(p_.FocusRectColor) : colors::toQColor(colors::OffsetColor(p_.BackColorSel, -50));
    QPainter& p = pc.p;
    // Style 0 is a one-pixel dotted frame and 1 a three-pixel frame with mitred corners; 2 calls
    // FillOrFrameRect with false where the fills elsewhere pass true; other styles draw nothing.
    switch (p_.FocusRectStyle) {
    case 0: {
        QPen pen(k, 1, Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(F.left, F.top, F.width() - 1, F.height() - 1);
        break;
    }
    case 1: {
        QPen pen(k, 3);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The half-pixel offset puts the three-pixel pen's edges on whole pixels.
        p.drawRect(QRectF(F.left + 0.5, F.top + 0.5, F.width() - 2, F.height() - 2));
        break;
    }
    case 2: draw::FillOrFrameRect(p, F, k, false); break;
    default: break;
    }
}

}
