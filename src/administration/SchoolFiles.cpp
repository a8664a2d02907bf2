/*
 * Does the school screens' file work without touching widgets. It snapshots a school database into
 * a new file through SQLite's online backup, then mends and checks that copy. It deletes a school
 * only after checking its list row and its folder. Paths are compared through normalFolder, so a
 * link and a relative form of one folder compare equal. SchoolDatabaseRelease closes the handles
 * on a school's database file when it is built and reopens the same ones when it is destroyed, so
 * the file can be replaced in between.
 */
#include "administration/SchoolFiles.h"

#include "core/Databases.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/AppError.h"
#include "platform/system/FolderSharing.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/ErrorTrap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <sqlite3.h>

namespace administration {
namespace {

// A folder that does not exist has an empty canonical path, so it falls back to the absolute form;
// a folder not yet made still compares by its absolute path.
QString normalFolder(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

bool sameFile(const QString& a, const QString& b) { return normalFolder(a) == normalFolder(b); }

}

// Traced: folder "/b", number "7" and name "a/../x" give "7_a/../x_Backup.bk". The slashes become
// "_", then ".." becomes "__", giving "/b/7_a____x_Backup.bk".
QString backupFileName(const QString& folder, const QString& number, const QString& name) {
    QString safe = number + QLatin1Char('_') + name + QStringLiteral("_Backup.bk");
    for (QChar& c : safe)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c.unicode() == 127)
            c = QLatin1Char('_');
    safe.replace(QStringLiteral(".."), QStringLiteral("__"));
    return folder + QLatin1Char('/') + safe;
}

// The source is opened with the program's password. Any file already at the target is removed
// first, so the copy starts empty.
void snapshotDatabase(const QString& source, const QString& target) {
    const db::DatabasePtr from = db::Database::open(source, core::mainDatabasePassword());
    QFile::remove(target);
    sqlite3* to = nullptr;
    if (sqlite3_open(QFile::encodeName(target).constData(), &to) != SQLITE_OK) {
        sqlite3_close(to);
        throw AppError(75, QStringLiteral("Path/File access error: %1").arg(target));
    }
    // Before SQLite writes: its journal takes the file's mode.
    sys::shareAsItsFolder(target);
    sqlite3_backup* copy = sqlite3_backup_init(to, "main", db::sqliteHandle(from->connection()), "main");
    // With -1 every page goes over in one step, so success is SQLITE_DONE. When init fails, its
    // error code sits on the target connection.
    int rc = copy ? sqlite3_backup_step(copy, -1) : sqlite3_errcode(to);
    if (copy)
        sqlite3_backup_finish(copy);
    // Read before closing, since the message belongs to the connection.
    const QString message = QString::fromUtf8(sqlite3_errmsg(to));
    sqlite3_close(to);
    // On failure the half-written file and its journal go, so no partial copy is left; a full disk
    // gets its own error.
    if (rc != SQLITE_DONE) {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
        if (rc == SQLITE_FULL)
            throw err::diskFull(target);
        throw AppError(rc, message);
    }
}

void mendWordIndexesOfCopy(const QString& path) {
    try {
        const db::DatabasePtr database = db::Database::open(path, core::mainDatabasePassword());
        if (!schema::wordIndexesLookWhole(*database))
            schema::repairWordIndexes(*database);
    } catch (const AppError&) {
        // the quick check that follows says what is wrong
    }
}

// The true argument selects the quick form of the check. Opening with the password throws before
// any check runs.
bool passesQuickCheck(const QString& path) {
    const db::DatabasePtr database = db::Database::open(path, core::mainDatabasePassword());
    return schema::isIntact(*database, true);
}

// Refused are an empty name, a root or mount point, the home folder, the data path, and any folder
// that is or holds the program or install folder. For example, with the program in /opt/app/bin,
// both /opt/app and /opt are refused.
bool isProtectedFolder(const QString& folder, const QString& defaultPath) {
    if (folder.trimmed().isEmpty())
        return true;
    const QString path = normalFolder(folder);
    if (QDir(path).isRoot() || QStorageInfo(path).rootPath() == path)
        return true;
    if (path == normalFolder(QDir::homePath()) || (!defaultPath.trimmed().isEmpty() && path == normalFolder(defaultPath)))
        return true;
    // Neither the data folder nor the program's own files may go with a school.
    for (const QString& kept : {sys::programFolder(), sys::installFolder()}) {
        const QString program = normalFolder(kept);
        if (program == path || program.startsWith(path + QLatin1Char('/')))
            return true;
    }
    return false;
}

// Every check runs before the list row is deleted, so a refusal leaves the row, the file and the
// folder as they were.
void deleteSchool(db::Database& companyList, qint64 companyId, const QString& folder) {
    const QVariant stored = companyList.scalar(QStringLiteral("SELECT Path FROM Company WHERE CompanyID = ?"), {companyId});
    if (stored.isNull() || stored.toString() != folder)
        throw AppError(err::NoCurrentRecord,
                       QStringLiteral("The school list no longer holds this company at this path; select it again."));
    const QString defaultPath = companyList.scalar(QStringLiteral("SELECT DefaultPath FROM Path LIMIT 1")).toString();
    if (isProtectedFolder(folder, defaultPath))
        throw AppError(75, QStringLiteral("Path/File access error: '%1' is not a school folder.").arg(folder));
    // A link would lead the deletion into the folder it points to.
    if (QFileInfo(QDir::cleanPath(folder)).isSymLink())
        throw AppError(75, QStringLiteral("Path/File access error: '%1' is a link to another folder, not a school folder.")
                               .arg(folder));

    companyList.execute(QStringLiteral("DELETE FROM Company WHERE CompanyID = ?"), {companyId});
    const QString database = folder + QLatin1Char('/') + SchoolDatabaseName;
    // The company handle is closed when it points at this file, so the removal does not meet an
    // open database.
    if (core::isOpen(core::Handle::Company) && sameFile(core::companyDb().path(), database))
        core::closeHandle(core::Handle::Company);
    if (!QFileInfo(database).isFile())
        throw AppError(err::FileNotFound, QStringLiteral("File not found"));
    if (!QFile::remove(database))
        throw AppError(75, QStringLiteral("Path/File access error"));
    if (!QDir(folder).removeRecursively())
        throw AppError(75, QStringLiteral("Path/File access error"));
}

// The flags record which handles were closed, so the destructor reopens only those.
SchoolDatabaseRelease::SchoolDatabaseRelease(const QString& folder) {
    const QString database = folder + QLatin1Char('/') + SchoolDatabaseName;
    if (core::isOpen(core::Handle::Main) && sameFile(core::mainDb().path(), database)) {
        core::closeHandle(core::Handle::Main);
        main_ = true;
    }
    if (core::isOpen(core::Handle::Company) && sameFile(core::companyDb().path(), database)) {
        core::closeHandle(core::Handle::Company);
        company_ = true;
    }
}

SchoolDatabaseRelease::~SchoolDatabaseRelease() {
    // Nothing may leave a destructor: a wait the person left is told here.
    ui::errorTrap([&] {
        // Reopened in the order they were closed: main first, then company.
        if (main_)
            core::OpenMainDatabase();
        if (company_)
            core::OpenCompanyDatabase();
    });
}

}
