/*
 * Storage moves for the grid tables: growing and shrinking the row arrays, slotting a new column
 * or row into the display order, removing a shown row, and bounds-checked lookup from display
 * position to record. RowIndex maps display rows to stored rows and ColumnOrder maps positions to
 * column indexes; each move keeps both permutations. reserveRow and placeNewRow leave RowCount to
 * the caller, while removeDisplayRow lowers it itself.
 */
#include "grid/GridTables.h"

#include "grid/GridError.h"

#include <algorithm>

namespace grid {

namespace {

// Capacity at least doubles once exceeded, so growing one row at a time stays amortised; resize
// default-constructs the new slots.
template <typename V>
void growGeometrically(V& vector, size_t size) {
    // A CacheIncrement of 0 must not make every AddRow copy the whole table.
    if (size > vector.capacity())
        vector.reserve(std::max(size, vector.capacity() * 2));
    vector.resize(size);
}

// Any negative or too-large index throws GridError with OutOfRange instead of reading past the
// vector.
template <typename V>
auto& checked(V& vector, qint64 index) {
    if (index < 0 || index >= qint64(vector.size()))
        throw GridError(gerr::OutOfRange);
    return vector[size_t(index)];
}

// Puts entry n (the order's last) at position `at`, the entries from there on
// moving one place towards the end; answers `at`.
qint32 placeInOrder(std::vector<qint32>& order, qint32 n, qint32 at) {
    // Example: order [0,2,1,3], n=3, at=1 gives [0,3,2,1].
    for (qint32 k = n; k > at; --k)
        order[size_t(k)] = order[size_t(k) - 1];
    order[size_t(at)] = n;
    return at;
}

}  // namespace

GridTables::GridTables() {
    // ColumnOrder must be set first because resetRows sizes ColumnTotals from it.
    ColumnOrder = {0};
    resetRows();
}

qint32 GridTables::appendColumnSlot() {
    const qint32 n = Cols();
    ColumnTable.emplace_back();
    ColumnOrder.resize(size_t(n) + 1, 0);
    TotalsLineInfo.emplace_back();
    ColumnTotals.resize(size_t(n) + 1, 0.0);
    return n;
}

qint32 GridTables::placeNewColumn(qint32 n, qint32 index) {
    // Position 0 is never chosen here; n=3 with index 5 lands at 3, the end.
    return placeInOrder(ColumnOrder, n, index >= 1 && index <= n - 1 ? index : n);
}

qint32 GridTables::reserveRow(qint32 increment) {
    const qint32 r = RowCount + 1;
    if (r > RowUpper()) {
        const qint32 oldSize = qint32(RowTable.size());
        // Example: RowCount 4, increment 10 gives r=5 and 16 slots; a negative increment counts as
        // 0.
        const size_t size = size_t(r) + size_t(std::max(increment, 0)) + 1;
        growGeometrically(RowTable, size);
        growGeometrically(RowIndex, size);
        // New spare slots map to themselves, so a spare display row reads its own empty record.
        for (qint32 k = oldSize; k < qint32(size); ++k)
            RowIndex[size_t(k)] = k;
    }
    return r;
}

qint32 GridTables::placeNewRow(qint32 r, qint32 vRow) {
    return placeInOrder(RowIndex, r, vRow >= 0 && vRow < r ? vRow : r);
}

void GridTables::removeDisplayRow(qint32 vRow) {
    // Records above s move down one, so every RowIndex entry above s drops by one to keep its
    // record.
    const qint32 s = RowIndex.at(size_t(vRow));
    for (qint32 k = s; k < RowCount; ++k)
        RowTable[size_t(k)] = std::move(RowTable[size_t(k) + 1]);
    RowTable[size_t(RowCount)] = RowRecord();
    for (qint32 k = vRow; k < RowCount; ++k)
        RowIndex[size_t(k)] = RowIndex[size_t(k) + 1];
    RowIndex[size_t(RowCount)] = RowCount;
    for (qint32 k = 0; k < RowCount; ++k)
        if (RowIndex[size_t(k)] > s)
            --RowIndex[size_t(k)];
    --RowCount;
}

void GridTables::shrinkAfterRemoval(qint32 increment) {
    // Example: RowCount 3, increment 2, RowUpper 9 shrinks to 4 slots.
    if (qint64(RowCount) + increment < RowUpper() && RowCount >= 0) {
        RowTable.resize(size_t(RowCount) + 1);
        RowIndex.resize(size_t(RowCount) + 1);
    }
}

void GridTables::resetRows() {
    RowTable.clear();
    RowTable.emplace_back();
    RowIndex.assign(1, 0);
    ColumnTotals.assign(ColumnOrder.size(), 0.0);
    // RowCount -1 means no rows; slot 0 is spare.
    RowCount = -1;
}

void GridTables::resetColumns() {
    ColumnTable.clear();
    TotalsLineInfo.clear();
    ColumnOrder.assign(1, 0);
}

qint32 GridTables::ColumnPosition(qint32 col) const {
    for (qint32 p = 0; p < qint32(ColumnOrder.size()); ++p)
        if (ColumnOrder[size_t(p)] == col)
            return p;
    return 0;
}

RowRecord& GridTables::rowAt(qint32 displayRow) {
    return checked(RowTable, checked(RowIndex, displayRow));
}

const RowRecord& GridTables::rowAt(qint32 displayRow) const {
    return const_cast<GridTables*>(this)->rowAt(displayRow);
}

CellRecord& GridTables::cellAt(qint32 displayRow, qint32 col) {
    return checked(rowAt(displayRow).Cells, col);
}

const CellRecord& GridTables::cellAt(qint32 displayRow, qint32 col) const {
    return const_cast<GridTables*>(this)->cellAt(displayRow, col);
}

qint32 GridTables::columnAtPosition(qint32 position) const {
    return checked(const_cast<std::vector<qint32>&>(ColumnOrder), position);
}

ColumnRecord& GridTables::column(qint32 col) { return checked(ColumnTable, col); }
const ColumnRecord& GridTables::column(qint32 col) const { return const_cast<GridTables*>(this)->column(col); }

}
