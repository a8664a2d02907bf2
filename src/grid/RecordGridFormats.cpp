// Cell looks through the shared format pool.
#include "grid/RecordGrid.h"

#include "grid/GridConvert.h"
#include "grid/GridError.h"

namespace grid {

// The look of a cell with no pool entry (FormatIndex -1): the grid's own colours and font family,
// an empty font name when the grid has no font, no hand pointer and image 0.
CellFormatRecord RecordGrid::defaultFormat() const {
    CellFormatRecord look;
    look.BackColor = p_.BackColor;
    look.ForeColor = p_.ForeColor;
    look.FontName = p_.Font ? p_.Font->family() : QString();
    look.HandPointer = false;
    look.Image = 0;
    return look;
}

// Takes a stored row index, not a display row. The cell's current look, or the default one, is
// copied, the one attribute changed, and the result handed to pool_.intern together with the
// cell's old index; whatever index intern returns becomes the cell's. An attribute outside the
// five cases still goes through intern with the look unchanged.
void RecordGrid::ApplyCellFormat(qint32 storedRow, qint32 col, qint32 attribute, const QVariant& value) {
    if (t_.RowCount == -1)
        return;
    // Past the empty-grid check, a bad stored row or column is an error rather than a silent
    // no-op.
    if (storedRow < 0 || storedRow >= qint32(t_.RowTable.size()))
        throw GridError(gerr::OutOfRange);
    RowRecord& row = t_.RowTable[size_t(storedRow)];
    if (col < 0 || col >= qint32(row.Cells.size()))
        throw GridError(gerr::OutOfRange);
    CellRecord& cell = row.Cells[size_t(col)];
    const qint32 h = cell.FormatIndex;
    CellFormatRecord look = h == -1 ? defaultFormat() : pool_.entry(h);
    switch (attribute) {
    case FormatBackColor: look.BackColor = conv::toInt32(value.toDouble()); break;
    case FormatForeColor: look.ForeColor = conv::toInt32(value.toDouble()); break;
    case FormatImage: look.Image = conv::toInt16(value.toDouble()); break;
    case FormatFontName: look.FontName = value.toString(); break;
    case FormatHandPointer: look.HandPointer = value.toBool(); break;
    default: break;
    }
    cell.FormatIndex = pool_.intern(look, h);
}

// The look of the cell at a display row and a display position.
const CellFormatRecord RecordGrid::cellLook(qint32 vRow, qint32 position) const {
    // The display position is mapped to a column through columnAtPosition before the cell is read.
    const CellRecord& cell = t_.cellAt(vRow, t_.columnAtPosition(position));
    return cell.FormatIndex == -1 ? defaultFormat() : pool_.entry(cell.FormatIndex);
}

void RecordGrid::setPoolAttribute(qint32 vRow, qint32 vCol, qint32 attribute, const QVariant& value) {
    if (!FixRef(vRow, vCol))
        return;
    // Once FixRef accepts the reference, RowIndex turns the display row into the stored row
    // ApplyCellFormat expects; a false FixRef changes and repaints nothing.
    ApplyCellFormat(t_.RowIndex[size_t(vRow)], vCol, attribute, value);
    repaintGrid();
}

void RecordGrid::setCellStyle(qint32 vRow, qint32 vCol, qint32 flag, bool on) {
    if (!FixRef(vRow, vCol))
        return;
    SetFlag(t_.cellAt(vRow, vCol).Flags, flag, on);
    repaintGrid();
}

// Reads through columnAtPosition, while setCellAlignment writes the cell at vCol as FixRef leaves
// it.
qint32 RecordGrid::CellAlignment(qint32 vRow, qint32 vCol) const {
    return t_.cellAt(vRow, t_.columnAtPosition(vCol)).Alignment;
}

void RecordGrid::setCellAlignment(qint32 vRow, qint32 vCol, qint32 vNewValue) {
    if (!FixRef(vRow, vCol))
        return;
    t_.cellAt(vRow, vCol).Alignment = conv::toInt16(qint64(vNewValue));
    repaintGrid();
}

qint32 RecordGrid::CellBackColor(qint32 vRow, qint32 vCol) const { return cellLook(vRow, vCol).BackColor; }
void RecordGrid::setCellBackColor(qint32 vRow, qint32 vCol, qint32 v) { setPoolAttribute(vRow, vCol, FormatBackColor, v); }
qint32 RecordGrid::CellForeColor(qint32 vRow, qint32 vCol) const { return cellLook(vRow, vCol).ForeColor; }
void RecordGrid::setCellForeColor(qint32 vRow, qint32 vCol, qint32 v) { setPoolAttribute(vRow, vCol, FormatForeColor, v); }
QString RecordGrid::CellFontName(qint32 vRow, qint32 vCol) const { return cellLook(vRow, vCol).FontName; }
void RecordGrid::setCellFontName(qint32 vRow, qint32 vCol, const QString& v) { setPoolAttribute(vRow, vCol, FormatFontName, v); }
bool RecordGrid::CellHandPointer(qint32 vRow, qint32 vCol) const { return cellLook(vRow, vCol).HandPointer; }
void RecordGrid::setCellHandPointer(qint32 vRow, qint32 vCol, bool v) { setPoolAttribute(vRow, vCol, FormatHandPointer, v); }

QVariant RecordGrid::CellImage(qint32 vRow, qint32 vCol) const {
    const CellRecord& cell = t_.cellAt(vRow, t_.columnAtPosition(vCol));
    // A cell with no pool entry reports image 0, matching defaultFormat.
    return cell.FormatIndex == -1 ? qint16(0) : pool_.entry(cell.FormatIndex).Image;
}

void RecordGrid::setCellImage(qint32 vRow, qint32 vCol, const QVariant& vNewValue) {
    // A value the grid cannot use gives no image; nothing reaches the caller.
    try {
        if (!FixRef(vRow, vCol))
            return;
        // The display row is mapped to its stored row here too, as in setPoolAttribute.
        ApplyCellFormat(t_.RowIndex[size_t(vRow)], vCol, FormatImage, imageNumber(vNewValue, false));
        repaintGrid();
    } catch (const AppError&) {
    }
}

// Style flags are read from the cell at vCol as given, not through columnAtPosition as the colour
// and font-name getters are.
bool RecordGrid::CellFontBold(qint32 vRow, qint32 vCol) const { return HasFlag(t_.cellAt(vRow, vCol).Flags, CellFlagBold); }
void RecordGrid::setCellFontBold(qint32 vRow, qint32 vCol, bool v) { setCellStyle(vRow, vCol, CellFlagBold, v); }
bool RecordGrid::CellFontItalic(qint32 vRow, qint32 vCol) const { return HasFlag(t_.cellAt(vRow, vCol).Flags, CellFlagItalic); }
void RecordGrid::setCellFontItalic(qint32 vRow, qint32 vCol, bool v) { setCellStyle(vRow, vCol, CellFlagItalic, v); }
bool RecordGrid::CellFontUnderline(qint32 vRow, qint32 vCol) const { return HasFlag(t_.cellAt(vRow, vCol).Flags, CellFlagUnderline); }
void RecordGrid::setCellFontUnderline(qint32 vRow, qint32 vCol, bool v) { setCellStyle(vRow, vCol, CellFlagUnderline, v); }

// The cell holds a share of the pixmap; a null pointer clears it. No repaint is requested here.
void RecordGrid::CellPicture(const std::shared_ptr<const QPixmap>& vNewValue, qint32 vRow, qint32 vCol) {
    if (!FixRef(vRow, vCol))
        return;
    t_.cellAt(vRow, vCol).Picture = vNewValue;
}

std::shared_ptr<const QPixmap> RecordGrid::CellPictureGet(qint32 vRow, qint32 vCol) const {
    if (!FixRef(vRow, vCol))
        return nullptr;
    return t_.cellAt(vRow, vCol).Picture;
}

void RecordGrid::FormatCells(qint32 RowFrom, qint32 RowTo, qint32 ColFrom, qint32 ColTo, qint32 Mode,
                             const QString& vNewValue, qint32 vNewAlign) {
    if (t_.RowCount == -1)
        return;
    // -1 for either end means up to the last row or column.
    if (RowTo == -1)
        RowTo = Rows() - 1;
    if (ColTo == -1)
        ColTo = Cols() - 1;
    // The text is read as a number once and reused for every cell: as a colour, an image number,
    // or as on/off, where any non-zero value is on.
    const double number = conv::rVal(vNewValue);
    // The cell members take a row below 0 as the current row and one past the
    // last as the last row, and skip a column past the last: each cell such a
    // range names is formatted once, however far the range reaches.
    std::vector<qint32> rows, cols;
    // Worked example with RowCount 4: rows -2..10 give -1, 0, 1, 2, 3, 4; rows 6..9 give only 4;
    // rows 3..1 give none. Columns -3..1 give -1, 0, 1.
    if (RowFrom <= RowTo) {
        if (RowFrom < 0)
            rows.push_back(-1);
        for (qint32 r = qMax(RowFrom, 0); r <= qMin(RowTo, t_.RowCount); ++r)
            rows.push_back(r);
        if (RowFrom > t_.RowCount)
            rows.push_back(t_.RowCount);
    }
    if (ColFrom <= ColTo) {
        if (ColFrom < 0)
            cols.push_back(-1);
        for (qint32 c = qMax(ColFrom, 0); c <= qMin(ColTo, Cols() - 1); ++c)
            cols.push_back(c);
    }
    for (const qint32 r : rows) {
        for (const qint32 c : cols) {
            // Each cell goes through its member, with that member's row and
            // column rules; a cell that fails is skipped.
            try {
                switch (Mode) {
                case FormatBackColor: setCellBackColor(r, c, conv::toInt32(number)); break;
                case FormatForeColor: setCellForeColor(r, c, conv::toInt32(number)); break;
                case FormatImage: setCellImage(r, c, number); break;
                case FormatFontName:
                    // A blank or whitespace-only name leaves the font as it is.
                    if (!vNewValue.trimmed().isEmpty())
                        setCellFontName(r, c, vNewValue);
                    break;
                // Bold, italic and underline set or clear one style flag each through
                // setCellStyle.
                case 32: setCellFontBold(r, c, number != 0.0); break;
                case 64: setCellFontItalic(r, c, number != 0.0); break;
                case 128: setCellFontUnderline(r, c, number != 0.0); break;
                case FormatHandPointer: setCellHandPointer(r, c, number != 0.0); break;
                // Alignment takes vNewAlign, not the parsed number.
                case 512: setCellAlignment(r, c, vNewAlign); break;
                default: break;
                }
            } catch (const AppError&) {
            }
        }
    }
}

// RowTo -1 means RowCount and ColTo -1 the last column; a reversed row range writes nothing but
// still repaints.
void RecordGrid::FormatCellsAlignment(qint32 RowFrom, qint32 RowTo, qint32 ColFrom, qint32 ColTo, qint32 vAlignment) {
    if (t_.RowCount == -1)
        return;
    if (ColTo == -1)
        ColTo = Cols() - 1;
    if (RowTo == -1)
        RowTo = t_.RowCount;
    // A range beyond the rows or columns fails before any cell changes.
    const qint16 alignment = conv::toInt16(qint64(vAlignment));
    // With RowCount 4, rows 0..5 throw here. The column check runs only when both ranges are
    // non-empty, so a reversed row range passes with any columns.
    if (RowFrom <= RowTo && (RowFrom < 0 || RowTo > t_.RowCount))
        throw GridError(gerr::OutOfRange);
    if (RowFrom <= RowTo && ColFrom <= ColTo && (ColFrom < 0 || ColTo >= Cols()))
        throw GridError(gerr::OutOfRange);
    // Stored rows, in the order they were added, whatever the display order.
    for (qint32 r = RowFrom; r <= RowTo; ++r) {
        RowRecord& row = t_.RowTable[size_t(r)];
        for (qint32 c = ColFrom; c <= ColTo; ++c)
            row.Cells[size_t(c)].Alignment = alignment;
    }
    repaintGrid();
}

}
