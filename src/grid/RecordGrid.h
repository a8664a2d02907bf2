#pragma once

#include "grid/CellFormatPool.h"
#include "grid/GridProperties.h"
#include "grid/GridTables.h"
#include "grid/ImageList.h"
#include "grid/PropertyStore.h"
#include "grid/ScrollBarModel.h"

#include "platform/system/AppError.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QVariant>

#include <functional>

class QLabel;
class QTimer;
class QLineEdit;
class QKeyEvent;
class QWheelEvent;
class QFont;
// drags, drops and tooltips
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QIODevice;

namespace grid {

class RecordGridEvents;
struct PaintContext;
struct WinRect;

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

    // ---- life: the host's notifications
    // A new instance with no stored properties (placed in a designer).
    void initProperties();
    // Loads stored properties; `userMode` is True at run time, when the grid
    // also starts its input handling, scroll bars and hand cursor.
    void readProperties(const PropertyStore& store, bool userMode = true);
    void writeProperties(PropertyStore& store) const;
    // What the user's locale knows for a locale-information number, else "".
    QString GetInfo(qint32 lInfo) const;

    // ---- appearance properties
    bool AlphaBlendSelection() const { return p_.AlphaBlendSelection; }
    void setAlphaBlendSelection(bool vNewValue);
    qint32 Appearance() const { return WindowAppearance; }
    void setAppearance(qint32 udtValue);
    bool ApplySelectionToImages() const { return p_.ApplySelectionToImages; }
    void setApplySelectionToImages(bool vNewValue);
    qint32 BackColor() const { return p_.BackColor; }
    void setBackColor(qint32 vNewValue);
    qint32 BackColorBkg() const { return p_.BackColorBkg; }
    void setBackColorBkg(qint32 vNewValue);
    qint32 BackColorEdit() const { return p_.BackColorEdit; }
    void setBackColorEdit(qint32 vNewValue);
    qint32 BackColorEvenRows() const { return p_.BackColorEvenRows; }
    void setBackColorEvenRows(qint32 vNewValue);
    bool BackColorEvenRowsEnabled() const { return p_.BackColorEvenRowsEnabled; }
    void setBackColorEvenRowsEnabled(bool vNewValue);
    qint32 BackColorSel() const { return p_.BackColorSel; }
    void setBackColorSel(qint32 vNewValue);
    qint32 BorderStyle() const { return p_.BorderStyle; }
    void setBorderStyle(qint32 vNewValue);
    QString Caption() const { return p_.Caption; }
    void setCaption(const QString& vNewValue);
    qint32 CaptionAlignment() const { return p_.CaptionAlignment; }
    void setCaptionAlignment(qint32 vNewValue);
    qint32 CellProgressBarColor() const { return p_.CellProgressBarColor; }
    void setCellProgressBarColor(qint32 vNewValue);
    bool CenterRowImage() const { return p_.CenterRowImage; }
    void setCenterRowImage(bool vNewValue);
    bool DisplayEllipsis() const { return p_.DisplayEllipsis; }
    void setDisplayEllipsis(bool vNewValue);
    QVariant ExpandRowImage() const;
    void setExpandRowImage(const QVariant& vNewValue);
    qint32 FocusRectColor() const { return p_.FocusRectColor; }
    void setFocusRectColor(qint32 vNewValue);
    bool FocusRectHide() const { return p_.FocusRectHide; }
    void setFocusRectHide(bool vNewValue);
    qint32 FocusRectMode() const { return p_.FocusRectMode; }
    void setFocusRectMode(qint32 vNewValue);
    qint32 FocusRectStyle() const { return p_.FocusRectStyle; }
    void setFocusRectStyle(qint32 vNewValue);
    bool FocusRowHighlight() const { return p_.FocusRowHighlight; }
    void setFocusRowHighlight(bool vNewValue);
    bool FocusRowHighlightKeepTextForecolor() const { return p_.FocusRowHighlightKeepTextForecolor; }
    void setFocusRowHighlightKeepTextForecolor(bool vNewValue);
    qint32 FocusRowHighlightStyle() const { return p_.FocusRowHighlightStyle; }
    void setFocusRowHighlightStyle(qint32 vNewValue);
    GridFont Font() const { return p_.Font; }
    void setFont(const GridFont& vNewValue);
    GridFont FontHeader() const { return p_.FontHeader; }
    void setFontHeader(const GridFont& vNewValue);
    qint32 ForeColor() const { return p_.ForeColor; }
    void setForeColor(qint32 vNewValue);
    qint32 ForeColorEdit() const { return p_.ForeColorEdit; }
    void setForeColorEdit(qint32 vNewValue);
    qint32 ForeColorHdr() const { return p_.ForeColorHdr; }
    void setForeColorHdr(qint32 vNewValue);
    qint32 ForeColorSel() const { return p_.ForeColorSel; }
    void setForeColorSel(qint32 vNewValue);
    qint32 GridColor() const { return p_.GridColor; }
    void setGridColor(qint32 vNewValue);
    qint32 GridLines() const { return p_.GridLines; }
    void setGridLines(qint32 vNewValue);
    qint32 GridLineWidth() const { return p_.GridLineWidth; }
    void setGridLineWidth(qint32 vNewValue);
    std::shared_ptr<grid::ImageList> ImageList() const { return ImageList_; }
    void setImageList(const std::shared_ptr<grid::ImageList>& vNewValue);
    bool ShowRowNumbers() const { return p_.ShowRowNumbers; }
    void setShowRowNumbers(bool vNewValue);
    bool ShowRowNumbersVary() const { return p_.ShowRowNumbersVary; }
    void setShowRowNumbersVary(bool vNewValue);
    qint32 ThemeColor() const { return p_.ThemeColor; }
    void setThemeColor(qint32 vData);
    qint32 ThemeCustomColorFrom() const { return p_.ThemeCustomColorFrom; }
    void setThemeCustomColorFrom(qint32 new_ColorFrom);
    qint32 ThemeCustomColorTo() const { return p_.ThemeCustomColorTo; }
    void setThemeCustomColorTo(qint32 new_ColorTo);
    qint32 ThemeStyle() const { return p_.ThemeStyle; }
    void setThemeStyle(qint32 vNewValue);
    bool TotalsLineShow() const { return p_.TotalsLineShow; }
    void setTotalsLineShow(bool vNewValue);

