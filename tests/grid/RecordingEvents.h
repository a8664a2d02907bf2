/*
 * Records each event the grid raises as one text entry in a public log, in the order raised, so
 * tests can compare what happened as strings. Each handler writes its name with its arguments in
 * parentheses, such as "CellClick(1,0,0)". Events without arguments are logged by bare name. Tests
 * read the log directly, empty it with take, or count exact entries with count. Two flags make
 * BeforeEdit and AfterEdit answer with cancel. Every other handler leaves its reference arguments
 * as received.
 */
#pragma once

#include "grid/RecordGridEvents.h"

#include <QStringList>

// Writes down every event the grid raises, with its arguments, in order.
class RecordingEvents : public grid::RecordGridEvents {
public:
    QStringList log;

    // Returns the log so far and empties it, so the next take or count sees only events raised
    // after this call.
    QStringList take() {
        QStringList out = log;
        log.clear();
        return out;
    }
    // Counts only entries equal to the whole string, arguments included, so
    // count("RequestRowData") finds no "RequestRowData(0)"; a prefix match needs log.filter
    // instead.
    int count(const QString& name) const { return int(log.count(name)); }

    void Click() override { log << "Click"; }
    void DblClick() override { log << "DblClick"; }
    void KeyDown(qint16& KeyCode, qint16& Shift) override { log << QString("KeyDown(%1,%2)").arg(KeyCode).arg(Shift); }
    void KeyPress(qint16& KeyAscii) override { log << QString("KeyPress(%1)").arg(KeyAscii); }
    void KeyUp(qint16& KeyCode, qint16& Shift) override { log << QString("KeyUp(%1,%2)").arg(KeyCode).arg(Shift); }
    void MouseDown(qint16& Button, qint16& Shift, float& X, float& Y) override { log << mouse("MouseDown", Button, Shift, X, Y); }
    void MouseMove(qint16& Button, qint16& Shift, float& X, float& Y) override { log << mouse("MouseMove", Button, Shift, X, Y); }
    void MouseUp(qint16& Button, qint16& Shift, float& X, float& Y) override { log << mouse("MouseUp", Button, Shift, X, Y); }
    void CellButtonClick(qint32 Row, qint32 Col) override { log << QString("CellButtonClick(%1,%2)").arg(Row).arg(Col); }
    void CellImageClick(qint32 Row, qint32 Col) override { log << QString("CellImageClick(%1,%2)").arg(Row).arg(Col); }
    void CellHandClick(qint32 Row, qint32 Col, qint16& Shift) override {
        log << QString("CellHandClick(%1,%2,%3)").arg(Row).arg(Col).arg(Shift);
    }
    void CellClick(qint32 Row, qint32 Col, qint16& Shift) override {
        log << QString("CellClick(%1,%2,%3)").arg(Row).arg(Col).arg(Shift);
    }
    void ColumnClick(qint32 Col) override { log << QString("ColumnClick(%1)").arg(Col); }
    void ColumnSizeChanged(qint32 Col, qint32 MoveControl) override {
        log << QString("ColumnSizeChanged(%1,%2)").arg(Col).arg(MoveControl);
    }
    void CustomSort(bool& Ascending, qint32& Col, QString& Value1, QString& Value2, bool& Swap) override {
        // The two-string arg fills %3 and %4 with Value1 and Value2 in one call; Swap is left as
        // passed in.
        log << QString("CustomSort(%1,%2,%3,%4)").arg(Ascending).arg(Col).arg(Value1, Value2);
        Q_UNUSED(Swap)
    }
    void ColumnOrderChanged(qint32 ToCol, qint32 FromCol) override {
        log << QString("ColumnOrderChanged(%1,%2)").arg(ToCol).arg(FromCol);
    }
    void RowCheckToggled(qint32 Row) override { log << QString("RowCheckToggled(%1)").arg(Row); }
    void RowCountChanged() override { log << "RowCountChanged"; }
    void MouseEnter() override { log << "MouseEnter"; }
    void MouseLeave() override { log << "MouseLeave"; }
    void RowColChanged() override { log << "RowColChanged"; }
    void Scroll() override { log << "Scroll"; }
    void SelectionChanged() override { log << "SelectionChanged"; }
    void SortComplete() override { log << "SortComplete"; }
    void ThemeChanged() override { log << "ThemeChanged"; }
    void EditKeyPress(qint32 Col, qint16& KeyAscii) override { log << QString("EditKeyPress(%1,%2)").arg(Col).arg(KeyAscii); }
    void BeforeEdit(qint32 Row, qint32 Col, bool& Cancel) override {
        log << QString("BeforeEdit(%1,%2)").arg(Row).arg(Col);
        // Copied into Cancel on every call, so a test sets the flag before the event, and the log
        // entry is written either way.
        Cancel = cancelBeforeEdit;
    }
    void AfterEdit(qint32 Row, qint32 Col, QString& vNewValue, bool& Cancel) override {
        log << QString("AfterEdit(%1,%2,%3)").arg(Row).arg(Col).arg(vNewValue);
        Cancel = cancelAfterEdit;
    }
    void BeforeDelete(qint32 Row, bool& Cancel) override { log << QString("BeforeDelete(%1)").arg(Row); Q_UNUSED(Cancel) }
    void AfterDelete() override { log << "AfterDelete"; }
    void BeforeInsert(qint32 Row, bool& Cancel) override { log << QString("BeforeInsert(%1)").arg(Row); Q_UNUSED(Cancel) }
    void AfterInsert(qint32 Row) override { log << QString("AfterInsert(%1)").arg(Row); }
    void RequestRowData(qint32 Row) override { log << QString("RequestRowData(%1)").arg(Row); }

    bool cancelBeforeEdit = false;
    bool cancelAfterEdit = false;

private:
    // Floats go through QString::arg's default formatting, so an X of 12.0 logs as "12" and 12.5
    // as "12.5".
    static QString mouse(const char* name, qint16 b, qint16 s, float x, float y) {
        return QString("%1(%2,%3,%4,%5)").arg(name).arg(b).arg(s).arg(x).arg(y);
    }
};
