// Finding and filtering rows by the text of one column.
#include "grid/RecordGrid.h"

#include "grid/GridError.h"
#include "grid/GridMatch.h"

namespace grid {

qint32 RecordGrid::FindItem(const QString& SearchText, qint32 SearchColumn, qint32 SearchMode, bool MatchCase,
                            qint32 StartingRow) {
    if (t_.RowCount == -1 || SearchText.isEmpty())
        return -1;
    if (StartingRow < 0 || StartingRow > t_.RowCount)
        StartingRow = 0;
    // -1 falls back to the grid's own SearchColumn; if that is also negative there is nothing to
    // search.
    if (SearchColumn == -1)
        SearchColumn = p_.SearchColumn;
    if (SearchColumn < 0)
        return -1;
    // Case is ignored by upper-casing both sides: the search text is converted once, each cell's
    // text on every pass.
    const QString search = MatchCase ? SearchText : SearchText.toUpper();
    const qint32 last = Rows() - 1;
    for (qint32 i = StartingRow; i <= last; ++i) {
        const QString& text = t_.cellAt(i, SearchColumn).Text;
        if (textMatches(MatchCase ? text : text.toUpper(), search, SearchMode))
            return i;
    }
    return -1;
}

// Only hides rows that fail the match and never shows one, so successive calls narrow the visible
// rows until FilterOff shows them again. Unlike FindItem, an out-of-range StartingRow makes this a
// no-op.
void RecordGrid::FilterOn(const QString& FilterText, qint32 SearchColumn, qint32 SearchMode, bool MatchCase,
                          qint32 StartingRow) {
    if (t_.RowCount == -1 || StartingRow < 0 || StartingRow > t_.RowCount)
        return;
    SetRedrawState(false);
    const QString filter = MatchCase ? FilterText : FilterText.toUpper();
    bool hidden = false;
    try {
        for (qint32 i = StartingRow; i <= Rows() - 1; ++i) {
            const QString& text = t_.cellAt(i, SearchColumn).Text;
            if (!textMatches(MatchCase ? text : text.toUpper(), filter, SearchMode)) {
                RowRecord& row = t_.rowAt(i);
                if (row.Visible) {
                    row.Visible = false;
                    hidden = true;
                }
            }
        }
    } catch (...) {
        // Painting is resumed before the caller hears of a bad column.
        SetRedrawState(true);
        throw;
    }
    // The scroll bars are brought up to date once for all the rows hidden.
    if (hidden)
        UpdateScrollBars();
    SetRedrawState(true);
    repaintGrid();
}

void RecordGrid::FilterOff(qint32 StartingRow) {
    if (t_.RowCount == -1)
        return;
    // Clamped rather than rejected: -3 becomes 0 and a row past RowCount becomes RowCount.
    StartingRow = qBound(0, StartingRow, t_.RowCount);
    SetRedrawState(false);
    bool shown = false;
    const qint32 last = Rows() - 1;
    for (qint32 r = StartingRow; r <= last; ++r) {
        RowRecord& row = t_.rowAt(r);
        if (!row.Visible) {
            row.Visible = true;
            shown = true;
        }
    }
    if (shown)
        UpdateScrollBars();
    SetRedrawState(true);
    SetScrollBarPos(1, CurrentRow);
    repaintGrid();
}

}
