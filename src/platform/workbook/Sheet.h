#pragma once

#include <QHash>
#include <QString>
#include <QSet>

namespace wb {

// The largest sheet a workbook can hold.
inline constexpr int MaxRows = 1048576;
inline constexpr int MaxColumns = 16384;

// The cells of one worksheet as text, the way the library's staff see them:
// numbers in their shortest form ("12", not "12.0"), date cells as "dd-MM-yyyy".
// Only cells that hold text are stored, so a lone cell far out costs no more
// than one near the corner.
class Sheet {
public:
    // Rows and columns count from 1; a cell outside the used range is empty text.
    QString cell(int row, int column) const;
    // Empty text and places outside the largest sheet are not stored.
    void setCell(int row, int column, const QString& text);
    // The last row that holds a cell (0 for an empty sheet).
    int rowCount() const { return lastRow_; }
    qsizetype cellCount() const { return cells_.size(); }
    // A cell that holds an error value (#DIV/0!, #N/A ...): its text is the
    // error's name, but it has no value of its own.
    void markError(int row, int column) { errors_.insert(key(row, column)); }
    bool isError(int row, int column) const { return errors_.contains(key(row, column)); }
    // The cell's value as text, the way an import reads it. An error value has
    // no text form: reading one is a type mismatch (AppError 13).
    QString valueText(int row, int column) const;

private:
    static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }
    QHash<quint64, QString> cells_;
    QSet<quint64> errors_;
    int lastRow_ = 0;
};

}
