// The keyboard: the key table of KeyDown, type-ahead in KeyPress, KeyUp.
#include "grid/RecordGrid.h"

#include "grid/GridConvert.h"
#include "grid/GridError.h"
#include "grid/GridNavigation.h"
#include "grid/RecordGridEvents.h"

#include "platform/system/Clock.h"
#include "platform/ui/KeyHelper.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace grid {

void RecordGrid::KeyDown(qint16& KeyCode, qint16& Shift) {
    hideToolTip();
    RowChangeRefused = ColChangeRefused = false;
    ShiftState = Shift;
    SetRedrawState(false);
    qint32 targetRow = CurrentRow, targetCol = CurrentCol;
    bool clearSelection = true, repaint = false;
    qint16 incoming = KeyCode;
    const bool shift = Shift & 1, ctrl = Shift & 2;
    switch (KeyCode) {
    case 13:
    case 27:
        LastKeyCode = KeyCode;
        clearSelection = false;
        if (p_.EditTrigger & 32) {
            KeyCode = 0;
        } else if (KeyCode == 27) {
            CancelEdit();
            KeyCode = 0;
        } else if (TryStartEdit(false)) {
            KeyCode = 0;
        }
        break;
    case 45:
        LastKeyCode = 45;
        if (p_.AllowInsert && !EditPending_) {
            bool cancel = false;
            const qint32 at = CurrentRow;
            raise([&](RecordGridEvents& e) { e.BeforeInsert(at, cancel); });
            if (!cancel) {
                if (CurrentRow == -1)
                    CurrentRow = 0;
                AddItem(QString(), CurrentRow, false, true, false, true, 0);
                CurrentRow += 1;
                RowColSet(CurrentRow - 1, -1);
                const qint32 row = CurrentRow;
                raise([row](RecordGridEvents& e) { e.AfterInsert(row); });
                repaint = true;
            }
        }
        KeyCode = 0;
        break;
    case 46:
        if (!p_.AllowDelete || EditPending_)
            break;
        // Without a current row there is nothing to delete, and nothing to ask the host about.
        if (t_.RowCount != -1 && CurrentRow >= 0 && CurrentRow <= t_.RowCount) {
            if (p_.FocusRectMode != 2) {
                bool cancel = false;
                const qint32 at = CurrentRow;
                raise([&](RecordGridEvents& e) { e.BeforeDelete(at, cancel); });
                if (!cancel) {
                    RemoveItem(-1);
                    raise([](RecordGridEvents& e) { e.AfterDelete(); });
                    repaint = true;
                }
            } else if (CurrentCol != -1) {
                const qint32 col = t_.ColumnOrder[size_t(CurrentCol)];
                const ColumnRecord& column = t_.ColumnTable[size_t(col)];
                if (column.ColType != ColTypeCheckBox && !column.Locked) {
                    bool cancel = false;
                    const qint32 row = CurrentRow;
                    raise([&](RecordGridEvents& e) { e.BeforeEdit(row, col, cancel); });
                    raise([&](RecordGridEvents& e) { e.BeforeDelete(row, cancel); });
                    if (!cancel) {
                        CellRecord& cell = t_.cellAt(row, col);
                        t_.ColumnTotals[size_t(col)] -= conv::rVal(cell.Text);
                        cell.Text.clear();
                        // A cleared cell is a changed cell, for hosts that save changed rows.
                        MarkCellChanged(row, col, true);
                        QString empty;
                        bool ignored = false;
                        raise([&](RecordGridEvents& e) { e.AfterEdit(row, col, empty, ignored); });
                        raise([](RecordGridEvents& e) { e.AfterDelete(); });
                        repaint = true;
                    }
                }
            }
        }
        if (targetRow > t_.RowCount)
            targetRow = -1;
        KeyCode = 0;
        break;
    case 113:
        LastKeyCode = 113;
        clearSelection = false;
        if ((p_.EditTrigger & 4) && TryStartEdit(false))
            KeyCode = 0;
        break;
    case 32:
        clearSelection = false;
        // A space typed into the editor is text, not a click on the row's boxes.
        if (EditPending_)
            break;
        try {
            if (p_.RowCheckBoxes && CurrentRow >= 0 && CurrentRow <= t_.RowCount) {
                SuppressTypeAhead = true;
                repaint = true;
                quint16& flags = t_.rowAt(CurrentRow).Flags;
                SetFlag(flags, RowFlagChecked, !HasFlag(flags, RowFlagChecked));
                const qint32 row = CurrentRow;
                raise([row](RecordGridEvents& e) { e.RowCheckToggled(row); });
                KeyCode = 0;
            } else if (CurrentCol != -1 && CurrentRow >= 0) {
                // Cell events of a key carry the current cell, not the cell under the mouse.
                const qint32 col = t_.ColumnOrder.at(size_t(CurrentCol));
                const qint32 row = CurrentRow;
                if (IsHandCursor()) {
                    raise([&](RecordGridEvents& e) { e.CellHandClick(row, col, ShiftState); });
                } else if (t_.column(col).ColType == ColTypeButton) {
                    raise([row, col](RecordGridEvents& e) { e.CellButtonClick(row, col); });
                } else if (CanEdit() && t_.column(col).ColType == ColTypeCheckBox) {
                    repaint = true;
                    bool cancel = false;
                    raise([&](RecordGridEvents& e) { e.BeforeEdit(row, col, cancel); });
                    if (!cancel) {
                        const bool checked = !HasFlag(t_.cellAt(row, col).Flags, CellFlagChecked);
                        setCellCheck(row, col, checked);
                        QString value = conv::boolToText(checked);
                        bool ignored = false;
                        raise([&](RecordGridEvents& e) { e.AfterEdit(row, col, value, ignored); });
                        SetRedrawState(true);
                        repaintGrid();
                        SetRedrawState(false);
                        KeyCode = 0;
                    }
                }
            }
        } catch (const AppError&) {
        }
        break;
    case 65:
        clearSelection = false;
        if (ctrl && (p_.MultiSelect & 2)) {
            SuppressTypeAhead = true;
            qint32 first = -1, last = -1;
            SelectRange(true, first, last);
            repaint = true;
            raise([](RecordGridEvents& e) { e.SelectionChanged(); });
            KeyCode = 0;
        }
        break;
    case 67:
    case 86:
        if (ctrl)
            SuppressTypeAhead = true;
        break;
    case 38:
    case 40:
        LastKeyCode = KeyCode;
        if (shift && (p_.MultiSelect & 1))
            clearSelection = false;
        if (UpdateCell(false)) {
            targetRow = NextUnlockedRow(KeyCode == 38);
            if (targetRow != -1 && (targetRow < FirstVisibleRow || targetRow > LastVisibleRow)) {
                if (IsScrollBarShown(1))
                    SetScrollBarPos(1, targetRow);
                else
                    targetRow = CurrentRow;
            }
            KeyCode = 0;
        }
        break;
    case 37:
    case 39:
        if (!EditPending_) {
            targetCol = KeyCode == 37 ? PrevVisibleCol(false) : NextVisibleCol(false);
            LastKeyCode = 0;
            KeyCode = 0;
        } else if (LastKeyCode != 113) {
            const bool atEdge = KeyCode == 37 ? editSelStart() == 0 : editSelStart() == txtEdit->text().size();
            if (atEdge) {
                LastKeyCode = KeyCode;
                if (TryStartEdit(false))
                    KeyCode = 0;
            }
        }
        break;
    case 33:
        LastKeyCode = 33;
        KeyCode = 0;
        if (!EditPending_ && UpdateCell(false) && CurrentRow != -1) {
            SetScrollBarPos(1, qMax(PageUpTopRow(FirstVisibleRow), 0));
            repaint = true;
        }
        break;
    case 34:
        LastKeyCode = 34;
        KeyCode = 0;
        if (!EditPending_ && UpdateCell(false) && CurrentRow < t_.RowCount) {
            SetScrollBarPos(1, qMin(LastVisibleRow, t_.RowCount));
            repaint = true;
        }
        break;
    case 36:
    case 35: {
        const bool home = KeyCode == 36;
        LastKeyCode = KeyCode;
        if (shift || ctrl) {
            if (UpdateCell(false)) {
                if (shift && p_.MultiSelect != 0) {
                    clearSelection = false;
                    qint32 first = -1, last = -1;
                    SelectRange(false, first, last);
                    if (home) {
                        first = 0;
                        SelectRange(true, first, CurrentRow);
                    } else {
                        last = t_.RowCount;
                        SelectRange(true, CurrentRow, last);
                    }
                    raise([](RecordGridEvents& e) { e.SelectionChanged(); });
                }
                targetRow = home ? 0 : t_.RowCount;
                SetScrollBarPos(1, home ? ScrollMin(1) : ScrollMax(1));
                KeyCode = 0;
            }
        } else if (!EditPending_) {
            targetCol = home ? NextVisibleCol(true) : PrevVisibleCol(true);
            SetScrollBarPos(0, home ? ScrollMin(0) : ScrollMax(0));
            KeyCode = 0;
        }
        break;
    }
    default:
        break;
    }
    SetRedrawState(true);
    if (KeyCode == 0) {
        if (LastKeyCode == 33 || LastKeyCode == 34) {
            if (repaint)
                repaintGrid();
        } else {
            if (targetRow != -1 && targetRow <= t_.RowCount) {
                if (clearSelection && targetRow != CurrentRow) {
                    qint32 first = -1, last = -1;
                    repaint = SelectRange(false, first, last) || repaint;
                }
                RowRecord& row = t_.rowAt(targetRow);
                if (!HasFlag(row.Flags, RowFlagSelected)) {
                    repaint = true;
                    SetFlag(row.Flags, RowFlagSelected, true);
                    raise([](RecordGridEvents& e) { e.SelectionChanged(); });
                }
            }
            if (SetCurrentCell(targetRow, targetCol, true, true) || repaint)
                repaintGrid();
        }
    }
    raise([&](RecordGridEvents& e) { e.KeyDown(incoming, Shift); });
}

