// Sorting as the host and the header click ask for it: which columns, which
// direction, and the current row following its row to its new place. The
// order itself is GridSort's.
#include "grid/RecordGrid.h"

#include "grid/GridConvert.h"
#include "grid/GridSort.h"
#include "grid/RecordGridEvents.h"

namespace grid {

qint32 RecordGrid::ColSortState(qint32 vCol) const { return t_.column(vCol).SortState; }

// The sort columns are kept as column indexes (the header click stores the
// index of the column it shows), so a column that was moved is still the one
// sorted by: they are never read as display positions.
void RecordGrid::Sort(qint32 vCol1, qint32 vCol1SortType, qint32 vCol2, qint32 vCol2SortType) {
    if (t_.RowCount == -1)
        return;
    if (!UpdateCell(false))
        return;
    if (vCol1 != -1)
        SortColumn1 = vCol1;
    if (vCol2 != -1)
        SortColumn2 = vCol2;
    if (SortColumn1 == -1 && SortColumn2 != -1) {
        SortColumn1 = SortColumn2;
        SortColumn2 = -1;
    } else if (SortColumn1 == SortColumn2) {
        SortColumn2 = -1;
    }

    ColumnRecord& primary = t_.column(SortColumn1);   // error 9 for a column that does not exist
    if (vCol1SortType == -1) {
        switch (primary.SortState) {
        case 0: primary.SortState = 2; break;
        case 2: primary.SortState = 1; break;
        case 1: primary.SortState = 0; break;
        default: break;
        }
    } else {
        primary.SortState = vCol1SortType;
    }
    if (SortColumn2 != -1)
        t_.column(SortColumn2).SortState = vCol2SortType == -1 ? primary.SortState : vCol2SortType;

    const qint32 stored = CurrentRow != -1 ? t_.RowIndex[size_t(CurrentRow)] : 0;
    if (primary.SortState != 0) {
        sort::RowSorter sorter(t_, [this](bool ascending, qint32 col, QString& value1, QString& value2) {
            bool swap = false;
            bool asc = ascending;
            qint32 c = col;
            raise([&](RecordGridEvents& e) { e.CustomSort(asc, c, value1, value2, swap); });
            return swap;
        });
        sorter.SortRange(0, t_.RowCount, SortColumn1, conv::toInt16(qint64(primary.SortState)));
        if (SortColumn2 >= 0)
            sorter.SortSecondary(SortColumn1, SortColumn2, conv::toInt16(qint64(t_.column(SortColumn2).SortState)));
    } else {
        for (qint32 i = 0; i <= t_.RowCount; ++i)
            t_.RowIndex[size_t(i)] = i;
        SortColumn1 = SortColumn2 = -1;
    }

    for (qint32 i = 0; i <= t_.RowCount; ++i) {
        if (t_.RowIndex[size_t(i)] == stored) {
            // A locked current row cannot be moved to; it is followed directly.
            if (CurrentRow != -1 && HasFlag(t_.rowAt(i).Flags, RowFlagLocked))
                CurrentRow = i;
            RowColSet(i, -1);
            break;
        }
    }
    raise([](RecordGridEvents& e) { e.SortComplete(); });
}

}
