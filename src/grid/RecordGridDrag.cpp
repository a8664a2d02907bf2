// The mouse with a button held and its release: hot and pressed headers, the
// resize zones on column and row borders, row and column resizing, drag-select
// with auto-scroll, header drags that swap or move columns, the header-click
// sort, and text dropped from another program.
#include "grid/RecordGrid.h"

#include "grid/GridConvert.h"
#include "grid/GridDrawing.h"
#include "grid/GridError.h"
#include "grid/GridScale.h"
#include "grid/RecordGridEvents.h"

#include "platform/ui/Drawing.h"

#include <QMimeData>

namespace grid {

namespace {

qint32 roundPx(double v) { return conv::toInt32(v); }

}  // namespace

// The pointer as the handlers number it: 0 arrow, 7 row border, 9 column border, 99 hand.
qint32 RecordGrid::MousePointer() const {
    switch (viewport()->cursor().shape()) {
    case Qt::SizeVerCursor: return 7;
    case Qt::SizeHorCursor: return 9;
    case Qt::PointingHandCursor: return 99;
    default: return 0;
    }
}

void RecordGrid::setMousePointer(qint32 pointer) {
    switch (pointer) {
    case 7: viewport()->setCursor(Qt::SizeVerCursor); break;
    case 9: viewport()->setCursor(Qt::SizeHorCursor); break;
    case 99: viewport()->setCursor(MouseIcon); break;
    default: viewport()->unsetCursor(); break;
    }
}

void RecordGrid::MouseMove(qint16& Button, qint16& Shift, float& X, float& Y) {
    ColChangeRefused = false;
    if (MouseMoveBusy)
        return;
    if (t_.RowCount != -1) {
        skipFailure([&] { trackMouseCell(ColumnAtX(X), RowAtY(Y)); });
        if (p_.AllowColumnSort || p_.AllowColumnSwap || p_.AllowColumnDrag)
            trackHeaders(Button, Y);
        if (Button == 1) {
            skipFailure([&] { leftButtonDrag(Shift, X, Y); });
        } else if (Button == 0) {
            skipFailure([&] {
                const qint32 p = BorderScan(X, Y);
                if (MousePointer() != p)
                    setMousePointer(p);
            });
        }
        skipFailure([&] {
            if (MouseRowIndex != -1 && MousePointer() != 7)
                SetHandCursor(MouseColumn >= 0 && MouseColumn < Cols() && CellHandPointer(MouseRowIndex, MouseColumn));
        });
    }
    raise([&](RecordGridEvents& e) { e.MouseMove(Button, Shift, X, Y); });
}

// A move onto another cell hides the tooltip and starts the wait for the next.
void RecordGrid::trackMouseCell(qint32 col, qint32 row) {
    if (col == MouseColumn && row == MouseRowIndex)
        return;
    hideToolTip();
    MouseColumn = col;
    MouseRowIndex = row;
    if (row == -1)
        CancelHoverWait();
    else
        ToolTipHoverWait(row, col);
}

// The pressed header follows the mouse on and off it; without a button the
// header under the mouse shows hot.
void RecordGrid::trackHeaders(qint16 Button, float Y) {
    skipFailure([&] {
        if (PressedHeaderCol != -1) {
            const bool onIt = MouseRowIndex == -1 && MouseColumn == PressedHeaderCol;
            DrawColumnHeader(PressedHeaderCol, onIt ? 3 : 1, false, false);
            viewport()->update();
        }
    });
    skipFailure([&] {
        if (Button != 0 || !p_.AllowColumnHover)
            return;
        if (Y < lm_.HeaderHeight) {
            if (MouseColumn != HotHeaderCol) {
                UpdateHotHeader(false);
                DrawColumnHeader(MouseColumn, 2, false, false);
                HotHeaderCol = MouseColumn;
                viewport()->update();
            }
        } else if (HotHeaderCol != -1) {
            UpdateHotHeader(false);
            viewport()->update();
        }
    });
}

// With the left button held: a row or column resize, a drag-select, or a header drag.
void RecordGrid::leftButtonDrag(qint16 Shift, float X, float Y) {
    if (ResizeRow != -1)
        resizeRowTo(Y);
    else if (ResizeCol != -1)
        resizeColumnTo(X);
    else if (MouseDownRow != -1)
        DragSelect(Shift, Y);
    else if (!EditPending_)
        HeaderDrag(X);
}

// A row is never dragged to the default height or lower.
void RecordGrid::resizeRowTo(float Y) {
    const qint32 h = roundPx(double(Y) - ResizeStartY);
    if (h > DefaultRowHeight) {
        t_.rowAt(ResizeRow).Height = h;
        repaintGrid();
    }
}

// A column keeps at least 5 pixels; the host hears of every step of the drag.
void RecordGrid::resizeColumnTo(float X) {
    const qint32 w = roundPx(double(X) - ResizeStartX);
    if (w <= 4)
        return;
    const qint32 k = t_.ColumnOrder.at(size_t(ResizeCol));
    ColumnRecord& col = t_.ColumnTable.at(size_t(k));
    col.WidthPx = w;
    col.Width = float(scale::fromPixels(w, scale::isScaleMode(p_.ScaleUnits) ? p_.ScaleUnits : 1));
    repaintGrid();
    const qint32 moveControl = col.MoveControl;
    raise([k, moveControl](RecordGridEvents& e) { e.ColumnSizeChanged(k, moveControl); });
    if (EditPending_)
        PositionEditor();
}

// Which border rests under a mouse without a button: 9 a column's right border
// in the header area (or below the rows), 7 a row's bottom border, else 0.
qint32 RecordGrid::BorderScan(float X, float Y) {
    ResizeCol = -1;
    ResizeRow = -1;
    qint32 p = 0;
    if (MouseRowIndex == -1) {
        if (!p_.AllowColumnResizing)
            return p;
        MouseMoveBusy = true;
        const qint32 h = GetScrollBarPos(0);
        qint64 x = RowNumberWidth;
        for (qint32 c = 0; c < Cols(); ++c) {
            const ColumnRecord& col = t_.ColumnTable[size_t(t_.ColumnOrder[size_t(c)])];
            if ((c < h && c > p_.FreezeAtCol) || !col.Visible)
                continue;
            x += col.WidthPx;
            if (float(x - 4) < X && X < float(x + 4)) {
                p = 9;
                ResizeCol = c;
                ResizeStartX = roundPx(double(X) - col.WidthPx);
                break;
            }
        }
        MouseMoveBusy = false;
    } else if (p_.AllowRowResizing) {
        MouseMoveBusy = true;
        qint64 y = lm_.HeaderHeight;
        for (qint32 r = qMax(GetScrollBarPos(1), 0); r <= t_.RowCount; ++r) {
            const RowRecord& row = t_.rowAt(r);
            if (row.Visible)
                y += row.Height;
            if (float(y - 4) < Y && Y < float(y + 4)) {
                p = 7;
                ResizeRow = RowAtY(Y - 8);
                if (ResizeRow != -1)
                    ResizeStartY = roundPx(double(Y) - t_.rowAt(ResizeRow).Height);
                break;
            }
        }
        MouseMoveBusy = false;
    }
    return p;
}

void RecordGrid::DragSelect(qint16 Shift, float Y) {
    if (Y < 0 && MouseButtonDown) {
        if (DragScrollDirection != 1)
            AutoScrollDrag(1);
    } else if (Y > float(viewport()->height()) && MouseButtonDown) {
        if (DragScrollDirection != 2)
            AutoScrollDrag(2);
    } else if (Shift == 0 && MouseButtonDown && MouseRowIndex >= 0) {
        if (DragScrollDirection != 0) {
            DragScrollDirection = 0;
            return;
        }
        deselectAll();
        qint32 first = p_.MultiSelect != 0 ? MouseDownRow : MouseRowIndex, last = MouseRowIndex;
        SelectRange(true, first, last);
        if (SetCurrentCell(MouseRowIndex, MouseColumn, false, true)) {
            raise([](RecordGridEvents& e) { e.SelectionChanged(); });
            repaintGrid();
        }
    }
}

// The header being dragged is laid out at its own place by the header painter
// and then shifted by the distance dragged; it is painted pressed over its
// neighbours at once, so the buffer shown between moves has it under the mouse.
void RecordGrid::HeaderDrag(float X) {
    qint32* source = p_.AllowColumnSwap ? &SwapSourceCol : p_.AllowColumnDrag ? &DragSourceCol : nullptr;
    if (!source)
        return;
    UpdateHotHeader(true);
    if (*source == -1 && PressedHeaderCol >= 0) {
        *source = PressedHeaderCol;
    } else if (*source != -1) {
        ColumnRecord& col = t_.ColumnTable.at(size_t(t_.ColumnOrder.at(size_t(*source))));
        col.LeftX += roundPx(double(X)) - MouseDownX;
        DrawColumnHeader(*source, 3, true, false);
        viewport()->update();
    }
}

void RecordGrid::MouseUp(qint16& Button, qint16& Shift, float& X, float& Y) {
    if (Cols() == 0)
        return;
    if (Button == 1 && !leftButtonUp(Shift, X, Y))
        return;
    MouseButtonDown = false;
    if (MouseRowIndex != -1 && MouseColumn != -1 && MouseColumn < Cols())
        raiseCellButtonAndHand();
    else if (MouseDownRow == -1)
        repaintGrid();
    endDrags();
    if (MouseDownRow == -1) {
        UpdateHotHeader(false);
        viewport()->update();
    }
    raise([&](RecordGridEvents& e) { e.MouseUp(Button, Shift, X, Y); });
    ShiftState = Shift;
}

void RecordGrid::endDrags() {
    PressedHeaderCol = SwapSourceCol = DragSourceCol = ResizeCol = -1;
    DragScrollDirection = 0;
}

// The left release ends what the press began: a column swap or move, a
// resize, a header click, a click on a cell. False when it fell on a locked
// row, which ends the handler.
bool RecordGrid::leftButtonUp(qint16 Shift, float X, float Y) {
    const qint32 col = ColumnAtX(X), row = RowAtY(Y);
    if (row != -1 && HasFlag(t_.rowAt(row).Flags, RowFlagLocked)) {
        releaseOverLockedRow(col);
        return false;
    }
    if (SwapSourceCol != -1) {
        if (col >= 0) {
            std::swap(t_.ColumnOrder.at(size_t(SwapSourceCol)), t_.ColumnOrder.at(size_t(col)));
            repaintGrid();
            const qint32 from = SwapSourceCol;
            raise([col, from](RecordGridEvents& e) { e.ColumnOrderChanged(col, from); });
        }
    } else if (DragSourceCol != -1) {
        skipFailure([&] { dropMovedColumn(col); });
    } else if (ResizeCol != -1 || ResizeRow != -1) {
        UpdateScrollBars();
        repaintGrid();
    } else if (row == -1) {
        releaseOverHeader(col, Shift);
    } else if (MouseDownRow == -1) {
        UpdateHotHeader(false);
        viewport()->update();
    } else {
        ReleaseOverCell(X, Y);
    }
    return true;
}

void RecordGrid::releaseOverLockedRow(qint32 col) {
    RowChangeRefused = ColChangeRefused = true;
    SelectedClearAll();
    // The current cell is selected again; without one, none is made.
    if (CurrentRow != -1)
        RowColSet(-1, -1);
    // A drag that ends here is over all the same: a header left marked
    // as dragged would be swapped by the next, unrelated release.
    MouseButtonDown = false;
    endDrags();
    repaintGrid();
    if (col != -1) {
        const qint32 k = t_.ColumnOrder.at(size_t(col));
        raise([k](RecordGridEvents& e) { e.ColumnClick(k); });
    }
}

// The dragged column takes the place it is dropped on, the columns between moving towards the gap.
void RecordGrid::dropMovedColumn(qint32 col) {
    if (col == -1 || col == DragSourceCol)
        return;
    const qint32 moved = t_.ColumnOrder.at(size_t(DragSourceCol));
    t_.ColumnOrder.erase(t_.ColumnOrder.begin() + DragSourceCol);
    t_.ColumnOrder.insert(t_.ColumnOrder.begin() + col, moved);
    RowColSetAt(-1, LastNavColumn);
    repaintGrid();
    const qint32 from = DragSourceCol;
    raise([col, from](RecordGridEvents& e) { e.ColumnOrderChanged(col, from); });
}

// A release on the pressed header sorts by it; any release where no row lies
// raises ColumnClick for the column there.
void RecordGrid::releaseOverHeader(qint32 col, qint16 Shift) {
    if (col != -1 && col == PressedHeaderCol) {
        if (p_.AllowColumnSort) {
            HeaderClickSort(col, Shift);
        } else {
            UpdateHotHeader(false);
            viewport()->update();
        }
    }
    if (col != -1) {
        const qint32 k = t_.ColumnOrder.at(size_t(col));
        raise([k](RecordGridEvents& e) { e.ColumnClick(k); });
    }
}

// A release over a cell of a button column clicks it; under the hand pointer
// it is a hand click on the current column.
void RecordGrid::raiseCellButtonAndHand() {
    const qint32 k = t_.ColumnOrder[size_t(MouseColumn)];
    if (t_.ColumnTable[size_t(k)].ColType == ColTypeButton) {
        repaintGrid();
        const qint32 row = MouseRowIndex;
        raise([row, k](RecordGridEvents& e) { e.CellButtonClick(row, k); });
    }
    if (IsHandCursor() && CurrentCol >= 0) {
        const qint32 row = MouseRowIndex, current = t_.ColumnOrder[size_t(CurrentCol)];
        raise([&](RecordGridEvents& e) { e.CellHandClick(row, current, ShiftState); });
    }
}

// The end of a click on a cell: its image, the expand image of a wrapped cell,
// and ColumnClick.
void RecordGrid::ReleaseOverCell(float X, float Y) {
    if (MouseRowIndex < 0 || MouseColumn < 0 || MouseColumn >= Cols())
        return;
    LastNavColumn = MouseColumn;
    const qint32 k = t_.ColumnOrder[size_t(MouseColumn)];
    const CellRecord& cell = t_.cellAt(MouseRowIndex, k);
    const auto inImage = [&] {
        WinRect rect;
        CellPartRect(MouseRowIndex, MouseColumn, RowTop(MouseRowIndex), rect, 2);
        return float(rect.left) <= X && X <= float(rect.left + lm_.ImageWidth) && float(rect.top) <= Y
            && Y <= float(rect.top + lm_.ImageHeight);
    };
    if (cell.FormatIndex >= 0 && pool_.entry(cell.FormatIndex).Image != 0) {
        if (inImage()) {
            const qint32 row = MouseRowIndex;
            raise([row, k](RecordGridEvents& e) { e.CellImageClick(row, k); });
        }
    } else if (HasFlag(cell.Flags, CellFlagWordWrap) && p_.AllowWordWrap && p_.ExpandRowImage > 0 && inImage()) {
        const qint32 oneLine = 2 * p_.MinVerticalOffset + lm_.HeaderTextHeight + 2;
        if (t_.rowAt(MouseRowIndex).Height == oneLine)
            setRowHeight(-1, -1);
        else
            setRowHeight(-1, float(oneLine));
    }
    raise([k](RecordGridEvents& e) { e.ColumnClick(k); });
}

// A click on a header sorts by its column: a plain click makes it the primary
// column and advances its state, Ctrl makes it the secondary column. The sort
// columns are kept as column indexes.
void RecordGrid::HeaderClickSort(qint32 c, qint16 Shift) {
    const qint32 k = t_.ColumnOrder.at(size_t(c));
    if ((Shift & 2) && SortColumn1 != -1) {
        if (SortColumn2 != k)
            t_.column(k).SortState = 0;
        SortColumn2 = k;
        Sort(-1, t_.column(SortColumn1).SortState, -1, -1);
    } else {
        if (SortColumn1 != k) {
            t_.column(k).SortState = 0;
            SortColumn2 = -1;
        }
        SortColumn1 = k;
        if (SortColumn2 == -1)
            Sort(-1, -1, -1, -1);
        else
            Sort(-1, -1, -1, t_.column(SortColumn2).SortState);
    }
    RowColSetAt(-1, c);
}

void RecordGrid::OLEDragDrop(const QMimeData* Data, qint32& Effect, qint16& Button, qint16& Shift, float& X, float& Y) {
    Q_UNUSED(Effect) Q_UNUSED(Button) Q_UNUSED(Shift)
    if (!p_.AllowEdit || !Data || !Data->hasText() || Cols() == 0)
        return;
    const QString text = Data->text();
    const qint32 c = ColumnAtX(X), r = RowAtY(Y);
    if (c == -1 || r == -1)
        return;
    const qint32 k = t_.ColumnOrder.at(size_t(c));
    // A drop changes a cell as an edit does: never a locked one, and the host
    // may refuse it or change the text first. Number and check-box columns
    // take the number the text reads as, as their value setter would.
    const qint16 type = t_.column(k).ColType;
    if (type == ColTypeNumber || type == ColTypeCheckBox)
        CommitCellText(r, k, conv::doubleToText(conv::rVal(text)));
    else
        CommitCellText(r, k, text);
}

}