void RecordGrid::KeyPress(qint16& KeyAscii) {
    if (!StoredEnabled)
        return;
    bool handled = false;
    if (p_.EditTrigger & 32) {
        if (EditPending_ && KeyAscii == 27) {
            CancelEdit();
            KeyAscii = 0;
            handled = true;
        } else if (EditPending_ && KeyAscii == 13) {
            if (TryStartEdit(true)) {
                KeyAscii = 0;
                handled = true;
            }
        } else if (!EditPending_ && (KeyAscii >= 32 || KeyAscii == 13)) {
            // Other control characters never open the editor.
            if (TryStartEdit(false))
                typedIntoNewEdit(KeyAscii);
        }
    }
    if (!handled && (KeyAscii == 27 || KeyAscii == 13) && (p_.EditTrigger & 2)) {
        KeyAscii = 0;
        handled = true;
    } else if (!handled && !SuppressTypeAhead && !EditPending_ && KeyAscii > 0) {
        const QChar ch{char16_t(KeyAscii)};
        // Letters and digits of any script start or extend the search; a
        // search column the grid does not have leaves nothing to search.
        if (ch.isLetterOrNumber() && p_.SearchColumn < Cols()) {
            const QDateTime now = sys::now();
            if (!TypeAheadTick.isValid() || TypeAheadTick.msecsTo(now) >= 1000)
                TypeAheadText = QString(ch);
            else
                TypeAheadText += ch;
            TypeAheadTick = now;
            const qint32 found = FindItem(TypeAheadText, p_.SearchColumn, 4, false, 0);
            if (found != -1) {
                SetScrollBarPos(1, qMin(found, ScrollMax(1)));
                SetCurrentCell(found, CurrentCol, true, true);
                repaintGrid();
            }
        }
    }
    if (!handled)
        raise([&](RecordGridEvents& e) { e.KeyPress(KeyAscii); });
}

void RecordGrid::KeyUp(qint16& KeyCode, qint16& Shift) {
    SuppressTypeAhead = false;
    raise([&](RecordGridEvents& e) { e.KeyUp(KeyCode, Shift); });
    ShiftState = Shift;
}

void RecordGrid::keyPressEvent(QKeyEvent* event) {
    qint16 code = qint16(ui::KeyHelper::keyCodeOf(event->key()));
    qint16 shift = qint16(ui::KeyHelper::shiftOf(event->modifiers()));
    if (code != 0)
        KeyDown(code, shift);
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).unicode() < 0x8000) {
        qint16 ascii = qint16(text.at(0).unicode());
        KeyPress(ascii);
    }
    event->accept();
}

void RecordGrid::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat())
        return;
    qint16 code = qint16(ui::KeyHelper::keyCodeOf(event->key()));
    qint16 shift = qint16(ui::KeyHelper::shiftOf(event->modifiers()));
    KeyUp(code, shift);
}

}
