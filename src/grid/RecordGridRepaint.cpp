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




}
