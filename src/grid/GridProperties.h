#pragma once

#include <QFont>
#include <QString>

#include <memory>

namespace grid {

// A font held by reference: the same object may be the cell font and the
// header font, so a change through one shows in the other.
using GridFont = std::shared_ptr<QFont>;

// The values of the grid's public properties, each in the field that bears its
// name. A new grid object starts with every field zero, False or empty; the
// property loaders give them their values.
struct GridProperties {
    // appearance
    bool AlphaBlendSelection = false;
    bool ApplySelectionToImages = false;
    qint32 BackColor = 0;
    qint32 BackColorBkg = 0;
    qint32 BackColorEdit = 0;
    qint32 BackColorEvenRows = 0;
    bool BackColorEvenRowsEnabled = false;
    qint32 BackColorSel = 0;
    qint32 BorderStyle = 0;
    QString Caption;
    qint32 CaptionAlignment = 0;
    qint32 CellProgressBarColor = 0;
    bool CenterRowImage = false;
    bool DisplayEllipsis = false;
    qint16 ExpandRowImage = 0;
    qint32 FocusRectColor = 0;
    bool FocusRectHide = false;
    qint32 FocusRectMode = 0;
    qint32 FocusRectStyle = 0;
    bool FocusRowHighlight = false;
    bool FocusRowHighlightKeepTextForecolor = false;
    qint32 FocusRowHighlightStyle = 0;
    GridFont Font;
    GridFont FontHeader;
    qint32 ForeColor = 0;
    qint32 ForeColorEdit = 0;
    qint32 ForeColorHdr = 0;
    qint32 ForeColorSel = 0;
    qint32 GridColor = 0;
    qint32 GridLines = 0;
    qint32 GridLineWidth = 0;
    bool ShowRowNumbers = false;
    bool ShowRowNumbersVary = false;
    qint32 ThemeColor = 0;
    qint32 ThemeCustomColorFrom = 0;
    qint32 ThemeCustomColorTo = 0;
    qint32 ThemeStyle = 0;
    bool TotalsLineShow = false;

    // behaviour and layout
    bool AllowColumnDrag = false;
    bool AllowColumnHover = false;
    bool AllowColumnResizing = false;
    bool AllowColumnSort = false;
    bool AllowColumnSwap = false;
    bool AllowDelete = false;
    bool AllowEdit = false;
    bool AllowInsert = false;
    bool AllowRowResizing = false;
    bool AllowWordWrap = false;
    bool AutoToolTips = false;
    qint32 CacheIncrement = 0;
    qint16 ColumnHeaderLines = 0;
    bool ColumnHeaders = false;
    bool ColumnHeaderSmall = false;
    qint32 EditMove = 0;
    qint32 EditTrigger = 0;
    qint32 FreezeAtCol = 0;
    qint32 MaxLineCount = 0;
    qint32 MinRowHeight = 0;
    qint32 MinVerticalOffset = 0;
    qint32 MultiSelect = 0;
    bool RowCheckBoxes = false;
    qint32 ScaleUnits = 0;
    qint32 ScrollBars = 0;
    qint32 ScrollBarStyle = 0;
    bool ScrollTrack = false;
    qint32 SearchColumn = 0;
};

}
