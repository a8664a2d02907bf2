// In-place editing: opening the editor over a cell, placing it, the keys
// typed into it, and the commit that writes its text back.
#include "grid/RecordGrid.h"

#include "grid/GridColors.h"
#include "grid/GridConvert.h"
#include "grid/GridEditBox.h"
#include "grid/GridError.h"
#include "grid/RecordGridEvents.h"

#include "platform/ui/KeyHelper.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace grid {

namespace {

bool isBlank(const QString& text) {
    for (QChar ch : text)
        if (ch != QLatin1Char(' '))
            return false;
    return true;
}

// 0, 4 and 8 are the left places, 1, 5 and 9 the centred ones; the rest right.
Qt::Alignment editAlignment(qint32 cellAlignment) {
    switch (cellAlignment) {
    case 0: case 4: case 8: return Qt::AlignLeft | Qt::AlignVCenter;
    case 1: case 5: case 9: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignRight | Qt::AlignVCenter;
    }
}

void setEditColors(QWidget* w, qint32 fore, qint32 back) {
    QPalette pal = w->palette();
    const QColor f = colors::toQColor(fore), b = colors::toQColor(back);
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        pal.setColor(role, f);
    for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button})
        pal.setColor(role, b);
    w->setPalette(pal);
}

}  // namespace

bool RecordGrid::CanEdit() const { return p_.AllowEdit && t_.RowCount >= 0; }

bool RecordGrid::TryStartEdit(bool move) {
    if (!CanEdit())
        return false;
    if (EditPending_)
        UpdateCell(move);
    else if (CurrentRow != -1 && CurrentCol != -1)
        StartCellEdit(CurrentRow, CurrentCol);
    return true;
}

void RecordGrid::StartCellEdit(qint32 row, qint32 col) {
    if (EditPending_ && !UpdateCell(false))
        return;
    if (!CanEdit())
        return;
    const qint32 index = t_.columnAtPosition(col);
    if (t_.column(index).ColType == ColTypeCheckBox)
        return;
    bool cancel = false;
    raise([&](RecordGridEvents& e) { e.BeforeEdit(row, index, cancel); });
    if (cancel)
        return;
    EditCol_ = col;
    EditRow_ = row;
    PositionEditor();
    // The handler of BeforeEdit may have bound or unbound the column.
    QWidget* bound = t_.column(index).BoundControl.data();
    if (bound)
        prepareBoundControl(bound, index);
    else
        fillTextBox(index);
    EditPending_ = true;
}

void RecordGrid::PositionEditor() {
    ColumnSpan span;
    ColumnLeft(EditCol_, span);
    const qint32 line = p_.GridLineWidth;
    const qint32 L = ColumnClipTest(EditCol_) ? span.Left : span.Left + line;
    const qint32 W = span.Right - L;
    const qint32 T = RowTop(EditRow_, -1);
    const qint32 H = t_.rowAt(EditRow_).Height;
    const ColumnRecord& column = t_.column(t_.columnAtPosition(EditCol_));
    if (QWidget* bound = column.BoundControl.data())
        placeBoundControl(bound, column.MoveControl, L, T, W, H);
    else
        txtEdit->setGeometry(L, T + line, W, H - line);
}

// The bound control lives in the window that holds the grid, so its place is
// the cell's place seen from there.
void RecordGrid::placeBoundControl(QWidget* ctrl, qint16 moveBits, qint32 L, qint32 T, qint32 W, qint32 H) {
    QWidget* container = parentWidget() ? parentWidget() : viewport();
    const QPoint origin = container == viewport() ? QPoint() : viewport()->mapTo(container, QPoint());
    QRect r = ctrl->geometry();
    const qint32 line = p_.GridLineWidth;
    if (qobject_cast<QComboBox*>(ctrl)) {
        if (moveBits & 4)
            r.moveLeft(origin.x() + L);
        if (moveBits & 8)
            r.moveTop(origin.y() + T);
        if (moveBits & 2)
            r.setWidth(W);
        if (moveBits & 1)
            r.setHeight(H - 2 * line);
    } else {
        if (moveBits & 4)
            r.moveLeft(origin.x() + L);
        if (moveBits & 8)
            r.moveTop(origin.y() + T + line);
        if (moveBits & 1)
            r.setHeight(H - line);
        if (moveBits & 2)
            r.setWidth(W);
    }
    ctrl->setGeometry(r);
}

// The editing colours, then the font: styles from the cell's flags (not in a
// progress-bar column, whose flags word is not about the font), the name from
// the cell's own format, the grid's size. A step that fails is passed over.
void RecordGrid::applyEditLook(QWidget* editor, qint32 col) {
    skipFailure([&] { setEditColors(editor, p_.ForeColorEdit, p_.BackColorEdit); });
    skipFailure([&] {
        QFont font = editor->font();
        const CellRecord& cell = t_.cellAt(EditRow_, col);
        if (t_.column(col).ColType != ColTypeProgressBar) {
            font.setBold(HasFlag(cell.Flags, CellFlagBold));
            font.setItalic(HasFlag(cell.Flags, CellFlagItalic));
            font.setUnderline(HasFlag(cell.Flags, CellFlagUnderline));
        }
        if (cell.FormatIndex >= 0) {
            const QString name = pool_.entry(cell.FormatIndex).FontName;
            if (!name.isEmpty())
                font.setFamily(name);
        }
        takeGridFontSize(font);
        editor->setFont(font);
    });
}

