// Cell tooltips: after the mouse has rested 1500 ms on a cell whose text the
// cell cannot show whole, the full text appears in a small window over it.
#include "grid/RecordGrid.h"

#include "grid/GridColors.h"
#include "grid/GridDrawing.h"
#include "grid/GridFormat.h"
#include "grid/GridPaintContext.h"
#include "grid/GridText.h"

#include "platform/ui/Drawing.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPicture>
#include <QScreen>
#include <QTimer>

namespace grid {

namespace {

// The cell at a display row and position that a tooltip may be for: one with
// a text, in a column that is no check box; null for any other.
const CellRecord* tipCell(const GridTables& t, qint32 row, qint32 col) {
    if (row < 0 || col < 0 || row > t.RowCount || col >= t.Cols())
        return nullptr;
    const qint32 k = t.ColumnOrder[size_t(col)];
    if (t.ColumnTable[size_t(k)].ColType == ColTypeCheckBox)
        return nullptr;
    const RowRecord& rec = t.rowAt(row);
    if (size_t(k) >= rec.Cells.size() || rec.Cells[size_t(k)].Text.isEmpty())
        return nullptr;
    return &rec.Cells[size_t(k)];
}

}  // namespace

QLabel* RecordGrid::toolTipWindow() const { return picToolTip.data(); }

// The wait runs on a single-shot timer: moves onto other cells meanwhile do not
// restart it, and when it fires the tooltip is for the cell under the mouse then.
void RecordGrid::ToolTipHoverWait(qint32 row, qint32 col) {
    if (!p_.AutoToolTips || HoverWaitActive || EditPending_ || !tipCell(t_, row, col))
        return;
    // A cancel that came while no wait ran ends this one at once.
    if (HoverCancel) {
        HoverCancel = false;
        return;
    }
    HoverWaitActive = true;
    HoverTimer->start();
}

void RecordGrid::HoverWaitEnded() {
    HoverWaitActive = false;
    if (!HoverCancel)
        ShowCellToolTip(MouseRowIndex, MouseColumn);
    HoverCancel = false;
}

// A press, or the mouse leaving the rows, ends a running wait without a tooltip.
void RecordGrid::CancelHoverWait() {
    HoverCancel = true;
    if (HoverWaitActive) {
        HoverTimer->stop();
        HoverWaitActive = false;
        HoverCancel = false;
    }
}

void RecordGrid::hideToolTip() {
    if (picToolTip)
        picToolTip->hide();
}

void RecordGrid::ShowCellToolTip(qint32 row, qint32 col) {
    if (row == -1 || !picToolTip)
        return;
    hideToolTip();
    const CellRecord* found = EditPending_ ? nullptr : tipCell(t_, row, col);
    if (!found)
        return;
    const CellRecord& cell = *found;
    const qint32 k = t_.ColumnOrder[size_t(col)];
    const ColumnRecord& column = t_.ColumnTable[size_t(k)];
    const qint32 h = t_.rowAt(row).Height;
    const QFont font = toolTipFont(cell);
    const QString text = column.Format.isEmpty() ? cell.Text : FormatCellText(cell.Text, column.Format);
    // p, the padding on either side of the text.
    const qint32 p = qint32(ui::roundHalfEven(text::textWidth(font, QStringLiteral("ABCDWXYZ")) / 14.0));
    if (toolTipTextFits(font, text, cell, k, h, p))
        return;
    showToolTipWindow(font, text, cell, row, col, h, p);
}

// The cell's font at the grid's size: its own bold and italic, its format's
// font name, else the name the grid's font had when its properties were
// loaded (a later Font leaves that name alone).
QFont RecordGrid::toolTipFont(const CellRecord& cell) const {
    QFont font = cellFont();
    if (!ToolTipFontName.isEmpty())
        font.setFamily(ToolTipFontName);
    font.setBold(HasFlag(cell.Flags, CellFlagBold));
    font.setItalic(HasFlag(cell.Flags, CellFlagItalic));
    if (cell.FormatIndex >= 0) {
        const CellFormatRecord entry = pool_.entry(cell.FormatIndex);
        if (!entry.FontName.isEmpty())
            font.setFamily(entry.FontName);
    }
    return font;
}

// DT_CALCRECT from (0, 0, width, 0): the right and bottom of the text's box.
WinRect RecordGrid::measureToolTipText(const QFont& font, const QString& text, qint32 width, qint32 flags) const {
    const QRect r = text::calcRect(font, text, QRect(0, 0, width, 0), flags | lm_.TextFlags | text::DT_NOPREFIX);
    return WinRect{0, 0, r.right() + 1, r.bottom() + 1};
}

// The room the cell's column gives its text: the first column less its indent.
qint32 RecordGrid::toolTipColumnRoom(qint32 k) const {
    const ColumnRecord& column = t_.ColumnTable[size_t(k)];
    return ColumnClipTest(k) ? column.WidthPx - lm_.RowTextX : column.WidthPx;
}

// Whether the cell shows its text whole, wrapped or on one line, beside its images.
bool RecordGrid::toolTipTextFits(const QFont& font, const QString& text, const CellRecord& cell, qint32 k, qint32 h,
                                 qint32 p) const {
    const ColumnRecord& column = t_.ColumnTable[size_t(k)];
    const qint32 v = 2 * p_.MinVerticalOffset + 2;
    const bool hasImage = cell.FormatIndex >= 0 && pool_.entry(cell.FormatIndex).Image != 0;
    qint32 a = toolTipColumnRoom(k) - p;
    if (hasImage)
        a -= lm_.ImageWidth;
    if (HasFlag(cell.Flags, CellFlagWordWrap) && p_.AllowWordWrap) {
        if (h > lm_.HeaderTextHeight + v && p_.ExpandRowImage >= 1)
            a = a - p - lm_.ImageWidth;
        a = a - 2;
        WinRect r = measureToolTipText(font, text, column.WidthPx, text::DT_WORDBREAK);
        r.right += p;
        return r.bottom + v <= h && r.right <= a;
    }
    WinRect r = measureToolTipText(font, text, column.WidthPx, text::DT_SINGLELINE);
    r.right += p;
    return r.right <= a;
}

// The text is cut: the tooltip shows it whole over the cell, wrapped where the
// screen ends.
void RecordGrid::showToolTipWindow(const QFont& font, const QString& text, const CellRecord& cell, qint32 row,
                                   qint32 col, qint32 h, qint32 p) {
    const qint32 v = 2 * p_.MinVerticalOffset + 2;
    const qint32 q = 2 * p;
    qint32 w = qMax(text::textWidth(font, text), toolTipColumnRoom(t_.ColumnOrder[size_t(col)]));
    WinRect r = measureToolTipText(font, text, w, text::DT_WORDBREAK);
    ColumnSpan span;
    ColumnLeft(col, span);
    const QPoint origin = viewport()->mapToGlobal(QPoint(span.Left, RowTop(row, -1)));
    bool wrap = false;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const qint32 room = screen->geometry().width() - origin.x();
        if (room < w) {
            w = room - q;
            r = measureToolTipText(font, text, w, text::DT_WORDBREAK);
            wrap = true;
        }
    }
    r.left = col == 0 ? r.left + 2 : r.left - 1;
    r.top = r.top - 1;
    r.right = r.right + q + 3;
    r.bottom = r.bottom < h ? h : r.bottom + v;

