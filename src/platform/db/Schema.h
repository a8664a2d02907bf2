#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Database;
}

namespace schema {

// The delivered database files.
enum class DbFile { Main, CompanyList, Barcode, Package, Sms };

// File name below the program folder: "Vexmoor12.mdb", "Companies12.mdb",
// "BarDB/dbCake.mdb", "Package.mdb", "SMS.mdb".
QString fileName(DbFile file);
// Whether the file carries the main database password, the barcode password or none.
enum class PasswordKind { Main, Barcode, None };
PasswordKind passwordKind(DbFile file);

// CREATE TABLE and CREATE INDEX statements of the file, in order.
QStringList createStatements(DbFile file);
// INSERT statements of the rows the delivered file holds (the single Options
// and Company rows, ...). The first user account is added by the generator.
QStringList fixedRowStatements(DbFile file);

// Adds the indexes of `file` that an older copy of it lacks (tables it lacks are left alone).
void ensureIndexes(db::Database& database, DbFile file);

// The number kept in Book.AccessionValue beside an accession number: its
// numeric value as Val reads it (0 for Null or text without a number). Every
// statement that writes AccessionNo writes this beside it.
double accessionValue(const QVariant& accessionNo);

// Upgrade of a main database of the first version: Book gains AccessionValue,
// filled from AccessionNo, and the indexes on VAL(AccessionNo) give way to
// indexes on it, so that no index needs a function of the program. In one
// transaction (joining the caller's).
void upgradeToVersion2(db::Database& database);

// Creates every table and fixed row of `file` in an empty database, in one transaction.
void createSchema(db::Database& database, DbFile file);

// The original type of a column ("Text", "Memo", "Long", "Integer", "Double",
// "Date", "Currency", "Binary", ...): the null repair chooses what to write from it.
// Empty when the table or column is unknown.
QString partsType(const QString& table, const QString& column);

// Whether `database` has every table of `file` with every column of it (more are fine).
bool hasSchema(db::Database& database, DbFile file);

// Columns of a table of the main database in definition order (empty when unknown).
QStringList tableColumns(const QString& table);

}