// A font may be sized in pixels, and then has no point size to copy.
void RecordGrid::takeGridFontSize(QFont& font) const {
    const QFont& gridFont = cellFont();
    if (gridFont.pixelSize() > 0)
        font.setPixelSize(gridFont.pixelSize());
    else if (gridFont.pointSizeF() > 0)
        font.setPointSizeF(gridFont.pointSizeF());
}

void RecordGrid::fillTextBox(qint32 col) {
    auto* box = static_cast<GridEditBox*>(txtEdit);
    box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const CellRecord& cell = t_.cellAt(EditRow_, col);
    const Qt::Alignment alignment = editAlignment(cell.Alignment);
    const QString& filter = t_.column(col).InputFilter;
    box->setForcedCase(filter == QLatin1String("<")   ? GridEditBox::Case::Lower
                       : filter == QLatin1String(">") ? GridEditBox::Case::Upper
                                                      : GridEditBox::Case::AsTyped);
    applyEditLook(box, col);
    box->setAlignment(alignment);
    box->setTextAsIs(cell.Text);
    box->setSelection(0, qint32(cell.Text.size()));
    box->show();
    box->raise();
    box->setFocus();
}

void RecordGrid::prepareBoundControl(QWidget* ctrl, qint32 col) {
    QWidget* container = parentWidget() ? parentWidget() : viewport();
    if (ctrl->parentWidget() != container) {
        // Moving a widget to another parent keeps its numbers, not its place.
        const QRect r = ctrl->geometry();
        ctrl->setParent(container);
        ctrl->setGeometry(r);
    }
    applyEditLook(ctrl, col);
    ctrl->setEnabled(true);
    ctrl->setVisible(true);
    ctrl->raise();
    if (auto* combo = qobject_cast<QComboBox*>(ctrl))
        combo->showPopup();
    ctrl->setFocus();
}

// The keyboard stays with the grid when its editor goes away.
void RecordGrid::hideEditor(QWidget* editor) {
    QWidget* focus = window()->focusWidget();
    if (focus && (focus == editor || editor->isAncestorOf(focus)))
        setFocus();
    editor->hide();
}

void RecordGrid::CancelEdit() {
    hideEditor(txtEdit);
    EditPending_ = false;
}

qint32 RecordGrid::editSelStart() const {
    return txtEdit->hasSelectedText() ? txtEdit->selectionStart() : txtEdit->cursorPosition();
}

// Stored the way a text set by code is, so the row and the grid are marked
// too: hosts save the rows that changed.
void RecordGrid::writeEditedText(qint32 displayRow, qint32 col, QString text) {
    if (isBlank(text))
        text.clear();
    const double value = conv::rVal(text);
    if (t_.column(col).ColType == ColTypeCheckBox)
        SetFlag(t_.cellAt(displayRow, col).Flags, CellFlagChecked, value != 0.0);
    storeCellText(displayRow, col, text, value);
    RefreshIfRedraw();
}

bool RecordGrid::UpdateCell(bool bAllowMove) {
    if (!EditPending_)
        return true;
    const qint32 col = t_.columnAtPosition(EditCol_);
    QWidget* bound = t_.column(col).BoundControl.data();
    QString value;
    bool changed = true;
    if (!bound) {
        if (isBlank(txtEdit->text()))
            txtEdit->setText(QString());
        value = txtEdit->text();
        changed = value != t_.cellAt(EditRow_, col).Text;
    }
    if (changed) {
        bool cancel = false;
        const qint32 row = EditRow_;
        raise([&](RecordGridEvents& e) { e.AfterEdit(row, col, value, cancel); });
        if (cancel)
            return false;
    }
    SetRedrawState(false);
    try {
        hideEditor(bound ? bound : txtEdit);
        EditPending_ = false;
        if (changed)
            writeEditedText(EditRow_, col, value);
        if (bAllowMove) {
            if (p_.EditMove == 1)
                CurrentCol = NextVisibleCol(false);
            else if (p_.EditMove == 2)
                CurrentRow = StepRowDown(1, 0);
            deselectAll();
            // The current cell stays on the display position reached above.
            RowColSetAt(CurrentRow, CurrentCol);
        }
    } catch (...) {
        SetRedrawState(true);
        throw;
    }
    SetRedrawState(true);
    DrawGrid(RedrawEffective, false);
    return true;
}

