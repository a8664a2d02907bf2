#include "administration/clsHuffman.h"

#include "administration/SchoolFiles.h"
#include "platform/huffman/HuffmanCoder.h"
#include "core/Databases.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/system/AppError.h"
#include "platform/system/FreeRoom.h"
#include "platform/system/WriteFailure.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <limits>
#include <vector>

namespace administration {
namespace {

std::vector<std::uint8_t> bytesOf(const QByteArray& a, qint32 length) {
    const qsizetype n = qBound(qsizetype(0), qsizetype(length), a.size());
    const auto* data = reinterpret_cast<const std::uint8_t*>(a.constData());
    return std::vector<std::uint8_t>(data, data + n);
}

QByteArray arrayOf(const std::vector<std::uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

AppError appError(const huffman::Error& e) { return AppError(e.number(), QString::fromStdString(e.what())); }

// Whole files only: the length field of a container is 32-bit. Read straight
// into the coder's buffer, since a school database is tens of megabytes.
std::vector<std::uint8_t> readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(err::FileNotFound, QStringLiteral("File not found: %1").arg(file.errorString()));
    if (file.size() > std::numeric_limits<qint32>::max())
        throw AppError(huffman::ErrorNumber, QStringLiteral("The file is too large for a backup (2 GB or more)"));
    std::vector<std::uint8_t> bytes(std::size_t(file.size()));
    if (file.read(reinterpret_cast<char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
        throw AppError(57, QStringLiteral("Device I/O error: %1").arg(file.errorString()));
    return bytes;
}

[[noreturn]] void throwAccessError(const QString& why) {
    throw AppError(75, QStringLiteral("Path/File access error: %1").arg(why));
}

void throwWriteError(int rc, const QString& path) {
    if (rc != 0)
        throw sys::writeFailure(rc, path, QString::fromLocal8Bit(std::strerror(rc)));
}

void writeBytes(int fd, const std::uint8_t* bytes, std::size_t count, const QString& path) {
    sys::writeAll(fd, reinterpret_cast<const char*>(bytes), qint64(count), path);
}

void makeDurable(int fd, const QString& path) {
    if (::fsync(fd) != 0)
        throwWriteError(errno, path);
}

// The old file stays whole when the write fails.
void writeReplacing(const QString& path, const std::vector<std::uint8_t>& bytes) {
    sys::replaceFile(path, QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

// The files SQLite keeps beside a database while it works on it.
const char* const Companions[] = {"-journal", "-wal", "-shm"};

void removeWithCompanions(const QString& database) {
    QFile::remove(database);
    for (const char* suffix : Companions)
        QFile::remove(database + QLatin1String(suffix));
}

// Moves a database with whatever SQLite keeps beside it; a missing file is skipped.
void moveWithCompanions(const QString& from, const QString& to) {
    const auto move = [](const QString& a, const QString& b) {
        if (QFileInfo(a).exists() || QFileInfo(a).isSymLink())
            if (std::rename(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()) != 0)
                throwAccessError(QStringLiteral("cannot move '%1': %2").arg(a, QString::fromLocal8Bit(std::strerror(errno))));
    };
    move(from, to);
    for (const char* suffix : Companions)
        move(from + QLatin1String(suffix), to + QLatin1String(suffix));
}

// What is wrong with a backup that is refused: said with the file the user chose.
enum class Refusal { Damaged, NotOurs, ChangedLayout };

[[noreturn]] void refuse(const QString& backup, Refusal why) {
    QString reason;
    switch (why) {
    case Refusal::Damaged:
        reason = QStringLiteral("its database is damaged");
        break;
    case Refusal::NotOurs:
        reason = QStringLiteral("it does not hold a school database of this program");
        break;
    case Refusal::ChangedLayout:
        reason = QStringLiteral("its database has tables, indexes or other objects that differ from this program's "
                                "school database");
        break;
    }
    throw AppError(err::NotADatabase,
                   QStringLiteral("The backup '%1' cannot be restored: %2. The school's data were left as they were.")
                       .arg(QDir::toNativeSeparators(backup), reason));
}

quint32 bigEndian(const std::uint8_t* at) {
    return quint32(at[0]) << 24 | quint32(at[1]) << 16 | quint32(at[2]) << 8 | quint32(at[3]);
}

// The first decoded bytes must be the header of an SQLite database of exactly
// the decoded size: anything else is refused before the rest is decoded.
void requireDatabaseHeader(const std::uint8_t* head, std::size_t count, std::uint64_t size, const QString& backup) {
    static const char magic[] = "SQLite format 3";   // with its closing zero: 16 bytes
    constexpr std::size_t HeaderSize = 100;
    if (count < HeaderSize || std::memcmp(head, magic, sizeof magic) != 0)
        refuse(backup, Refusal::NotOurs);
    const quint32 pageSize = head[16] == 0 && head[17] == 1 ? 65536u : quint32(head[16]) << 8 | head[17];
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || size % pageSize != 0)
        refuse(backup, Refusal::Damaged);
    // The page count in the header holds when it was written with the change
    // counter it carries; a file longer or shorter than it says is no copy of a database.
    const quint32 pages = bigEndian(head + 28);
    if (pages != 0 && bigEndian(head + 24) == bigEndian(head + 92) && std::uint64_t(pages) * pageSize != size)
        refuse(backup, Refusal::Damaged);
}

// The decoded database needs its whole size on the disk it is decoded to, and
// again on the school's disk when that is another one (it is copied there).
void requireRoom(std::uint64_t size, const QString& decodedFolder, const QString& schoolFolder) {
    QStringList folders{decodedFolder};
    struct stat a {};
    struct stat b {};
    if (::stat(QFile::encodeName(decodedFolder).constData(), &a) != 0 ||
        ::stat(QFile::encodeName(schoolFolder).constData(), &b) != 0 || a.st_dev != b.st_dev)
        folders << schoolFolder;
    for (const QString& folder : folders)
        sys::requireRoom(folder, qint64(size), QStringLiteral("the restored database"),
                         QStringLiteral("The school's database is kept as it was; make room there and restore again."));
}

// SQLite's statistics tables: the planner trusts what they say of every index.
const char* const StatisticsTables[] = {"sqlite_stat1", "sqlite_stat2", "sqlite_stat3", "sqlite_stat4"};

// A backup brings data only: the statistics a file carries would steer every
// search of the school (and may be planted), so they go; the program keeps none.
void dropStatistics(db::Database& candidate) {
    db::Transaction tx(candidate);
    for (const char* name : StatisticsTables)
        if (candidate.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                             {QLatin1String(name)})
                .toInt() > 0)
            candidate.execute(QStringLiteral("DROP TABLE \"%1\"").arg(QLatin1String(name)));
    tx.commit();
}

// A school database is a sound SQLite file that carries a password verifier
// and, brought to this version's layout, has exactly the tables and indexes of
// the program's school database: nothing added (a trigger would run at every
// desk) and in the rollback journal, since desks share the file over the
// network. Returns whether its verifier is this installation's.
bool requireOurDatabase(const QString& path, const QString& backup, const std::function<void(const QString&)>& phase) {
    QString current;
    const auto enter = [&](const QString& name) {
        current = name;
        phase(name);
    };
    enter(QStringLiteral("Checking the backup for damage ..."));
    db::DatabasePtr candidate;
    try {
        candidate = db::Database::openUnverified(path);
    } catch (const AppError& e) {
        if (e.number() == err::DatabaseInUse)
            throw;
        refuse(backup, Refusal::NotOurs);
    }
    const db::StatementTicks ticks(*candidate, [&] { phase(current); });
    if (!schema::isIntact(*candidate))
        refuse(backup, Refusal::Damaged);
    enter(QStringLiteral("Checking the backup's tables ..."));
    if (!candidate->hasPasswordVerifier())
        refuse(backup, Refusal::NotOurs);
    // Opening has taken a file out of WAL; one that stays in it is refused.
    if (candidate->scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        refuse(backup, Refusal::NotOurs);
    const int version = schema::storedVersion(*candidate);
    if (version > schema::currentVersion())
        throw AppError(err::NewerDatabase,
                       QStringLiteral("The backup '%1' cannot be restored: it was made by a newer version of the program "
                                      "(layout %2; this version reads up to layout %3). Install the newer version to "
                                      "restore it. The school's data were left as they were.")
                           .arg(QDir::toNativeSeparators(backup))
                           .arg(version)
                           .arg(schema::currentVersion()));
    // The container is the copy of the old version; a stamp no version writes
    // is refused by the upgrade as no database of ours.
    try {
        schema::upgradeSchema(*candidate, schema::DbFile::Main, false);
    } catch (const AppError& e) {
        if (e.number() == err::DatabaseInUse)
            throw;
        refuse(backup, Refusal::NotOurs);
    }
    dropStatistics(*candidate);
    if (!schema::hasExactSchema(*candidate, schema::DbFile::Main))
        refuse(backup, Refusal::ChangedLayout);
    return candidate->verifierSays(core::mainDatabasePassword()) == db::Database::VerifierSays::Matches;
}

bool onOneDisk(const QString& a, const QString& b) {
    struct stat x {};
    struct stat y {};
    return ::stat(QFile::encodeName(a).constData(), &x) == 0 && ::stat(QFile::encodeName(b).constData(), &y) == 0 &&
           x.st_dev == y.st_dev;
}

// Copies a file into `copy`, made beside the target, block by block.
void copyInto(const QString& from, QTemporaryFile& copy, const QString& target, const std::function<void()>& tick) {
    if (!copy.open())
        throwAccessError(copy.errorString());
    sys::copyInto(copy.handle(), from, target, tick);
    makeDurable(copy.handle(), target);
    copy.close();
}

// Puts the decoded file in place of the school's database. The replaced database
// (with its journal, if any) is kept beside it until the new one has opened, and
// comes back if it does not; a leftover journal never reaches the new file. A
// decoded file on another disk is first copied beside the target, so that the
// school's database is put aside only for the moment of two renames.
void install(const QString& decoded, const QString& target, const QString& kept, const std::function<void()>& tick) {
    const QString folder = QFileInfo(target).absolutePath();
    QTemporaryFile copy(folder + QStringLiteral("/.~") + QFileInfo(target).fileName() + QStringLiteral(".XXXXXX"));
    QString incoming = decoded;
    if (!onOneDisk(QFileInfo(decoded).absolutePath(), folder)) {
        copyInto(decoded, copy, target, tick);
        incoming = copy.fileName();
    }
    // A run stopped between its two renames left the old database under the kept name.
    if (!QFileInfo::exists(target) && QFileInfo::exists(kept))
        moveWithCompanions(kept, target);
    removeWithCompanions(kept);
    // What an earlier version decoded into, left by a restore cut short there.
    const QString leftover = folder + QLatin1Char('/') + SchoolDatabaseTemporary;
    if (QFileInfo(incoming).absoluteFilePath() != QFileInfo(leftover).absoluteFilePath())
        removeWithCompanions(leftover);
    moveWithCompanions(target, kept);
    try {
        if (std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(target).constData()) != 0)
            throwAccessError(QStringLiteral("cannot replace '%1'").arg(target));
        db::Database::open(target, core::mainDatabasePassword());
    } catch (...) {
        removeWithCompanions(target);
        moveWithCompanions(kept, target);
        throw;
    }
    removeWithCompanions(kept);
}

}

void failWritesForTesting(int errnoValue) { sys::failWritesForTesting(errnoValue); }


bool clsHuffman::FileExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

void clsHuffman::encodeBuffer(std::vector<std::uint8_t>& buffer) {
    huffman::encode(buffer, qint32(buffer.size()), [this](std::int16_t& p) {
        qint16 procent = p;
        emit Progress(procent);
    });
}

void clsHuffman::decodeBuffer(std::vector<std::uint8_t>& buffer) {
    try {
        huffman::decode(buffer, qint32(buffer.size()), [this](std::int16_t& p) {
            qint16 procent = p;
            emit Progress(procent);
        });
    } catch (const huffman::Error& e) {
        throw appError(e);
    }
}

void clsHuffman::EncodeByte(QByteArray& ByteArray, qint32 ByteLen) {
    std::vector<std::uint8_t> buffer = bytesOf(ByteArray, ByteLen);
    encodeBuffer(buffer);
    ByteArray = arrayOf(buffer);
}

void clsHuffman::DecodeByte(QByteArray& ByteArray, qint32 ByteLen) {
    std::vector<std::uint8_t> buffer = bytesOf(ByteArray, ByteLen);
    decodeBuffer(buffer);
    ByteArray = arrayOf(buffer);
}

QString clsHuffman::EncodeString(const QString& Text) {
    QByteArray bytes = Text.toLatin1();
    EncodeByte(bytes, qint32(bytes.size()));
    return QString::fromLatin1(bytes);
}

QString clsHuffman::DecodeString(const QString& Text) {
    QByteArray bytes = Text.toLatin1();
    DecodeByte(bytes, qint32(bytes.size()));
    return QString::fromLatin1(bytes);
}

bool clsHuffman::EncodeFile(const QString& SourceFile, const QString& DestFile) {
    try {
        if (!FileExists(SourceFile))
            throw AppError(huffman::ErrorNumber, QStringLiteral("Source file does not exist"));
        std::vector<std::uint8_t> bytes = readWhole(SourceFile);
        encodeBuffer(bytes);
        writeReplacing(DestFile, bytes);
    } catch (const AppError& e) {
        if (e.number() == 71)
            ui::msgBox(QStringLiteral("There is no discette in drive A:\r\nPlease insert a disk to backup your data\r\n") +
                           e.description(),
                       ui::Exclamation);
        else
            ui::msgBox(QString::number(e.number()) + QStringLiteral("\r\n") + e.description(), ui::OKOnly);
        return false;
    }
    ui::msgBox(QStringLiteral("Your database is now Backed up and saved.\r\nRemember to Back your database everyday"),
               ui::OKOnly | ui::Information);
    return true;
}

bool clsHuffman::DecodeFile(const QString& SourceFile, const QString& DestFile, const QString& companyPath,
                            const std::function<bool()>& acceptForeign) {
    if (!FileExists(SourceFile))
        throw AppError(huffman::ErrorNumber, QStringLiteral("Source file does not exist"));
    QFile source(SourceFile);
    if (!source.open(QIODevice::ReadOnly))
        throw AppError(err::FileNotFound, QStringLiteral("File not found: %1").arg(source.errorString()));
    const auto read = [&source](std::uint8_t* into, std::size_t count) -> std::size_t {
        const qint64 got = source.read(reinterpret_cast<char*>(into), qint64(count));
        if (got < 0)
            throw AppError(57, QStringLiteral("Device I/O error: %1").arg(source.errorString()));
        return std::size_t(got);
    };
    const auto phase = [this](const QString& name) { emit Phase(name); };
    try {
        huffman::StreamDecoder decoder(read, std::uint64_t(source.size()));
        // Nothing is written before the disk is known to hold the whole result.
        requireRoom(decoder.decodedSize(), QFileInfo(DestFile).absolutePath(), companyPath);
        // A journal left by an earlier run would roll back into the new file on its first open.
        removeWithCompanions(DestFile);
        try {
            {
                QFile out(DestFile);
                if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                    throwAccessError(out.errorString());
                bool first = true;
                decoder.decode(
                    [&](const std::uint8_t* bytes, std::size_t count) {
                        if (first)
                            requireDatabaseHeader(bytes, count, decoder.decodedSize(), SourceFile);
                        first = false;
                        writeBytes(out.handle(), bytes, count, DestFile);
                    },
                    [this](std::int16_t& p) {
                        qint16 procent = p;
                        emit Progress(procent);
                    });
                if (first)   // nothing decoded: an empty stored container
                    refuse(SourceFile, Refusal::NotOurs);
                makeDurable(out.handle(), DestFile);
            }
            if (!requireOurDatabase(DestFile, SourceFile, phase)) {
                // Each installation keeps its own database password: the backup
                // of another one is taken only when the user says so, and then
                // carries this installation's verifier.
                if (!acceptForeign)
                    throw AppError(err::InvalidPassword,
                                   QStringLiteral("The backup '%1' was made by another installation of the program. "
                                                  "Not a valid password.")
                                       .arg(QDir::toNativeSeparators(SourceFile)));
                if (!acceptForeign()) {
                    removeWithCompanions(DestFile);
                    return false;
                }
                db::Database::openUnverified(DestFile)->setPassword(core::mainDatabasePassword());
            }
            const QString installing = QStringLiteral("Installing the restored database ...");
            phase(installing);
            install(DestFile, companyPath + QLatin1Char('/') + SchoolDatabaseName,
                    companyPath + QLatin1Char('/') + SchoolDatabaseReplaced, [&] { phase(installing); });
        } catch (...) {
            removeWithCompanions(DestFile);
            throw;
        }
    } catch (const huffman::Error& e) {
        throw appError(e);
    }
    return true;
}

}
