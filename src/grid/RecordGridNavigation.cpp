// The current cell and the selected rows: every move of the current cell goes
// through SetCurrentCell, every range change of the selection through SelectRange.
#include "grid/RecordGrid.h"

#include "grid/GridNavigation.h"
#include "grid/RecordGridEvents.h"

namespace grid {

// Answers false only when RowLocked refuses the row or the requested cell is already current;
// otherwise it answers true, even when a refused column or row fell back to the current one. A -1
// column or row skips its own check and is stored as it stands.
bool RecordGrid::SetCurrentCell(qint32 row, qint32 col, bool scroll, bool set) {
    if (RowLocked(row))
        return false;
    if (col == CurrentCol && row == CurrentRow)
        return false;
    if (col != -1 && !nav::PositionUsable(t_, col)) {
        col = CurrentCol;
        ColChangeRefused = true;
    }
    if (row != -1) {
        // RowCount is the last row index, not a count: the loops below run r <= RowCount, so
        // RowCount 4 means rows 0 to 4.
        const bool shown = row >= 0 && row <= t_.RowCount && t_.rowAt(row).Visible;
        if (!shown) {
            row = CurrentRow;
            RowChangeRefused = true;
        }
    }
    // With set false only the view scrolls: neither CurrentRow nor CurrentCol changes, and
    // RowColChanged is not raised.
    if (set) {
        CurrentCol = col;
        CurrentRow = row;
        raise([](RecordGridEvents& e) { e.RowColChanged(); });
    }
    if (scroll) {
        scrollIntoView(row, col);
        raise([](RecordGridEvents& e) { e.Scroll(); });
    }
    return true;
}

// Steps bar 0 one unit at a time until the column clears the row-number column on the left or fits
// the viewport on the right, re-reading its left edge after each step; bar 1 moves by at most one
// row.
void RecordGrid::scrollIntoView(qint32 row, qint32 col) {
    if (col >= 0 && col < Cols()) {
        const auto left = [&] {
            ColumnSpan span;
            ColumnLeft(col, span);
            return span.Left;
        };
        qint32 x = left();
        if (x - RowNumberWidth < 0) {
            for (qint32 pos = GetScrollBarPos(0); pos >= ScrollMin(0); --pos) {
                if (x - RowNumberWidth > 0)
                    break;
                SetScrollBarPos(0, GetScrollBarPos(0) - 1);
                x = left();
                if (GetScrollBarPos(0) != pos - 1)
                    break;   // the bar did not move: nothing more to gain
            }
        } else {
            // col is a display position that ColumnOrder maps to the ColumnTable index, so with
            // ColumnOrder {2, 0, 1} position 0 takes its width from ColumnTable[2].
            const qint32 width = t_.ColumnTable[size_t(t_.ColumnOrder[size_t(col)])].WidthPx;
            for (qint32 pos = GetScrollBarPos(0); pos <= ScrollMax(0); ++pos) {
                if (viewport()->width() > x + width)
                    break;
                SetScrollBarPos(0, GetScrollBarPos(0) + 1);
                x = left();
                if (GetScrollBarPos(0) != pos + 1)
                    break;
            }
        }
        if (GetScrollBarPos(0) == ScrollMin(0))
            UpdateScrollBars();
    }
    // Bar 1 holds the first row in view: with v 10 and a capacity of 20, rows 10 to 29 show; row
    // 30 moves the bar to 11 and row 9 moves it to 9.
    const qint32 v = GetScrollBarPos(1);
    if (row < v)
        SetScrollBarPos(1, v - 1);
    else if (row > v + VisibleRowCapacity() - 1)
        SetScrollBarPos(1, v + 1);
}

bool RecordGrid::SelectRange(bool select, qint32& first, qint32& last) {
    return nav::SelectRange(t_, select, first, last);
}

qint32 RecordGrid::StepRowDown(qint32 n, qint32 flags) const { return nav::StepRowDown(t_, CurrentRow, n, flags); }
qint32 RecordGrid::StepRowUp(qint32 n, qint32 flags) const { return nav::StepRowUp(t_, CurrentRow, n, flags); }

qint32 RecordGrid::NextUnlockedRow(bool up) const {
    return nav::NextUnlockedRow(t_, CurrentRow, up, RowChangeRefused);
}

// Both forms also record the column found in LastNavColumn.
qint32 RecordGrid::NextVisibleCol(bool fromFirst) { return LastNavColumn = nav::NextVisibleCol(t_, CurrentCol, fromFirst); }
qint32 RecordGrid::PrevVisibleCol(bool fromLast) { return LastNavColumn = nav::PrevVisibleCol(t_, CurrentCol, fromLast); }

void RecordGrid::setRow(qint32 vRow) { RowColSet(vRow, -1); }

// Answers the ColumnTable index behind the current position: 0 when there are no columns, -1 when
// no column is current.
qint32 RecordGrid::Col() const {
    if (Cols() == 0)
        return 0;
    if (CurrentCol == -1)
        return -1;
    return t_.ColumnOrder.at(size_t(CurrentCol));
}

void RecordGrid::setCol(qint32 vCol) {
    // RowColSetAt repaints only when the stored cell or the selection changed, so a move that only
    // changes the column is repainted here.
    RowColSet(-1, vCol);
    repaintGrid();
}

// The public form takes a column index; the column shown where it stands is
// made current.
void RecordGrid::RowColSet(qint32 lNewRow, qint32 lNewCol) {
    // A column index outside 0 to Cols() - 1 is ignored; a valid one becomes its display position
    // through ColumnPosition.
    if (lNewCol != -1 && (lNewCol < 0 || lNewCol >= Cols()))
        return;
    RowColSetAt(lNewRow, lNewCol == -1 ? -1 : t_.ColumnPosition(lNewCol));
}

void RecordGrid::RowColSetAt(qint32 lNewRow, qint32 position) {
    if (position != -1) {
        if (position < 0 || position >= Cols())
            return;
        const ColumnRecord& col = t_.ColumnTable[size_t(t_.ColumnOrder[size_t(position)])];
        if (!col.Visible)
            return;
        CurrentCol = qMin(position, Cols() - 1);
        SetScrollBarPos(0, position);
    }
    qint32 unusedCol = -1;
    if (!FixRef(lNewRow, unusedCol))
        return;
    if (!t_.rowAt(lNewRow).Visible)
        return;
    // A locked row cannot be made current, not even through the selection.
    if (lNewRow != CurrentRow && HasFlag(t_.rowAt(lNewRow).Flags, RowFlagLocked))
        return;
    bool changed = false;
    if (lNewRow != CurrentRow) {
        changed = deselectAll();
    }
    // Stores the cell without scrolling; a -1 position is stored as CurrentCol -1.
    SetCurrentCell(lNewRow, position, false, true);
    RowRecord& row = t_.rowAt(lNewRow);
    if (!HasFlag(row.Flags, RowFlagSelected)) {
        SetFlag(row.Flags, RowFlagSelected, true);
        raise([](RecordGridEvents& e) { e.SelectionChanged(); });
        changed = true;
    }
    // Since the cell was stored just above, this call stops at its equality test unless a fallback
    // left another cell stored; the repaint then rests on changed.
    const bool moved = SetCurrentCell(lNewRow, position, true, true);
    if (moved || changed) {
        // Overwrites whatever row a fallback stored, so the requested row is current from here on.
        CurrentRow = lNewRow;
        if (lNewRow < FirstVisibleRow || lNewRow > LastVisibleRow)
            SetScrollBarPos(1, lNewRow);
        repaintGrid();
    }
}

// Counts over rows 0 to RowCount inclusive; with RowCount -1 the loop never runs and the answer is
// 0.
qint32 RecordGrid::CheckedCount() const {
    qint32 n = 0;
    for (qint32 r = 0; r <= t_.RowCount; ++r)
        n += HasFlag(t_.RowTable[size_t(r)].Flags, RowFlagChecked) ? 1 : 0;
    return n;
}

qint32 RecordGrid::SelectedCount() const {
    qint32 n = 0;
    for (qint32 r = 0; r <= t_.RowCount; ++r)
        n += HasFlag(t_.RowTable[size_t(r)].Flags, RowFlagSelected) ? 1 : 0;
    return n;
}

// Clears the flag on every row without raising SelectionChanged or repainting.
void RecordGrid::SelectedClearAll() {
    for (qint32 r = 0; r <= t_.RowCount; ++r)
        SetFlag(t_.RowTable[size_t(r)].Flags, RowFlagSelected, false);
}

}
