#include "core/EarlierLibrary.h"

#include "core/MakeDatabases.h"
#include "platform/db/Schema.h"
#include "platform/system/AppError.h"
#include "platform/system/FolderMove.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QFileInfo>

namespace core {
namespace {

constexpr schema::DbFile DeliveredFiles[] = {schema::DbFile::Main, schema::DbFile::CompanyList, schema::DbFile::Barcode,
                                             schema::DbFile::Package, schema::DbFile::Sms};

QString cleanFolder(const QString& folder) {
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

bool present(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// What the program writes in its folder: the databases with SQLite's journals
// and the copies an upgrade keeps, the settings with the database passwords,
// the barcode database, the barcode pictures, the new-school template, and
// the pictures a school puts there for the splash and the main window.
QStringList libraryEntries(const QString& folder) {
    QStringList names{QStringLiteral("Tomevale.ini"), QStringLiteral("BarDB"), QStringLiteral("Bar"),
                      QStringLiteral("DB"), QStringLiteral("1.jpg"), QStringLiteral("2.jpg")};
    for (const schema::DbFile file : DeliveredFiles) {
        const QString name = schema::fileName(file);
        if (name.contains(QLatin1Char('/')))
            continue;   // inside one of the folders above
        names << name << name + QStringLiteral("-journal") << name + QStringLiteral("-wal") << name + QStringLiteral("-shm");
        names << QDir(folder).entryList({name + QStringLiteral(".v*.bak")}, QDir::Files | QDir::Hidden);
    }
    QStringList found;
    for (const QString& name : names)
        if (present(folder + QLatin1Char('/') + name) && !found.contains(name))
            found << name;
    return found;
}

QStringList databasesIn(const QString& folder) {
    QStringList found;
    for (const schema::DbFile file : DeliveredFiles)
        if (QFileInfo(folder + QLatin1Char('/') + schema::fileName(file)).isFile())
            found << schema::fileName(file);
    return found;
}

}

bool holdsLibrary(const QString& folder) { return !databasesIn(folder).isEmpty(); }

EarlierLibrary bringEarlierLibrary(const QString& dataFolder, const QString& earlierFolder) {
    EarlierLibrary result;
    result.dataFolder = QDir::cleanPath(dataFolder);
    result.earlierFolder = QDir::cleanPath(earlierFolder);
    if (earlierFolder.isEmpty() || cleanFolder(earlierFolder) == cleanFolder(dataFolder))
        return result;
    try {
        // A move cut off by a crash is undone before anything is decided on it.
        if (QFileInfo(dataFolder).isDir())
            sys::undoInterruptedMove(dataFolder);
    } catch (const AppError& e) {
        result.outcome = EarlierLibrary::Outcome::NotMoved;
        result.problem = e.description();
        return result;
    }
    if (!holdsLibrary(earlierFolder))
        return result;
    if (holdsLibrary(dataFolder)) {
        result.outcome = EarlierLibrary::Outcome::Elsewhere;
        result.moved = databasesIn(earlierFolder);   // named in the message, not moved
        return result;
    }

    const QStringList entries = libraryEntries(earlierFolder);
    const QString target = cleanFolder(dataFolder);
    QStringList taken;
    for (const QString& entry : entries) {
        const QString source = cleanFolder(earlierFolder + QLatin1Char('/') + entry);
        if (target == source || target.startsWith(source + QLatin1Char('/')))
            result.problem = QStringLiteral("the data folder lies inside '%1'.").arg(source);
        if (present(dataFolder + QLatin1Char('/') + entry))
            taken << entry;
    }
    if (!taken.isEmpty() && result.problem.isEmpty())
        result.problem = QStringLiteral("the data folder already holds %1, which the move would replace.")
                             .arg(taken.join(QStringLiteral(", ")));
    if (!result.problem.isEmpty()) {
        result.outcome = EarlierLibrary::Outcome::NotMoved;
        return result;
    }
    try {
        result.leftBehind = sys::moveEntries(earlierFolder, dataFolder, entries);
    } catch (const AppError& e) {
        result.outcome = EarlierLibrary::Outcome::NotMoved;
        result.problem = e.description();
        return result;
    }
    result.outcome = EarlierLibrary::Outcome::Moved;
    result.moved = entries;

    QStringList failures;
    for (const schema::DbFile file : DeliveredFiles) {
        if (!QFileInfo(dataFolder + QLatin1Char('/') + schema::fileName(file)).isFile())
            continue;
        try {
            const QString line = upgradeDatabaseFile(dataFolder, file);
            if (!line.isEmpty())
                result.upgraded << line;
        } catch (const AppError& e) {
            failures << e.description();
        }
    }
    result.problem = failures.join(QLatin1Char('\n'));
    return result;
}

QString EarlierLibrary::message() const {
    switch (outcome) {
    case Outcome::None:
        return {};
    case Outcome::Moved: {
        QString text = QStringLiteral("The library that an earlier version of the program kept in %1 was moved into the "
                                      "data folder %2: %3.")
                           .arg(earlierFolder, dataFolder, moved.join(QStringLiteral(", ")));
        if (!upgraded.isEmpty()) {
            // Every file named here lies in the data folder, named just above.
            QString lines = upgraded.join(QLatin1Char('\n'));
            lines.replace(dataFolder + QLatin1Char('/'), QString());
            text += QStringLiteral("\n\nBrought up to this version:\n") + lines;
        }
        if (!problem.isEmpty())
            text += QStringLiteral("\n\nNot brought up to this version:\n") + problem;
        if (!leftBehind.isEmpty())
            text += QStringLiteral("\n\nThe library is whole in the data folder, but these copies of it could not be "
                                   "removed from %1: %2.")
                        .arg(earlierFolder, leftBehind.join(QStringLiteral(", ")));
        return text;
    }
    case Outcome::Elsewhere:
        return QStringLiteral("The program uses the library in the data folder %1. Another library, kept by an earlier "
                              "version of the program, lies in %2 (%3) and was left as it is: deleting or cleaning %2 "
                              "deletes it. To use that library instead, close the program, move the data folder %1 "
                              "aside and start again; it is then moved into the data folder.")
            .arg(dataFolder, earlierFolder, moved.join(QStringLiteral(", ")));
    case Outcome::NotMoved:
        return QStringLiteral("The library that an earlier version of the program kept in %1 could not be moved into "
                              "the data folder %2: %3\n\nIt was left where it is, and no new library was started "
                              "beside it. Mend the cause and start again.")
            .arg(earlierFolder, dataFolder, problem);
    }
    return {};
}

bool takeInEarlierLibrary() {
    const EarlierLibrary found = bringEarlierLibrary(sys::programFolder(), sys::installFolder());
    const QString text = found.message();
    if (text.isEmpty())
        return true;
    const int icon = found.outcome == EarlierLibrary::Outcome::NotMoved    ? ui::Critical
                     : found.outcome == EarlierLibrary::Outcome::Elsewhere ? ui::Exclamation
                                                                           : ui::Information;
    ui::msgBox(text, ui::OKOnly | icon);
    return found.outcome != EarlierLibrary::Outcome::NotMoved;
}

}
