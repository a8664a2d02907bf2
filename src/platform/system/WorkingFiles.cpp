#include "platform/system/WorkingFiles.h"

#include "platform/system/AppError.h"
#include "platform/system/DeskLock.h"
#include "platform/system/FolderSharing.h"
#include "platform/system/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {
namespace {

const char* const TicketSuffix = ".lock";
// The working file and what SQLite keeps beside it while it works on it.
const char* const FileSuffixes[] = {".mdb", ".mdb-journal", ".mdb-wal", ".mdb-shm"};

// Only names the program makes: "<kind>-<16 hex digits>" and one of the suffixes.
const QRegularExpression& taskName() {
    static const QRegularExpression pattern(
        QStringLiteral("^([a-z]+-[0-9a-f]{16})\\.(lock|mdb|mdb-journal|mdb-wal|mdb-shm)$"));
    return pattern;
}

// The tasks of this process. Record locks belong to the process, so the
// cleaner would get this process's own tickets; it must not even open them, as
// closing any descriptor of a file drops the process's locks on it.
std::mutex liveMutex;
QSet<QString>& liveStems() {
    static QSet<QString> stems;
    return stems;
}

bool isLive(const QString& stem) {
    const std::lock_guard<std::mutex> guard(liveMutex);
    return liveStems().contains(stem);
}

void removeTaskFiles(const QString& stem) {
    for (const char* suffix : FileSuffixes)
        QFile::remove(stem + QLatin1String(suffix));
}

bool sameFile(int fd, const QByteArray& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

[[noreturn]] void cannotWork(const QString& what) {
    throw AppError(75, QStringLiteral("Path/File access error: %1").arg(what));
}

}

QString workingFolder() { return programFile(QLatin1String(WorkingFolderName)); }

WorkingFile::WorkingFile(const QString& kind) {
    const QString folder = workingFolder();
    // Another user's desk makes its files here too, and removes this one's when cut short.
    if (!makeSharedFolder(folder))
        cannotWork(QStringLiteral("cannot make the working folder '%1'").arg(folder));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString stem = folder + QLatin1Char('/') + kind + QLatin1Char('-') +
                             QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        const QByteArray ticket = QFile::encodeName(stem + QLatin1String(TicketSuffix));
        const int fd = ::open(ticket.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            cannotWork(QStringLiteral("cannot make '%1': %2").arg(QFile::decodeName(ticket), QString::fromLocal8Bit(std::strerror(errno))));
        }
        shareAsItsFolder(fd, QFile::decodeName(ticket));
        // A start at another desk may have taken the new ticket for a stale one
        // and removed it before it was locked: then another name is taken. Where
        // the folder holds no locks at all, no start can take the ticket either.
        if (lockRecord(fd, F_WRLCK) != RecordLock::Taken && sameFile(fd, ticket)) {
            ticket_ = fd;
            stem_ = stem;
            const std::lock_guard<std::mutex> guard(liveMutex);
            liveStems().insert(stem_);
            return;
        }
        ::close(fd);
    }
    cannotWork(QStringLiteral("cannot make a working file in '%1'").arg(folder));
}

WorkingFile::~WorkingFile() {
    removeTaskFiles(stem_);
    QFile::remove(stem_ + QLatin1String(TicketSuffix));
    ::close(ticket_);
    const std::lock_guard<std::mutex> guard(liveMutex);
    liveStems().remove(stem_);
}

QString WorkingFile::path() const { return stem_ + QLatin1String(FileSuffixes[0]); }

void removeStaleWorkingFiles() {
    const QDir folder(workingFolder());
    if (!folder.exists())
        return;
    QSet<QString> stems;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = taskName().match(name);
        if (match.hasMatch())
            stems.insert(folder.filePath(match.captured(1)));
    }
    for (const QString& stem : stems) {
        if (isLive(stem))
            continue;
        // By name, whether or not the listing showed it: a task makes its
        // ticket before its file, so a file whose ticket is missing is stale.
        const QByteArray ticket = QFile::encodeName(stem + QLatin1String(TicketSuffix));
        const int fd = ::open(ticket.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT)
                removeTaskFiles(stem);
            continue;
        }
        if (lockRecord(fd, F_WRLCK) == RecordLock::Held) {
            removeTaskFiles(stem);
            ::unlink(ticket.constData());
        }
        ::close(fd);
    }
}

}
