// The scroll bars as far as the grid's life needs them: attached at run-time
// start-up, pages and ranges in the old window system's terms, shown or hidden.
#include "grid/RecordGrid.h"

#include "grid/GridConvert.h"
#include "grid/GridError.h"

#include "grid/GridNavigation.h"
#include "grid/GridText.h"
#include "grid/RecordGridEvents.h"

#include <QScrollBar>
#include <QTimer>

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
    InitScrollBars();
    // The user's moves of a bar become the grid's scroll positions.
    if (!scrollBarsConnected_) {
        scrollBarsConnected_ = true;
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) { guarded([&] { scrollBarMoved(0, v); }); });
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) { guarded([&] { scrollBarMoved(1, v); }); });
    }
}

void RecordGrid::scrollBarMoved(qint32 bar, int value) {
    if (scrollModel(bar).nPos == value)
        return;
    scrollModel(bar).setPos(value);
    repaintGrid();
    raise([](RecordGridEvents& e) { e.Scroll(); });
}

void RecordGrid::SetScrollExtent(qint32 bar, qint32 v) {
    ScrollBarModel& m = scrollModel(bar);
    m.setRange(m.nMin, conv::toInt32(qint64(v) + m.nPage));
    syncScrollBar(bar);
}

void RecordGrid::UpdateScrollBars() {
    ++counts_.scrollBarUpdates;
    if (Rows() == 0) {
        // No row to keep a position on: the rows that come next start at the top.
        resetVerticalPosition();
        ShowScrollBarEx(0, false);
        ShowScrollBarEx(1, false);
        return;
    }
    if (ScrollBarWindow == 0)
        return;
    qint64 totalWidth = 0;
    for (const ColumnRecord& col : t_.ColumnTable)
        if (col.Visible)
            totalWidth += col.WidthPx;
    bool horizontal = false;
    // A failing step (a range beyond 32 bits) is skipped; the next one runs.
    skipFailure([&] {
        if (viewport()->width() < totalWidth) {
            horizontal = true;
            SetScrollExtent(0, Cols() - 2);
        } else {
            SetScrollExtent(0, Cols() - 1);
            // A grid scrolled sideways keeps its bar until it is scrolled back.
            horizontal = GetScrollBarPos(0) > ScrollMin(0);
        }
    });
    qint64 totalHeight = text::lineHeight(cellFont()) + lm_.HeaderHeight;
    for (qint32 r = 0; r <= t_.RowCount; ++r)
        if (t_.RowTable[size_t(r)].Visible)
            totalHeight += t_.RowTable[size_t(r)].Height;
    const qint32 height = viewport()->height();
    bool vertical = false;
    if (height < totalHeight) {
        // The rows that fit at the bottom decide the last first row.
        qint64 y = lm_.HeaderHeight;
        qint32 count = 0;
        for (qint32 r = t_.RowCount; r >= 0; --r) {
            const RowRecord& row = t_.rowAt(r);
            if (row.Visible)
                y += row.Height;
            if (y > height)
                break;
            ++count;
        }
        vertical = true;
        skipFailure([&] { SetScrollExtent(1, Rows() - 1 - count + (p_.TotalsLineShow ? 2 : 0)); });
    } else {
        skipFailure([&] { SetScrollExtent(1, Rows() - 1); });
        // Directly, not through SetScrollBarPos: a bar hidden while the grid was
        // empty would keep its old position, and rows above it out of reach.
        resetVerticalPosition();
    }
    ShowScrollBarEx(0, horizontal && (p_.ScrollBars == 0 || p_.ScrollBars == 2));
    ShowScrollBarEx(1, vertical && (p_.ScrollBars == 1 || p_.ScrollBars == 2));
}

void RecordGrid::resetVerticalPosition() {
    VertBar.setPos(VertBar.nMin);
    syncScrollBar(1);
}

void RecordGrid::AutoScrollDrag(qint32 direction) {
    DragScrollDirection = direction;
    if (!AutoScrollTimer) {
        AutoScrollTimer = new QTimer(this);
        AutoScrollTimer->setObjectName(QStringLiteral("AutoScrollTimer"));
        AutoScrollTimer->setInterval(25);
        connect(AutoScrollTimer, &QTimer::timeout, this, [this] { guarded([&] { autoScrollStep(); }); });
    }
    AutoScrollTimer->setProperty("direction", direction);
    AutoScrollTimer->start();
}

// One step of the drag auto-scroll; the timer stops once the direction changed.
void RecordGrid::autoScrollStep() {
    const qint32 direction = AutoScrollTimer->property("direction").toInt();
    if (DragScrollDirection != direction || t_.RowCount == -1) {
        AutoScrollTimer->stop();
        return;
    }
    const qint32 pos = GetScrollBarPos(1);
    if (direction == 1) {
        if (pos <= ScrollMin(1)) {
            AutoScrollTimer->stop();
            return;
        }
        CurrentRow = pos;
        const qint32 top = nav::StepRowUp(t_, CurrentRow, 1, 0);
        SetScrollBarPos(1, top);
        if (p_.MultiSelect != 0) {
            SetFlag(t_.rowAt(GetScrollBarPos(1)).Flags, RowFlagSelected, true);
        } else {
            CurrentRow = GetScrollBarPos(1);
            deselectAll();
            SetFlag(t_.rowAt(CurrentRow).Flags, RowFlagSelected, true);
        }
    } else {
        if (pos >= ScrollMax(1)) {
            AutoScrollTimer->stop();
            return;
        }
        const qint32 capacity = VisibleRowCapacity();
        CurrentRow = pos;
        SetScrollBarPos(1, nav::StepRowDown(t_, CurrentRow, 1, 0));
        const qint32 top = GetScrollBarPos(1);
        if (p_.MultiSelect != 0) {
            for (qint32 r = top; r <= top + capacity && r <= t_.RowCount; ++r)
                SetFlag(t_.rowAt(r).Flags, RowFlagSelected, true);
        } else {
            CurrentRow = qMin(top + capacity - 1, Rows() - 1);
            deselectAll();
            SetFlag(t_.rowAt(CurrentRow).Flags, RowFlagSelected, true);
        }
    }
    raise([](RecordGridEvents& e) { e.RowColChanged(); });
    raise([](RecordGridEvents& e) { e.SelectionChanged(); });
    raise([](RecordGridEvents& e) { e.Scroll(); });
    repaintGrid();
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
    const ScrollBarModel& m = scrollModel(bar);
    conv::toInt32(qint64(m.nMax) - m.nPage + value);   // error 6 before anything changes
    scrollModel(bar).setLargeChange(value);
    syncScrollBar(bar);
}

void RecordGrid::SetScrollBarRange(qint32 bar, qint32 minimum) {
    ScrollBarModel& m = scrollModel(bar);
    m.setRange(minimum, conv::toInt32(qint64(m.nMax) + m.nPage));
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
