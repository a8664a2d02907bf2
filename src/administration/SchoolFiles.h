#pragma once

#include "platform/db/Database.h"

#include <QString>

// The file work behind the school screens, kept apart from the widgets.
namespace administration {

inline const QString SchoolDatabaseName = QStringLiteral("Vexmoor12.mdb");
// What earlier versions decoded a restore into; a restore removes one left there.
inline const QString SchoolDatabaseTemporary = QStringLiteral("Vexmoor12_bk.mdb");

// "<folder>/<number>_<name>_Backup.bk", with the name part made safe so the file
// stays in the folder: separators, ".." and control characters become "_".
QString backupFileName(const QString& folder, const QString& number, const QString& name);

// Copies a database page by page into a new file (SQLite's online backup), so a
// backup never sees a half-written save. Throws AppError.
void snapshotDatabase(const QString& source, const QString& target);
// Makes the word indexes of a copy of a school's database (a backup's
// snapshot) afresh when the start's look finds them damaged: the school's
// records are whole, and a backup holds no damage the start would mend. A
// copy whose records SQLite cannot read is left for the check to refuse.
void mendWordIndexesOfCopy(const QString& path);
// Whether SQLite's quick check finds the database whole. Throws AppError when it cannot be opened.
bool passesQuickCheck(const QString& path);

// Folders a school deletion must never remove: a file-system root, the home
// folder, the data folder or the program's own folder or one above them, and the data path itself.
bool isProtectedFolder(const QString& folder, const QString& defaultPath);

// Deletes a school: first checks that row `companyId` of the school list still
// names `folder` and that the folder may go, being neither protected nor a
// symbolic link (AppError otherwise, nothing deleted); then the row, the database file and the folder, stopping at the
// first failure.
void deleteSchool(db::Database& companyList, qint64 companyId, const QString& folder);

// Releases the program's handles on a school's database file before it is
// replaced, and opens them again afterwards (also when the replacing failed).
class SchoolDatabaseRelease {
public:
    explicit SchoolDatabaseRelease(const QString& folder);
    ~SchoolDatabaseRelease();
    SchoolDatabaseRelease(const SchoolDatabaseRelease&) = delete;
    SchoolDatabaseRelease& operator=(const SchoolDatabaseRelease&) = delete;

private:
    bool main_ = false;
    bool company_ = false;
};

}
