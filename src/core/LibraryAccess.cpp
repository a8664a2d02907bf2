/*
 * Checks, before a desk logs in, that this user can reach every file and folder of the library.
 * libraryEntries lists each path with the access(2) mode every desk needs, folders before their
 * files; libraryFilesOutOfReach first widens each path's sharing to its folder's, then tests it
 * and collects those still failing, and outOfReachWords turns that list into the message shown.
 */
#include "core/LibraryAccess.h"

#include "core/MakeDatabases.h"
#include "core/RestoreLeftovers.h"
#include "platform/db/Schema.h"
#include "platform/system/FolderSharing.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/WorkingFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace core {
namespace {

struct Entry {
    QString path;
    int access;   // what every desk must be able to do with it (access(2))
};

// Folders before what they hold: a file is shared as its folder is.
QList<Entry> libraryEntries() {
    // Paths are cleaned on both sides so that a school folder that is the data folder itself
    // compares equal and is not listed twice.
    const QString data = QDir::cleanPath(sys::programFolder());
    const QString school = schema::fileName(schema::DbFile::Main);
    QStringList others;
    for (const QString& folder : schoolFolders())
        if (QDir::cleanPath(folder) != data)
            others << QDir::cleanPath(folder);
    // A folder needs write to make and remove files in it, and search (execute) to reach what it
    // holds.
    constexpr int Folder = W_OK | X_OK;
    QList<Entry> entries;
    for (const QString& folder : {QStringLiteral("BarDB"), QStringLiteral("Bar"), QStringLiteral("DB"),
                                  QString::fromLatin1(sys::WorkingFolderName)})
        entries.append({data + QLatin1Char('/') + folder, Folder});
    for (const QString& folder : others)
        entries.append({folder, Folder});
    // Databases need only be writable; the main database of each other school folder is added
    // after all the folders.
    for (const schema::DbFile file : {schema::DbFile::Main, schema::DbFile::CompanyList, schema::DbFile::Barcode,
                                      schema::DbFile::Package, schema::DbFile::Sms})
        entries.append({data + QLatin1Char('/') + schema::fileName(file), W_OK});
    for (const QString& folder : others)
        entries.append({folder + QLatin1Char('/') + school, W_OK});
    // Read at every start and by a new school; written by the generator alone.
    entries.append({data + QStringLiteral("/Tomevale.ini"), R_OK});
    entries.append({data + QLatin1Char('/') + QLatin1String(SchoolTemplateFile), R_OK});
    return entries;
}

}

QStringList libraryFilesOutOfReach() {
    QStringList out;
    for (const Entry& entry : libraryEntries()) {
        const QFileInfo info(entry.path);
        // A missing path or a symbolic link is skipped, so neither is ever reported out of reach.
        if (!info.exists() || info.isSymLink())
            continue;
        // Widening comes before the test, so a file the widening makes reachable is no longer
        // reported.
        sys::shareAsItsFolder(entry.path);
        // A failure adds one line: the native path, then its owner, group and permissions.
        if (::access(QFile::encodeName(entry.path).constData(), entry.access) != 0)
            out << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(entry.path), sys::ownerAndPermissions(entry.path));
    }
    return out;
}

QString outOfReachWords(const QString& folder, const QStringList& files) {
    // When there is no passwd entry for the effective user, its number is named instead.
    const passwd* user = ::getpwuid(::geteuid());
    const QString name = user ? QString::fromLocal8Bit(user->pw_name) : QString::number(::geteuid());
    return QStringLiteral("Every desk writes the library's files in the data folder %1, and this user (%2) may not "
                          "write (or read) these:\n%3\n\nThe owner of each (or an administrator) can let this user "
                          "write it, for instance by letting its group write it as the data folder does; the owner's "
                          "next start of the program does that itself. Then start again.")
        .arg(QDir::toNativeSeparators(folder), name, files.join(QLatin1Char('\n')));
}

}
