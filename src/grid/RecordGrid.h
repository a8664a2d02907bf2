#pragma once

#include "grid/CellFormatPool.h"
#include "grid/GridProperties.h"
#include "grid/GridTables.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QVariant>

class QLabel;
class QLineEdit;

namespace grid {

class RecordGridEvents;

// The grid control: a table of rows and columns that a host form fills and
// reads through the members below, named as the host calls them. Rows are
// addressed by display row (as shown) and columns by column index, except
// where a member says it takes a display position.
//
// The grid paints into its own back buffer in one pass and shows that buffer;
// nothing is painted while Redraw is False, and Clear leaves Redraw False, so a
// host fills the grid and then sets Redraw to True.
//
// Every host builds its grid and then calls readProperties (with an empty store
// when it has stored nothing): that call does the run-time start-up (scroll
// bars, input handling, hand cursor) that a grid needs to work on a screen.
//
// The implementation is split by concern: RecordGridTables.cpp (rows, columns,
// counts), RecordGridValues.cpp (cell values, change marks, totals),
// RecordGridProperties.cpp (property setters), RecordGridRepaint.cpp (the
// repaint protocol and the seams the later painting and layout fill).
class RecordGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit RecordGrid(QWidget* parent = nullptr);
    ~RecordGrid() override;

    // The host's listener for the grid's events (not owned; may be null).
    void setEvents(RecordGridEvents* events) { events_ = events; }
    RecordGridEvents* events() const { return events_; }

    // ---- rows and columns
    qint32 AddColumn(const QString& Caption = QString(), float Width = 500, qint32 Alignment = 4,
                     qint32 DataType = 0, const QString& MyFrmt = QString(), const QString& InputFilter = QString(),
                     qint32 ImageAlignment = 4, bool WordWrap = false, qint32 Index = 0, bool bVisible = true,
                     bool bLocked = false);
    qint32 AddRow(const QString& vstrItem = QString(), qint32 vRow = -1, bool vbRowChecked = false,
                  bool vbMarkAsNew = false, bool vbRowLocked = false, bool vbRowVisible = true, qint32 vRowData = 0);
    qint32 AddItem(const QString& vstrItem = QString(), qint32 vRow = -1, bool vbRowChecked = false,
                   bool vbMarkAsNew = false, bool vbRowLocked = false, bool vbRowVisible = true, qint32 vRowData = 0);
    void Clear();
    void ClearAll();
    void RemoveRow(qint32 vRow = -1);
    void RemoveItem(qint32 vRow = -1);
    void DeleteSelected();
    qint32 Rows() const;
    qint32 ItemCount() const;
    qint32 Cols() const;
    bool RowAdded(qint32 vRow) const;
    bool RowChanged(qint32 vRow) const;

    // ---- cell values, change marks, totals
    QString CellText(qint32 vRow = -1, qint32 vCol = -1);
    void setCellText(qint32 vRow, qint32 vCol, const QString& vNewValue);
    QVariant CellValue(qint32 vRow = -1, qint32 vCol = -1);
    void setCellValue(qint32 vRow, qint32 vCol, const QVariant& vNewValue);
    QString CellTag(qint32 vRow = -1, qint32 vCol = -1);
    void setCellTag(qint32 vRow, qint32 vCol, const QString& vNewValue);
    bool CellChecked(qint32 vRow = -1, qint32 vCol = -1);
    void setCellChecked(qint32 vRow, qint32 vCol, bool vNewValue);
    qint16 CellProgressValue(qint32 vRow, qint32 vCol) const;
    void setCellProgressValue(qint32 vRow, qint32 vCol, qint32 vNewValue);
    bool CellWordWrap(qint32 vRow, qint32 vCol) const;
    void setCellWordWrap(qint32 vRow, qint32 vCol, bool vNewValue);
    bool CellChanged(qint32 vRow, qint32 vCol) const;
    bool CellsChanged() const;
    double rVal(const QString& vString) const;
    double TotalsCol(qint32 vCol) const;
    QString TotalsLineCaption(qint32 Index) const;
    void setTotalsLineCaption(qint32 Index, const QString& vNewValue);
    bool TotalsLineColAvg(qint32 Index) const;
    void setTotalsLineColAvg(qint32 Index, bool vNewValue);
    // The value the totals line shows for a column: its total, or its average
    // over the rows when the column's ColAvg is set.
    double TotalsLineValue(qint32 col) const;

