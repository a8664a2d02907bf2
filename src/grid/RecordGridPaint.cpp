// The paint pass: the whole control in one pass into the back buffer, visiting
// only the rows and columns in view.
#include "grid/RecordGrid.h"

#include "grid/GridColors.h"
#include "grid/GridConvert.h"
#include "grid/GridDrawing.h"
#include "grid/GridError.h"
#include "grid/GridPaintContext.h"
#include "platform/ui/KeyHelper.h"
#include "grid/GridText.h"
#include "grid/RecordGridEvents.h"

#include "platform/ui/Drawing.h"

#include <limits>

namespace grid {

// Lays out the columns the headers show (their LeftX, relative to the end of
// the row-number column) and answers R, the right edge of the last one.
qint32 RecordGrid::layoutColumns(qint32 H) {
    if (Cols() == 0)
        return 0;
    qint32 x = RowNumberWidth;
    for (qint32 c = 0; c < Cols(); ++c) {
        ColumnRecord& col = t_.ColumnTable[size_t(t_.ColumnOrder[size_t(c)])];
        if ((c > p_.FreezeAtCol && c < H) || !col.Visible)
            continue;
        col.LeftX = x - RowNumberWidth;
        x = conv::toInt32(qint64(x) + col.WidthPx);
    }
    return x;
}

PaintContext RecordGrid::newPaintContext(QPainter& painter) const {
    PaintContext pc(painter);
    pc.textColor = colors::toQColor(p_.ForeColor);
    pc.font = cellFont();
    pc.H = GetScrollBarPos(0);
    pc.gridColor = colors::toQColor(p_.GridColor);
    if (p_.ThemeStyle == 3 || p_.ThemeStyle == 5)
        pc.headerColor = colors::BlendColors(p_.ThemeCustomColorFrom, p_.ThemeCustomColorTo, 128);
    else if (p_.ThemeStyle == 6)
        pc.headerColor = colors::LightenColor(p_.ThemeCustomColorTo, 50);
    else
        pc.headerColor = qint32(0x8000000F);
    pc.darkHeaderColor = colors::LightenColor(pc.headerColor, -40);
    pc.rowsTop = lm_.HeaderHeight;
    return pc;
}

void RecordGrid::withSurface(const std::function<void(PaintContext&)>& paint) {
    if (pass_) {
        paint(*pass_);
        return;
    }
    if (buffer_.isNull() || Painting)
        return;
    QPainter painter(&buffer_);
    PaintContext pc = newPaintContext(painter);
    paint(pc);
    painter.end();
    viewport()->update();
}

void RecordGrid::DrawGrid(bool paint, bool noFocus) {
    // A pass asked for while one runs comes after it, so the screen is never stale.
    if (Painting) {
        PassAskedDuringPass = true;
        RepaintPending = true;
        return;
    }
    Painting = true;
    RepaintPending = !paint;
    if (!paint) {
        Painting = false;
        return;
    }
    ++counts_.passes;
    // A pass never reports the program's own errors: a failing step is skipped,
    // and a pass that fails outside its steps still ends, so that the next one
    // can run. A fault nobody expected also ends the pass, then goes on to the
    // error box.
    const auto endFailedPass = [this] {
        pass_ = nullptr;
        Painting = false;
        viewport()->update();
    };
    try {
        paintPass(noFocus);
    } catch (const AppError&) {
        endFailedPass();
    } catch (...) {
        endFailedPass();
        PassAskedDuringPass = false;
        throw;
    }
    if (PassAskedDuringPass) {
        PassAskedDuringPass = false;
        DrawGrid(RedrawEffective, false);
    }
}

void RecordGrid::paintPass(bool noFocus) {
    const qint32 H = passHorizontalStart();
    clearSurface();
    QPainter painter(&buffer_);
    PaintContext pc = newPaintContext(painter);
    pc.H = H;
    pass_ = &pc;
    if (t_.RowCount == -1) {
        paintCaptionAndHeaders(pc);
        endPass(painter);
        raise([](RecordGridEvents& e) { e.RequestRowData(-1); });
        return;
    }
    const qint32 E = passRowRange();
    setRowNumberWidth(pc.font, E);
    paintCaptionAndHeaders(pc);

    qint32 last = FirstVisibleRow;
    qint32 y = pc.rowsTop;
    paintRows(pc, E, last, y);
    LastVisibleRow = qMin(last, t_.RowCount);
    const bool requestLast = last >= t_.RowCount || y < viewport()->height();
    const bool totalsPainted = paintBelowRows(pc, last, y);
    paintVerticalGridLines(pc, totalsPainted ? y + DefaultRowHeight : y);
    if (!noFocus)
        skipFailure([&] { paintFocusRect(pc); });
    endPass(painter);
    if (requestLast) {
        const qint32 lastRow = LastVisibleRow;
        raise([lastRow](RecordGridEvents& e) { e.RequestRowData(lastRow); });
    }
}

// H, the first scrolled column; a position inside the frozen columns moves past them.
qint32 RecordGrid::passHorizontalStart() {
    qint32 H = GetScrollBarPos(0);
    if (H < p_.FreezeAtCol) {
        skipFailure([&] {
            H = conv::toInt32(qint64(p_.FreezeAtCol) + 1);
            SetScrollBarPos(0, H);
        });
    }
    return H;
}

void RecordGrid::clearSurface() {
    const QSize size = viewport()->size().expandedTo(QSize(1, 1));
    if (buffer_.size() != size)
        buffer_ = QImage(size, QImage::Format_RGB32);
    buffer_.fill(colors::toQColor(p_.BackColorBkg));
}

void RecordGrid::paintCaptionAndHeaders(PaintContext& pc) {
    skipFailure([&] { DrawCaptionBar(); });
    skipFailure([&] { pc.R = UpdateHotHeader(false); });
}

// The surface is done: the window shows it, and passes may run again.
void RecordGrid::endPass(QPainter& painter) {
    pass_ = nullptr;
    painter.end();
    viewport()->update();
    Painting = false;
}

// Sets FirstVisibleRow from the scroll bar and answers E, the last row the pass may reach.
qint32 RecordGrid::passRowRange() {
    const qint32 capacity = VisibleRowCapacity();
    FirstVisibleRow = qMax(GetScrollBarPos(1), 0);
    qint32 E = FirstVisibleRow + capacity;
    if ((p_.AllowWordWrap || p_.AllowRowResizing) && CurrentRow > 0 && LastKeyCode == ui::vbKeyDown)
        E = keepCurrentRowInView(E, capacity);
    return qMin(E, t_.RowCount);
}

// Rows taller than the default may push the current row out of view after Down:
// the view then scrolls down just enough, never past the current row.
qint32 RecordGrid::keepCurrentRowInView(qint32 E, qint32 capacity) {
    qint32 units = FirstVisibleRow;
    const qint32 room = qint32(ui::roundHalfEven(double(VisibleHeight()) / ui::pixelsToTwips(1))) - lm_.HeaderHeight;
    qint64 used = p_.TotalsLineShow ? DefaultRowHeight : 0;
    for (qint32 r = FirstVisibleRow; r <= E && r <= t_.RowCount; ++r) {
        const RowRecord& row = t_.rowAt(r);
        if (row.Visible) {
            units += qint32(ui::roundHalfEven(double(row.Height) / qMax(DefaultRowHeight, 1)));
            used += row.Height;
        }
        if (r == CurrentRow)
            break;
    }
    if (E < units && room < used) {
        FirstVisibleRow = qMin(FirstVisibleRow + units - E, CurrentRow);
        SetScrollBarPos(1, FirstVisibleRow);
        E = FirstVisibleRow + capacity;
    }
    return E;
}

void RecordGrid::setRowNumberWidth(const QFont& font, qint32 E) {
    if (!p_.ShowRowNumbers) {
        RowNumberWidth = 0;
    } else {
        const qint32 n = p_.ShowRowNumbersVary ? E + 1 : Rows();
        RowNumberWidth = qMax(text::textWidth(font, QString::number(n)) + 5, 19);
    }
}

// Under the last painted row: a closing line, or the totals line once every
// row is painted. Answers whether the totals line was painted.
bool RecordGrid::paintBelowRows(PaintContext& pc, qint32 last, qint32 y) {
    if (!p_.TotalsLineShow) {
        draw::DrawLine(pc.p, 0, y, pc.R, y, pc.gridColor, p_.GridLineWidth);
        return false;
    }
    if (last <= t_.RowCount)
        return false;
    skipFailure([&] { paintTotalsLine(pc, y); });
    return true;
}

// The first column shown after the frozen ones starts with a line of double width.
void RecordGrid::paintVerticalGridLines(PaintContext& pc, qint32 bottom) {
    if (p_.GridLines != 1 && p_.GridLines != 2)
        return;
    qint32 x = RowNumberWidth;
    bool afterFrozen = false;
    for (qint32 c = 0; c < Cols(); ++c) {
        const ColumnRecord& col = t_.ColumnTable[size_t(t_.ColumnOrder[size_t(c)])];
        if ((c <= p_.FreezeAtCol || c >= pc.H) && col.Visible) {
            draw::DrawLine(pc.p, x, pc.rowsTop, x, bottom, pc.gridColor,
                           afterFrozen ? 2 * p_.GridLineWidth : p_.GridLineWidth);
            afterFrozen = false;
            x += col.WidthPx;
        }
        if (c == p_.FreezeAtCol)
            afterFrozen = true;
    }
    draw::DrawLine(pc.p, x, pc.rowsTop, x, bottom, pc.gridColor, p_.GridLineWidth);
}

void RecordGrid::paintRows(PaintContext& pc, qint32 E, qint32& last, qint32& y) {
    Q_UNUSED(E)
    const qint32 scaleHeight = viewport()->height();
    bool parity = startingParity();
    qint32 i = FirstVisibleRow;
    for (; i <= t_.RowCount; ++i) {
        const RowRecord& row = t_.rowAt(i);
        if (!row.GroupHeader && !row.Visible)
            continue;
        const qint32 h = row.Height;
        parity = !parity;
        if (p_.ShowRowNumbers)
            skipFailure([&] { paintRowNumber(pc, i, y, h); });
        const bool selected = HasFlag(row.Flags, RowFlagSelected) && (p_.MultiSelect > 0 || p_.FocusRowHighlight);
        paintRowBand(pc, row, y, h, parity, selected);
        paintRowCells(pc, i, y, h, selected);
        if (p_.GridLines == 1 || p_.GridLines == 3) {
            draw::DrawLine(pc.p, RowNumberWidth, y, pc.R, y, pc.gridColor, p_.GridLineWidth);
            if (p_.ShowRowNumbers)
                draw::DrawLine(pc.p, 0, y, RowNumberWidth, y, colors::toQColor(pc.darkHeaderColor), p_.GridLineWidth);
        }
        // Rows far taller than the window end the page; y stays within 32 bits.
        y = qint32(qMin<qint64>(qint64(y) + h, std::numeric_limits<qint32>::max()));
        if (y > scaleHeight)
            break;
    }
    last = i;
}

// The alternation starts from the first shown row's own index.
bool RecordGrid::startingParity() const {
    for (qint32 r = FirstVisibleRow; r <= t_.RowCount; ++r) {
        if (t_.rowAt(r).Visible)
            return (r % 2) == 1;
    }
    return false;
}

// The row colour right of the row numbers, or on a selected row the selection
// band over it (the first column's indent keeping the row colour).
void RecordGrid::paintRowBand(PaintContext& pc, const RowRecord& row, qint32 y, qint32 h, bool parity, bool selected) {
    QPainter& p = pc.p;
    const QColor rowColor = colors::toQColor(p_.BackColorEvenRowsEnabled && !parity ? p_.BackColorEvenRows : p_.BackColor);
    if (!selected) {
        draw::FillOrFrameRect(p, {RowNumberWidth, y + 1, pc.R, y + h + 1}, rowColor, true);
        return;
    }
    qint32 left = RowNumberWidth;
    if (pc.H == 0 && Cols() > 0) {
        const qint32 w0 = qMin(lm_.RowTextX, t_.ColumnTable[0].WidthPx);
        draw::FillOrFrameRect(p, {RowNumberWidth, y + 1, RowNumberWidth + w0, y + h + 1}, rowColor, true);
        left = RowNumberWidth + w0;
    }
    const WinRect band{left - 1, y + 1, pc.R, y + h + 1};
    const QColor q = selectionColor(row);
    switch (p_.FocusRowHighlightStyle) {
    case 0: draw::FillOrFrameRect(p, band, q, true); break;
    case 1: draw::DrawGradient(p, band, q, colors::toQColor(p_.BackColor), true); break;
    case 2: draw::DrawGradient(p, band, q, colors::toQColor(p_.BackColor), false); break;
    default: break;
    }
    pc.textColor = colors::toQColor(p_.ForeColorSel);
}

// Q: the selection colour, or blended with the back colour of the row's first cell.
QColor RecordGrid::selectionColor(const RowRecord& row) const {
    if (!p_.AlphaBlendSelection || Cols() == 0)
        return colors::toQColor(p_.BackColorSel);
    const CellRecord& first = row.Cells[0];
    const qint32 back = first.FormatIndex >= 0 ? pool_.entry(first.FormatIndex).BackColor : p_.BackColor;
    const qint32 base = back == p_.BackColor ? colors::TranslateColor(p_.BackColorSel) : colors::TranslateColor(back);
    return colors::toQColor(colors::BlendColors(base, colors::TranslateColor(p_.BackColor), 150));
}

// The cells of one row from the left, each clipped to its rectangle, up to
// the first column past the right edge.
void RecordGrid::paintRowCells(PaintContext& pc, qint32 i, qint32 y, qint32 h, bool selected) {
    QPainter& p = pc.p;
    const qint32 scaleWidth = viewport()->width();
    const RowRecord& row = t_.rowAt(i);
    qint32 x = RowNumberWidth;
    for (qint32 c = 0; c < Cols(); ++c) {
        const qint32 k = t_.ColumnOrder[size_t(c)];
        const ColumnRecord& col = t_.ColumnTable[size_t(k)];
        pc.textColor = colors::toQColor(p_.ForeColorSel);
        if ((c > p_.FreezeAtCol && c < pc.H) || !col.Visible) {
            if (x > scaleWidth)
                break;
            continue;
        }
        const qint32 w = col.WidthPx;
        p.save();
        p.setClipRect(QRect(x, y, w, h));
        const CellRecord& cell = row.Cells[size_t(k)];
        const CellFormatRecord look = cell.FormatIndex >= 0 ? pool_.entry(cell.FormatIndex) : defaultFormat();
        if (!selected) {
            if (look.BackColor != p_.BackColor)
                p.fillRect(QRect(x, y, w, h), colors::toQColor(look.BackColor));
            pc.textColor = colors::toQColor(look.ForeColor);
        } else if (p_.FocusRowHighlightKeepTextForecolor) {
            pc.textColor = colors::toQColor(look.ForeColor);
        }
        skipFailure([&] { paintCell(pc, i, c, x, y, selected); });
        p.restore();
        x += w;
        if (x > scaleWidth)
            break;
    }
}

}
