#include "core/EarlierLibrary.h"

#include "core/MakeDatabases.h"
#include "platform/db/Schema.h"
#include "platform/system/AppError.h"
#include "platform/system/DeskLock.h"
#include "platform/system/FilesHeldShut.h"
#include "platform/system/FolderMove.h"
#include "platform/system/FolderSharing.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/WriteFailure.h"
#include "platform/ui/MessageBox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <sys/stat.h>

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

// What an entry holds, by the name, kind, size and time of change of every
// file in it: an old copy a move left behind is found unchanged since.
void addFingerprint(QCryptographicHash& hash, const QString& path, const QString& relative) {
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return;
    hash.addData(relative.toUtf8());
    const qint64 facts[] = {qint64(info.st_mode), qint64(info.st_size), qint64(info.st_mtim.tv_sec),
                            qint64(info.st_mtim.tv_nsec)};
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(facts), sizeof facts));
    if (S_ISDIR(info.st_mode))
        for (const QString& name : QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                        QDir::NoDotAndDotDot, QDir::Name))
            addFingerprint(hash, path + QLatin1Char('/') + name, relative + QLatin1Char('/') + name);
}

QString fingerprint(const QString& path) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    addFingerprint(hash, path, QStringLiteral("."));
    return QString::fromLatin1(hash.result().toHex());
}

QString recordPath(const QString& dataFolder) { return dataFolder + QLatin1Char('/') + QLatin1String(MoveRecordFile); }

// Written before the move starts: a move cut off after it took effect is
// then known by it. A move undone leaves the data folder without a library,
// and the record then says nothing about anything.
void recordMove(const QString& dataFolder, const QString& from, const QStringList& entries) {
    QString text = from + QLatin1Char('\n');
    for (const QString& entry : entries)
        text += entry + QLatin1Char('\t') + fingerprint(from + QLatin1Char('/') + entry) + QLatin1Char('\n');
    sys::replaceFile(recordPath(dataFolder), text.toUtf8());
}

// The entries of `from` that a recorded move of ours took and left behind unchanged.
QStringList leftByOurMove(const QString& dataFolder, const QString& from) {
    QFile file(recordPath(dataFolder));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty() || cleanFolder(lines.takeFirst()) != cleanFolder(from))
        return {};
    QStringList left;
    for (const QString& line : lines) {
        const QString entry = line.section(QLatin1Char('\t'), 0, 0);
        const QString path = from + QLatin1Char('/') + entry;
        if (!entry.isEmpty() && !entry.contains(QLatin1Char('/')) && present(path) &&
            fingerprint(path) == line.section(QLatin1Char('\t'), 1))
            left << entry;
    }
    return left;
}

// The line a record of a move ends with once the person was told of it.
const QString ToldLine = QStringLiteral("told");

// The entries a recorded move from `from` took, when it took effect and no
// start has said so yet.
QStringList untoldMove(const QString& dataFolder, const QString& from) {
    QFile file(recordPath(dataFolder));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty() || cleanFolder(lines.takeFirst()) != cleanFolder(from) || lines.contains(ToldLine))
        return {};
    QStringList entries;
    for (const QString& line : lines)
        entries << line.section(QLatin1Char('\t'), 0, 0);
    return entries;
}

// The databases in `folder` another program has open, shut to it while this lives.
QStringList databasePaths(const QString& folder) {
    QStringList paths;
    for (const schema::DbFile file : DeliveredFiles)
        paths << folder + QLatin1Char('/') + schema::fileName(file);
    return paths;
}

}

bool holdsLibrary(const QString& folder) { return !databasesIn(folder).isEmpty(); }