bool RecordGrid::CommitCellText(qint32 vRow, qint32 vCol, const QString& vNewValue) {
    if (vRow < 0 || vRow > t_.RowCount || vCol < 0 || vCol >= Cols())
        return false;
    if (!UpdateCell(false))
        return false;
    if (HasFlag(t_.rowAt(vRow).Flags, RowFlagLocked) || t_.column(vCol).Locked)
        return false;
    bool cancel = false;
    raise([&](RecordGridEvents& e) { e.BeforeEdit(vRow, vCol, cancel); });
    if (cancel)
        return false;
    QString value = isBlank(vNewValue) ? QString() : vNewValue;
    if (value == t_.cellAt(vRow, vCol).Text)
        return true;
    raise([&](RecordGridEvents& e) { e.AfterEdit(vRow, vCol, value, cancel); });
    if (cancel)
        return false;
    writeEditedText(vRow, vCol, value);
    return true;
}

void RecordGrid::BindControl(qint32 vCol, QWidget* Ctrl, qint32 MoveControl) {
    ColumnRecord& column = t_.column(vCol);
    column.BoundControl = Ctrl;
    column.MoveControl = conv::toInt16(qint64(MoveControl));
}

void RecordGrid::ForceCellEdit(qint32 lNewRow, qint32 lNewCol, bool bBlankCell) {
    const qint32 row = lNewRow != -1 ? lNewRow : (CurrentRow == -1 ? 0 : CurrentRow);
    const qint32 col = lNewCol != -1 ? lNewCol : Col();
    RowColSet(row, col);
    if (t_.RowCount == -1)
        return;
    LastKeyCode = ui::vbKeyF2;
    const bool allowEdit = p_.AllowEdit;
    p_.AllowEdit = true;
    try {
        StartCellEdit(CurrentRow, CurrentCol);
    } catch (...) {
        p_.AllowEdit = allowEdit;
        throw;
    }
    p_.AllowEdit = allowEdit;
    if (bBlankCell)
        txtEdit->setText(QString());
}

void RecordGrid::txtEdit_KeyPress(qint16& KeyAscii) {
    const qint32 col = t_.columnAtPosition(EditCol_);
    const QString& filter = t_.column(col).InputFilter;
    const bool listsCharacters = !filter.isEmpty() && filter != QLatin1String("<") && filter != QLatin1String(">");
    if (listsCharacters && KeyAscii != ui::AsciiBackspace && KeyAscii != '.' && !filter.contains(QChar(char16_t(KeyAscii))))
        KeyAscii = 0;
    raise([&](RecordGridEvents& e) { e.EditKeyPress(col, KeyAscii); });
}

void RecordGrid::txtEdit_DblClick() { DblClick(); }

// A character that opened the editor goes through the editor's filter and
// then replaces the cell's text; Enter keeps the text, all of it selected.
void RecordGrid::typedIntoNewEdit(qint16& KeyAscii) {
    if (!EditPending_ || KeyAscii == ui::AsciiEnter || t_.column(t_.columnAtPosition(EditCol_)).BoundControl)
        return;
    txtEdit_KeyPress(KeyAscii);
    if (KeyAscii >= ui::AsciiSpace) {
        auto* box = static_cast<GridEditBox*>(txtEdit);
        box->setText(box->applyCase(QString(QChar(char16_t(KeyAscii)))));
        box->setCursorPosition(1);
    }
}

// Keys typed into the text box pass the grid's own key handling first; what
// that leaves goes through the column's filter into the box.
void RecordGrid::editorKeyPress(QKeyEvent* event) {
    auto* box = static_cast<GridEditBox*>(txtEdit);
    qint16 code = qint16(ui::KeyHelper::keyCodeOf(event->key()));
    const qint16 incoming = code;
    qint16 shift = qint16(ui::KeyHelper::shiftOf(event->modifiers()));
    if (code != 0)
        KeyDown(code, shift);
    const bool keyTaken = incoming != 0 && code == 0;
    const QString text = event->text();
    const bool hasChar = !text.isEmpty() && text.at(0).unicode() < 0x8000;
    qint16 ascii = hasChar ? qint16(text.at(0).unicode()) : 0;
    const qint16 typed = ascii;
    if (hasChar)
        KeyPress(ascii);
    if (!EditPending_ || !box->isVisible())
        return;
    // A printable character always reaches the box unless a handler drops it;
    // the grid's handling of a key stops only keys that type nothing.
    if (!hasChar || typed < ui::AsciiSpace) {
        if (keyTaken)
            return;
        if (!hasChar) {
            box->defaultKeyPress(event);
            return;
        }
    }
    if (ascii == 0)
        return;
    txtEdit_KeyPress(ascii);
    if (ascii == 0)
        return;
    if (ascii == typed)
        box->defaultKeyPress(event);
    else if (ascii == ui::AsciiBackspace)
        box->backspace();
    else if (ascii >= ui::AsciiSpace)
        box->insert(QString(QChar(char16_t(ascii))));
}

}
