// Behaviour and layout properties: store, tell the host, ask for what each needs.
#include "grid/RecordGrid.h"

#include "grid/GridConvert.h"
#include "grid/GridError.h"
#include "grid/GridScale.h"

namespace grid {

// Drag and swap exclude each other. Turning drag on turns swap off, while turning drag off leaves
// swap as it was.
void RecordGrid::setAllowColumnDrag(bool v) {
    p_.AllowColumnDrag = v;
    if (v)
        p_.AllowColumnSwap = false;
    notify("ColumnDrag");
}

void RecordGrid::setAllowColumnHover(bool v) {
    p_.AllowColumnHover = v;
    notify("HotHeaderTracking");
    // Turning hover off also clears the hot header through UpdateHotHeader(false), so no header
    // stays highlighted.
    if (!v)
        UpdateHotHeader(false);
}

void RecordGrid::setAllowColumnResizing(bool v) { p_.AllowColumnResizing = v; notify("AllowColumnResizing"); }
void RecordGrid::setAllowColumnSort(bool v) { p_.AllowColumnSort = v; notify("ColumnSort"); }

// This mirrors setAllowColumnDrag: turning swap on turns drag off.
void RecordGrid::setAllowColumnSwap(bool v) {
    p_.AllowColumnSwap = v;
    if (v)
        p_.AllowColumnDrag = false;
    notify("ColumnSwap");
}

void RecordGrid::setAllowDelete(bool v) { p_.AllowDelete = v; notify("AllowDelete"); }

void RecordGrid::setAllowEdit(bool v) {
    p_.AllowEdit = v;
    notify("Editable");
    // An editable grid needs a visible current cell.
    if (v && p_.FocusRectMode == 0)
        p_.FocusRectMode = 2;
}

void RecordGrid::setAllowInsert(bool v) { p_.AllowInsert = v; notify("AllowInsert"); }
void RecordGrid::setAllowRowResizing(bool v) { p_.AllowRowResizing = v; notify("AllowRowResizing"); }
// The grid repaints before the host is told, because wrapping changes how cells are drawn.
void RecordGrid::setAllowWordWrap(bool v) { p_.AllowWordWrap = v; repaintGrid(); notify("AllowWordWrap"); }
void RecordGrid::setAutoToolTips(bool v) { p_.AutoToolTips = v; notify("AutoToolTips"); }

void RecordGrid::setCacheIncrement(qint32 v) {
    // A negative increment becomes 10, so -5 stores 10, while zero is stored as given.
    p_.CacheIncrement = v < 0 ? 10 : v;
    notify("CacheIncrement");
}

void RecordGrid::setColumnHeaderLines(qint32 v) {
    // A value below 1 is stored as 1 and the host is not notified, so 0 stores 1 silently. The
    // layout is recalculated in both branches.
    if (v < 1) {
        p_.ColumnHeaderLines = 1;
    } else {
        p_.ColumnHeaderLines = conv::toInt16(qint64(v));
        notify("ColumnHeaderLines");
    }
    CalcLayoutMetrics();
    RefreshIfRedraw();
}

void RecordGrid::setColumnHeaders(bool v) {
    p_.ColumnHeaders = v;
    notify("ShowColumnHeaders");
    CalcLayoutMetrics();
    RefreshIfRedraw();
}

// Deliberately silent: a host does not see the instance as changed by it alone.
void RecordGrid::setColumnHeaderSmall(bool v) { p_.ColumnHeaderSmall = v; }

void RecordGrid::setEditMove(qint32 v) { p_.EditMove = v; notify("EditMove"); }
void RecordGrid::setEditTrigger(qint32 v) { p_.EditTrigger = v; notify("EditTrigger"); }

void RecordGrid::setEnabled(bool vNewValue) {
    // The widget is enabled or disabled in both modes, but StoredEnabled follows only when
    // UserMode is set.
    QWidget::setEnabled(vNewValue);
    // At run time the grid takes typing as soon as it is enabled again; in a
    // designer the stored state stays as it was loaded.
    if (UserMode)
        StoredEnabled = vNewValue;
    notify("Enabled");
}

void RecordGrid::setFreezeAtCol(qint32 v) {
    p_.FreezeAtCol = v;
    notify("FreezeAtCol");
    // Changing the frozen columns re-checks the horizontal position, so the scroll position is
    // raised to at least FreezeAtCol + 1.
    HorizontalPositionCheck();
}

void RecordGrid::setMaxLineCount(qint32 v) { p_.MaxLineCount = v; notify("MaxLineCount"); RefreshIfRedraw(); }

void RecordGrid::setMinRowHeight(qint32 v) {
    p_.MinRowHeight = v;
    // DefaultRowHeight is set to 0 before the layout metrics are recalculated, as
    // setMinVerticalOffset also does.
    DefaultRowHeight = 0;
    notify("MinRowHeight");
    CalcLayoutMetrics();
    RefreshIfRedraw();
}

void RecordGrid::setMinVerticalOffset(qint32 v) {
    p_.MinVerticalOffset = v;
    DefaultRowHeight = 0;
    notify("MinVerticalOffset");
    CalcLayoutMetrics();
    RefreshIfRedraw();
}

void RecordGrid::setMultiSelect(qint32 v) {
    p_.MultiSelect = v;
    notify("MultiSelect");
    // Only mode 0 clears selections: every row from 0 to RowCount loses its selected flag, and
    // RowColSet(-1, -1) then runs. With no rows the loop does nothing, but RowColSet and the
    // refresh still run.
    if (v == 0) {
        for (qint32 r = 0; r <= t_.RowCount; ++r)
            SetFlag(t_.rowAt(r).Flags, RowFlagSelected, false);
        RowColSet(-1, -1);
        RefreshIfRedraw();
    }
}

void RecordGrid::setRowCheckBoxes(bool v) { p_.RowCheckBoxes = v; notify("CheckBoxes"); RefreshIfRedraw(); }

void RecordGrid::setScaleUnits(qint32 v) {
    // An unknown mode throws before anything is stored, so the old ScrollUnits value and the
    // host's view stay unchanged.
    if (!scale::isScaleMode(v))
        throw GridError(gerr::InvalidPropertyValue, QStringLiteral("ScaleUnits"));
    p_.ScaleUnits = v;
    notify("ScaleUnits");
}

void RecordGrid::setScrollBars(qint32 v) { p_.ScrollBars = v; notify("ScrollBars"); }

void RecordGrid::setScrollBarStyle(qint32 v) {
    p_.ScrollBarStyle = v;
    notify("ScrollBarStyle");
    // Both bars are hidden first. A ScrollBars value of 0 then shows bar 0, 1 shows bar 1, and any
    // other value shows both.
    ShowScrollBarEx(0, false);
    ShowScrollBarEx(1, false);
    // Flat bars do not exist here: the standard bars stay.
    if (p_.ScrollBars == 0) {
        ShowScrollBarEx(0, true);
    } else if (p_.ScrollBars == 1) {
        ShowScrollBarEx(1, true);
    } else {
        ShowScrollBarEx(0, true);
        ShowScrollBarEx(1, true);
    }
}

void RecordGrid::setScrollTrack(bool v) { p_.ScrollTrack = v; notify("ScrollTrack"); }
void RecordGrid::setSearchColumn(qint32 v) { p_.SearchColumn = v; notify("SearchColumn"); }

}
