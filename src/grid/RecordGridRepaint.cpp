// The repaint protocol: when a change paints at once and when it is only
// remembered until Redraw is set again. The pass itself, the layout and the
// scroll bars are seams here that the painting and layout code fills.
#include "grid/RecordGrid.h"

#include "grid/GridScale.h"
#include "grid/RecordGridEvents.h"

#include "platform/ui/Drawing.h"

namespace grid {

void RecordGrid::setRedraw(bool vNewValue) {
    Redraw_ = vNewValue;
    RedrawEffective = vNewValue;
    notify(QStringLiteral("Redraw"));
    if (vNewValue) {
        if (ScrollBarsPending)
            UpdateScrollBars();
        if (RepaintPending) {
            CalcLayoutMetrics();
            DrawGrid(RedrawEffective, false);
        }
    } else {
        RepaintPending = false;
        ScrollBarsPending = false;
    }
    HorizontalPositionCheck();
}

void RecordGrid::Refresh() {
    CalcLayoutMetrics();
    UpdateScrollBars();
    DrawGrid(RedrawEffective, false);
}

void RecordGrid::RefreshIfRedraw() {
    if (RedrawEffective) {
        Refresh();
    } else {
        RepaintPending = true;
        ScrollBarsPending = true;
    }
}

void RecordGrid::SetRedrawState(bool on) { RedrawEffective = on ? Redraw_ : false; }

void RecordGrid::DrawGrid(bool paint, bool noFocus) {
    Q_UNUSED(noFocus)
    if (Painting)
        return;
    Painting = true;
    RepaintPending = !paint;
    if (paint) {
        ++counts_.passes;
        const QSize size = viewport()->size().expandedTo(QSize(1, 1));
        if (buffer_.size() != size)
            buffer_ = QImage(size, QImage::Format_RGB32);
        buffer_.fill(ui::oleColor(p_.BackColorBkg));
        viewport()->update();
    }
    Painting = false;
}

void RecordGrid::CalcLayoutMetrics() { ++counts_.layouts; }

void RecordGrid::UpdateScrollBars() { ++counts_.scrollBarUpdates; }

void RecordGrid::ApplyThemeColors() {}

void RecordGrid::DrawCaptionBar() {}

void RecordGrid::UpdateHotHeader(qint32 state) { Q_UNUSED(state) }

void RecordGrid::CalcRowHeight(qint32 displayRow) { Q_UNUSED(displayRow) }

double RecordGrid::VisibleWidth() { return ui::pixelsToTwips(viewport()->width()); }

// The current cell as far as the tables need it; navigation fills in
// scrolling into view and the lock and visibility refusals.
bool RecordGrid::SetCurrentCell(qint32 row, qint32 col, bool scroll, bool set) {
    Q_UNUSED(scroll)
    if (t_.RowCount == -1 || row < 0 || row > t_.RowCount || HasFlag(t_.rowAt(row).Flags, RowFlagLocked))
        return false;
    if (col == CurrentCol && row == CurrentRow)
        return false;
    if (set) {
        CurrentCol = col;
        CurrentRow = row;
        raise([](RecordGridEvents& e) { e.RowColChanged(); });
    }
    return true;
}

void RecordGrid::RowColSet(qint32 lNewRow, qint32 lNewCol) {
    qint32 unused = -1;
    if (!FixRef(lNewRow, unused))
        return;
    SetCurrentCell(lNewRow, lNewCol, false, true);
    RowRecord& row = t_.rowAt(lNewRow);
    if (!HasFlag(row.Flags, RowFlagSelected)) {
        SetFlag(row.Flags, RowFlagSelected, true);
        raise([](RecordGridEvents& e) { e.SelectionChanged(); });
    }
    DrawGrid(RedrawEffective, false);
}

}