namespace {

// While it lives, no desk of the earlier version reads or writes the
// databases of `folder`, nor holds its desk lock.
struct EarlierDesksShut : sys::FilesHeldShut {
    explicit EarlierDesksShut(const QString& folder)
        : sys::FilesHeldShut(databasePaths(folder), {folder + QLatin1Char('/') + QLatin1String(sys::DeskLockFile)}) {}
    QString openFile() const { return QFileInfo(inUse()).fileName(); }
};

// The data folder has a library: old copies our own move left behind, every
// database among them unchanged since, are removed, which finishes the move.
// Anything changed there is a library of its own, and nothing of it is touched.
void finishOurMove(EarlierLibrary& result, bool untold) {
    const QString& earlierFolder = result.earlierFolder;
    const QStringList left = leftByOurMove(result.dataFolder, earlierFolder);
    const QStringList databases = databasesIn(earlierFolder);
    const bool onlyLeftovers = std::all_of(databases.begin(), databases.end(), [&](const QString& name) {
        return left.contains(name.section(QLatin1Char('/'), 0, 0));
    });
    if (!onlyLeftovers) {
        result.outcome = EarlierLibrary::Outcome::Elsewhere;
        result.moved = databases;   // named in the message, not moved
        return;
    }
    // A desk of the earlier version may still have them open: they stay
    // until it closes, as the move itself waits for it.
    const EarlierDesksShut shut(earlierFolder);
    if (!shut.inUse().isEmpty()) {
        result.outcome = EarlierLibrary::Outcome::Leftover;
        result.problem = QStringLiteral("a desk still runs the earlier version of the program on them (%1 is open "
                                        "there): what it saves there is not in the library. Close the program on "
                                        "that desk; the next start removes them.")
                             .arg(shut.openFile());
        return;
    }
    for (const QString& entry : left)
        if (!sys::removePath(earlierFolder + QLatin1Char('/') + entry))
            result.leftBehind << entry;
    if (holdsLibrary(earlierFolder) && !untold)
        result.outcome = EarlierLibrary::Outcome::Leftover;
}

// Why `entries` of the earlier folder cannot come into the data folder; empty when they can.
QString whyNotMovable(const QString& dataFolder, const QString& earlierFolder, const QStringList& entries) {
    const QString target = cleanFolder(dataFolder);
    QStringList taken;
    for (const QString& entry : entries) {
        const QString source = cleanFolder(earlierFolder + QLatin1Char('/') + entry);
        if (target == source || target.startsWith(source + QLatin1Char('/')))
            return QStringLiteral("the data folder lies inside '%1'.").arg(source);
        if (present(dataFolder + QLatin1Char('/') + entry))
            taken << entry;
    }
    if (!taken.isEmpty())
        return QStringLiteral("the data folder already holds %1, which the move would replace.")
            .arg(taken.join(QStringLiteral(", ")));
    return {};
}

// Moves `entries` in, all or none; what stays behind goes to `leftBehind`.
// Throws AppError, nothing then moved.
void moveIn(EarlierLibrary& result, const QStringList& entries) {
    const QString& dataFolder = result.dataFolder;
    // A desk of the earlier version still at work on these files would
    // lose what it writes: none may have them open, from here to the end of the move.
    const EarlierDesksShut shut(result.earlierFolder);
    if (!shut.inUse().isEmpty())
        throw AppError(70, QStringLiteral("a desk still runs the earlier version of the program on it (%1 is open "
                                          "there). Close the program on every desk first.")
                               .arg(shut.openFile()));
    recordMove(dataFolder, result.earlierFolder, entries);
    try {
        result.leftBehind = sys::moveEntries(result.earlierFolder, dataFolder, entries);
    } catch (const AppError&) {
        QFile::remove(recordPath(dataFolder));   // the move was undone
        throw;
    }
}

// While this desk holds the data folder alone: a move a crash cut off is
// undone, then the library moved in and brought up to this version. False
// when the data folder then holds a library, or the earlier folder none:
// there is nothing to move.
bool moveAlone(EarlierLibrary& result) {
    const QString& dataFolder = result.dataFolder;
    const QString& earlierFolder = result.earlierFolder;
    try {
        sys::undoInterruptedMove(dataFolder);
    } catch (const AppError& e) {
        result.outcome = EarlierLibrary::Outcome::NotMoved;
        result.problem = e.description();
        return true;
    }
    if (!holdsLibrary(earlierFolder) || holdsLibrary(dataFolder))
        return false;
    const QStringList entries = libraryEntries(earlierFolder);
    try {
        result.problem = whyNotMovable(dataFolder, earlierFolder, entries);
        if (result.problem.isEmpty())
            moveIn(result, entries);
    } catch (const AppError& e) {
        result.problem = e.description();
    }
    if (!result.problem.isEmpty()) {
        result.outcome = EarlierLibrary::Outcome::NotMoved;
        return true;
    }
    result.outcome = EarlierLibrary::Outcome::Moved;
    result.moved = entries;
    try {
        // As at every start: while no other desk runs on the data folder.
        QList<UpgradedFile> upgraded;
        holdUpToDateLibrary(upgraded);
        for (const UpgradedFile& file : upgraded) {
            result.upgraded << file.words(dataFolder);
            qInfo("Tomevale: upgraded %s", qPrintable(file.detail()));
        }
    } catch (const AppError& e) {
        result.problem = e.description();
    }
    return true;
}

}

