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

void RecordGrid::UpdateScrollBars() { ++counts_.scrollBarUpdates; }

void RecordGrid::DrawCaptionBar() {}

void RecordGrid::UpdateHotHeader(qint32 state) { Q_UNUSED(state) }


}
