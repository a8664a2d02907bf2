/*
 * Restores a database file from the copy saved before an upgrade to `version`, overwriting the
 * live connection's main database through SQLite's backup API. The copy is deleted only after
 * success; any failure throws AppError 75 with both paths and SQLite's message.
 */
#include "platform/db/Schema.h"

#include "platform/db/Database.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/AppError.h"

#include <QFile>

#include <sqlite3.h>

namespace schema {
void undoUpgrade(db::Database& database, int version) {
    const QString copy = upgradeCopyName(database.path(), version);
    sqlite3* target = db::sqliteHandle(database.connection());
    sqlite3* source = nullptr;
    // Without a SQLite handle the open is skipped, and SQLITE_MISUSE sends it to the error path
    // with "not open".
    int rc = target ? sqlite3_open_v2(QFile::encodeName(copy).constData(), &source, SQLITE_OPEN_READONLY, nullptr)
                    : SQLITE_MISUSE;
    QString why;
    if (rc == SQLITE_OK) {
        // Page for page, in one write transaction of the file: another desk
        // sees it upgraded or as it was, never half of each.
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
        if (!backup) {
            rc = sqlite3_errcode(target);
            why = QString::fromUtf8(sqlite3_errmsg(target));
        } else {
            // -1 copies every page in one step; the outcome is read from backup_finish.
            sqlite3_backup_step(backup, -1);
            rc = sqlite3_backup_finish(backup);
            if (rc != SQLITE_OK)
                why = QString::fromUtf8(sqlite3_errmsg(target));
        }
    } else {
        why = source ? QString::fromUtf8(sqlite3_errmsg(source)) : QStringLiteral("not open");
    }
    // Runs on every path, since a failed open can still leave a handle.
    sqlite3_close(source);
    if (rc != SQLITE_OK)
        throw AppError(75, QStringLiteral("Path/File access error: cannot put '%1' back as it was from '%2': %3")
                               .arg(database.path(), copy, why));
    // Reached only on success, so a failed undo leaves the copy in place.
    QFile::remove(copy);
}

}
