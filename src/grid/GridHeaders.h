#pragma once

#include "grid/GridDrawing.h"

class QPainter;

// The drawn looks of header items, the caption bar and the totals line, and
// the sort arrow. Colours are colour values (0x00BBGGRR or system colours);
// `from` and `to` are the theme's two header colours.
namespace grid::headers {

void DrawClassicHeaderItem(QPainter& p, WinRect rect, qint32 state, qint32 from, qint32 to);
void DrawFlatHeaderItem(QPainter& p, const WinRect& rect, qint32 state, bool captionStyle, bool themeColours,
                        qint32 from, qint32 to);
void DrawOfficeHeaderBack(QPainter& p, const WinRect& rect, qint32 state, bool captionStyle, bool fixedColours,
                          qint32 from, qint32 to);
// A triangle of `rows` rows from `width` pixels down by two a row: pointing
// down for direction 1, up for 2; nothing for 0.
void DrawSortArrow(QPainter& p, qint32 x, qint32 y, qint32 width, qint32 rows, qint32 direction);

}
