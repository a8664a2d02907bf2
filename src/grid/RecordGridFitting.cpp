// Column widths set from outside the mouse: fitting to the visible width and
// sizing to the widest text.
#include "grid/RecordGrid.h"

#include "grid/GridConvert.h"

#include "grid/GridFormat.h"
#include "grid/GridText.h"

#include "platform/ui/Drawing.h"

#include <functional>

namespace grid {

namespace {

// Painting stays suspended for the length of a bulk change, and resumes
// whatever way the change ends.
class SuspendPainting {
public:
    SuspendPainting(std::function<void(bool)> set) : set_(std::move(set)) { set_(false); }
    ~SuspendPainting() { set_(true); }
    SuspendPainting(const SuspendPainting&) = delete;
    SuspendPainting& operator=(const SuspendPainting&) = delete;

private:
    std::function<void(bool)> set_;
};

}  // namespace

void RecordGrid::ColForceFit() {
    {
        const SuspendPainting suspended([this](bool on) { SetRedrawState(on); });
        qint32 total = 0;
        for (qint32 i = 0; i < Cols(); ++i)
            if (ColVisible(i))
                total = conv::toInt32(double(total) + double(ColWidth(i)));
        if (p_.ShowRowNumbers && RowNumberWidth == 0)
            RowNumberWidth = 19;
        if (total != 0) {
            // The visible width is in twips, the widths in the grid's own units.
            const double factor = twipsToScaleUnits(VisibleWidth()) / double(total);
            for (qint32 i = 0; i < Cols(); ++i)
                setColWidth(i, float(double(ColWidth(i)) * factor));
        }
        RepaintPending = true;
    }
    if (Redraw_)
        Refresh();
}

void RecordGrid::ColWidthAutoSize(qint32 vCol) {
    if (vCol == -1) {
        for (qint32 c = 0; c < Cols(); ++c)
            AutoSizeColumn(c);
    } else {
        t_.column(vCol);   // a column that does not exist is the caller's error
        AutoSizeColumn(vCol);
    }
    UpdateScrollBars();
}

void RecordGrid::AutoSizeColumn(qint32 c) {
    const ColumnRecord& col = t_.column(c);
    if (col.ColType == ColTypeCheckBox) {
        setColWidth(c, float(twipsToScaleUnits(480)));
        return;
    }
    if (col.ColType == ColTypeProgressBar || col.ColType == ColTypeButton || t_.RowCount == -1)
        return;
    // Each cell is measured in its own font; the grid's font is left as it was.
    QFont f = cellFont();
    qint32 widest = 0;
    if (p_.TotalsLineShow && col.ColType == ColTypeNumber) {
        const QString total = t_.TotalsLineInfo[size_t(c)].Caption + FormatCellNumber(t_.ColumnTotals[size_t(c)], col.Format);
        widest = text::textWidth(f, total);
    }
    for (qint32 r = 0; r <= t_.RowCount; ++r) {
        const RowRecord& row = t_.RowTable[size_t(r)];
        if (c >= qint32(row.Cells.size()))
            continue;
        const CellRecord& cell = row.Cells[size_t(c)];
        f.setBold(HasFlag(cell.Flags, CellFlagBold));
        f.setItalic(HasFlag(cell.Flags, CellFlagItalic));
        f.setUnderline(HasFlag(cell.Flags, CellFlagUnderline));
        if (cell.FormatIndex >= 0)
            f.setFamily(pool_.entry(cell.FormatIndex).FontName);
        qint32 w = text::textWidth(f, FormatCellText(cell.Text, col.Format));
        const bool image = c != 0 ? (cell.FormatIndex >= 0 && pool_.entry(cell.FormatIndex).Image != 0) : row.Image != 0;
        if (image)
            w += lm_.ImageWidth;
        widest = qMax(widest, w);
    }
    const double twipsPerPixel = ui::pixelsToTwips(1);
    setColWidth(c, float(twipsToScaleUnits((widest + twipsPerPixel) * twipsPerPixel)));
}

}
