#include "core/Databases.h"

#include "platform/db/Schema.h"
#include "platform/system/AppError.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/Settings.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/MessageBox.h"

#include <QSet>

namespace core {
namespace {
// A file made by an earlier version of the program is brought to this version's
// layout on its first open in each run (a copy of it kept beside it); a file of
// a newer version is refused. Either failure shows the standard error box and
// leaves the handle as it was.
db::DatabasePtr openUpToDate(const QString& path, const QString& password, schema::DbFile file) {
    static QSet<QString> upToDate;
    db::DatabasePtr opened = db::Database::open(path, password);
    if (!upToDate.contains(path)) {
        schema::upgradeSchema(*opened, file);
        // Indexes added since the file's layout was stamped: a file that
        // cannot take them (read-only) still works, only slower.
        try {
            schema::ensureIndexes(*opened, file);
        } catch (const AppError&) {
        }
        upToDate.insert(path);
    }
    return opened;
}

void openInto(db::DatabasePtr& handle, const QString& path, schema::DbFile file) {
    try {
        handle = openUpToDate(path, mainDatabasePassword(), file);
    } catch (const AppError& e) {
        ui::showStandardError(e);
    }
}

}

QString mainDatabasePassword() { return sys::setting(QLatin1String(MainPasswordKey)).toString(); }
QString barcodeDatabasePassword() { return sys::setting(QLatin1String(BarcodePasswordKey)).toString(); }

void OpenMainDatabase() {
    openInto(MainDatabase, sys::programFile(schema::fileName(schema::DbFile::Main)), schema::DbFile::Main);
}

void OpenCompanyList() {
    openInto(CompanyListDatabase, sys::programFile(schema::fileName(schema::DbFile::CompanyList)), schema::DbFile::CompanyList);
}

void OpenCompanyDatabase() {
    openInto(CompanyDatabase, CompanyFolder + QLatin1Char('/') + schema::fileName(schema::DbFile::Main), schema::DbFile::Main);
}

bool OpenBarcodeDatabase() {
    try {
        BarcodeConnection = openUpToDate(sys::programFile(schema::fileName(schema::DbFile::Barcode)),
                                         barcodeDatabasePassword(), schema::DbFile::Barcode);
        return true;
    } catch (const AppError& e) {
        BarcodeConnection.reset();
        ui::msgBox(e.description(), ui::Exclamation, QString::number(e.number()));
        return false;
    }
}

db::Database& mainDb() {
    if (!MainDatabase)
        throw AppError(91, QStringLiteral("Object variable or With block variable not set"));
    return *MainDatabase;
}

const db::DatabasePtr& mainHandle() {
    mainDb();
    return MainDatabase;
}

void ReleaseDatabases() {
    MainDatabase.reset();
    CompanyListDatabase.reset();
    CompanyDatabase.reset();
    BarcodeConnection.reset();
    db::closeAllConnections();
}

void ExecuteSQL(const QString& sql, const QVariantList& params) { mainDb().execute(sql, params); }

}
