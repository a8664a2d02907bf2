#pragma once

// The bare writing of a .xlsx package that the export benches measure ours
// against: libxlsxwriter used directly, as a competent engineer writes a
// large sheet, each row written out as the next begins (its constant_memory
// mode), the rows' file in the workbook's folder as ours keeps it.
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sqlite3.h>
#include <xlsxwriter.h>

namespace bare {

struct Sheet {
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
};

// A new workbook at `path` of one sheet, with `columns` header cells in row 1.
inline Sheet streamingSheet(const QString& path, int columns) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(folder.constData());   // the library keeps a copy
    Sheet s;
    s.book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    s.sheet = workbook_add_worksheet(s.book, nullptr);
    for (int col = 0; col < columns; ++col)
        worksheet_write_string(s.sheet, 0, lxw_col_t(col), "Header", nullptr);
    return s;
}

// Column `index` of the statement's row as stored: a number as a number, a
// text as its bytes, Null and an empty text as no cell.
inline void writeStored(const Sheet& s, lxw_row_t row, int col, sqlite3_stmt* statement, int index) {
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        worksheet_write_number(s.sheet, row, lxw_col_t(col), sqlite3_column_double(statement, index), nullptr);
        break;
    default:
        if (sqlite3_column_bytes(statement, index) > 0)
            worksheet_write_string(s.sheet, row, lxw_col_t(col),
                                   reinterpret_cast<const char*>(sqlite3_column_text(statement, index)), nullptr);
    }
}

}
