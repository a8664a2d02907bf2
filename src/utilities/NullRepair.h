#pragma once

#include "platform/system/AppError.h"

#include <QString>
#include <QVariant>

namespace db {
class Database;
}

// Filling the empty (Null) fields of whole tables, one bound UPDATE per column,
// each table all or nothing. No widgets here.
namespace utilities {

// A write the database refused: the table was left as it was.
class NullRepairRefused : public AppError {
public:
    NullRepairRefused(QString table, QString column, const AppError& engine)
        : AppError(engine.number(), engine.description()), table_(std::move(table)), column_(std::move(column)) {}
    const QString& table() const { return table_; }
    const QString& column() const { return column_; }

private:
    QString table_;
    QString column_;
};

// What a Null of a column of that original type becomes: 0 for every number
// type, the zero date "1899-12-30" for dates, empty text otherwise.
QVariant nullReplacement(const QString& partsType);

// Every column but the first, in definition order, gets its replacement where it
// is Null. All of the table or nothing; throws NullRepairRefused.
void fillTableNulls(db::Database& database, const QString& table);

// Named columns of a table; `value` for each that is Null (and, with
// `alsoText`, for each that holds exactly that text).
struct ColumnFill {
    ColumnFill(QString c, QVariant v, QString also = {})
        : column(std::move(c)), value(std::move(v)), alsoText(std::move(also)) {}
    QString column;
    QVariant value;
    QString alsoText;   // empty: only Nulls
};
void fillColumnNulls(db::Database& database, const QString& table, const QList<ColumnFill>& columns);

// The repairs of the accounting tables.
void RemoveAccountNulls(db::Database& database);
void RemoveTransactionNulls(db::Database& database);
void RemoveTranNulls(db::Database& database);
void RemoveItemsNulls(db::Database& database);
void RemoveVoucherNulls(db::Database& database);
void RemoveAdditionalNulls(db::Database& database);
void RepairAccountDetails(db::Database& database);
void RemovePurchaseTypeNulls(db::Database& database);
void RemoveSaleTypeNulls(db::Database& database);
// Writes back the barcode prefix it read; nothing on an empty Options table.
void SetOptionsOT1(db::Database& database);
// Schema changes; throw AppError with the engine's number and text.
void createTransaction3(db::Database& database);
void addBardanaTypeColumns(db::Database& database);
// False when account 990 exists already (nothing added); both rows or none.
bool addInterestAccounts(db::Database& database);

}
