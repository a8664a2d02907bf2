#include "platform/workbook/Sheet.h"

namespace wb {

QString Sheet::cell(int row, int column) const {
    if (row < 1 || row > rows_.size())
        return {};
    const QStringList& cells = rows_[row - 1];
    return column >= 1 && column <= cells.size() ? cells[column - 1] : QString();
}

void Sheet::setCell(int row, int column, const QString& text) {
    if (row < 1 || column < 1 || text.isEmpty())
        return;
    if (rows_.size() < row)
        rows_.resize(row);
    QStringList& cells = rows_[row - 1];
    while (cells.size() < column)
        cells.append(QString());
    cells[column - 1] = text;
}

}
