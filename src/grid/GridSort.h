#pragma once

#include "grid/GridTables.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

class QCollator;

// The order of the rows as shown: a stable sort of RowIndex, so rows with
// equal keys keep the order they had. The row records never move. Plain code
// over the tables; no widget involved.
namespace grid::sort {

// A column's text read as a date: the typed form (day, month, year) or ISO;
// invalid when it is neither.
QDate DateKey(const QString& text);

// The text comparison: the user's locale, case ignored. The C locale has no
// collation of its own (it would compare code points, capitals first), so it
// takes the English one.
std::unique_ptr<QCollator> TextCollator();

class RowSorter {
public:
    // Asked once per comparison in a custom-sort column: whether the row whose
    // text is value1 goes before the row whose text is value2. Both are
    // the cells' own texts, so an assignment changes the cell.
    using CustomCompare = std::function<bool(bool ascending, qint32 col, QString& value1, QString& value2)>;

    explicit RowSorter(GridTables& t, CustomCompare custom = {});
    ~RowSorter();
    RowSorter(const RowSorter&) = delete;
    RowSorter& operator=(const RowSorter&) = delete;

    // Sorts display rows lo to hi by column `col` (a column index) with the
    // routine of its type; direction 1 is descending, any other ascending.
    void SortRange(qint32 lo, qint32 hi, qint32 col, qint16 direction);
    // Sorts each run of display rows whose texts in col1 are exactly equal by
    // col2 in direction2; nothing when col2 is negative.
    void SortSecondary(qint32 col1, qint32 col2, qint16 direction2);

private:
    void sortText(qint32 lo, qint32 hi, qint32 col, bool descending);
    void sortNumber(qint32 lo, qint32 hi, qint32 col, bool descending);
    void sortDate(qint32 lo, qint32 hi, qint32 col, bool descending);
    void sortChecked(qint32 lo, qint32 hi, qint32 col, bool descending);
    void sortCustom(qint32 lo, qint32 hi, qint32 col, qint16 direction);

    GridTables& t_;
    CustomCompare custom_;
    std::unique_ptr<QCollator> collator_;
};

}
