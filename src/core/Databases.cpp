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
void openInto(db::DatabasePtr& handle, const QString& path) {
    try {
        handle = db::Database::open(path, mainDatabasePassword());
    } catch (const AppError& e) {
        ui::showStandardError(e);
    }
}

// A library's file made by an older program lacks the newer indexes: they are
// added on its first open in each run. A file that cannot take them (read-only)
// still works, only slower.
void addMissingIndexes(const db::DatabasePtr& handle) {
    static QSet<QString> done;
    if (!handle || done.contains(handle->path()))
        return;
    done.insert(handle->path());
    try {
        schema::ensureIndexes(*handle, schema::DbFile::Main);
    } catch (const AppError&) {
    }
}
}

QString mainDatabasePassword() { return sys::setting(QLatin1String(MainPasswordKey)).toString(); }
QString barcodeDatabasePassword() { return sys::setting(QLatin1String(BarcodePasswordKey)).toString(); }

void OpenMainDatabase() {
    openInto(MainDatabase, sys::programFile(schema::fileName(schema::DbFile::Main)));
    addMissingIndexes(MainDatabase);
}

void OpenCompanyList() { openInto(CompanyListDatabase, sys::programFile(schema::fileName(schema::DbFile::CompanyList))); }

void OpenCompanyDatabase() {
    openInto(CompanyDatabase, CompanyFolder + QLatin1Char('/') + schema::fileName(schema::DbFile::Main));
    addMissingIndexes(CompanyDatabase);
}

bool OpenBarcodeDatabase() {
    try {
        BarcodeConnection = db::Database::open(sys::programFile(schema::fileName(schema::DbFile::Barcode)),
                                               barcodeDatabasePassword());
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
