// The keyboard: KeyDown's keys by kind (editing, insert and delete, clipboard,
// navigation), type-ahead in KeyPress, KeyUp.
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
    KeyMove move{CurrentRow, CurrentCol};
    qint16 incoming = KeyCode;
    switch (KeyCode) {
    case ui::vbKeyReturn:
    case ui::vbKeyEscape:
    case ui::vbKeyF2: editingKey(KeyCode, move); break;
    case ui::vbKeySpace: spaceKey(KeyCode, move); break;
    case ui::vbKeyInsert: insertKey(KeyCode, move); break;
    case ui::vbKeyDelete: deleteKey(KeyCode, move); break;
    case ui::vbKeyA:
    case ui::vbKeyC:
    case ui::vbKeyV: clipboardKey(KeyCode, Shift, move); break;
    case ui::vbKeyHome:
    case ui::vbKeyEnd: homeEndKey(KeyCode, Shift, move); break;
    default: navigationKey(KeyCode, Shift, move); break;
    }
    SetRedrawState(true);
    if (KeyCode == 0)
        finishKeyMove(move);
    raise([&](RecordGridEvents& e) { e.KeyDown(incoming, Shift); });
}

// The move a handled key ends with: the target row selected (alone, unless the
// key keeps the selection) and the target cell made current. Paging moved only
// the view.
void RecordGrid::finishKeyMove(KeyMove& move) {
    if (LastKeyCode == ui::vbKeyPageUp || LastKeyCode == ui::vbKeyPageDown) {
        if (move.repaint)
            repaintGrid();
        return;
    }
    if (move.row != -1 && move.row <= t_.RowCount) {
        if (move.clearSelection && move.row != CurrentRow) {
            move.repaint = deselectAll() || move.repaint;
        }
        RowRecord& row = t_.rowAt(move.row);
        if (!HasFlag(row.Flags, RowFlagSelected)) {
            move.repaint = true;
            SetFlag(row.Flags, RowFlagSelected, true);
            raise([](RecordGridEvents& e) { e.SelectionChanged(); });
        }
    }
    if (SetCurrentCell(move.row, move.col, true, true) || move.repaint)
        repaintGrid();
}

// Enter, Esc and F2: opening, committing and cancelling the editor.
void RecordGrid::editingKey(qint16& KeyCode, KeyMove& move) {
    LastKeyCode = KeyCode;
    move.clearSelection = false;
    if (KeyCode == ui::vbKeyF2) {
        if ((p_.EditTrigger & 4) && TryStartEdit(false))
            KeyCode = 0;
    } else if (p_.EditTrigger & 32) {
        KeyCode = 0;
    } else if (KeyCode == ui::vbKeyEscape) {
        CancelEdit();
        KeyCode = 0;
    } else if (TryStartEdit(false)) {
        KeyCode = 0;
    }
}

