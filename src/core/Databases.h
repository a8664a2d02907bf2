#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QVariantList>

namespace core {

// The program-wide handles. Each opener opens its file anew; a failure shows the
// standard error box and leaves the handle as it was.
inline db::DatabasePtr MainDatabase;
inline db::DatabasePtr CompanyListDatabase;
inline db::DatabasePtr CompanyDatabase;
inline QString CompanyFolder;
inline db::DatabasePtr BarcodeConnection;

void OpenMainDatabase();
void OpenCompanyList();
void OpenCompanyDatabase();
// Reports its own failure (error text, exclamation icon, number as title) and returns false.
bool OpenBarcodeDatabase();

// Drops the program-wide handles and closes every connection still open, so
// nothing touches Qt SQL after the application object is gone. Safe to repeat.
void ReleaseDatabases();

// Runs one action statement on MainDatabase: all of it or nothing; throws AppError.
void ExecuteSQL(const QString& sql, const QVariantList& params = {});

// The main database, or AppError 91 ("Object variable or With block variable not set")
// when it was never opened.
db::Database& mainDb();
// The same check, giving the shared handle that recordsets and records take.
const db::DatabasePtr& mainHandle();

// Settings keys of the database passwords, and the values they take when the
// settings store has none.
inline const char* MainPasswordKey = "Database/Password";
inline const char* BarcodePasswordKey = "Database/BarcodePassword";
QString mainDatabasePassword();
QString barcodeDatabasePassword();

}
