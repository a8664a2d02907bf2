#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace wb {

// The cells of one worksheet as text, the way the library's staff see them:
// numbers in their shortest form ("12", not "12.0"), date cells as "dd-MM-yyyy".
class Sheet {
public:
    // Rows and columns count from 1; a cell outside the used range is empty text.
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    // The last row that holds a cell (0 for an empty sheet).
    int rowCount() const { return int(rows_.size()); }

private:
    QVector<QStringList> rows_;
};

}
