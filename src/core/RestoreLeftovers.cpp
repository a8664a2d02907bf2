#include "core/RestoreLeftovers.h"

#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/system/AppError.h"
#include "platform/system/KeptReplacement.h"
#include "platform/system/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace core {

namespace {
QString keptDatabase(const QString& folder) {
    return QDir::cleanPath(folder) + QLatin1Char('/') + QLatin1String(ReplacedSchoolDatabase);
}

QString unfinishedKeptCopies() {
    return QStringLiteral(".~%1.*").arg(QLatin1String(ReplacedSchoolDatabase));
}

// A restored file copied from another disk that never reached its name: the
// copy's name ends in six random characters. A running desk's upgrade writes
// its copy under a longer name (".~Vexmoor12.mdb.v1.bak.XXXXXX"), which only
// the folder held alone may take for a leftover. Only a restore writes the
// kept copy, so any unfinished one is left over.
bool restoredCopyLeft(const QDir& school) {
    return !school.entryList({QLatin1String(RestoredCopyPrefix) + QStringLiteral("??????"), unfinishedKeptCopies()},
                             QDir::Files | QDir::Hidden)
                .isEmpty();
}
}

void settleInterruptedRestore(const QString& folder) {
    const QString dir = QDir::cleanPath(folder) + QLatin1Char('/');
    sys::settleReplacement(dir + schema::fileName(schema::DbFile::Main), keptDatabase(folder));
    // A restored file copied from another disk that never reached its name,
    // and a copy of the school's file, kept where the disk takes no link, that
    // never reached the kept name (written as every replaced file is, beside it).
    const QDir school(folder);
    const QStringList unfinished{QLatin1String(RestoredCopyPrefix) + QLatin1Char('*'), unfinishedKeptCopies()};
    for (const QString& copy : school.entryList(unfinished, QDir::Files | QDir::Hidden))
        QFile::remove(school.filePath(copy));
}

bool restoreLeftBehind(const QString& folder) {
    return sys::replacementLeftBehind(keptDatabase(folder)) || restoredCopyLeft(QDir(folder));
}

QStringList schoolFolders() {
    QStringList folders{sys::programFolder()};
    // The list's folders are only looked in for a kept file, so its password
    // check (a key derivation) is left to its open; a list that cannot be read
    // names no school here.
    try {
        const db::DatabasePtr list =
            db::Database::openUnverified(sys::programFile(schema::fileName(schema::DbFile::CompanyList)));
        QSqlQuery q = list->query(QStringLiteral("SELECT DISTINCT Path FROM Company WHERE Path IS NOT NULL"));
        while (q.next())
            folders << q.value(0).toString();
    } catch (const AppError&) {
    }
    QStringList existing;
    for (const QString& folder : folders)
        if (!folder.trimmed().isEmpty() && QFileInfo(folder).isDir())
            existing << folder;
    return existing;
}

QStringList settleInterruptedRestores() {
    QStringList failed;
    for (const QString& folder : schoolFolders()) {
        try {
            settleInterruptedRestore(folder);
        } catch (const AppError& e) {
            failed << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(folder), e.description());
        }
    }
    return failed;
}

}
