#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

// The grid's tables: columns, rows with one cell per column, the two index
// arrays that separate what is shown from what is stored, and the totals.
// Plain data and the rules that keep it consistent; no widget involved.
namespace grid {

enum RowFlag : quint16 {
    RowFlagChecked = 0x2,
    RowFlagSelected = 0x4,
    RowFlagChanged = 0x8,
    RowFlagNew = 0x100,
    RowFlagLocked = 0x200,
};

enum CellFlag : quint16 {
    CellFlagChecked = 0x2,
    CellFlagChanged = 0x8,
    CellFlagBold = 0x10,
    CellFlagItalic = 0x20,
    CellFlagUnderline = 0x40,
    CellFlagWordWrap = 0x80,
};

enum ColFlag : quint16 { ColFlagWordWrap = 0x80 };

enum ColType : qint16 {
    ColTypeText = 0,
    ColTypeNumber = 1,
    ColTypeDate = 2,
    ColTypeCheckBox = 3,
    ColTypeProgressBar = 4,
    ColTypeCustomSort = 5,
    ColTypeButton = 6,
};

inline bool HasFlag(quint16 word, qint32 bit) { return (qint32(word) & bit) != 0; }
inline void SetFlag(quint16& word, qint32 bit, bool on) {
    const qint32 value = on ? (qint32(word) | bit) : (qint32(word) & ~bit);
    word = quint16(value);
}

struct ColumnRecord {
    QPointer<QWidget> BoundControl;
    float Width = 0;
    qint32 WidthPx = 0;
    qint32 LeftX = 0;
    qint32 Alignment = 0;
    qint32 ImageAlignment = 0;
    qint32 SortState = 0;
    qint16 ColType = 0;
    quint16 Flags = 0;
    qint16 MoveControl = 0;
    bool Visible = false;
    QString Heading;
    QString Format;
    QString InputFilter;
    QString Tag;
    bool Locked = false;
};

struct CellRecord {
    qint16 Alignment = 0;
    qint16 FormatIndex = -1;
    quint16 Flags = 0;
    // A progress-bar cell keeps its value here, apart from the flags, so that
    // check marks, font styles and change marks never alter it.
    qint16 Progress = 0;
    QString Text;
    QString Tag;
    std::shared_ptr<const QPixmap> Picture;   // the caller's picture, shared
};

struct RowRecord {
    qint32 Height = 0;
    qint32 Image = 0;
    qint32 RowData = 0;
    quint16 Flags = 0;
    QString Tag;
    bool GroupHeader = false;
    bool Visible = false;
    std::vector<CellRecord> Cells;
};

struct TotalsLineInfoRecord {
    bool ColAvg = false;
    QString Caption;
};

// The tables and the moves that keep RowIndex and ColumnOrder permutations.
class GridTables {
public:
    GridTables();

    std::vector<ColumnRecord> ColumnTable;
    std::vector<qint32> ColumnOrder;
    std::vector<RowRecord> RowTable;   // indexes 0..RowUpper(); above RowCount spare and empty
    std::vector<qint32> RowIndex;      // same index range as RowTable
    qint32 RowCount = -1;
    std::vector<double> ColumnTotals;
    std::vector<TotalsLineInfoRecord> TotalsLineInfo;
    bool CellsChanged = false;

    qint32 Cols() const { return qint32(ColumnTable.size()); }
    qint32 RowUpper() const { return qint32(RowTable.size()) - 1; }

    // One more column slot in every column array; the new column's index.
    qint32 appendColumnSlot();
    // ColumnOrder gets column n at `index` when 1 <= index <= n-1, else at the end;
    // the display position it took.
    qint32 placeNewColumn(qint32 n, qint32 index);

    // Makes room for stored row RowCount + 1 (growing by `increment` spare
    // records) and returns it; RowCount is not changed.
    qint32 reserveRow(qint32 increment);
    // Shows stored row r at display row vRow (0 <= vRow < r), or at the end.
    qint32 placeNewRow(qint32 r, qint32 vRow);

    // Removes display row vRow: closes the gap in RowTable and RowIndex and
    // empties the record that became spare. RowCount goes down by one.
    void removeDisplayRow(qint32 vRow);
    // The shrink after a removal: no spare records once RowCount + increment
    // falls below the upper index.
    void shrinkAfterRemoval(qint32 increment);

    // The rows, the index and the totals of an empty grid that keeps its columns.
    void resetRows();
    // No columns at all.
    void resetColumns();

    // The display position that shows column index `col`; 0 when none does.
    qint32 ColumnPosition(qint32 col) const;

    // The record shown at a display row (spare rows read their own empty
    // record), and one of its cells by column index; error 9 outside the storage.
    RowRecord& rowAt(qint32 displayRow);
    const RowRecord& rowAt(qint32 displayRow) const;
    CellRecord& cellAt(qint32 displayRow, qint32 col);
    const CellRecord& cellAt(qint32 displayRow, qint32 col) const;
    // The column index shown at a display position; error 9 outside ColumnOrder.
    qint32 columnAtPosition(qint32 position) const;
    ColumnRecord& column(qint32 col);
    const ColumnRecord& column(qint32 col) const;
};

}
