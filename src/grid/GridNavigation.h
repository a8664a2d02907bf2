#pragma once

#include "grid/GridTables.h"

// The steppers that find the row or column a key may move to, and the one
// routine that marks a range of rows selected. Rows are display rows, columns
// display positions. Plain rules over the tables; nothing moves here.
namespace grid::nav {

// The next shown row n below the current one that is unlocked (or, with bit
// 0x200 in flags, also a locked one); the last row when none is.
qint32 StepRowDown(const GridTables& t, qint32 currentRow, qint32 n, qint32 flags);
// The same upwards; row 0 when none is, and with no current row.
qint32 StepRowUp(const GridTables& t, qint32 currentRow, qint32 n, qint32 flags);
// The next row up or down that the current cell may enter; may be a locked
// first or last row.
qint32 NextUnlockedRow(const GridTables& t, qint32 currentRow, bool up, bool rowChangeRefused);
// The shown, unlocked row nearest to display row `row`: that row, else the
// rows below before those above at the same distance; -1 when none is.
qint32 NearestUsableRow(const GridTables& t, qint32 row);
// The next (previous) shown, unlocked position, wrapping round; the start when none is.
qint32 NextVisibleCol(const GridTables& t, qint32 currentCol, bool fromFirst);
qint32 PrevVisibleCol(const GridTables& t, qint32 currentCol, bool fromLast);
// Sets or clears the selected mark from first to last (-1: the first, the last
// row; both overwritten with what they stood for); whether any mark changed.
bool SelectRange(GridTables& t, bool select, qint32& first, qint32& last);
// Whether a row counts as locked for moving: no rows, a refusal in force, or its mark.
bool RowLocked(const GridTables& t, qint32 row, bool rowChangeRefused);
// A position whose column is shown and not locked.
bool PositionUsable(const GridTables& t, qint32 position);

}
