// Rows and columns: adding, removing, clearing and counting them.
#include "grid/RecordGrid.h"

#include "grid/GridConvert.h"
#include "grid/GridError.h"
#include "grid/GridNavigation.h"
#include "grid/GridScale.h"
#include "grid/RecordGridEvents.h"

#include <QLineEdit>
#include <QTimer>

namespace grid {

qint32 RecordGrid::AddColumn(const QString& Caption, float Width, qint32 Alignment, qint32 DataType,
                             const QString& MyFrmt, const QString& InputFilter, qint32 ImageAlignment, bool WordWrap,
                             qint32 Index, bool bVisible, bool bLocked) {
    // Checked before anything changes: these are kept as 16 bits (the
    // alignment only in the cells that rows already have).
    const qint16 colType = conv::toInt16(qint64(DataType));
    const qint16 cellAlignment = t_.RowCount == -1 ? 0 : conv::toInt16(qint64(Alignment));
    const float width = Width + 1.0f;
    const qint32 widthPx = scale::toPixels(double(width), p_.ScaleUnits);

    const qint32 n = t_.appendColumnSlot();
    const qint32 result = t_.placeNewColumn(n, Index);
    ColumnRecord& col = t_.ColumnTable[size_t(n)];
    col.Heading = Caption;
    col.Width = width;
    col.WidthPx = widthPx;
    col.Alignment = Alignment;
    col.ImageAlignment = ImageAlignment;
    col.SortState = 0;
    col.ColType = colType;
    col.Format = MyFrmt;
    col.InputFilter = InputFilter;
    if (InputFilter.isEmpty()) {
        if (colType == ColTypeNumber)
            col.InputFilter = QStringLiteral("1234567890.-,");
        else if (colType == ColTypeDate)
            col.InputFilter = QStringLiteral("1234567890./-");
    }
    col.Flags = WordWrap ? ColFlagWordWrap : 0;
    col.Visible = bVisible;
    col.Locked = bLocked;

    if (t_.RowCount != -1) {
        SetRedrawState(false);
        for (qint32 r = 0; r <= t_.RowCount; ++r) {
            CellRecord cell;
            cell.Alignment = cellAlignment;
            cell.FormatIndex = -1;
            t_.RowTable[size_t(r)].Cells.push_back(std::move(cell));
        }
        FormatCells(0, t_.RowCount, n, n, FormatBackColor, QString::number(p_.BackColor));
        FormatCells(0, t_.RowCount, n, n, FormatForeColor, QString::number(p_.ForeColor));
        FormatCells(0, t_.RowCount, n, n, FormatFontName, p_.Font ? p_.Font->family() : QString());
        SetRedrawState(true);
    }
    RefreshIfRedraw();
    return result;
}

qint32 RecordGrid::AddRow(const QString& vstrItem, qint32 vRow, bool vbRowChecked, bool vbMarkAsNew,
                          bool vbRowLocked, bool vbRowVisible, qint32 vRowData) {
    if (Cols() == 0)
        AddColumn(QString(), float(twipsToScaleUnits(VisibleWidth())), 4, 0, QString(), QString(), 4, false, 0,
                  true, false);

    // The row is built whole before the tables take it, so that a failure on
    // the way leaves the grid as it was.
    const qint32 last = Cols() - 1;
    const QStringList texts = vstrItem.isEmpty() ? QStringList() : vstrItem.split(QChar(9));
    RowRecord row;
    row.Height = DefaultRowHeight;
    row.Cells.resize(size_t(last) + 1);
    std::vector<double> added(size_t(last) + 1, 0.0);
    const CellFormatRecord look = defaultFormat();
    std::vector<qint32> interned;
    interned.reserve(size_t(last) + 1);
    try {
        for (qint32 j = 0; j <= last; ++j) {
            const ColumnRecord& col = t_.ColumnTable[size_t(j)];
            CellRecord& cell = row.Cells[size_t(j)];
            cell.Alignment = conv::toInt16(qint64(col.Alignment));
            cell.Flags = col.Flags;
            // Back colour, fore colour and font name all come from the grid's
            // defaults, so the three changes end in the default look's entry.
            cell.FormatIndex = pool_.intern(look, -1);
            interned.push_back(cell.FormatIndex);
            if (j < texts.size()) {
                cell.Text = texts.at(j);
                const double value = conv::rVal(cell.Text);
                if (col.ColType == ColTypeCheckBox)
                    SetFlag(cell.Flags, CellFlagChecked, value != 0.0);
                added[size_t(j)] = value;
            }
        }
    } catch (...) {
        for (qint32 index : interned)
            pool_.release(index);
        throw;
    }
    row.RowData = vRowData;
    SetFlag(row.Flags, RowFlagChecked, vbRowChecked);
    SetFlag(row.Flags, RowFlagLocked, vbRowLocked);
    SetFlag(row.Flags, RowFlagNew, vbMarkAsNew);
    row.Visible = vbRowVisible;

    const qint32 r = t_.reserveRow(p_.CacheIncrement);
    t_.RowTable[size_t(r)] = std::move(row);
    const qint32 result = t_.placeNewRow(r, vRow);
    t_.RowCount = r;
    for (qint32 j = 0; j <= last; ++j)
        t_.ColumnTotals[size_t(j)] += added[size_t(j)];

    if (p_.AllowWordWrap)
        CalcRowHeight(result);
    RefreshIfRedraw();
    raise([](RecordGridEvents& e) { e.RowCountChanged(); });
    return result;
}

qint32 RecordGrid::AddItem(const QString& vstrItem, qint32 vRow, bool vbRowChecked, bool vbMarkAsNew,
                           bool vbRowLocked, bool vbRowVisible, qint32 vRowData) {
    return AddRow(vstrItem, vRow, vbRowChecked, vbMarkAsNew, vbRowLocked, vbRowVisible, vRowData);
}

void RecordGrid::Clear() {
    t_.resetRows();
    pool_.reset();
    MouseRowIndex = PressedHeaderCol = MouseDownRow = CurrentCol = CurrentRow = -1;
    MouseColumn = -1;
    HotHeaderCol = SwapSourceCol = DragSourceCol = ResizeCol = ResizeRow = -1;
    SortColumn1 = SortColumn2 = -1;
    RowChangeRefused = ColChangeRefused = false;
    LastNavColumn = -1;
    DragScrollDirection = 0;
    if (AutoScrollTimer)
        AutoScrollTimer->stop();
    Redraw_ = false;
    RedrawEffective = false;
    // An open edit is cancelled as Esc would: nothing is written and the
    // keyboard stays with the grid.
    if (txtEdit)
        CancelEdit();
    EditPending_ = false;
    t_.CellsChanged = false;
    hideToolTip();
    DrawGrid(true, false);
}

void RecordGrid::ClearAll() {
    t_.resetColumns();
    pool_.reset();
    Clear();
}

void RecordGrid::RemoveRow(qint32 vRow) {
    if (t_.RowCount == -1)
        return;
    if (vRow == -1)
        vRow = CurrentRow;
    // Only rows that exist can go; spare storage above the last row is not a row.
    if (vRow < 0 || vRow > t_.RowCount)
        throw GridError(gerr::OutOfRange);
    const qint32 s = t_.RowIndex[size_t(vRow)];
    const RowRecord& removed = t_.RowTable[size_t(s)];
    const bool wasSelected = HasFlag(removed.Flags, RowFlagSelected);
    for (qint32 i = 0; i < Cols() && i < qint32(removed.Cells.size()); ++i) {
        const CellRecord& cell = removed.Cells[size_t(i)];
        if (cell.FormatIndex >= 0)
            pool_.release(cell.FormatIndex);
        t_.ColumnTotals[size_t(i)] -= conv::rVal(cell.Text);
    }
    t_.removeDisplayRow(vRow);

    if (t_.RowCount == -1) {
        // The grid empties as Clear empties it, but painting stays as the host
        // left it, so rows it adds next are shown.
        const bool redraw = Redraw_;
        Clear();
        Redraw_ = redraw;
    } else {
        t_.shrinkAfterRemoval(p_.CacheIncrement);
        currentAfterRemoval(vRow);
        if (wasSelected) {
            if (p_.MultiSelect != 0)
                raise([](RecordGridEvents& e) { e.SelectionChanged(); });
            else if (CurrentRow != -1)
                SetFlag(t_.rowAt(CurrentRow).Flags, RowFlagSelected, true);
        }
    }
    SetRedrawState(true);
    RefreshIfRedraw();
    raise([](RecordGridEvents& e) { e.RowCountChanged(); });
}

// A current row below the removed one stays on its record; a removed current
// row hands over to the nearest row that may be current, or to none, so the
// current row never points past the last row.
void RecordGrid::currentAfterRemoval(qint32 vRow) {
    if (CurrentRow == -1 || CurrentRow < vRow)
        return;
    if (CurrentRow > vRow) {
        --CurrentRow;
        return;
    }
    const qint32 next = nav::NearestUsableRow(t_, vRow);
    if (next == CurrentRow)
        return;   // the next record moved into its place
    // Moved as every move is, so a column hidden under the current cell is
    // still refused; a refusal in force does not keep the row past the end.
    if (next != -1 && SetCurrentCell(next, CurrentCol, false, true) && CurrentRow == next)
        return;
    CurrentRow = next;
    raise([](RecordGridEvents& e) { e.RowColChanged(); });
}

void RecordGrid::RemoveItem(qint32 vRow) { RemoveRow(vRow); }

void RecordGrid::DeleteSelected() {
    if (p_.MultiSelect == 0) {
        RemoveItem(-1);
        return;
    }
    if (t_.RowCount == -1)
        return;
    SetRedrawState(false);
    qint32 i = 0;
    while (i < Rows()) {
        if (HasFlag(t_.rowAt(i).Flags, RowFlagSelected))
            RemoveItem(i);
        else
            ++i;
    }
    RowColSet(0, -1);
    SetRedrawState(true);
    DrawGrid(RedrawEffective, false);
}

qint32 RecordGrid::Rows() const { return t_.RowCount + 1; }
qint32 RecordGrid::ItemCount() const { return t_.RowCount + 1; }
qint32 RecordGrid::Cols() const { return t_.Cols(); }

bool RecordGrid::RowAdded(qint32 vRow) const { return HasFlag(t_.rowAt(vRow).Flags, RowFlagNew); }
bool RecordGrid::RowChanged(qint32 vRow) const { return HasFlag(t_.rowAt(vRow).Flags, RowFlagChanged); }

bool RecordGrid::FixRef(qint32& r, qint32& c) const {
    if (t_.RowCount == -1)
        return false;
    if (r < 0)
        r = CurrentRow == -1 ? 0 : CurrentRow;
    else if (r > t_.RowCount)
        r = t_.RowCount;
    if (c < 0) {
        c = CurrentCol == -1 ? 0 : t_.ColumnOrder.at(size_t(CurrentCol));
        return true;
    }
    return c <= Cols() - 1;
}

}