    // ---- behaviour and layout properties
    bool AllowColumnDrag() const { return p_.AllowColumnDrag; }
    void setAllowColumnDrag(bool vNewValue);
    bool AllowColumnHover() const { return p_.AllowColumnHover; }
    void setAllowColumnHover(bool vNewValue);
    bool AllowColumnResizing() const { return p_.AllowColumnResizing; }
    void setAllowColumnResizing(bool vNewValue);
    bool AllowColumnSort() const { return p_.AllowColumnSort; }
    void setAllowColumnSort(bool vNewValue);
    bool AllowColumnSwap() const { return p_.AllowColumnSwap; }
    void setAllowColumnSwap(bool vNewValue);
    bool AllowDelete() const { return p_.AllowDelete; }
    void setAllowDelete(bool vNewValue);
    bool AllowEdit() const { return p_.AllowEdit; }
    void setAllowEdit(bool vNewValue);
    bool AllowInsert() const { return p_.AllowInsert; }
    void setAllowInsert(bool vNewValue);
    bool AllowRowResizing() const { return p_.AllowRowResizing; }
    void setAllowRowResizing(bool vNewValue);
    bool AllowWordWrap() const { return p_.AllowWordWrap; }
    void setAllowWordWrap(bool vNewValue);
    bool AutoToolTips() const { return p_.AutoToolTips; }
    void setAutoToolTips(bool vNewValue);
    qint32 CacheIncrement() const { return p_.CacheIncrement; }
    void setCacheIncrement(qint32 vNewValue);
    qint16 ColumnHeaderLines() const { return p_.ColumnHeaderLines; }
    void setColumnHeaderLines(qint32 vNewValue);
    bool ColumnHeaders() const { return p_.ColumnHeaders; }
    void setColumnHeaders(bool vNewValue);
    bool ColumnHeaderSmall() const { return p_.ColumnHeaderSmall; }
    void setColumnHeaderSmall(bool vNewValue);
    qint32 EditMove() const { return p_.EditMove; }
    void setEditMove(qint32 vNewValue);
    bool EditPending() const { return EditPending_; }
    qint32 EditTrigger() const { return p_.EditTrigger; }
    void setEditTrigger(qint32 vNewValue);
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool vNewValue);
    qint32 FreezeAtCol() const { return p_.FreezeAtCol; }
    void setFreezeAtCol(qint32 vNewValue);
    // The native window the grid is drawn in, for its host; the grid never
    // asks for a native window of its own. 0 while none has been made.
    qint64 hWnd() const { return qint64(effectiveWinId()); }
    qint32 MaxLineCount() const { return p_.MaxLineCount; }
    void setMaxLineCount(qint32 vNewValue);
    qint32 MinRowHeight() const { return p_.MinRowHeight; }
    void setMinRowHeight(qint32 vNewValue);
    qint32 MinVerticalOffset() const { return p_.MinVerticalOffset; }
    void setMinVerticalOffset(qint32 vNewValue);
    qint32 MultiSelect() const { return p_.MultiSelect; }
    void setMultiSelect(qint32 vNewValue);
    bool Redraw() const { return Redraw_; }
    void setRedraw(bool vNewValue);
    bool RowCheckBoxes() const { return p_.RowCheckBoxes; }
    void setRowCheckBoxes(bool vNewValue);
    qint32 ScaleUnits() const { return p_.ScaleUnits; }
    void setScaleUnits(qint32 vNewValue);
    qint32 ScrollBars() const { return p_.ScrollBars; }
    void setScrollBars(qint32 vNewValue);
    qint32 ScrollBarStyle() const { return p_.ScrollBarStyle; }
    void setScrollBarStyle(qint32 vNewValue);
    bool ScrollTrack() const { return p_.ScrollTrack; }
    void setScrollTrack(bool vNewValue);
    qint32 SearchColumn() const { return p_.SearchColumn; }
    void setSearchColumn(qint32 vNewValue);

    const GridProperties& properties() const { return p_; }

    // ---- layout metrics and fitting
    // The room the rows have, in twips (the scroll bars brought up to date
    // first while Redraw is off).
    qint32 VisibleHeight();
    qint32 VisibleWidth();
    qint32 RowFirstVisible() const { return FirstVisibleRow; }
    qint32 RowLastVisible() const { return LastVisibleRow; }
    void ColForceFit();
    void ColWidthAutoSize(qint32 vCol = -1);
    // The computed geometry, in pixels.
    struct LayoutMetrics {
        qint32 TextFlags = 0;
        qint32 CheckBoxSize = 0;
        bool HasImageList = false;
        qint32 ImageHeight = 0;
        qint32 ImageWidth = 0;
        qint32 RowImageX = 0;
        qint32 RowTextX = 0;
        qint32 HeaderHeight = 0;
        qint32 HeaderTextHeight = 0;
        qint32 CaptionHeight = 0;
    };
    const LayoutMetrics& layoutMetrics() const { return lm_; }
    qint32 defaultRowHeight() const { return DefaultRowHeight; }
    // The y of a display row's top (-1 above the first row shown); first -1
    // takes the vertical scroll position.
    qint32 RowTop(qint32 row, qint32 first = -1) const;
    struct ColumnSpan {
        qint32 Left = 0;
        qint32 Right = 0;
    };
    // The x range of a display position; a column scrolled out gets Left
    // RowNumberWidth - 1 and Right unchanged.
    void ColumnLeft(qint32 col, ColumnSpan& rect) const;
    qint32 VisibleRowCapacity() const;

    // ---- colours
    QString ThemeColorName() const { return ThemeColorName_; }

    // Scrolls a drag-selection held above (1) or below (2) the rows, a row
    // every 25 ms, until the direction changes (a release, a move back, Clear,
    // a press or the end of the grid stop it).
    void AutoScrollDrag(qint32 direction);
    qint32 dragScrollDirection() const { return DragScrollDirection; }
    void stopDragScroll() { DragScrollDirection = 0; }
    QTimer* autoScrollTimer() const { return AutoScrollTimer; }

    // The page of a scroll bar (0 horizontal, 1 vertical).
    qint32 SBLargeChange(qint32 eBar) const { return scrollModel(eBar).nPage; }
    void setSBLargeChange(qint32 eBar, qint32 iLargeChange) { SBLargeChange(eBar, iLargeChange); }

    // ---- column attributes (column indexes)
    qint32 ColAlignment(qint32 vCol) const;
    void setColAlignment(qint32 vCol, qint32 vNewValue);
    QString ColFormat(qint32 vCol) const;
    void setColFormat(qint32 vCol, const QString& vNewValue);
    QString ColHeading(qint32 vCol) const;
    void setColHeading(qint32 vCol, const QString& vNewValue);
    qint32 ColImageAlignment(qint32 vCol) const;
    void setColImageAlignment(qint32 vCol, qint32 vNewValue);
    QString ColInputFilter(qint32 vCol) const;
    void setColInputFilter(qint32 vCol, const QString& vNewValue);
    bool ColLocked(qint32 vCol) const;
    void setColLocked(qint32 vCol, bool vNewValue);
    QString ColTag(qint32 vCol) const;
    void setColTag(qint32 vCol, const QString& vNewValue);
    qint32 ColType(qint32 vCol) const;
    void setColType(qint32 vCol, qint32 vNewValue);
    bool ColVisible(qint32 vCol) const;
    void setColVisible(qint32 vCol, bool vNewValue);
    float ColWidth(qint32 vCol) const;
    void setColWidth(qint32 vCol, float vNewValue);
    bool ColWordWrap(qint32 vCol) const;
    void setColWordWrap(qint32 vCol, bool vNewValue);

    // ---- row attributes (display rows; -1 the current row)
    void setRowBackColor(qint32 vRow, qint32 vNewValue);
    void setRowForeColor(qint32 vRow, qint32 vNewValue);
    void setRowFontBold(qint32 vRow, bool vNewValue);
    bool RowChecked(qint32 vRow = -1) const;
    void setRowChecked(qint32 vRow, bool vNewValue);
    bool RowSelected(qint32 vRow = -1) const;
    void setRowSelected(qint32 vRow, bool vNewValue);
    bool RowLocked(qint32 vRow = -1) const;
    void setRowLocked(qint32 vRow, bool vNewValue);
    qint32 RowData(qint32 vRow = -1) const;
    void setRowData(qint32 vRow, qint32 vNewValue);
    QString RowTag(qint32 vRow = -1) const;
    void setRowTag(qint32 vRow, const QString& vNewValue);
    bool RowGroupHeader(qint32 vRow = -1) const;
    void setRowGroupHeader(qint32 vRow, bool vNewValue);
    bool RowVisible(qint32 vRow = -1) const;
    void setRowVisible(qint32 vRow, bool vNewValue);
    float RowHeight(qint32 vRow = -1) const;
    void setRowHeight(qint32 vRow, float vNewValue);
    QVariant RowImage(qint32 vRow = -1) const;
    void setRowImage(qint32 vRow, const QVariant& vNewValue);

    // ---- cell formats (getters: display row and display position, except the
    // three font styles, which read a column index; setters: FixRef rules)
    qint32 CellAlignment(qint32 vRow, qint32 vCol) const;
    void setCellAlignment(qint32 vRow, qint32 vCol, qint32 vNewValue);
    qint32 CellBackColor(qint32 vRow, qint32 vCol) const;
    void setCellBackColor(qint32 vRow, qint32 vCol, qint32 vNewValue);
    qint32 CellForeColor(qint32 vRow, qint32 vCol) const;
    void setCellForeColor(qint32 vRow, qint32 vCol, qint32 vNewValue);
    QString CellFontName(qint32 vRow, qint32 vCol) const;
    void setCellFontName(qint32 vRow, qint32 vCol, const QString& vNewValue);
    bool CellHandPointer(qint32 vRow, qint32 vCol) const;
    void setCellHandPointer(qint32 vRow, qint32 vCol, bool vNewValue);
    QVariant CellImage(qint32 vRow, qint32 vCol) const;
    void setCellImage(qint32 vRow, qint32 vCol, const QVariant& vNewValue);
    bool CellFontBold(qint32 vRow, qint32 vCol) const;
    void setCellFontBold(qint32 vRow, qint32 vCol, bool vNewValue);
    bool CellFontItalic(qint32 vRow, qint32 vCol) const;
    void setCellFontItalic(qint32 vRow, qint32 vCol, bool vNewValue);
    bool CellFontUnderline(qint32 vRow, qint32 vCol) const;
    void setCellFontUnderline(qint32 vRow, qint32 vCol, bool vNewValue);
    void CellPicture(const std::shared_ptr<const QPixmap>& vNewValue, qint32 vRow = -1, qint32 vCol = -1);
    std::shared_ptr<const QPixmap> CellPictureGet(qint32 vRow = -1, qint32 vCol = -1) const;
    void FormatCells(qint32 RowFrom = 0, qint32 RowTo = -1, qint32 ColFrom = 0, qint32 ColTo = -1, qint32 Mode = 8,
                     const QString& vNewValue = QString(), qint32 vNewAlign = 4);
    void FormatCellsAlignment(qint32 RowFrom = 0, qint32 RowTo = -1, qint32 ColFrom = 0, qint32 ColTo = -1,
                              qint32 vAlignment = 4);

    // ---- in-place editing
    // Column index vCol edits in Ctrl (a control of the form; null gives the
    // column back to the grid's text box); MoveControl: 1 height, 2 width,
    // 4 left, 8 top are taken from the cell.
    void BindControl(qint32 vCol, QWidget* Ctrl, qint32 MoveControl = 15);
    // Makes the cell current and opens the editor there, even when AllowEdit is off.
    void ForceCellEdit(qint32 lNewRow = -1, qint32 lNewCol = -1, bool bBlankCell = false);
    // Commits an open edit (True also when none is open); False when the
    // form's AfterEdit refused it, and the editor then stays open.
    bool UpdateCell(bool bAllowMove = false);
    // Writes a text into a cell (display row, column index) as the user's own
    // edit: refused (False) on a locked row or column, by BeforeEdit or by
    // AfterEdit; otherwise the total, the text and the change marks follow,
    // as after a commit. An open edit is committed first.
    bool CommitCellText(qint32 vRow, qint32 vCol, const QString& vNewValue);
    qint32 EditRow() const { return EditRow_; }
    // The display position of the cell being edited (or edited last).
    qint32 EditCol() const { return EditCol_; }

    // ---- mouse
    qint32 MouseCol() const;
    qint32 MouseRow() const { return MouseRowIndex; }
    // The display position under an x, and the display row under a y (-1 for none).
    qint32 ColumnAtX(float x) const;
    qint32 RowAtY(float y) const;

    // ---- mouse drags, drops and cell tooltips
    // A drop of plain text on the cell under (X, Y), taken as an edit of that cell.
    void OLEDragDrop(const QMimeData* Data, qint32& Effect, qint16& Button, qint16& Shift, float& X, float& Y);
    // The hover wait before a tooltip (single-shot), and the tooltip window.
    QTimer* toolTipTimer() const { return HoverTimer; }
    QLabel* toolTipWindow() const;
protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
private:
    void MouseMove(qint16& Button, qint16& Shift, float& X, float& Y);
    qint32 MousePointer() const;
    void setMousePointer(qint32 pointer);
    qint32 BorderScan(float X, float Y);
    void DragSelect(qint16 Shift, float Y);
    void HeaderDrag(float X);
    void ReleaseOverCell(float X, float Y);
    void HeaderClickSort(qint32 c, qint16 Shift);
    void ToolTipHoverWait(qint32 row, qint32 col);
    void HoverWaitEnded();
    void CancelHoverWait();
    void ShowCellToolTip(qint32 row, qint32 col);
    void hideToolTip();
    qint32 ResizeStartX = 0;
    qint32 ResizeStartY = 0;
    bool MouseMoveBusy = false;
    bool HoverWaitActive = false;
    bool HoverCancel = false;
    QTimer* HoverTimer = nullptr;
public:

    // The key code the keyboard handling stored last.
    qint32 lastKeyCode() const { return LastKeyCode; }

    // ---- find and filter
    qint32 FindItem(const QString& SearchText, qint32 SearchColumn = -1, qint32 SearchMode = 0, bool MatchCase = false,
                    qint32 StartingRow = 0);
    void FilterOn(const QString& FilterText, qint32 SearchColumn, qint32 SearchMode = 0, bool MatchCase = false,
                  qint32 StartingRow = 0);
    void FilterOff(qint32 StartingRow = 0);

    // ---- CSV export and saved column layouts (RecordGridExport.cpp, RecordGridColumnLayouts.cpp)
    // Writes the grid as "<strGridName>.csv" on the user's desktop and offers to open it.
    void ExportGrid(const QString& strGridName, bool vbVisibleColsOnly = true, bool vbVisibleRowsOnly = false,
                    bool vbBooleanAsText = true);
    // Column order and widths in the per-user settings store, section UniqueGridName.
    void ColOrderSave(const QString& UniqueGridName);
    void ColOrderLoad(const QString& UniqueGridName);
    void ColOrderRestore(const QString& UniqueGridName = QString());
    void ColWidthsSave(const QString& UniqueGridName);
    void ColWidthsLoad(const QString& UniqueGridName);

    // ---- current cell and selection (moved by code as the keyboard and mouse move them)
    qint32 Row() const { return CurrentRow; }
    void setRow(qint32 vRow);
    qint32 Col() const;
    void setCol(qint32 vCol);
    void RowColSet(qint32 lNewRow = -1, qint32 lNewCol = -1);
    qint32 CheckedCount() const;
    qint32 SelectedCount() const;
    void SelectedClearAll();

    // ---- sorting (columns are column indexes; -1 takes the stored sort column,
    // a sort type of -1 advances the primary's state 0 -> 2 -> 1 -> 0)
    void Sort(qint32 vCol1 = -1, qint32 vCol1SortType = -1, qint32 vCol2 = -1, qint32 vCol2SortType = -1);
    // The primary and secondary sort columns as column indexes, -1 for none.
    qint32 sortColumn1() const { return SortColumn1; }
    qint32 sortColumn2() const { return SortColumn2; }
    // A column's sort state: 0 not sorted, 2 ascending, 1 descending.
    qint32 ColSortState(qint32 vCol) const;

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
    // Sees every text the grid draws, with its rectangle and flags: for checking
    // what a pass showed without reading pixels of text.
    using TextSink = std::function<void(const QString& text, const QRect& rect, qint32 flags)>;
    void setTextSink(TextSink sink) { textSink_ = std::move(sink); }

    // The tables, for the grid's own plain-code helpers and diagnostics.
    const GridTables& tables() const { return t_; }
    const CellFormatPool& formatPool() const { return pool_; }

