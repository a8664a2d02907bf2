#include "core/Databases.h"

#include "core/ShownFileWork.h"

#include "platform/db/Schema.h"
#include "platform/db/WordIndexCheck.h"
#include "platform/system/AppError.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/Settings.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QSet>

#include <optional>

#include <vector>

namespace core {
namespace {
db::DatabasePtr MainDatabase;
db::DatabasePtr CompanyListDatabase;
db::DatabasePtr CompanyDatabase;
db::DatabasePtr BarcodeConnection;

db::DatabasePtr& slot(Handle handle) {
    switch (handle) {
    case Handle::CompanyList: return CompanyListDatabase;
    case Handle::Company: return CompanyDatabase;
    case Handle::Barcode: return BarcodeConnection;
    case Handle::Main: break;
    }
    return MainDatabase;
}

db::Database& opened(Handle handle) {
    const db::DatabasePtr& database = slot(handle);
    if (!database)
        throw AppError(91, QStringLiteral("Object variable or With block variable not set"));
    return *database;
}

// FTS5's own check of the word indexes of the school's file at `path`, beside
// the person's work; an index that fails it is marked damaged, so that
// searches read the rows and the next start makes it afresh.
void checkBeside(const QString& path, const QString& password) {
    schema::checkWordIndexesBeside(path, [path, password] {
        const db::DatabasePtr database = db::Database::open(path, password);
        schema::markWordIndexesDamaged(*database);
        qInfo("Tomevale: the word indexes of %s failed their check; the next start makes them afresh", qPrintable(path));
    });
}

// A file made by an earlier version of the program is brought to this version's
// layout on its first open in each run (a copy of it kept beside it); a file of
// a newer version is refused. Either failure shows the standard error box and
// leaves the handle as it was.
db::DatabasePtr openUpToDate(const QString& path, const QString& password, schema::DbFile file) {
    static QSet<QString> upToDate;
    db::DatabasePtr opened = db::Database::open(path, password);
    const QString name = QDir::toNativeSeparators(QDir(sys::programFolder()).relativeFilePath(path));
    // One window from the first step to the last, each counted in it: a
    // screen left without a window between them looks like a program closed.
    std::optional<ShownFileWork> shown;
    const auto showing = [&shown](const QString& title) -> ShownFileWork& {
        if (!shown)
            shown.emplace(title);
        return *shown;
    };
    if (!upToDate.contains(path)) {
        if (schema::storedVersion(*opened) < schema::currentVersion()) {
            // A school's word indexes take tens of seconds to fill.
            ShownFileWork& work = showing(QStringLiteral("Bringing the library up to this version"));
            work.file(name, QStringLiteral("bringing it up to this version"));
            const schema::IndexFillWatch watch(work.fillTicks(), work.copyTicks());
            const db::StatementTicks ticks(*opened, [&work] { work.tick(); });
            schema::upgradeSchema(*opened, file);
        } else {
            schema::upgradeSchema(*opened, file);
        }
        // Indexes added since the file's layout was stamped (a second or two
        // for a large school, under the upgrade's window): a file that
        // cannot take them (read-only) still works, only slower.
        try {
            if (const QStringList missing = schema::missingIndexes(*opened, file); !missing.isEmpty() && !opened->isReadOnly()) {
                ShownFileWork& work = showing(QStringLiteral("Bringing the library up to this version"));
                work.file(name, QStringLiteral("adding its indexes"));
                work.count(0, missing.size());
                const db::StatementTicks ticks(*opened, [&work] { work.tick(); });
                db::Transaction tx(*opened);
                for (qsizetype i = 0; i < missing.size(); ++i) {
                    opened->execute(missing[i]);
                    work.count(i + 1, missing.size());
                }
                tx.commit();
            }
        } catch (const AppError& e) {
            if (db::leftTheWait(e))
                throw;
        }
        upToDate.insert(path);
    }
    // A word index damaged from outside (dropped, emptied, of another format,
    // short of rows or pages, changed behind its triggers' back) or marked by
    // a search or save that met it damaged would miss rows: at every open (a
    // look of a millisecond or two) it is made afresh before any screen reads
    // the file. One whose only want is the mark is checked and marked
    // instead: a school saved before the mark existed by a look at a sample
    // of its rows, its full check left to the work's side as at every start
    // (FTS5's check of a large school takes longer than making it afresh);
    // one whose mark an outside change of the layout left behind by FTS5's
    // check. One that cannot be is said, and the file still opens.
    // A school the system will not let this desk write (a folder shared for
    // reading, a read-only disk) is opened for reading, said once a run;
    // its search index, which could not be mended, is left aside, and the
    // lists read the rows themselves.
    const bool readOnly = file == schema::DbFile::Main && opened->isReadOnly();
    if (readOnly) {
        static QSet<QString> told;
        if (!told.contains(path)) {
            told.insert(path);
            ui::msgBox(QStringLiteral("The school's database %1 cannot be written from this desk (the system lets it "
                                      "only be read), so it is opened for reading: its lists, registers and reports "
                                      "can be seen, but nothing can be saved in it.")
                           .arg(QDir::toNativeSeparators(path)),
                       ui::OKOnly | ui::Information, QStringLiteral("Opened for reading"));
        }
        if (!schema::wordIndexesLookWhole(*opened))
            schema::markWordIndexesDamaged(*opened);
    }
    if (file == schema::DbFile::Main && !readOnly && !schema::wordIndexesLookWhole(*opened)) {
        try {
            ShownFileWork& work = showing(QStringLiteral("Mending the search index"));
            const db::StatementTicks ticks(*opened, [&work] { work.tick(); });
            if (schema::wordIndexesShapedWholeButUnmarked(*opened)) {
                work.file(name, QStringLiteral("checking its search index"));
                const auto checked = [&work](const schema::WordIndex&, qint64 done, qint64 total) { work.count(done, total); };
                if (schema::wordIndexesNeverMarked(*opened)) {
                    if (schema::markNeverMarkedWordIndexes(*opened, checked)) {
                        qInfo("Tomevale: found the word indexes of %s whole by their look", qPrintable(path));
                        checkBeside(opened->path(), password);
                    }
                } else if (schema::markWordIndexesFoundWhole(*opened, checked)) {
                    qInfo("Tomevale: found the word indexes of %s whole", qPrintable(path));
                }
            }
            if (!schema::wordIndexesLookWhole(*opened)) {
                work.file(name, QStringLiteral("making its search index afresh"));
                if (schema::repairWordIndexes(*opened, work.fillTicks()))
                    qInfo("Tomevale: made the word indexes of %s afresh", qPrintable(path));
            }
        } catch (const AppError& e) {
            if (db::leftTheWait(e))
                throw;
            ui::showStandardError(e);
        }
    }
    return opened;
}

// A failure shows its box and the caller goes on with the handle as it was;
// the person leaving a wait for another desk stops the caller too: its own
// handler shows why.
void openInto(db::DatabasePtr& handle, const QString& path, schema::DbFile file) {
    try {
        handle = openUpToDate(path, mainDatabasePassword(), file);
    } catch (const AppError& e) {
        if (db::leftTheWait(e))
            throw;
        ui::showStandardError(e);
    }
}

}

QString mainDatabasePassword() { return sys::setting(QLatin1String(MainPasswordKey)).toString(); }
QString barcodeDatabasePassword() { return sys::setting(QLatin1String(BarcodePasswordKey)).toString(); }

void checkMainDatabaseBeside() {
    if (!MainDatabase)
        return;
    checkBeside(MainDatabase->path(), mainDatabasePassword());
}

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

db::Database& mainDb() { return opened(Handle::Main); }
db::Database& companyListDb() { return opened(Handle::CompanyList); }
db::Database& companyDb() { return opened(Handle::Company); }
db::Database& barcodeDb() { return opened(Handle::Barcode); }

bool isOpen(Handle handle) { return bool(slot(handle)); }
void closeHandle(Handle handle) { slot(handle).reset(); }
void setHandle(Handle handle, db::DatabasePtr database) { slot(handle) = std::move(database); }

namespace {
std::vector<std::function<void()>>& closingSteps() {
    static std::vector<std::function<void()>> steps;
    return steps;
}
}

void beforeDatabasesClose(std::function<void()> step) { closingSteps().push_back(std::move(step)); }

void ReleaseDatabases() {
    schema::stopWordIndexChecks();
    for (const auto& step : closingSteps()) {
        try {
            step();
        } catch (...) {
            // The program ends either way; the databases must still close.
        }
    }
    MainDatabase.reset();
    CompanyListDatabase.reset();
    CompanyDatabase.reset();
    BarcodeConnection.reset();
    db::closeAllConnections();
}

void ExecuteSQL(const QString& sql, const QVariantList& params) { mainDb().execute(sql, params); }

}
