#include "core/Databases.h"

#include "platform/db/Schema.h"
#include "platform/system/AppError.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/Settings.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/MessageBox.h"

namespace core {
namespace {
void openInto(db::DatabasePtr& handle, const QString& path) {
    try {
        handle = db::Database::open(path, mainDatabasePassword());
    } catch (const AppError& e) {
        ui::showStandardError(e);
    }
}
}

QString mainDatabasePassword() { return sys::setting(QLatin1String(MainPasswordKey)).toString(); }
QString barcodeDatabasePassword() { return sys::setting(QLatin1String(BarcodePasswordKey)).toString(); }

void OpenMainDatabase() { openInto(MainDatabase, sys::programFile(schema::fileName(schema::DbFile::Main))); }

void OpenCompanyList() { openInto(CompanyListDatabase, sys::programFile(schema::fileName(schema::DbFile::CompanyList))); }

void OpenCompanyDatabase() {
    openInto(CompanyDatabase, CompanyFolder + QLatin1Char('/') + schema::fileName(schema::DbFile::Main));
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