signals:
    // A property changed and the host's stored copy is out of date.
    void propertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // focus, wheel, scroll bars, mouse entering and leaving, style
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Every event of the grid's own window runs through the guard below.
    bool event(QEvent* event) override;

private:
    // Runs one entry from the event loop (an event, a timer, a scroll-bar or
    // editor signal). No error may leave it: a host's misuse must not end the
    // program. An error nobody expected is shown once in the standard error box,
    // and the grid's transient state is put back so that it stays usable.
    template <typename F>
    bool guarded(F&& body) noexcept {
        ++GuardDepth;
        bool ok = true;
        try {
            body();
        } catch (...) {
            ok = false;
            afterUnexpectedError(err::caught());
        }
        --GuardDepth;
        return ok;
    }
    void afterUnexpectedError(const AppError& error) noexcept;
    qint32 GuardDepth = 0;
    bool ReportingError = false;

    // focus, wheel, scroll bars, mouse entering and leaving, style (hooked up
    // once by a run-time readProperties)
    void HookWindow();
    bool sc_Subclass();
    void SubclassRemoveAll();
    void SubclassErrorBox(const QString& sRoutine, const QString& sMsg);
    void GridWndProc(QEvent* event);
    void wheelTurned(const QWheelEvent& event);
    void mouseMoved();
    void mouseLeft();
    void themeChanged();
    void scrollAction(qint32 bar, int action, qint32 trackPos, qint32 rowsPerLine = 1);
    void scrollEnded();
    bool MouseInside = false;
    std::vector<QMetaObject::Connection> ScrollActionLinks;
    qint32 WheelDelta = 0;
    // The application's style when last seen: only its replacement is a change of theme.
    QPointer<QObject> SystemStyle;

    // mouse
    qint32 PageUpTopRow(qint32 n) const;
    bool IsHandCursor() const;
    void SetHandCursor(bool on);
    void MouseDown(qint16& Button, qint16& Shift, float& X, float& Y);
    void MouseUp(qint16& Button, qint16& Shift, float& X, float& Y);
    void Click();
    void DblClick();
    void clickCellCheckBox(qint32 row, qint32 col);
    // keyboard
    void KeyDown(qint16& KeyCode, qint16& Shift);
    // Where a key moves the current cell to, and how it ends.
    struct KeyMove {
        qint32 row = -1;
        qint32 col = -1;
        bool clearSelection = true;
        bool repaint = false;
    };
    void finishKeyMove(KeyMove& move);
    void editingKey(qint16& KeyCode, KeyMove& move);
    void spaceKey(qint16& KeyCode, KeyMove& move);
    void insertKey(qint16& KeyCode, KeyMove& move);
    void deleteKey(qint16& KeyCode, KeyMove& move);
    bool clearCurrentCell();
    void clipboardKey(qint16& KeyCode, qint16 Shift, KeyMove& move);
    void navigationKey(qint16& KeyCode, qint16 Shift, KeyMove& move);
    void homeEndKey(qint16& KeyCode, qint16 Shift, KeyMove& move);
    void KeyPress(qint16& KeyAscii);
    void KeyUp(qint16& KeyCode, qint16& Shift);
    // in-place editing
    bool CanEdit() const;
    bool TryStartEdit(bool move);
    void StartCellEdit(qint32 row, qint32 col);
    void PositionEditor();
    void fillTextBox(qint32 col);
    void prepareBoundControl(QWidget* ctrl, qint32 col);
    void placeBoundControl(QWidget* ctrl, qint16 moveBits, qint32 L, qint32 T, qint32 W, qint32 H);
    void applyEditLook(QWidget* editor, qint32 col);
    // Gives an editor's font the size of the grid's font.
    void takeGridFontSize(QFont& font) const;
    void writeEditedText(qint32 displayRow, qint32 col, QString text);
    void CancelEdit();
    void hideEditor(QWidget* editor);
    qint32 editSelStart() const;
    void txtEdit_KeyPress(qint16& KeyAscii);
    void txtEdit_DblClick();
    void editorKeyPress(QKeyEvent* event);
    void typedIntoNewEdit(qint16& KeyAscii);
    // export
    static QString GetDesktopPath();
    static void OpenFileWithShell(const QString& path);
    void writeCsv(QIODevice& out, bool visibleColsOnly, bool visibleRowsOnly, bool booleanAsText) const;

    // life
    GridFont AmbientFont() const;
    void applyFrame();
    void applyWindowBackColor(qint32 color);
    void UserControl_Resize();

    // colours and headers (filled by the theme and header code)
    void ApplyThemeColors();
    void DrawCaptionBar();
    qint32 UpdateHotHeader(bool SingleLine);
    void DrawColumnHeader(qint32 i, qint32 state, bool SingleLine, bool RowNumberCell);
    bool DrawThemePart(const QString& className, qint32 part, qint32 state, const WinRect& rect, bool CloseAfter);
    void DrawHeaderButton(PaintContext& pc, WinRect rect, qint32 state);
    void paintHeaderBackground(PaintContext& pc, const WinRect& rect, qint32 state, bool captionBar);
    // Runs a painting step on the pass's surface, or on the back buffer between passes.
    void withSurface(const std::function<void(PaintContext&)>& paint);
    PaintContext newPaintContext(QPainter& painter) const;

    // scroll bars (filled by the scroll-bar code)
    void AttachScrollBars();
    void ReleaseScrollBars();
    void ApplyScrollBarStyle(qint32 style);
    void ShowScrollBarEx(qint32 bar, bool show);
    void SBLargeChange(qint32 bar, qint32 value);
    void SetScrollBarRange(qint32 bar, qint32 maximum);
    qint32 GetScrollBarPos(qint32 bar) const;
    void SetScrollBarPos(qint32 bar, qint32 pos);
    bool IsScrollBarShown(qint32 bar) const { return bar == 0 ? HorzScrollBarShown : VertScrollBarShown; }
    ScrollBarModel& scrollModel(qint32 bar) { return bar == 0 ? HorzBar : VertBar; }
    const ScrollBarModel& scrollModel(qint32 bar) const { return bar == 0 ? HorzBar : VertBar; }
    void syncScrollBar(qint32 bar);
    void resetVerticalPosition();

    // tables
    bool FixRef(qint32& r, qint32& c) const;
    static bool IsValidCell(qint32 r, qint32 c) { return r >= 0 && c >= 0; }
    qint32 ColumnPosition(qint32 col) const { return t_.ColumnPosition(col); }
    void MarkCellChanged(qint32 displayRow, qint32 col, bool on);
    void storeCellText(qint32 displayRow, qint32 col, const QString& text, double newValue);
    void setCellCheck(qint32 displayRow, qint32 col, bool checked);

    // formats
    void ApplyCellFormat(qint32 storedRow, qint32 col, qint32 attribute, const QVariant& value);
    CellFormatRecord defaultFormat() const;
    const CellFormatRecord cellLook(qint32 vRow, qint32 position) const;
    void setPoolAttribute(qint32 vRow, qint32 vCol, qint32 attribute, const QVariant& value);
    void setCellStyle(qint32 vRow, qint32 vCol, qint32 flag, bool on);
    // An image number from a number or an image list key; 0 when it is neither.
    qint32 imageNumber(const QVariant& value, bool keyAsNegative) const;

    // current cell and selection
    bool SetCurrentCell(qint32 row, qint32 col, bool scroll, bool set);
    // RowColSet with a display position, for callers that count columns as shown.
    void RowColSetAt(qint32 lNewRow, qint32 position);
    bool SelectRange(bool select, qint32& first, qint32& last);
    qint32 StepRowDown(qint32 n, qint32 flags) const;
    qint32 StepRowUp(qint32 n, qint32 flags) const;
    qint32 NextUnlockedRow(bool up) const;
    void currentAfterRemoval(qint32 vRow);
    qint32 NextVisibleCol(bool fromFirst);
    qint32 PrevVisibleCol(bool fromLast);
    void scrollIntoView(qint32 row, qint32 col);

    // layout
    qint32 CalcHeaderHeight(const QFont& surfaceFont) const;
    bool ColumnClipTest(qint32 c) const { return c == 0 && lm_.RowTextX > 3; }
    void AutoSizeColumn(qint32 c);
    double twipsToScaleUnits(double twips) const;
    const QFont& cellFont() const;
    const QFont& headerFont() const;

    // colours
    void DetectThemeColor();
    void GetThemeName();
    qint32 ScrollMin(qint32 bar) const { return scrollModel(bar).nMin; }
    qint32 ScrollMax(qint32 bar) const { return scrollModel(bar).nMax; }
    void SetScrollExtent(qint32 bar, qint32 v);
    void InitScrollBars() { UseStandardScrollBars = true; }
    void autoScrollStep();
    void scrollBarMoved(qint32 bar, int value);

    // repaint protocol and layout
    void DrawGrid(bool paint, bool noFocus);
    void RefreshIfRedraw();
    void SetRedrawState(bool on);
    void CalcLayoutMetrics();
    void UpdateScrollBars();
    void CalcRowHeight(qint32 displayRow);
    void HorizontalPositionCheck();
    void notify(const QString& name) { emit propertyChanged(name); }
    void repaintGrid() { DrawGrid(RedrawEffective, false); }

    // the paint pass
    void paintPass(bool noFocus);
    void paintRows(PaintContext& pc, qint32 E, qint32& last, qint32& y);
    void paintCell(PaintContext& pc, qint32 row, qint32 pos, qint32 x, qint32 y, bool selected);
    void paintCheckBox(PaintContext& pc, const WinRect& rect, bool checked);
    void paintRowNumber(PaintContext& pc, qint32 row, qint32 y, qint32 h);
    void paintTotalsLine(PaintContext& pc, qint32 y);
    void paintFocusRect(PaintContext& pc);
    void paintHeaderItem(PaintContext& pc, const WinRect& rect, qint32 state);
    qint32 layoutColumns(qint32 H);
    qint32 DrawTextAuto(PaintContext& pc, const QString& text, WinRect& rect, qint32 flags);
    void CellPartRect(qint32 row, qint32 col, qint32 top, WinRect& rect, qint32 part) const;

    // steps of the paint pass, the tooltip, loading and the mouse handlers
    struct CellPaint;
    qint32 passHorizontalStart();
    void clearSurface();
    void paintCaptionAndHeaders(PaintContext& pc);
    void endPass(QPainter& painter);
    qint32 passRowRange();
    qint32 keepCurrentRowInView(qint32 E, qint32 capacity);
    void setRowNumberWidth(const QFont& font, qint32 E);
    bool paintBelowRows(PaintContext& pc, qint32 last, qint32 y);
    void paintVerticalGridLines(PaintContext& pc, qint32 bottom);
    bool startingParity() const;
    void paintRowBand(PaintContext& pc, const RowRecord& row, qint32 y, qint32 h, bool parity, bool selected);
    QColor selectionColor(const RowRecord& row) const;
    void paintRowCells(PaintContext& pc, qint32 i, qint32 y, qint32 h, bool selected);
    void paintRowMarks(PaintContext& pc, const RowRecord& rec, qint32 y, qint32 h, bool selected);
    bool paintCellKind(PaintContext& pc, CellPaint& cp, const ColumnRecord& col, const RowRecord& rec,
                       const CellRecord& cell);
    void layoutCellText(PaintContext& pc, CellPaint& cp, const ColumnRecord& col, const RowRecord& rec,
                        const CellRecord& cell, qint32 formatImage);
    void paintCellPicture(PaintContext& pc, const CellPaint& cp, const ColumnRecord& col, const QPixmap& picture);
    void paintCellImage(PaintContext& pc, CellPaint& cp, const ColumnRecord& col);
    QFont toolTipFont(const CellRecord& cell) const;
    WinRect measureToolTipText(const QFont& font, const QString& text, qint32 width, qint32 flags) const;
    qint32 toolTipColumnRoom(qint32 k) const;
    bool toolTipTextFits(const QFont& font, const QString& text, const CellRecord& cell, qint32 k, qint32 h,
                         qint32 p) const;
    void showToolTipWindow(const QFont& font, const QString& text, const CellRecord& cell, qint32 row, qint32 col,
                           qint32 h, qint32 p);
    void drawToolTip(const QFont& font, const QString& text, WinRect textRect, qint32 format);
    void startRunTime();
    bool otherButtonDown(qint32 row, qint32 col);
    bool leftButtonDown(qint32 row, qint32 col, qint16 Shift, float X, float Y);
    void pressHeader(qint32 col);
    bool pressCellCheckBox(qint32 row, qint32 col, float X, float Y);
    bool selectOnPress(qint32 row, qint16 Shift);
    bool deselectAll();
    void trackMouseCell(qint32 col, qint32 row);
    void trackHeaders(qint16 Button, float Y);
    void leftButtonDrag(qint16 Shift, float X, float Y);
    void resizeRowTo(float Y);
    void resizeColumnTo(float X);
    void endDrags();
    bool leftButtonUp(qint16 Shift, float X, float Y);
    void releaseOverLockedRow(qint32 col);
    void dropMovedColumn(qint32 col);
    void releaseOverHeader(qint32 col, qint16 Shift);
    void raiseCellButtonAndHand();
    void setEachCellOfRow(qint32 vRow, const std::function<void(qint32, qint32)>& setCell);
    double innerTwips(bool vertical);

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
    bool PassAskedDuringPass = false;
    PaintContext* pass_ = nullptr;
    TextSink textSink_;
    RepaintCounts counts_;
    QImage buffer_;

    // layout
    qint32 DefaultRowHeight = 0;
    qint32 RowNumberWidth = 0;
    LayoutMetrics lm_;
    QString ThemeColorName_ = QStringLiteral("Classic");
    qint32 FirstVisibleRow = 0;
    qint32 LastVisibleRow = 0;

    // life and window state
    bool IsEnglishLocale = false;
    bool StoredEnabled = false;
    bool UserMode = false;
    bool Subclassed = false;
    QString ToolTipFontName;   // the cell font's name as loaded
    qint16 ShiftState = 0;
    qint16 WindowAppearance = 0;
    qint16 ImageListScaleMode = 0;
    qint32 ScrollBarWindow = 0;
    ScrollBarModel HorzBar;
    ScrollBarModel VertBar;
    bool UseStandardScrollBars = true;
    bool scrollBarsConnected_ = false;
    QTimer* AutoScrollTimer = nullptr;
    bool HorzScrollBarShown = false;
    bool VertScrollBarShown = false;
    QRect ClipRegion;
    QCursor MouseIcon;
    bool HasMouseIcon = false;
    std::shared_ptr<grid::ImageList> ImageList_;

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
    qint32 LastKeyCode = 0;
    bool MouseButtonDown = false;
    qint32 MouseColumn = -1;
    qint32 MouseDownX = 0;
    bool AfterDoubleClick = false;
    bool SuppressTypeAhead = false;
    QString TypeAheadText;
    QDateTime TypeAheadTick;
    bool RowChangeRefused = false;
    bool ColChangeRefused = false;
    qint32 LastNavColumn = -1;
    bool EditPending_ = false;
    qint32 EditRow_ = -1;
    qint32 EditCol_ = -1;

    // child controls
    QLineEdit* txtEdit = nullptr;
    // A window of its own, so whoever closes every window may delete it first.
    QPointer<QLabel> picToolTip;
};

}