// Space: the row's check box, else a click on the current cell's hand, button or
// check box. A failing step leaves the rest undone and the key as it was.
void RecordGrid::spaceKey(qint16& KeyCode, KeyMove& move) {
    move.clearSelection = false;
    // A space typed into the editor is text, not a click on the row's boxes.
    if (EditPending_)
        return;
    try {
        if (p_.RowCheckBoxes && CurrentRow >= 0 && CurrentRow <= t_.RowCount) {
            SuppressTypeAhead = true;
            move.repaint = true;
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
                move.repaint = true;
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
}

// Insert: an empty new row at the current one, which then follows it down.
void RecordGrid::insertKey(qint16& KeyCode, KeyMove& move) {
    LastKeyCode = ui::vbKeyInsert;
    KeyCode = 0;
    if (!p_.AllowInsert || EditPending_)
        return;
    bool cancel = false;
    const qint32 at = CurrentRow;
    raise([&](RecordGridEvents& e) { e.BeforeInsert(at, cancel); });
    if (cancel)
        return;
    if (CurrentRow == -1)
        CurrentRow = 0;
    AddItem(QString(), CurrentRow, false, true, false, true, 0);
    CurrentRow += 1;
    RowColSet(CurrentRow - 1, -1);
    const qint32 row = CurrentRow;
    raise([row](RecordGridEvents& e) { e.AfterInsert(row); });
    move.repaint = true;
}

// Delete: the current row, or with cell focus the current cell's text.
void RecordGrid::deleteKey(qint16& KeyCode, KeyMove& move) {
    if (!p_.AllowDelete || EditPending_)
        return;
    // Without a current row there is nothing to delete, and nothing to ask the host about.
    if (t_.RowCount != -1 && CurrentRow >= 0 && CurrentRow <= t_.RowCount) {
        if (p_.FocusRectMode != 2) {
            bool cancel = false;
            const qint32 at = CurrentRow;
            raise([&](RecordGridEvents& e) { e.BeforeDelete(at, cancel); });
            if (!cancel) {
                RemoveItem(-1);
                raise([](RecordGridEvents& e) { e.AfterDelete(); });
                move.repaint = true;
            }
        } else if (CurrentCol != -1) {
            move.repaint = clearCurrentCell() || move.repaint;
        }
    }
    if (move.row > t_.RowCount)
        move.row = -1;
    KeyCode = 0;
}

// Empties the current cell when its column takes it and the host agrees.
bool RecordGrid::clearCurrentCell() {
    const qint32 col = t_.ColumnOrder[size_t(CurrentCol)];
    const ColumnRecord& column = t_.ColumnTable[size_t(col)];
    if (column.ColType == ColTypeCheckBox || column.Locked)
        return false;
    bool cancel = false;
    const qint32 row = CurrentRow;
    raise([&](RecordGridEvents& e) { e.BeforeEdit(row, col, cancel); });
    raise([&](RecordGridEvents& e) { e.BeforeDelete(row, cancel); });
    if (cancel)
        return false;
    CellRecord& cell = t_.cellAt(row, col);
    t_.ColumnTotals[size_t(col)] -= conv::rVal(cell.Text);
    cell.Text.clear();
    // A cleared cell is a changed cell, for hosts that save changed rows.
    MarkCellChanged(row, col, true);
    QString empty;
    bool ignored = false;
    raise([&](RecordGridEvents& e) { e.AfterEdit(row, col, empty, ignored); });
    raise([](RecordGridEvents& e) { e.AfterDelete(); });
    return true;
}

// Ctrl+A selects every row; Ctrl+C and Ctrl+V (there is no copy or paste) only
// keep their control character from starting a search.
void RecordGrid::clipboardKey(qint16& KeyCode, qint16 Shift, KeyMove& move) {
    const bool ctrl = Shift & ui::CtrlMask;
    if (KeyCode != ui::vbKeyA) {
        if (ctrl)
            SuppressTypeAhead = true;
        return;
    }
    move.clearSelection = false;
    if (ctrl && (p_.MultiSelect & 2)) {
        SuppressTypeAhead = true;
        qint32 first = -1, last = -1;
        SelectRange(true, first, last);
        move.repaint = true;
        raise([](RecordGridEvents& e) { e.SelectionChanged(); });
        KeyCode = 0;
    }
}

// The arrows and paging.
void RecordGrid::navigationKey(qint16& KeyCode, qint16 Shift, KeyMove& move) {
    switch (KeyCode) {
    case ui::vbKeyUp:
    case ui::vbKeyDown:
        LastKeyCode = KeyCode;
        if ((Shift & ui::ShiftMask) && (p_.MultiSelect & 1))
            move.clearSelection = false;
        if (UpdateCell(false)) {
            move.row = NextUnlockedRow(KeyCode == ui::vbKeyUp);
            if (move.row != -1 && (move.row < FirstVisibleRow || move.row > LastVisibleRow)) {
                if (IsScrollBarShown(1))
                    SetScrollBarPos(1, move.row);
                else
                    move.row = CurrentRow;
            }
            KeyCode = 0;
        }
        break;
    case ui::vbKeyLeft:
    case ui::vbKeyRight:
        if (!EditPending_) {
            move.col = KeyCode == ui::vbKeyLeft ? PrevVisibleCol(false) : NextVisibleCol(false);
            LastKeyCode = 0;
            KeyCode = 0;
        } else if (LastKeyCode != ui::vbKeyF2) {
            // An editor opened by F2 keeps the arrows for its caret; others give them
            // up at their ends.
            const bool atEdge = KeyCode == ui::vbKeyLeft ? editSelStart() == 0 : editSelStart() == txtEdit->text().size();
            if (atEdge) {
                LastKeyCode = KeyCode;
                if (TryStartEdit(false))
                    KeyCode = 0;
            }
        }
        break;
    case ui::vbKeyPageUp:
        LastKeyCode = ui::vbKeyPageUp;
        KeyCode = 0;
        if (!EditPending_ && UpdateCell(false) && CurrentRow != -1) {
            SetScrollBarPos(1, qMax(PageUpTopRow(FirstVisibleRow), 0));
            move.repaint = true;
        }
        break;
    case ui::vbKeyPageDown:
        LastKeyCode = ui::vbKeyPageDown;
        KeyCode = 0;
        if (!EditPending_ && UpdateCell(false) && CurrentRow < t_.RowCount) {
            SetScrollBarPos(1, qMin(LastVisibleRow, t_.RowCount));
            move.repaint = true;
        }
        break;
    default: break;
    }
}

// Home and End: with Shift or Ctrl the first or last row (Shift selecting up to
// it), alone the first or last column.
void RecordGrid::homeEndKey(qint16& KeyCode, qint16 Shift, KeyMove& move) {
    const bool home = KeyCode == ui::vbKeyHome;
    const bool shift = Shift & ui::ShiftMask, ctrl = Shift & ui::CtrlMask;
    LastKeyCode = KeyCode;
    if (shift || ctrl) {
        if (!UpdateCell(false))
            return;
        if (shift && p_.MultiSelect != 0) {
            move.clearSelection = false;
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
        move.row = home ? 0 : t_.RowCount;
        SetScrollBarPos(1, home ? ScrollMin(1) : ScrollMax(1));
        KeyCode = 0;
    } else if (!EditPending_) {
        move.col = home ? NextVisibleCol(true) : PrevVisibleCol(true);
        SetScrollBarPos(0, home ? ScrollMin(0) : ScrollMax(0));
        KeyCode = 0;
    }
}

void RecordGrid::KeyPress(qint16& KeyAscii) {
    if (!StoredEnabled)
        return;
    bool handled = false;
    if (p_.EditTrigger & 32) {
        if (EditPending_ && KeyAscii == ui::vbKeyEscape) {
            CancelEdit();
            KeyAscii = 0;
            handled = true;
        } else if (EditPending_ && KeyAscii == ui::vbKeyReturn) {
            if (TryStartEdit(true)) {
                KeyAscii = 0;
                handled = true;
            }
        } else if (!EditPending_ && (KeyAscii >= ui::vbKeySpace || KeyAscii == ui::vbKeyReturn)) {
            // Other control characters never open the editor.
            if (TryStartEdit(false))
                typedIntoNewEdit(KeyAscii);
        }
    }
    if (!handled && (KeyAscii == ui::vbKeyEscape || KeyAscii == ui::vbKeyReturn) && (p_.EditTrigger & 2)) {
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
