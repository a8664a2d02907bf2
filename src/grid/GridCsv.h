#pragma once

#include <QString>

// One field of the grid's CSV file. No widget involved.
namespace grid::csv {

enum class Commas {
    ToSpaces,   // headings and cells: a comma becomes a space
    Keep,       // the caption line and totals fields keep theirs
};

// The field's text as written (without the comma that follows every field).
// A field holding a double quote or a line break, or a comma it keeps, is put
// in double quotes with its inner quotes doubled, so that a spreadsheet reads
// it as one field of one record.
QString field(const QString& text, Commas commas);

}
