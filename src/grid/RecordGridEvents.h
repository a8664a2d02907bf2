/*
 * Declares the interface through which a grid reports user actions and data changes to its host: a
 * base with a virtual destructor and one virtual handler per event, every body empty. A host
 * derives from it and overrides only the events it cares about, and the rest do nothing. Because
 * the defaults never write to their reference arguments, a grid that reads them back after an
 * unhandled event sees exactly the values it passed in. So an unhandled BeforeEdit or BeforeDelete
 * leaves Cancel as the grid set it.
 */
#pragma once

#include <QString>
#include <QtGlobal>

namespace grid {

// What a grid tells its host, one function per event in the order of the
// events' numbers (1 Click ... 33 RequestRowData). Arguments passed by
// reference are read back by the grid after the handler returns, as each
// event's raiser says. A host overrides the events it handles.
class RecordGridEvents {
public:
    // Virtual so that a host object destroyed through a RecordGridEvents pointer runs its own
    // destructor too.
    virtual ~RecordGridEvents() = default;

    virtual void Click() {}
    virtual void DblClick() {}
    virtual void KeyDown(qint16& KeyCode, qint16& Shift) { Q_UNUSED(KeyCode) Q_UNUSED(Shift) }
    virtual void KeyPress(qint16& KeyAscii) { Q_UNUSED(KeyAscii) }
    virtual void KeyUp(qint16& KeyCode, qint16& Shift) { Q_UNUSED(KeyCode) Q_UNUSED(Shift) }
    virtual void MouseDown(qint16& Button, qint16& Shift, float& X, float& Y) { Q_UNUSED(Button) Q_UNUSED(Shift) Q_UNUSED(X) Q_UNUSED(Y) }
    virtual void MouseMove(qint16& Button, qint16& Shift, float& X, float& Y) { Q_UNUSED(Button) Q_UNUSED(Shift) Q_UNUSED(X) Q_UNUSED(Y) }
    virtual void MouseUp(qint16& Button, qint16& Shift, float& X, float& Y) { Q_UNUSED(Button) Q_UNUSED(Shift) Q_UNUSED(X) Q_UNUSED(Y) }
    virtual void CellButtonClick(qint32 Row, qint32 Col) { Q_UNUSED(Row) Q_UNUSED(Col) }
    virtual void CellImageClick(qint32 Row, qint32 Col) { Q_UNUSED(Row) Q_UNUSED(Col) }
    virtual void CellHandClick(qint32 Row, qint32 Col, qint16& Shift) { Q_UNUSED(Row) Q_UNUSED(Col) Q_UNUSED(Shift) }
    virtual void CellClick(qint32 Row, qint32 Col, qint16& Shift) { Q_UNUSED(Row) Q_UNUSED(Col) Q_UNUSED(Shift) }
    virtual void ColumnClick(qint32 Col) { Q_UNUSED(Col) }
    virtual void ColumnSizeChanged(qint32 Col, qint32 MoveControl) { Q_UNUSED(Col) Q_UNUSED(MoveControl) }
    // All five arguments are references, so an override may rewrite Value1, Value2 and Col as well
    // as Swap and Ascending; the default touches none of them.
    virtual void CustomSort(bool& Ascending, qint32& Col, QString& Value1, QString& Value2, bool& Swap) {
        Q_UNUSED(Ascending) Q_UNUSED(Col) Q_UNUSED(Value1) Q_UNUSED(Value2) Q_UNUSED(Swap)
    }
    virtual void ColumnOrderChanged(qint32 ToCol, qint32 FromCol) { Q_UNUSED(ToCol) Q_UNUSED(FromCol) }
    virtual void RowCheckToggled(qint32 Row) { Q_UNUSED(Row) }
    virtual void RowCountChanged() {}
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    virtual void RowColChanged() {}
    virtual void Scroll() {}
    virtual void SelectionChanged() {}
    virtual void SortComplete() {}
    virtual void ThemeChanged() {}
    virtual void EditKeyPress(qint32 Col, qint16& KeyAscii) { Q_UNUSED(Col) Q_UNUSED(KeyAscii) }
    virtual void BeforeEdit(qint32 Row, qint32 Col, bool& Cancel) { Q_UNUSED(Row) Q_UNUSED(Col) Q_UNUSED(Cancel) }
    // Both vNewValue and Cancel are references, so an override can rewrite the new text as well as
    // cancel; the default leaves both as passed.
    virtual void AfterEdit(qint32 Row, qint32 Col, QString& vNewValue, bool& Cancel) {
        Q_UNUSED(Row) Q_UNUSED(Col) Q_UNUSED(vNewValue) Q_UNUSED(Cancel)
    }
    virtual void BeforeDelete(qint32 Row, bool& Cancel) { Q_UNUSED(Row) Q_UNUSED(Cancel) }
    virtual void AfterDelete() {}
    virtual void BeforeInsert(qint32 Row, bool& Cancel) { Q_UNUSED(Row) Q_UNUSED(Cancel) }
    virtual void AfterInsert(qint32 Row) { Q_UNUSED(Row) }
    virtual void RequestRowData(qint32 Row) { Q_UNUSED(Row) }
};

}