EarlierLibrary bringEarlierLibrary(const QString& dataFolder, const QString& earlierFolder,
                                   const sys::DeskWaiting& waiting) {
    EarlierLibrary result;
    result.dataFolder = QDir::cleanPath(dataFolder);
    result.earlierFolder = QDir::cleanPath(earlierFolder);
    if (earlierFolder.isEmpty() || cleanFolder(earlierFolder) == cleanFolder(dataFolder))
        return result;
    // Two desks starting together would both move, or one would undo the
    // other's move under way as one a crash cut off: only a desk that holds
    // the data folder alone touches a move, and the other waits for it, as
    // for an upgrade. What a later start does below it does holding its
    // shared lock: no move is then under way.
    const QString working = result.dataFolder + QLatin1Char('/') + QLatin1String(sys::MoveWorkingFolder);
    const auto moveWanted = [&] {
        return present(working) || (holdsLibrary(result.earlierFolder) && !holdsLibrary(result.dataFolder));
    };
    if (!QFileInfo(result.dataFolder).isDir() && !moveWanted())
        return result;
    // The desks' lock lives in the data folder.
    if (!sys::makeSharedFolder(result.dataFolder)) {
        result.outcome = EarlierLibrary::Outcome::NotMoved;
        result.problem = QStringLiteral("Path not found: cannot make the folder '%1'.").arg(result.dataFolder);
        return result;
    }
    bool settled = false;
    const sys::SoleStart move{moveWanted, [&] { settled = moveAlone(result); }};
    result.lock = sys::holdDeskLock(sys::RestoreWaitMs, waiting, move, &result.waitedMs);
    if (result.lock != sys::DeskLockState::Held || settled)
        return result;
    // A move that took effect but was cut off before the person was told.
    const QStringList untold = holdsLibrary(dataFolder) ? untoldMove(dataFolder, earlierFolder) : QStringList{};
    if (!untold.isEmpty()) {
        result.outcome = EarlierLibrary::Outcome::Moved;
        result.moved = untold;
    }
    if (holdsLibrary(earlierFolder) && holdsLibrary(dataFolder))
        finishOurMove(result, !untold.isEmpty());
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
        if (!upgraded.isEmpty())
            text += QStringLiteral("\n\nBrought up to this version:\n") + upgraded.join(QLatin1Char('\n'));
        if (!problem.isEmpty())
            text += QStringLiteral("\n\nIt could not be brought up to this version, and every file keeps the data it "
                                   "had:\n%1\n\nThe program ends; start it again once this is mended.")
                        .arg(problem);
        if (!leftBehind.isEmpty())
            text += QStringLiteral("\n\n") + leftoverWords();
        return text;
    }
    case Outcome::Leftover:
        return QStringLiteral("The program uses the library in the data folder %1, which was moved there from %2. ")
                   .arg(dataFolder, earlierFolder) +
               (problem.isEmpty() ? leftoverWords()
                                  : QStringLiteral("Old copies of its files stay in %1 for now: %2").arg(earlierFolder, problem));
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

QString EarlierLibrary::leftoverWords() const {
    return QStringLiteral("Old copies of these files, left behind in %1 by the move, could not be removed there: "
                          "%2. Nothing uses them any more; they can be deleted.")
        .arg(earlierFolder, leftBehind.join(QStringLiteral(", ")));
}

bool EarlierLibrary::mayStart() const {
    return lock == sys::DeskLockState::Held && outcome != Outcome::NotMoved &&
           !(outcome == Outcome::Moved && !problem.isEmpty());
}

bool EarlierLibrary::tell() const {
    const QString text = message();
    if (text.isEmpty())
        return mayStart();
    const int icon = !mayStart()                                           ? ui::Critical
                     : outcome == Outcome::Elsewhere || !problem.isEmpty() ? ui::Exclamation
                                                                           : ui::Information;
    ui::msgBox(text, ui::OKOnly | icon);
    told();
    return mayStart();
}

void EarlierLibrary::told() const {
    // Both say that the library was moved.
    if (outcome != Outcome::Moved && outcome != Outcome::Leftover)
        return;
    QFile record(recordPath(dataFolder));
    if (!record.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = record.readAll();
    record.close();
    try {
        sys::replaceFile(recordPath(dataFolder), text + ToldLine.toUtf8() + '\n');
    } catch (const AppError&) {
        // The next start says it once more.
    }
}

}
