// Property setters: store, tell the host, and ask for the repaint each needs.
#include "grid/RecordGrid.h"

#include "grid/RecordGridEvents.h"

#include "platform/ui/Drawing.h"

#include <QLineEdit>

namespace grid {

void RecordGrid::setBackColor(qint32 vNewValue) {
    p_.BackColor = vNewValue;
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, ui::oleColor(vNewValue));
    viewport()->setPalette(palette);
    notify(QStringLiteral("BackColor"));
    DrawGrid(RedrawEffective, false);
}

void RecordGrid::setForeColor(qint32 vNewValue) {
    p_.ForeColor = vNewValue;
    notify(QStringLiteral("ForeColor"));
}

void RecordGrid::setFont(const GridFont& vNewValue) {
    p_.Font = vNewValue;
    if (vNewValue)
        QAbstractScrollArea::setFont(*vNewValue);
    notify(QStringLiteral("Font"));
    CalcLayoutMetrics();
    if (vNewValue && txtEdit) {
        QFont editFont = txtEdit->font();
        editFont.setPointSizeF(vNewValue->pointSizeF());
        txtEdit->setFont(editFont);
    }
    DrawGrid(RedrawEffective, false);
}

void RecordGrid::setAllowWordWrap(bool vNewValue) {
    p_.AllowWordWrap = vNewValue;
    DrawGrid(RedrawEffective, false);
    notify(QStringLiteral("AllowWordWrap"));
}

void RecordGrid::setCacheIncrement(qint32 vNewValue) {
    p_.CacheIncrement = vNewValue < 0 ? 10 : vNewValue;
    notify(QStringLiteral("CacheIncrement"));
}

void RecordGrid::setColumnHeaderLines(qint32 vNewValue) {
    if (vNewValue < 1) {
        p_.ColumnHeaderLines = 1;
    } else {
        p_.ColumnHeaderLines = qint16(qMin(vNewValue, 32767));
        notify(QStringLiteral("ColumnHeaderLines"));
    }
    CalcLayoutMetrics();
    RefreshIfRedraw();
}

void RecordGrid::setColumnHeaderSmall(bool vNewValue) { p_.ColumnHeaderSmall = vNewValue; }

void RecordGrid::setMinRowHeight(qint32 vNewValue) {
    p_.MinRowHeight = vNewValue;
    DefaultRowHeight = 0;
    notify(QStringLiteral("MinRowHeight"));
    CalcLayoutMetrics();
    RefreshIfRedraw();
}

void RecordGrid::setMultiSelect(qint32 vNewValue) {
    p_.MultiSelect = vNewValue;
    notify(QStringLiteral("MultiSelect"));
    if (vNewValue == 0) {
        for (qint32 r = 0; r <= t_.RowCount; ++r)
            SetFlag(t_.rowAt(r).Flags, RowFlagSelected, false);
        RowColSet(-1, -1);
        RefreshIfRedraw();
    }
}

void RecordGrid::setScrollBars(qint32 vNewValue) {
    p_.ScrollBars = vNewValue;
    notify(QStringLiteral("ScrollBars"));
}

void RecordGrid::setShowRowNumbers(bool vNewValue) {
    if (EditPending_)
        return;
    p_.ShowRowNumbers = vNewValue;
    notify(QStringLiteral("ShowRowNumbers"));
    DrawGrid(RedrawEffective, false);
}

void RecordGrid::setShowRowNumbersVary(bool vNewValue) {
    if (EditPending_)
        return;
    p_.ShowRowNumbersVary = vNewValue;
    notify(QStringLiteral("ShowRowNumbersVary"));
    DrawGrid(RedrawEffective, false);
}

}
