// Column and row attributes: thin accessors over the records.
#include "grid/RecordGrid.h"

#include "grid/GridConvert.h"
#include "grid/GridError.h"
#include "grid/GridNavigation.h"
#include "grid/GridScale.h"

#include <optional>

namespace grid {

// Each column accessor reads or writes the record that t_.column gives for vCol; setters for what
// is painted (alignment, format, heading, image alignment, lock, visibility) repaint at once,
// while the input filter, tag, type and word-wrap setters only store the value.
qint32 RecordGrid::ColAlignment(qint32 vCol) const { return t_.column(vCol).Alignment; }
void RecordGrid::setColAlignment(qint32 vCol, qint32 v) { t_.column(vCol).Alignment = v; repaintGrid(); }
QString RecordGrid::ColFormat(qint32 vCol) const { return t_.column(vCol).Format; }
void RecordGrid::setColFormat(qint32 vCol, const QString& v) { t_.column(vCol).Format = v; repaintGrid(); }
QString RecordGrid::ColHeading(qint32 vCol) const { return t_.column(vCol).Heading; }
void RecordGrid::setColHeading(qint32 vCol, const QString& v) { t_.column(vCol).Heading = v; repaintGrid(); }
qint32 RecordGrid::ColImageAlignment(qint32 vCol) const { return t_.column(vCol).ImageAlignment; }
void RecordGrid::setColImageAlignment(qint32 vCol, qint32 v) { t_.column(vCol).ImageAlignment = v; repaintGrid(); }
QString RecordGrid::ColInputFilter(qint32 vCol) const { return t_.column(vCol).InputFilter; }
void RecordGrid::setColInputFilter(qint32 vCol, const QString& v) { t_.column(vCol).InputFilter = v; }

bool RecordGrid::ColLocked(qint32 vCol) const {
    // A column index of -1, or a column change just refused after a release over a locked row,
    // reads as locked whatever the record says.
    if (vCol == -1 || ColChangeRefused)
        return true;
    return t_.column(vCol).Locked;
}

void RecordGrid::setColLocked(qint32 vCol, bool v) { t_.column(vCol).Locked = v; repaintGrid(); }
QString RecordGrid::ColTag(qint32 vCol) const { return t_.column(vCol).Tag; }
void RecordGrid::setColTag(qint32 vCol, const QString& v) { t_.column(vCol).Tag = v; }
qint32 RecordGrid::ColType(qint32 vCol) const { return t_.column(vCol).ColType; }

void RecordGrid::setColType(qint32 vCol, qint32 v) {
    ColumnRecord& col = t_.column(vCol);
    // The type is narrowed to 16 bits through conv::toInt16 before it is stored.
    col.ColType = conv::toInt16(qint64(v));
}

bool RecordGrid::ColVisible(qint32 vCol) const { return t_.column(vCol).Visible; }
void RecordGrid::setColVisible(qint32 vCol, bool v) { t_.column(vCol).Visible = v; repaintGrid(); }
float RecordGrid::ColWidth(qint32 vCol) const { return t_.column(vCol).Width; }

void RecordGrid::setColWidth(qint32 vCol, float v) {
    // An index outside 0..Cols()-1 changes nothing, but the grid still repaints; this setter
    // indexes ColumnTable directly instead of going through t_.column.
    if (vCol >= 0 && vCol < Cols()) {
        // Width is kept in the grid's scale units and WidthPx in pixels; both are set together so
        // painting and the stored width agree.
        const qint32 px = scale::toPixels(double(v), p_.ScaleUnits);
        ColumnRecord& col = t_.ColumnTable[size_t(vCol)];
        col.Width = v;
        col.WidthPx = px;
    }
    repaintGrid();
}

bool RecordGrid::ColWordWrap(qint32 vCol) const { return HasFlag(t_.column(vCol).Flags, ColFlagWordWrap); }
void RecordGrid::setColWordWrap(qint32 vCol, bool v) { SetFlag(t_.column(vCol).Flags, ColFlagWordWrap, v); }

void RecordGrid::setRowBackColor(qint32 vRow, qint32 v) {
    setEachCellOfRow(vRow, [&](qint32 row, qint32 col) { setCellBackColor(row, col, v); });
}

void RecordGrid::setRowForeColor(qint32 vRow, qint32 v) {
    setEachCellOfRow(vRow, [&](qint32 row, qint32 col) { setCellForeColor(row, col, v); });
}

void RecordGrid::setRowFontBold(qint32 vRow, bool v) {
    setEachCellOfRow(vRow, [&](qint32 row, qint32 col) { setCellFontBold(row, col, v); });
}

// A row's look is its cells' look: each cell of the row is set, then the grid repaints.
void RecordGrid::setEachCellOfRow(qint32 vRow, const std::function<void(qint32, qint32)>& setCell) {
    qint32 c = 0;
    // FixRef refusing the row (no rows) ends here: no cell is set and the grid is not repainted; c
    // only gives FixRef a column to work on.
    if (!FixRef(vRow, c))
        return;
    // Each cell setter runs for every column, and the single repaint comes after the loop.
    for (qint32 col = 0; col < Cols(); ++col)
        setCell(vRow, col);
    repaintGrid();
}

// The row members run the row through FixRef and give their default result
// when there are no rows.
#define GRID_FIX_ROW(defaultResult) \
    qint32 c_ = -1;                 \
    if (!FixRef(vRow, c_))          \
        return defaultResult;

bool RecordGrid::RowChecked(qint32 vRow) const { GRID_FIX_ROW(false) return HasFlag(t_.rowAt(vRow).Flags, RowFlagChecked); }
void RecordGrid::setRowChecked(qint32 vRow, bool v) { GRID_FIX_ROW() SetFlag(t_.rowAt(vRow).Flags, RowFlagChecked, v); repaintGrid(); }
bool RecordGrid::RowSelected(qint32 vRow) const { GRID_FIX_ROW(false) return HasFlag(t_.rowAt(vRow).Flags, RowFlagSelected); }
void RecordGrid::setRowSelected(qint32 vRow, bool v) { GRID_FIX_ROW() SetFlag(t_.rowAt(vRow).Flags, RowFlagSelected, v); repaintGrid(); }

bool RecordGrid::RowLocked(qint32 vRow) const {
    // With no rows the row reads as locked; otherwise the decision, including a refused row
    // change, is left to nav::RowLocked.
    GRID_FIX_ROW(true)
    return nav::RowLocked(t_, vRow, RowChangeRefused);
}

void RecordGrid::setRowLocked(qint32 vRow, bool v) { GRID_FIX_ROW() SetFlag(t_.rowAt(vRow).Flags, RowFlagLocked, v); repaintGrid(); }
qint32 RecordGrid::RowData(qint32 vRow) const { GRID_FIX_ROW(0) return t_.rowAt(vRow).RowData; }
void RecordGrid::setRowData(qint32 vRow, qint32 v) { GRID_FIX_ROW() t_.rowAt(vRow).RowData = v; }
QString RecordGrid::RowTag(qint32 vRow) const { GRID_FIX_ROW(QString()) return t_.rowAt(vRow).Tag; }
void RecordGrid::setRowTag(qint32 vRow, const QString& v) { GRID_FIX_ROW() t_.rowAt(vRow).Tag = v; }
bool RecordGrid::RowGroupHeader(qint32 vRow) const { GRID_FIX_ROW(false) return t_.rowAt(vRow).GroupHeader; }
void RecordGrid::setRowGroupHeader(qint32 vRow, bool v) { GRID_FIX_ROW() t_.rowAt(vRow).GroupHeader = v; }
bool RecordGrid::RowVisible(qint32 vRow) const { GRID_FIX_ROW(false) return t_.rowAt(vRow).Visible; }

void RecordGrid::setRowVisible(qint32 vRow, bool v) {
    GRID_FIX_ROW()
    RowRecord& row = t_.rowAt(vRow);
    // Setting the same visibility returns early, so the scroll bars are not recomputed and the
    // grid is not repainted.
    if (row.Visible == v)
        return;
    row.Visible = v;
    UpdateScrollBars();
    repaintGrid();
}

float RecordGrid::RowHeight(qint32 vRow) const { GRID_FIX_ROW(0.0f) return float(t_.rowAt(vRow).Height); }

void RecordGrid::setRowHeight(qint32 vRow, float v) {
    GRID_FIX_ROW()
    if (v == -1.0f)
        CalcRowHeight(vRow);
    else
        t_.rowAt(vRow).Height = conv::toInt32(double(v));
    // A changed height changes how far the rows reach, so the scroll bars are updated before the
    // repaint.
    UpdateScrollBars();
    repaintGrid();
}

QVariant RecordGrid::RowImage(qint32 vRow) const {
    GRID_FIX_ROW(0)
    const qint32 image = t_.rowAt(vRow).Image;
    // A stored image of 0 or more is returned as a number. A negative one is a list image kept by
    // its negated index: for example, -3 looks up ListImages(3) and returns its Key. A missing
    // list or image raises OutOfRange.
    if (image >= 0)
        return image;
    const auto* found = ImageList_ ? ImageList_->ListImages(-image) : nullptr;
    if (!found)
        throw GridError(gerr::OutOfRange, QStringLiteral("ImageList"));
    return found->Key;
}

void RecordGrid::setRowImage(qint32 vRow, const QVariant& v) {
    GRID_FIX_ROW()
    t_.rowAt(vRow).Image = imageNumber(v, true);
    repaintGrid();
}

#undef GRID_FIX_ROW

qint32 RecordGrid::imageNumber(const QVariant& value, bool keyAsNegative) const {
    std::optional<double> number;
    // Text is parsed as a number if it reads as one. A bool gives -1 for true and 0 for false, and
    // any other value that converts gives its double. Otherwise no number is taken, and the value
    // is tried as a key below.
    if (value.metaType().id() == QMetaType::QString)
        number = conv::textToDouble(value.toString());
    else if (value.metaType().id() == QMetaType::Bool)
        number = value.toBool() ? -1.0 : 0.0;
    else if (value.canConvert<double>() && value.isValid())
        number = value.toDouble();
    // The number is narrowed to 32 bits when keys are kept negative and to 16 bits otherwise; a
    // narrowing that throws AppError gives image 0.
    try {
        if (number)
            return keyAsNegative ? conv::toInt32(*number) : conv::toInt16(*number);
    } catch (const AppError&) {
        return 0;
    }
    // A value that is not a number is looked up as an image key. When no list or no such image
    // exists the result is 0; otherwise its index is returned, negated when keyAsNegative is set.
    const auto* found = ImageList_ ? ImageList_->ListImages(value.toString()) : nullptr;
    if (!found)
        return 0;
    return keyAsNegative ? -found->Index : found->Index;
}

}
