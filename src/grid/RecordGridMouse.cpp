// The mouse: hit tests, presses, clicks and double-clicks, and the Qt mouse and
// drop events that reach the handlers. Qt delivers press, release,
// double-click, release; the grid raises Click after the first release and
// DblClick after it, as its hosts expect.
#include "grid/RecordGrid.h"

#include "grid/GridConvert.h"
#include "grid/GridDrawing.h"
#include "grid/GridNavigation.h"
#include "grid/RecordGridEvents.h"

#include "platform/ui/KeyHelper.h"

#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace grid {

namespace {

qint16 buttonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// The button held during a move or a drop; 0 for none or several.
qint16 heldButton(Qt::MouseButtons held) {
    return buttonOf(Qt::MouseButton(int(held & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton))));
}

}  // namespace

qint32 RecordGrid::ColumnAtX(float x) const {
    if (Cols() == 0)
        return 0;
    const qint32 h = GetScrollBarPos(0);
    double acc = 0;
    for (qint32 c = 0; c < Cols(); ++c) {
        const ColumnRecord& col = t_.ColumnTable[size_t(t_.ColumnOrder[size_t(c)])];
        if ((c < h && c > p_.FreezeAtCol) || !col.Visible)
            continue;
        if (x > acc && x <= acc + double(col.WidthPx) + 4 + RowNumberWidth)
            return c;
        acc += col.WidthPx;
    }
    return -1;
}

qint32 RecordGrid::RowAtY(float y) const {
    if (t_.RowCount == -1)
        return -1;
    qint64 acc = lm_.HeaderHeight > 0 ? lm_.HeaderHeight : 0;
    if (lm_.HeaderHeight > 0 && y <= lm_.HeaderHeight)
        return -1;
    for (qint32 i = qMax(GetScrollBarPos(1), 0); i <= t_.RowCount; ++i) {
        const RowRecord& row = t_.rowAt(i);
        if (row.Visible)
            acc += row.Height;
        if (y <= acc)
            return i;
    }
    return -1;
}

qint32 RecordGrid::PageUpTopRow(qint32 n) const {
    if (n < 0)
        return n;
    qint64 acc = lm_.HeaderHeight;
    for (qint32 i = qMin(n, t_.RowCount); i >= 0; --i) {
        const RowRecord& row = t_.rowAt(i);
        if (!row.Visible)
            continue;
        acc += row.Height;
        if (acc > viewport()->height())
            return i;
    }
    return -1;
}

qint32 RecordGrid::MouseCol() const {
    if (Cols() == 0)
        return 0;
    return MouseColumn == -1 ? -1 : t_.ColumnOrder.at(size_t(MouseColumn));
}

bool RecordGrid::IsHandCursor() const { return viewport()->cursor().shape() == Qt::PointingHandCursor; }

void RecordGrid::SetHandCursor(bool on) {
    if (on && HasMouseIcon && !IsHandCursor())
        viewport()->setCursor(MouseIcon);
    else if (!on && IsHandCursor())
        viewport()->unsetCursor();
}

void RecordGrid::MouseDown(qint16& Button, qint16& Shift, float& X, float& Y) {
    hideToolTip();
    CancelHoverWait();
    RowChangeRefused = ColChangeRefused = false;
    ShiftState = Shift;
    bool selectionChanged = false;
    if (Button != 0 && t_.RowCount != -1) {
        LastKeyCode = 0;
        DragScrollDirection = 0;
        const qint32 col = ColumnAtX(X);
        const qint32 row = ResizeRow != -1 ? ResizeRow : RowAtY(Y);
        MouseDownX = qint32(qRound(X));
        if (Button != 1) {
            selectionChanged = otherButtonDown(row, col);
        } else if (row != -1 && HasFlag(t_.rowAt(row).Flags, RowFlagLocked)) {
            RowChangeRefused = ColChangeRefused = true;
            return;
        } else {
            selectionChanged = leftButtonDown(row, col, Shift, X, Y);
        }
    }
    if (selectionChanged)
        raise([](RecordGridEvents& e) { e.SelectionChanged(); });
    raise([&](RecordGridEvents& e) { e.MouseDown(Button, Shift, X, Y); });
}

