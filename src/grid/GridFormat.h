#pragma once

#include <QString>

namespace grid {

// A cell text or a total in its column's format, the way cells, totals and
// tooltips show it. Never shows a box: a value the format cannot hold (an
// amount beyond the amount type) gives an empty text, as the box-showing
// formatter would have returned after its box.
QString FormatCellText(const QString& text, const QString& format);
QString FormatCellNumber(double value, const QString& format);

}