    picToolTip->setFont(font);
    picToolTip->setGeometry(origin.x(), origin.y(), qMax(r.right, 1), qMax(r.bottom, 1));
    const qint32 format = (text.contains(QChar(13)) || wrap)
        ? qint32(text::DT_WORDBREAK)
        : qint32(cell.Alignment) | text::DT_WORDBREAK | text::DT_SINGLELINE;
    drawToolTip(font, text, {r.left + 3, r.top, r.right - 6, r.bottom}, format);
}

// The window's inside, within its one-pixel border, is drawn as a picture
// (a recorded one: the window is disabled, which would grey a pixmap).
void RecordGrid::drawToolTip(const QFont& font, const QString& text, WinRect textRect, qint32 format) {
    const QRect inside = picToolTip->contentsRect();
    QPicture picture;
    {
        QPainter painter(&picture);
        painter.fillRect(QRect(0, 0, qMax(inside.width(), 1), qMax(inside.height(), 1)),
                         colors::toQColor(qint32(0x80000018)));
        painter.setClipRect(QRect(0, 0, qMax(inside.width(), 1), qMax(inside.height(), 1)));
        PaintContext pc(painter);
        pc.font = font;
        pc.textColor = QColor(Qt::black);
        DrawTextAuto(pc, text, textRect, format);
    }
    picToolTip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picToolTip->setPicture(picture);
    picToolTip->show();
    picToolTip->raise();
}

}