// The right or middle button makes the row pressed current and its only
// selected row, unless it is one of several selected. Answers whether the
// selection changed.
bool RecordGrid::otherButtonDown(qint32 row, qint32 col) {
    MouseDownRow = row;
    if (row == -1 || (HasFlag(t_.rowAt(row).Flags, RowFlagSelected) && p_.MultiSelect != 0) || !UpdateCell(false))
        return false;
    SetCurrentCell(row, col, false, true);
    bool changed = deselectAll();
    qint32 first = row, last = row;
    changed = SelectRange(true, first, last) || changed;
    repaintGrid();
    return changed;
}

// The left button on the header area, a row's check box or a cell. Answers
// whether the selection changed.
bool RecordGrid::leftButtonDown(qint32 row, qint32 col, qint16 Shift, float X, float Y) {
    MouseDownRow = row;
    MouseButtonDown = true;
    if (Y < lm_.HeaderHeight) {
        pressHeader(col);
        return false;
    }
    if (row == -1 || !UpdateCell(false))
        return false;
    if (p_.RowCheckBoxes && X <= RowNumberWidth + 15) {
        MouseButtonDown = false;
        RowRecord& rec = t_.rowAt(row);
        SetFlag(rec.Flags, RowFlagChecked, !HasFlag(rec.Flags, RowFlagChecked));
        raise([row](RecordGridEvents& e) { e.RowCheckToggled(row); });
        if (col != -1)
            repaintGrid();
        return false;
    }
    bool repaint = col != -1 && pressCellCheckBox(row, col, X, Y);
    const bool selectionChanged = selectOnPress(row, Shift);
    repaint = SetCurrentCell(row, col, false, true) || repaint;
    const bool button = col != -1 && t_.ColumnTable[size_t(t_.ColumnOrder[size_t(col)])].ColType == ColTypeButton;
    if (button || repaint || selectionChanged)
        repaintGrid();
    return selectionChanged;
}

// A header pressed where it may be sorted, swapped or dragged shows pressed;
// a press on a column border starts a resize instead.
void RecordGrid::pressHeader(qint32 col) {
    if (!(p_.AllowColumnSort || p_.AllowColumnSwap || p_.AllowColumnDrag) || viewport()->cursor().shape() == Qt::SizeHorCursor)
        return;
    PressedHeaderCol = col;
    if (col != -1) {
        DrawColumnHeader(MouseColumn, 3, false, false);
        viewport()->update();
    }
}

// A press on the box of a check-box cell where edits are allowed clicks it.
// Answers whether it was on the box.
bool RecordGrid::pressCellCheckBox(qint32 row, qint32 col, float X, float Y) {
    if (!CanEdit() || t_.column(t_.columnAtPosition(col)).ColType != ColTypeCheckBox)
        return false;
    WinRect box;
    CellPartRect(row, col, RowTop(row), box, 1);
    if (!(box.left <= X && X <= box.left + lm_.CheckBoxSize && box.top <= Y && Y <= box.top + lm_.CheckBoxSize))
        return false;
    clickCellCheckBox(row, t_.columnAtPosition(col));
    return true;
}

// The selection a left press makes: Ctrl (or MultiSelect 2) toggles the row,
// Shift selects from the current row, a plain press selects the row alone.
// Answers whether the selection changed.
bool RecordGrid::selectOnPress(qint32 row, qint16 Shift) {
    RowRecord& rec = t_.rowAt(row);
    const bool ctrl = Shift & 2, shift = Shift & 1;
    if (p_.MultiSelect != 0) {
        if (p_.MultiSelect == 2 || ctrl) {
            SetFlag(rec.Flags, RowFlagSelected, !HasFlag(rec.Flags, RowFlagSelected));
            return true;
        }
        if (shift) {
            const bool changed = deselectAll();
            qint32 last = row;
            return SelectRange(true, CurrentRow, last) || changed;
        }
        deselectAll();
        SetFlag(rec.Flags, RowFlagSelected, true);
        return true;
    }
    if (ctrl) {
        deselectAll();
        SetFlag(rec.Flags, RowFlagSelected, !HasFlag(rec.Flags, RowFlagSelected));
        return true;
    }
    if (!HasFlag(rec.Flags, RowFlagSelected)) {
        deselectAll();
        SetFlag(rec.Flags, RowFlagSelected, true);
        return true;
    }
    return false;
}

