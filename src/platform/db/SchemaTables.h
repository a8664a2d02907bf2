#pragma once

#include "platform/db/Schema.h"

#include <span>
#include <vector>

// The one description of every delivered file's tables, shared by the
// statement builders and the column-type look-ups in Schema.cpp.
namespace schema::detail {

struct ColumnDef {
    const char* table;
    const char* column;
    const char* partsType; // the original engine's type, as the null repair needs it
    const char* sqlDecl;
};

struct IndexDef {
    const char* table;
    const char* columns; // comma-separated, in index order
    const char* where;   // partial index condition, or nullptr
};

// Tables in creation order; a table's columns follow in definition order.
const std::vector<ColumnDef>& columns(DbFile file);
std::span<const IndexDef> indexes(DbFile file);
QStringList fixedRows(DbFile file);

}
