#include "platform/workbook/Sheet.h"

#include "platform/system/AppError.h"

#include <algorithm>

namespace wb {

QString Sheet::cell(int row, int column) const { return cells_.value(key(row, column)); }

QString Sheet::valueText(int row, int column) const {
    if (isError(row, column))
        throw AppError(err::TypeMismatch, QStringLiteral("Type mismatch"));
    return cell(row, column);
}

void Sheet::setCell(int row, int column, const QString& text) {
    if (row < 1 || column < 1 || row > MaxRows || column > MaxColumns || text.isEmpty())
        return;
    cells_.insert(key(row, column), text);
    lastRow_ = std::max(lastRow_, row);
}

}
