#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QVariantList>

#include <functional>

namespace core {

// The program-wide handles live in Databases.cpp; code reaches them through
// the accessors below and passes `db::Database&` on. Each opener opens its file
// anew; a failure shows the standard error box and leaves the handle as it was.
// A wait for another desk that the person leaves is not shown there: the
// opener throws it (db::leftTheWait), so that the step that opened stops.
enum class Handle { Main, CompanyList, Company, Barcode };
inline QString CompanyFolder;

// After the start: FTS5's own check of the main database's word indexes
// runs beside the person's work (schema::checkWordIndexesBeside). What the
// look at the open cannot see (rows an outside tool took out of an index or
// put back with other text, an index copied from an older file with its
// mark) it finds; an index that fails it is marked, so that searches read
// the rows and the next start makes it afresh.
void checkMainDatabaseBeside();
void OpenMainDatabase();
void OpenCompanyList();
void OpenCompanyDatabase();
// Reports its own failure (error text, exclamation icon, number as title) and returns false.
bool OpenBarcodeDatabase();

// Drops the program-wide handles and closes every connection still open, so
// nothing touches Qt SQL after the application object is gone. Safe to repeat.
// First it runs the steps given to beforeDatabasesClose.
void ReleaseDatabases();
// A step that must still write before the connections close (work under way
// when the program ends); it runs each time the databases are released, and
// what it throws is dropped.
void beforeDatabasesClose(std::function<void()> step);

// Runs one action statement on the main database: all of it or nothing; throws AppError.
void ExecuteSQL(const QString& sql, const QVariantList& params = {});

// The main database, or AppError 91 ("Object variable or With block variable not set")
// when it was never opened (or was closed since).
db::Database& mainDb();
// The other handles, with the same check.
db::Database& companyListDb();
db::Database& companyDb();
db::Database& barcodeDb();

bool isOpen(Handle handle);
// Drops the program's handle; lists and recordsets still reading through it keep
// their connection until they are done.
void closeHandle(Handle handle);
// Puts `database` in place of the handle (a school's file just made), or drops it
// when null. Tests use it to stand in a file of their own.
void setHandle(Handle handle, db::DatabasePtr database);

// Settings keys of the database passwords, and the values they take when the
// settings store has none.
inline const char* MainPasswordKey = "Database/Password";
inline const char* BarcodePasswordKey = "Database/BarcodePassword";
QString mainDatabasePassword();
QString barcodeDatabasePassword();

}
