/*
 * Moves the current row and column over the grid's tables. A row is usable when visible and not
 * locked, unless the caller passes RowFlagLocked. A column position is usable when the column
 * shown there is visible and not locked. Rows run from 0 to RowCount, and a RowCount of -1 means
 * there are no rows. SelectRange sets or clears the selected flag over a range of rows.
 */
#include "grid/GridNavigation.h"

#include <QtGlobal>

namespace grid::nav {

namespace {

bool qualifies(const GridTables& t, qint32 r, qint32 flags) {
    const RowRecord& row = t.rowAt(r);
    return row.Visible && (!HasFlag(row.Flags, RowFlagLocked) || (flags & RowFlagLocked));
}

}  // namespace

qint32 StepRowDown(const GridTables& t, qint32 currentRow, qint32 n, qint32 flags) {
    if (t.RowCount == -1)
        return -1;
    // A current row at or past RowCount does not move. Otherwise it moves by n and is capped at
    // RowCount unchecked: from row 8 with n 5 and RowCount 10, the result is 10.
    qint32 r = currentRow < t.RowCount ? currentRow + n : currentRow;
    if (r > t.RowCount)
        return t.RowCount;
    r = qMax(r, 0);
    while (!qualifies(t, r, flags)) {
        // Later tries also step by n, at least 1. From row 2 with n 3, only rows 5, 8 and so on
        // are tried, and the rows between are skipped.
        r += qMax(n, 1);
        if (r > t.RowCount)
            return t.RowCount;
    }
    return r;
}

qint32 StepRowUp(const GridTables& t, qint32 currentRow, qint32 n, qint32 flags) {
    if (t.RowCount == -1 || currentRow < 0)
        return 0;
    // Row 0 stays where it is, and a row beyond RowCount is brought back to RowCount before the
    // check.
    qint32 r = currentRow > 0 ? qMax(currentRow - n, 0) : currentRow;
    r = qMin(r, t.RowCount);
    while (!qualifies(t, r, flags)) {
        r -= qMax(n, 1);
        if (r < 0)
            return 0;
    }
    return r;
}

bool RowLocked(const GridTables& t, qint32 row, bool rowChangeRefused) {
    if (t.RowCount == -1 || rowChangeRefused)
        return true;
    row = qBound(0, row, t.RowCount);
    return HasFlag(t.rowAt(row).Flags, RowFlagLocked);
}

qint32 NextUnlockedRow(const GridTables& t, qint32 currentRow, bool up, bool rowChangeRefused) {
    // Flags 0 makes the step skip locked rows. RowLocked is still checked in the loop, so a
    // refused row change walks one row at a time to 0 or RowCount.
    qint32 r = up ? StepRowUp(t, currentRow, 1, 0) : StepRowDown(t, currentRow, 1, 0);
    while (RowLocked(t, r, rowChangeRefused)) {
        if (up) {
            if (--r < 0)
                return 0;
        } else {
            if (++r > t.RowCount)
                return t.RowCount;
        }
    }
    return r;
}

qint32 NearestUsableRow(const GridTables& t, qint32 row) {
    const auto usable = [&](qint32 r) { return r >= 0 && r <= t.RowCount && qualifies(t, r, 0); };
    // Searches outward, trying row + d before row - d at each distance: from row 5 the order is 5,
    // 6, 4, 7, 3. The result is -1 when no row qualifies.
    for (qint32 d = 0; row + d <= t.RowCount || row - d >= 0; ++d) {
        if (usable(row + d))
            return row + d;
        if (d > 0 && usable(row - d))
            return row - d;
    }
    return -1;
}

bool PositionUsable(const GridTables& t, qint32 position) {
    if (position < 0 || position >= t.Cols())
        return false;
    // ColumnOrder maps a display position to its column's index in ColumnTable.
    const ColumnRecord& col = t.ColumnTable[size_t(t.ColumnOrder[size_t(position)])];
    return col.Visible && !col.Locked;
}

qint32 NextVisibleCol(const GridTables& t, qint32 currentCol, bool fromFirst) {
    const qint32 last = t.Cols() - 1;
    if (last < 0)
        return 0;
    // The search wraps past the last position and stops after one full circle. It then returns the
    // start position even when that position is not usable.
    const qint32 start = (fromFirst || currentCol >= last) ? 0 : currentCol + 1;
    qint32 p = start;
    do {
        if (PositionUsable(t, p))
            return p;
        p = p >= last ? 0 : p + 1;
    } while (p != start);
    return start;
}

qint32 PrevVisibleCol(const GridTables& t, qint32 currentCol, bool fromLast) {
    const qint32 last = t.Cols() - 1;
    if (last < 0)
        return 0;
    const qint32 start = (fromLast || currentCol < 1) ? last : currentCol - 1;
    qint32 p = start;
    do {
        if (PositionUsable(t, p))
            return p;
        p = p <= 0 ? last : p - 1;
    } while (p != start);
    return start;
}

bool SelectRange(GridTables& t, bool select, qint32& first, qint32& last) {
    if (first == -1)
        first = 0;
    if (last == -1)
        last = t.RowCount;
    bool changed = false;
    // The range may run either way, with both ends included. Rows outside 0 to RowCount are passed
    // over, and first and last are written back with their -1 defaults filled in.
    const qint32 step = first > last ? -1 : 1;
    for (qint32 r = first;; r += step) {
        if (r >= 0 && r <= t.RowCount) {
            quint16& flags = t.rowAt(r).Flags;
            if (HasFlag(flags, RowFlagSelected) != select) {
                SetFlag(flags, RowFlagSelected, select);
                changed = true;
            }
        }
        if (r == last)
            break;
    }
    return changed;
}

}
