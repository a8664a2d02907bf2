// Cell values, change marks and column totals.
#include "grid/RecordGrid.h"

#include "grid/GridConvert.h"
#include "grid/GridError.h"

#include <algorithm>

namespace grid {

// Reads a text as a number through the same converter that storeCellText and setCellCheck use to
// keep the column totals.
double RecordGrid::rVal(const QString& vString) const { return conv::rVal(vString); }

// Sets or clears only the cell's changed flag. The row flag and the grid-wide CellsChanged are
// only ever set here, so clearing a cell's mark leaves its row and the grid marked. The display
// row is used as given, with no FixRef check.
void RecordGrid::MarkCellChanged(qint32 displayRow, qint32 col, bool on) {
    RowRecord& row = t_.rowAt(displayRow);
    CellRecord& cell = t_.cellAt(displayRow, col);
    SetFlag(cell.Flags, CellFlagChanged, on);
    t_.CellsChanged = true;
    SetFlag(row.Flags, RowFlagChanged, true);
}

// The common end of the text and value setters and of an edit's commit: total,
// text, row height, mark. The caller asks for the repaint.
void RecordGrid::storeCellText(qint32 displayRow, qint32 col, const QString& text, double newValue) {
    CellRecord& cell = t_.cellAt(displayRow, col);
    double& total = t_.ColumnTotals.at(size_t(col));
    // Keeps the total by difference rather than by summing the column. For example, a total of 10,
    // an old text of "3" and a newValue of 5 give 12. This must run before cell.Text is
    // overwritten, or the old amount is lost. The total stays right only if newValue is what text
    // reads as.
    total = total - conv::rVal(cell.Text) + newValue;
    cell.Text = text;
    // Row height is recomputed only once the new text is stored.
    CalcRowHeight(displayRow);
    MarkCellChanged(displayRow, col, true);
}

// A check-box cell ticked or cleared by the user: flag, text and total move
// together, as CellText keeps them, and the cell counts as changed.
void RecordGrid::setCellCheck(qint32 displayRow, qint32 col, bool checked) {
    CellRecord& cell = t_.cellAt(displayRow, col);
    SetFlag(cell.Flags, CellFlagChecked, checked);
    const QString text = conv::boolToText(checked);
    // The total moves by the difference between the new and old readings. The old text is read
    // before it is replaced on the next line.
    t_.ColumnTotals.at(size_t(col)) += conv::rVal(text) - conv::rVal(cell.Text);
    cell.Text = text;
    MarkCellChanged(displayRow, col, true);
}

QString RecordGrid::CellText(qint32 vRow, qint32 vCol) {
    // When FixRef refuses the reference, an empty string is returned instead of a cell's text.
    if (!FixRef(vRow, vCol))
        return QString();
    return t_.cellAt(vRow, vCol).Text;
}

void RecordGrid::setCellText(qint32 vRow, qint32 vCol, const QString& vNewValue) {
    if (!FixRef(vRow, vCol))
        return;
    const double value = conv::rVal(vNewValue);
    CellRecord& cell = t_.cellAt(vRow, vCol);
    // In a check-box column, the tick follows the number the text reads as: zero clears it and any
    // other number sets it.
    if (t_.column(vCol).ColType == ColTypeCheckBox)
        SetFlag(cell.Flags, CellFlagChecked, value != 0.0);
    storeCellText(vRow, vCol, vNewValue, value);
    DrawGrid(RedrawEffective, false);
}

QVariant RecordGrid::CellValue(qint32 vRow, qint32 vCol) {
    if (!FixRef(vRow, vCol))
        return QVariant();
    const CellRecord& cell = t_.cellAt(vRow, vCol);
    // For a check box, an empty text reads as false. A text that textToBool cannot read gives an
    // empty QVariant, not false. Any other column gives the number its text reads as.
    if (t_.column(vCol).ColType == ColTypeCheckBox) {
        if (cell.Text.isEmpty())
            return false;
        const auto flag = conv::textToBool(cell.Text);
        return flag ? QVariant(*flag) : QVariant();
    }
    return conv::rVal(cell.Text);
}

void RecordGrid::setCellValue(qint32 vRow, qint32 vCol, const QVariant& vNewValue) {
    // The value must have a text form before anything is looked at or changed.
    const double value = conv::rVal(conv::variantToText(vNewValue));
    if (!FixRef(vRow, vCol))
        return;
    // The stored text is the number's own text form, not the caller's wording of it.
    const QString text = conv::doubleToText(value);
    CellRecord& cell = t_.cellAt(vRow, vCol);
    if (t_.column(vCol).ColType == ColTypeCheckBox) {
        cell.Text = text;
        SetFlag(cell.Flags, CellFlagChecked, value != 0.0);
    }
    storeCellText(vRow, vCol, text, value);
    DrawGrid(RedrawEffective, false);
}

QString RecordGrid::CellTag(qint32 vRow, qint32 vCol) {
    if (!FixRef(vRow, vCol))
        return QString();
    return t_.cellAt(vRow, vCol).Tag;
}

void RecordGrid::setCellTag(qint32 vRow, qint32 vCol, const QString& vNewValue) {
    if (!FixRef(vRow, vCol))
        return;
    t_.cellAt(vRow, vCol).Tag = vNewValue;
}

bool RecordGrid::CellChecked(qint32 vRow, qint32 vCol) {
    if (!FixRef(vRow, vCol))
        return false;
    // This reads the flag whatever the column's type, so a non-check-box column can report a tick
    // set through setCellChecked.
    return HasFlag(t_.cellAt(vRow, vCol).Flags, CellFlagChecked);
}

void RecordGrid::setCellChecked(qint32 vRow, qint32 vCol, bool vNewValue) {
    if (!FixRef(vRow, vCol))
        return;
    CellRecord& cell = t_.cellAt(vRow, vCol);
    SetFlag(cell.Flags, CellFlagChecked, vNewValue);
    // Only a check-box column has its text rewritten to match the tick, and only then is the row
    // height recomputed. Other columns keep their text and just carry the flag.
    if (t_.column(vCol).ColType == ColTypeCheckBox) {
        cell.Text = conv::boolToText(vNewValue);
        CalcRowHeight(vRow);
    }
    MarkCellChanged(vRow, vCol, true);
    DrawGrid(RedrawEffective, false);
}

qint16 RecordGrid::CellProgressValue(qint32 vRow, qint32 vCol) const {
    // The type and the cell come from the same column: the one shown at vCol.
    const qint32 col = t_.columnAtPosition(vCol);
    const CellRecord& cell = t_.cellAt(vRow, col);
    // A column that is not a progress bar reports 0, whatever is stored in Progress.
    if (t_.column(col).ColType != ColTypeProgressBar)
        return 0;
    return cell.Progress;
}

void RecordGrid::setCellProgressValue(qint32 vRow, qint32 vCol, qint32 vNewValue) {
    // The value is narrowed to 16 bits before the reference is checked.
    const qint16 value = conv::toInt16(qint64(vNewValue));
    if (!FixRef(vRow, vCol))
        return;
    if (t_.column(vCol).ColType != ColTypeProgressBar)
        return;
    // Kept within 0 to 100: 150 is stored as 100 and -5 as 0.
    t_.cellAt(vRow, vCol).Progress = std::clamp<qint16>(value, 0, 100);
    DrawGrid(RedrawEffective, false);
}

bool RecordGrid::CellWordWrap(qint32 vRow, qint32 vCol) const {
    // There is no FixRef check here: the displayed position is mapped straight to its column.
    return HasFlag(t_.cellAt(vRow, t_.columnAtPosition(vCol)).Flags, CellFlagWordWrap);
}

void RecordGrid::setCellWordWrap(qint32 vRow, qint32 vCol, bool vNewValue) {
    if (!FixRef(vRow, vCol))
        return;
    SetFlag(t_.cellAt(vRow, vCol).Flags, CellFlagWordWrap, vNewValue);
    DrawGrid(RedrawEffective, false);
}

bool RecordGrid::CellChanged(qint32 vRow, qint32 vCol) const {
    return HasFlag(t_.cellAt(vRow, t_.columnAtPosition(vCol)).Flags, CellFlagChanged);
}

bool RecordGrid::CellsChanged() const { return t_.CellsChanged; }

double RecordGrid::TotalsCol(qint32 vCol) const {
    // Both limits are checked, so an index inside ColumnTotals but at or past Cols() still gives
    // 0.
    if (vCol < 0 || vCol >= qint32(t_.ColumnTotals.size()) || vCol >= Cols())
        return 0.0;
    return t_.ColumnTotals[size_t(vCol)];
}

QString RecordGrid::TotalsLineCaption(qint32 Index) const {
    // The getter throws for a bad index, while the matching setter silently ignores one.
    if (Index < 0 || Index >= qint32(t_.TotalsLineInfo.size()))
        throw GridError(gerr::OutOfRange);
    return t_.TotalsLineInfo[size_t(Index)].Caption;
}

void RecordGrid::setTotalsLineCaption(qint32 Index, const QString& vNewValue) {
    if (Index < 0 || Index >= qint32(t_.TotalsLineInfo.size()))
        return;
    t_.TotalsLineInfo[size_t(Index)].Caption = vNewValue;
    DrawGrid(RedrawEffective, false);
}

bool RecordGrid::TotalsLineColAvg(qint32 Index) const {
    if (Index < 0 || Index >= qint32(t_.TotalsLineInfo.size()))
        throw GridError(gerr::OutOfRange);
    return t_.TotalsLineInfo[size_t(Index)].ColAvg;
}

void RecordGrid::setTotalsLineColAvg(qint32 Index, bool vNewValue) {
    if (Index < 0 || Index >= qint32(t_.TotalsLineInfo.size()))
        return;
    t_.TotalsLineInfo[size_t(Index)].ColAvg = vNewValue;
    DrawGrid(RedrawEffective, false);
}

double RecordGrid::TotalsLineValue(qint32 col) const {
    const double total = TotalsCol(col);
    // The column index also selects the TotalsLineInfo entry. With ColAvg set, a total of 30 over
    // 4 rows gives 7.5. With no rows the plain total is returned, so there is never a division by
    // zero.
    if (col >= 0 && col < qint32(t_.TotalsLineInfo.size()) && t_.TotalsLineInfo[size_t(col)].ColAvg && Rows() > 0)
        return total / Rows();
    return total;
}

}