    // ---- properties
    bool Redraw() const { return Redraw_; }
    void setRedraw(bool vNewValue);
    const GridProperties& properties() const { return p_; }
    qint32 BackColor() const { return p_.BackColor; }
    void setBackColor(qint32 vNewValue);
    qint32 ForeColor() const { return p_.ForeColor; }
    void setForeColor(qint32 vNewValue);
    GridFont Font() const { return p_.Font; }
    void setFont(const GridFont& vNewValue);
    bool AllowWordWrap() const { return p_.AllowWordWrap; }
    void setAllowWordWrap(bool vNewValue);
    qint32 CacheIncrement() const { return p_.CacheIncrement; }
    void setCacheIncrement(qint32 vNewValue);
    qint16 ColumnHeaderLines() const { return p_.ColumnHeaderLines; }
    void setColumnHeaderLines(qint32 vNewValue);
    bool ColumnHeaderSmall() const { return p_.ColumnHeaderSmall; }
    void setColumnHeaderSmall(bool vNewValue);
    qint32 MinRowHeight() const { return p_.MinRowHeight; }
    void setMinRowHeight(qint32 vNewValue);
    qint32 MultiSelect() const { return p_.MultiSelect; }
    void setMultiSelect(qint32 vNewValue);
    qint32 ScaleUnits() const { return p_.ScaleUnits; }
    qint32 ScrollBars() const { return p_.ScrollBars; }
    void setScrollBars(qint32 vNewValue);
    bool ShowRowNumbers() const { return p_.ShowRowNumbers; }
    void setShowRowNumbers(bool vNewValue);
    bool ShowRowNumbersVary() const { return p_.ShowRowNumbersVary; }
    void setShowRowNumbersVary(bool vNewValue);
    bool EditPending() const { return EditPending_; }

    // ---- current cell (moved by code; the keyboard and mouse move it the same way)
    qint32 Row() const { return CurrentRow; }

    // ---- repaint protocol
    void Refresh();

    // How often the layout, the scroll bars and the paint pass ran: for
    // checking that deferred work is done once.
    struct RepaintCounts {
        int layouts = 0;
        int scrollBarUpdates = 0;
        int passes = 0;
    };
    const RepaintCounts& repaintCounts() const { return counts_; }
    // The back buffer the last pass painted.
    const QImage& backBuffer() const { return buffer_; }

    // The tables, for the grid's own plain-code helpers and diagnostics.
    const GridTables& tables() const { return t_; }
    const CellFormatPool& formatPool() const { return pool_; }

signals:
    // A property changed and the host's stored copy is out of date.
    void propertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // tables
    bool FixRef(qint32& r, qint32& c) const;
    static bool IsValidCell(qint32 r, qint32 c) { return r >= 0 && c >= 0; }
    qint32 ColumnPosition(qint32 col) const { return t_.ColumnPosition(col); }
    void MarkCellChanged(qint32 displayRow, qint32 col, bool on);
    void storeCellText(qint32 displayRow, qint32 col, const QString& text, double newValue);

    // formats
    void ApplyCellFormat(qint32 storedRow, qint32 col, qint32 attribute, const QVariant& value);
    void FormatCells(qint32 RowFrom = 0, qint32 RowTo = -1, qint32 ColFrom = 0, qint32 ColTo = -1, qint32 Mode = 8,
                     const QString& vNewValue = QString(), qint32 vNewAlign = 4);
    CellFormatRecord defaultFormat() const;

    // current cell (filled out by the navigation code)
    bool SetCurrentCell(qint32 row, qint32 col, bool scroll, bool set);
    void RowColSet(qint32 lNewRow, qint32 lNewCol);

    // repaint protocol and layout
    void DrawGrid(bool paint, bool noFocus);
    void RefreshIfRedraw();
    void SetRedrawState(bool on);
    void CalcLayoutMetrics();
    void UpdateScrollBars();
    void CalcRowHeight(qint32 displayRow);
    void HorizontalPositionCheck();
    double VisibleWidth();
    void notify(const QString& name) { emit propertyChanged(name); }

    // raising events
    template <typename F>
    void raise(F&& call) {
        if (events_)
            call(*events_);
    }

    GridTables t_;
    CellFormatPool pool_;
    GridProperties p_;
    RecordGridEvents* events_ = nullptr;

    // repaint state
    bool Redraw_ = false;
    bool RedrawEffective = false;
    bool RepaintPending = false;
    bool ScrollBarsPending = false;
    bool Painting = false;
    RepaintCounts counts_;
    QImage buffer_;

    // layout
    qint32 DefaultRowHeight = 0;

    // current cell, hover, drags, sort and edit state
    qint32 CurrentRow = -1;
    qint32 CurrentCol = -1;
    qint32 MouseRowIndex = -1;
    qint32 PressedHeaderCol = -1;
    qint32 MouseDownRow = -1;
    qint32 HotHeaderCol = -1;
    qint32 SwapSourceCol = -1;
    qint32 DragSourceCol = -1;
    qint32 ResizeCol = -1;
    qint32 ResizeRow = -1;
    qint32 SortColumn1 = -1;
    qint32 SortColumn2 = -1;
    qint32 DragScrollDirection = 0;
    bool EditPending_ = false;

    // child controls
    QLineEdit* txtEdit = nullptr;
    QLabel* picToolTip = nullptr;
};

}
