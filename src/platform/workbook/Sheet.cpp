#include "platform/workbook/Sheet.h"

#include <algorithm>

namespace wb {

QString Sheet::cell(int row, int column) const { return cells_.value(key(row, column)); }

void Sheet::setCell(int row, int column, const QString& text) {
    if (row < 1 || column < 1 || row > MaxRows || column > MaxColumns || text.isEmpty())
        return;
    cells_.insert(key(row, column), text);
    lastRow_ = std::max(lastRow_, row);
}

}
