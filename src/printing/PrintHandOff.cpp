/*
 * Hands a print's rows to its viewer through a process-wide map. The map is keyed by database path
 * and lower-cased table name. WrittenRows captures the rows before the commit, and keep() stores
 * them after it. rowsToShow takes them once, else reads the table. dropKeptRows discards rows no
 * viewer took.
 */
#include "printing/PrintHandOff.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace printing {
namespace {

// The tables have no key: the order of writing is the order of their row numbers.
report::RowSource readTable(db::Database& database, const QString& table) {
    // The rowid order returns the rows in the order they were inserted.
    QSqlQuery query = database.query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
    const QSqlRecord record = query.record();
    QStringList columns;
    // The column names come from the record before any row is read, so every row's values line up
    // with them.
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    report::RowSource rows(columns);
    while (query.next()) {
        QVariantList values;
        for (int i = 0; i < record.count(); ++i)
            values << query.value(i);
        rows.addRow(values);
    }
    return rows;
}

// The newline separates path from table, and lower-casing lets "Printing" and "printing" share one
// entry.
QString keyOf(const QString& path, const QString& table) { return path + QLatin1Char('\n') + table.toLower(); }

QHash<QString, report::RowSource>& keptRows() {
    static QHash<QString, report::RowSource> kept;
    return kept;
}

}

WrittenRows::WrittenRows(db::Database& database, const QString& table)
    : path_(database.path()), table_(table), rows_(readTable(database, table)) {}

WrittenRows::WrittenRows(db::Database& database, const QString& table, report::RowSource rows)
    : path_(database.path()), table_(table), rows_(std::move(rows)) {}

// A later keep for the same file and table replaces rows still waiting.
void WrittenRows::keep() { keptRows().insert(keyOf(path_, table_), rows_); }

report::RowSource rowsToShow(db::Database& database, const QString& table) {
    // The viewer that reads them holds them from here on: nothing of a print
    // stays once its viewer has closed.
    const auto kept = keptRows().find(keyOf(database.path(), table));
    if (kept == keptRows().end())
        return readTable(database, table);
    // The rows are moved out and the entry erased, so a second viewer of the same table reads the
    // table itself.
    report::RowSource rows = std::move(*kept);
    keptRows().erase(kept);
    return rows;
}

void dropKeptRows(const QString& path, const QString& table) { keptRows().remove(keyOf(path, table)); }

bool keepsRowsForTesting(db::Database& database, const QString& table) {
    return keptRows().contains(keyOf(database.path(), table));
}

}
