// Cell looks through the shared format pool.
#include "grid/RecordGrid.h"

#include "grid/GridConvert.h"
#include "grid/GridError.h"

namespace grid {

CellFormatRecord RecordGrid::defaultFormat() const {
    CellFormatRecord look;
    look.BackColor = p_.BackColor;
    look.ForeColor = p_.ForeColor;
    look.FontName = p_.Font ? p_.Font->family() : QString();
    look.HandPointer = false;
    look.Image = 0;
    return look;
}

void RecordGrid::ApplyCellFormat(qint32 storedRow, qint32 col, qint32 attribute, const QVariant& value) {
    if (t_.RowCount == -1)
        return;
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

void RecordGrid::FormatCells(qint32 RowFrom, qint32 RowTo, qint32 ColFrom, qint32 ColTo, qint32 Mode,
                             const QString& vNewValue, qint32 vNewAlign) {
    if (t_.RowCount == -1)
        return;
    if (RowTo == -1)
        RowTo = Rows() - 1;
    if (ColTo == -1)
        ColTo = Cols() - 1;
    const double number = conv::rVal(vNewValue);
    for (qint32 r = RowFrom; r <= RowTo; ++r) {
        for (qint32 c = ColFrom; c <= ColTo; ++c) {
            // Each cell goes through the row and column rules of the cell
            // members; a cell that fails is skipped.
            qint32 row = r, col = c;
            if (!FixRef(row, col))
                continue;
            try {
                CellRecord& cell = t_.cellAt(row, col);
                const qint32 stored = t_.RowIndex[size_t(row)];
                switch (Mode) {
                case FormatBackColor:
                case FormatForeColor:
                    ApplyCellFormat(stored, col, Mode, double(conv::toInt32(number)));
                    break;
                case FormatImage: {
                    qint16 image = 0;
                    try {
                        image = conv::toInt16(number);
                    } catch (const AppError&) {
                    }
                    ApplyCellFormat(stored, col, FormatImage, double(image));
                    break;
                }
                case FormatFontName:
                    if (vNewValue.trimmed().isEmpty())
                        continue;
                    ApplyCellFormat(stored, col, FormatFontName, vNewValue);
                    break;
                case 32: SetFlag(cell.Flags, CellFlagBold, number != 0.0); break;
                case 64: SetFlag(cell.Flags, CellFlagItalic, number != 0.0); break;
                case 128: SetFlag(cell.Flags, CellFlagUnderline, number != 0.0); break;
                case FormatHandPointer: ApplyCellFormat(stored, col, FormatHandPointer, number != 0.0); break;
                case 512: cell.Alignment = conv::toInt16(qint64(vNewAlign)); break;
                default: continue;
                }
                DrawGrid(RedrawEffective, false);
            } catch (const AppError&) {
            }
        }
    }
}

}
