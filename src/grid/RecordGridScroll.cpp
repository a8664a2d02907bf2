// The scroll bars as far as the grid's life needs them: attached at run-time
// start-up, pages and ranges in the old window system's terms, shown or hidden.
#include "grid/RecordGrid.h"

#include "grid/GridConvert.h"

#include <QScrollBar>

namespace grid {

void RecordGrid::syncScrollBar(qint32 bar) {
    QScrollBar* widget = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
    const ScrollBarModel& m = scrollModel(bar);
    const QSignalBlocker blocker(widget);
    widget->setRange(m.nMin, m.lastReachable());
    widget->setPageStep(qMax(m.nPage, 1));
    widget->setValue(m.nPos);
}

void RecordGrid::AttachScrollBars() {
    ReleaseScrollBars();
    ScrollBarWindow = 1;
}

void RecordGrid::ReleaseScrollBars() { ScrollBarWindow = 0; }

// Standard bars only: flat bars have no style to apply.
void RecordGrid::ApplyScrollBarStyle(qint32 style) { Q_UNUSED(style) }

void RecordGrid::ShowScrollBarEx(qint32 bar, bool show) {
    (bar == 0 ? HorzScrollBarShown : VertScrollBarShown) = show;
    const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (bar == 0)
        setHorizontalScrollBarPolicy(policy);
    else
        setVerticalScrollBarPolicy(policy);
}

void RecordGrid::SBLargeChange(qint32 bar, qint32 value) {
    scrollModel(bar).setLargeChange(value);
    syncScrollBar(bar);
}

void RecordGrid::SetScrollBarRange(qint32 bar, qint32 minimum) {
    ScrollBarModel& m = scrollModel(bar);
    m.setRange(minimum, m.nMax + m.nPage);
    syncScrollBar(bar);
}

qint32 RecordGrid::GetScrollBarPos(qint32 bar) const {
    const qint32 pos = scrollModel(bar).nPos;
    return bar == 0 ? pos : qMin(pos, Rows() - 1);
}

void RecordGrid::SetScrollBarPos(qint32 bar, qint32 pos) {
    if (!IsScrollBarShown(bar) || (bar == 0 && pos <= p_.FreezeAtCol) || pos == GetScrollBarPos(bar))
        return;
    scrollModel(bar).setPos(pos);
    syncScrollBar(bar);
}

void RecordGrid::HorizontalPositionCheck() {
    const qint32 first = conv::toInt32(qint64(p_.FreezeAtCol) + 1);
    if (GetScrollBarPos(0) < first)
        SetScrollBarPos(0, first);
}

}