bool RecordGrid::deselectAll() {
    qint32 first = -1, last = -1;
    return SelectRange(false, first, last);
}

// A click on a cell's check box is an edit the host may refuse before and after:
// the new state is offered in AfterEdit and taken only when it is not cancelled.
void RecordGrid::clickCellCheckBox(qint32 row, qint32 col) {
    bool cancel = false;
    raise([&](RecordGridEvents& e) { e.BeforeEdit(row, col, cancel); });
    if (cancel)
        return;
    const bool checked = !HasFlag(t_.cellAt(row, col).Flags, CellFlagChecked);
    QString value = conv::boolToText(checked);
    raise([&](RecordGridEvents& e) { e.AfterEdit(row, col, value, cancel); });
    if (!cancel)
        setCellCheck(row, col, checked);
}

void RecordGrid::Click() {
    if (MouseRowIndex != -1 && !RowLocked(MouseRowIndex) && (p_.EditTrigger & 8))
        TryStartEdit(false);
    if (MouseDownRow != -1) {
        raise([](RecordGridEvents& e) { e.Click(); });
        const qint32 row = MouseRowIndex, col = MouseColumn;
        raise([&](RecordGridEvents& e) { e.CellClick(row, col, ShiftState); });
    }
}

void RecordGrid::DblClick() {
    if (MouseRowIndex != -1 && !RowLocked(MouseRowIndex) && (p_.EditTrigger & 16)) {
        LastKeyCode = ui::vbKeyF2;
        TryStartEdit(false);
    }
    if (MouseDownRow == -1) {
        if (viewport()->cursor().shape() == Qt::SizeHorCursor && p_.AllowColumnResizing && MouseColumn >= 0)
            ColWidthAutoSize(t_.ColumnOrder[size_t(MouseColumn)]);
        return;
    }
    raise([](RecordGridEvents& e) { e.DblClick(); });
}

void RecordGrid::mouseMoveEvent(QMouseEvent* event) {
    qint16 button = heldButton(event->buttons()), shift = qint16(ui::KeyHelper::shiftOf(event->modifiers()));
    float x = float(event->position().x()), y = float(event->position().y());
    MouseMove(button, shift, x, y);
}

void RecordGrid::mousePressEvent(QMouseEvent* event) {
    qint16 button = buttonOf(event->button()), shift = qint16(ui::KeyHelper::shiftOf(event->modifiers()));
    float x = float(event->position().x()), y = float(event->position().y());
    AfterDoubleClick = false;
    MouseDown(button, shift, x, y);
}

void RecordGrid::mouseReleaseEvent(QMouseEvent* event) {
    qint16 button = buttonOf(event->button()), shift = qint16(ui::KeyHelper::shiftOf(event->modifiers()));
    float x = float(event->position().x()), y = float(event->position().y());
    MouseUp(button, shift, x, y);
    // The release that ends a double-click gives no second Click.
    if (!AfterDoubleClick)
        Click();
    AfterDoubleClick = false;
}

void RecordGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    Q_UNUSED(event)
    AfterDoubleClick = true;
    DblClick();
}

// Text dragged from another program may be dropped where the grid takes edits.
void RecordGrid::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void RecordGrid::dragMoveEvent(QDragMoveEvent* event) {
    if (p_.AllowEdit && event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void RecordGrid::dropEvent(QDropEvent* event) {
    qint32 effect = qint32(event->proposedAction());
    qint16 button = heldButton(event->buttons()), shift = qint16(ui::KeyHelper::shiftOf(event->modifiers()));
    float x = float(event->position().x()), y = float(event->position().y());
    OLEDragDrop(event->mimeData(), effect, button, shift, x, y);
    event->acceptProposedAction();
}

}
