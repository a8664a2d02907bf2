#include "administration/SchoolRestore.h"

#include "administration/SchoolFiles.h"
#include "administration/clsHuffman.h"
#include "core/Databases.h"
#include "core/RestoreLeftovers.h"
#include "core/ShownFileWork.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/huffman/HuffmanCoder.h"
#include "platform/system/AppError.h"
#include "platform/system/FreeRoom.h"
#include "platform/system/KeptReplacement.h"
#include "platform/system/WorkingFiles.h"
#include "platform/system/WriteFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <cstring>
#include <sys/stat.h>

namespace administration {
namespace {

// A refusal already says which backup and why; it passes every trap below as it is.
class Refused : public AppError {
public:
    using AppError::AppError;
};

// What is wrong with a backup that is refused: said with the file the user chose.
enum class Refusal { Missing, NotABackup, Changed, Damaged, NotOurs, ChangedLayout, Unreadable };

[[noreturn]] void refuse(const QString& backup, Refusal why, const QString& detail = {}, qint64 number = err::NotADatabase) {
    QString reason;
    switch (why) {
    case Refusal::Missing:
        reason = QStringLiteral("the file does not exist");
        break;
    case Refusal::NotABackup:
        reason = QStringLiteral("it is no backup of this program, or a damaged one (%1)").arg(detail);
        break;
    case Refusal::Changed:
        reason = QStringLiteral("it was damaged after it was written (what it holds differs from the checksum written "
                                "with it)");
        break;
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
    case Refusal::Unreadable:
        reason = QStringLiteral("its database cannot be read as a school database of this program (%1)").arg(detail);
        break;
    }
    throw Refused(number, QStringLiteral("The backup '%1' cannot be restored: %2. The school's data were left as they were.")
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

bool onOneDisk(const QString& a, const QString& b) {
    struct stat x {};
    struct stat y {};
    return ::stat(QFile::encodeName(a).constData(), &x) == 0 && ::stat(QFile::encodeName(b).constData(), &y) == 0 &&
           x.st_dev == y.st_dev;
}

// The layout stamp a database header carries (SQLite's user version).
int headerLayout(const std::uint8_t* head) { return qint32(bigEndian(head + 60)); }

// What the restore of a database of `size` bytes at the layout `layout` takes
// on the disk it is decoded to: the file itself, and room for what is done to
// it there. One of an earlier layout is brought up to this one (the room an
// upgrade asks for). One of this layout may carry word indexes that do not
// match its rows, which are then built afresh; whether they match is known
// only once it is decoded, so that room is asked for every such backup: the
// rebuild journals the old index and grows the file by the new one, together
// about the whole index, which at 200,000 copies was two fifths of the rest of
// the file (a rebuild took 1.28 times the file at its peak).
qint64 roomToRestore(std::uint64_t size, int layout) {
    const auto whole = qint64(size);
    if (layout >= 0 && layout < schema::currentVersion())
        return whole + schema::upgradeRoom(whole, false);
    if (layout == schema::currentVersion())
        return whole + whole * 2 / 5;
    return whole;   // refused once it is decoded
}

// Asked before a byte is written: the decoded database with what its checks
// may do to it on the disk it is decoded to, and the same again on the
// school's disk when that is another one (it is copied there as it is then).
void requireRoom(std::uint64_t size, int layout, const QString& backup, const QString& decodedFolder,
                 const QString& schoolFolder) {
    const bool upgraded = layout >= 0 && layout < schema::currentVersion();
    const QString what = QStringLiteral("restoring the backup '%1' (the school's database it holds, and room to %2)")
                             .arg(QDir::toNativeSeparators(backup),
                                  upgraded ? QStringLiteral("bring it up to this version")
                                           : QStringLiteral("build its search index afresh should it need it"));
    QStringList folders{decodedFolder};
    if (!onOneDisk(decodedFolder, schoolFolder))
        folders << schoolFolder;
    for (const QString& folder : folders)
        sys::requireRoom(QDir::toNativeSeparators(folder), roomToRestore(size, layout), what,
                         QStringLiteral("Nothing was changed; make room there and restore again."));
}

// Bounds on a backup's layout text (its tables', indexes' and triggers'
// rows): the program writes about a hundred rows and 16 KB, the same however
// many books a school holds, and SQLite reads a megabyte of it in milliseconds.
constexpr qint64 MaxLayoutRows = 1000;
constexpr qint64 MaxLayoutBytes = 1 << 20;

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

// What follows a trigger's name in its text.
QString afterTheName(const QString& sql) {
    const qsizetype at = sql.indexOf(QLatin1String(" AFTER "), 0, Qt::CaseInsensitive);
    return at < 0 ? QString() : sql.mid(at).simplified();
}

// Whether a row of the layout belongs to a word index: an FTS5 table (under
// whatever name) with the tables it keeps, any table whose name says it is a
// word index's, and the triggers that keep one, under their names or, with
// their text, under another.
bool isWordIndexObject(const QString& type, const QString& name, const QString& table, const QString& sql,
                       const QStringList& fullText) {
    const auto named = [](const QString& n) { return n.startsWith(QLatin1String("words_"), Qt::CaseInsensitive); };
    if (named(name) || named(table))
        return true;
    for (const QString& index : fullText)
        if (name.compare(index, Qt::CaseInsensitive) == 0 || name.startsWith(index + QLatin1Char('_'), Qt::CaseInsensitive) ||
            table.compare(index, Qt::CaseInsensitive) == 0)
            return true;
    if (type != QLatin1String("trigger"))
        return false;
    static const auto ours = [] {
        QStringList names, texts;
        for (const schema::WordIndex& index : schema::wordIndexes())
            for (const char* event : {"insert", "delete", "update"})
                names << index.trigger(event);
        for (const QString& made : schema::wordIndexStatements())
            if (made.startsWith(QLatin1String("CREATE TRIGGER")))
                texts << afterTheName(made);
        return std::pair{names, texts};
    }();
    return ours.first.contains(name, Qt::CaseInsensitive) || ours.second.contains(afterTheName(sql));
}

// The word indexes come from the rows: a backup whose only fault is in their
// own objects (their settings table dropped, a trigger dropped or renamed, the
// index renamed, stray tables of one, a format this SQLite does not read) has
// them made afresh, as a start mends the same damage in a school's file, not
// refused. Nothing of what is there runs: an index's own row leaves the layout
// as text (FTS5 would open what it names), then its tables and triggers are
// dropped, which runs none of them. The indexes of this layout are made again
// empty (an older layout gains them in the upgrade); the caller fills them.
void makeWordIndexObjectsAfresh(db::Database& candidate, bool makeAgain) {
    struct Row {
        QString type, name;
    };
    QList<Row> rows;
    QStringList fullText;
    {
        QSqlQuery q = candidate.query(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"));
        QList<QStringList> all;
        while (q.next()) {
            all.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
            if (all.last()[0] == QLatin1String("table") &&
                all.last()[3].simplified().startsWith(QLatin1String("CREATE VIRTUAL TABLE"), Qt::CaseInsensitive))
                fullText << all.last()[1];
        }
        q.finish();
        for (const QStringList& r : all)
            if (isWordIndexObject(r[0], r[1], r[2], r[3], fullText))
                rows.append({r[0], r[1]});
    }
    const auto quoted = [](const QString& name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); };
    db::Transaction tx(candidate);
    if (!fullText.isEmpty()) {
        const int cookie = candidate.scalar(QStringLiteral("PRAGMA schema_version")).toInt();
        candidate.execute(QStringLiteral("PRAGMA writable_schema = ON"));
        for (const QString& name : fullText)
            candidate.execute(QStringLiteral("DELETE FROM sqlite_master WHERE type = 'table' AND name = ?"), {name});
        // Read afresh: the layout changed under the connection.
        candidate.execute(QStringLiteral("PRAGMA schema_version = %1").arg(cookie + 1));
        candidate.execute(QStringLiteral("PRAGMA writable_schema = OFF"));
    }
    for (const Row& r : rows)
        if (r.type == QLatin1String("trigger"))
            candidate.execute(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoted(r.name)));
    for (const Row& r : rows)
        if (r.type == QLatin1String("table") && !fullText.contains(r.name))
            candidate.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(r.name)));
    for (const Row& r : rows)
        if (r.type == QLatin1String("index") && !r.name.startsWith(QLatin1String("sqlite_autoindex_")))
            candidate.execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoted(r.name)));
    for (const Row& r : rows)
        if (r.type == QLatin1String("view"))
            candidate.execute(QStringLiteral("DROP VIEW IF EXISTS %1").arg(quoted(r.name)));
    if (makeAgain)
        for (const QString& sql : schema::wordIndexStatements())
            candidate.execute(sql);
    tx.commit();
}

// The part of the check of a backup's file under way, with the units of its share.
QString checkPartName(db::CheckReads::Part part) {
    switch (part) {
    case db::CheckReads::Part::Waiting:
    case db::CheckReads::Part::Pages:
        break;
    case db::CheckReads::Part::Rows:
        return QStringLiteral("Checking the backup for damage (records and index entries)");
    case db::CheckReads::Part::Words:
        return QStringLiteral("Checking the backup's search index (pages read)");
    }
    return QStringLiteral("Checking the backup for damage (pages read)");
}

// A school database is a sound SQLite file that carries a password verifier
// and has exactly the tables, indexes and definitions the program made at its
// stamp's version or a later one: nothing added (a trigger would run at every
// desk, a CHECK or an index of an expression at every write) and in the
// rollback journal, since desks share the file over the network. Its layout
// text is compared before any statement it brings can run: the page check
// evaluates its CHECKs and indexes, the upgrade fires its triggers. Returns
// whether its verifier is this installation's.
bool checkBackupDatabase(const QString& path, const QString& backup, const std::function<void(const QString&)>& phase,
                         const std::function<void(const QString&, qint64, qint64)>& share) {
    QString current;
    qint64 done = -1;
    qint64 total = 0;
    const auto enter = [&](const QString& name) {
        current = name;
        done = -1;
        phase(name);
    };
    // The phase again, with its share where it is counted.
    const auto again = [&] {
        if (done >= 0)
            share(current, done, total);
        else
            phase(current);
    };
    enter(QStringLiteral("Checking the backup's tables ..."));
    // SQLite parses the whole layout text at the file's first statement, for
    // as long as a crafted file makes it: a text far beyond the program's own
    // is refused before that, from the file's pages.
    switch (db::layoutSize(path, MaxLayoutRows, MaxLayoutBytes)) {
    case db::LayoutSize::Within:
        break;
    case db::LayoutSize::Beyond:
        refuse(backup, Refusal::ChangedLayout);
    case db::LayoutSize::Unreadable:
        refuse(backup, Refusal::Damaged);
    }
    db::DatabasePtr candidate;
    try {
        candidate = db::Database::openUnverified(path);
    } catch (const AppError& e) {
        if (e.number() == err::DatabaseInUse)
            throw;
        refuse(backup, Refusal::NotOurs);
    }
    const db::StatementTicks ticks(*candidate, again);
    try {
        const int version = schema::storedVersion(*candidate);
        if (version > schema::currentVersion())
            throw Refused(err::NewerDatabase,
                          QStringLiteral("The backup '%1' cannot be restored: it was made by a newer version of the "
                                         "program (layout %2; this version reads up to layout %3). Install the newer "
                                         "version to restore it. The school's data were left as they were.")
                              .arg(QDir::toNativeSeparators(backup))
                              .arg(version)
                              .arg(schema::currentVersion()));
        // No version writes a stamp below 0.
        if (version < 0)
            refuse(backup, Refusal::NotOurs);
        if (!schema::hasLayoutOfVersions(*candidate, schema::DbFile::Main, version)) {
            // Dropping a table reads the statistics tables, which a file may
            // have made its own: one it cannot drop is not the program's layout.
            try {
                makeWordIndexObjectsAfresh(*candidate, version == schema::currentVersion());
            } catch (const AppError& e) {
                if (e.number() == err::DatabaseInUse || e.number() == err::DiskFull)
                    throw;
                refuse(backup, Refusal::ChangedLayout);
            }
            if (!schema::hasLayoutOfVersions(*candidate, schema::DbFile::Main, version))
                refuse(backup, Refusal::ChangedLayout);
        }
        enter(QStringLiteral("Checking the backup for damage ..."));
        // On a connection of its own, on a worker: the check of a large file's
        // structure would otherwise hold the window without a repaint. The
        // word indexes come from the rows: one that does not match them would
        // fail the school's saves, so it is made afresh from them (an upgrade
        // makes them anyway). A sound one is left byte for byte.
        const bool latest = version == schema::currentVersion();
        const schema::FileCheck found = schema::checkFileTicking(path, latest, [&](const db::CheckReads::Share& now) {
            if (now.part == db::CheckReads::Part::Waiting) {
                again();
                return;
            }
            const QString name = checkPartName(now.part);
            if (name != current)
                enter(name);
            done = now.done;
            total = now.total;
            share(current, done, total);
        });
        done = -1;
        if (!found.intact)
            refuse(backup, Refusal::Damaged);
        if (latest && !found.wordIndexesMatch) {
            // Made afresh whole: one FTS5 cannot read (another format) it could not fill.
            makeWordIndexObjectsAfresh(*candidate, true);
            // By ranges of rows, so that the screen repaints between them and shows the share.
            db::Transaction tx(*candidate);
            schema::rebuildWordIndexes(*candidate, [&](const schema::WordIndex& index, qint64 rows, qint64 of) {
                const QString name = QStringLiteral("Building the backup's search index (%1)")
                                         .arg(core::wordIndexRows(index.table));
                if (name != current)
                    enter(name);
                done = rows;
                total = of;
                share(current, done, total);
            });
            tx.commit();
            done = -1;
        }
        if (version < schema::currentVersion())
            enter(QStringLiteral("Bringing the backup up to this version ..."));
        if (!candidate->hasPasswordVerifier())
            refuse(backup, Refusal::NotOurs);
        // Opening has taken a file out of WAL; one that stays in it is refused.
        if (candidate->scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
            refuse(backup, Refusal::NotOurs);
        // The decoded copy is a working file: the install makes it reach the
        // disk whole, so its own commits need not wait for the disk.
        candidate->execute(QStringLiteral("PRAGMA synchronous = OFF"));
        // The container is the copy of the old version.
        schema::upgradeSchema(*candidate, schema::DbFile::Main, false);
        // The indexes this version adds at a school's first open, which a
        // backup of the same layout written by an earlier version lacks.
        schema::ensureIndexes(*candidate, schema::DbFile::Main);
        dropStatistics(*candidate);
        // Found whole or made afresh above (or by the upgrade), and marked so
        // at the layout it is installed with, for the starts' quick look.
        schema::markWordIndexesWhole(*candidate, schema::wordIndexTables());

        if (!schema::hasExactSchema(*candidate, schema::DbFile::Main))
            refuse(backup, Refusal::ChangedLayout);
        return candidate->verifierSays(core::mainDatabasePassword()) == db::Database::VerifierSays::Matches;
    } catch (const Refused&) {
        throw;
    } catch (const AppError& e) {
        // Another desk's lock and a full disk are no fault of the backup's.
        if (e.number() == err::DatabaseInUse || e.number() == err::DiskFull)
            throw;
        refuse(backup, Refusal::Unreadable, e.description());
    }
}

// Puts the decoded file in place of the school's database by one rename over
// its name; the replaced one is kept beside it until the new one has opened,
// and comes back if it does not. A decoded file on another disk is first
// copied beside the school's.
void install(const QString& decoded, const QString& folder, const std::function<void()>& tick) {
    const QString target = folder + QLatin1Char('/') + SchoolDatabaseName;
    QTemporaryFile copy(folder + QLatin1Char('/') + QLatin1String(core::RestoredCopyPrefix) + QStringLiteral("XXXXXX"));
    QString incoming = decoded;
    // Every sync below waits on a worker while the window repaints.
    const sys::SyncTicks ticking(tick);
    if (onOneDisk(QFileInfo(decoded).absolutePath(), folder)) {
        // The checks' writes to it were left to the system: it takes the name only once on the disk.
        QFile file(decoded);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(75, QStringLiteral("Path/File access error: %1").arg(file.errorString()));
        sys::syncFile(file.handle(), target);
    } else {
        if (!copy.open())
            throw AppError(75, QStringLiteral("Path/File access error: %1").arg(copy.errorString()));
        sys::copyInto(copy.handle(), decoded, target, tick);
        sys::syncFile(copy.handle(), target);
        copy.close();
        incoming = copy.fileName();
    }
    // What an earlier version decoded into, left by a restore cut short there.
    const QString leftover = folder + QLatin1Char('/') + SchoolDatabaseTemporary;
    for (const QString& suffix : {QString(), QStringLiteral("-journal")})
        QFile::remove(leftover + suffix);
    sys::replaceKeepingOld(incoming, target, folder + QLatin1Char('/') + QLatin1String(core::ReplacedSchoolDatabase),
                           [&target] { db::Database::open(target, core::mainDatabasePassword()); }, tick);
}

}

bool SchoolRestore::restore(const QString& backup, const QString& folder, const std::function<bool()>& acceptForeign) {
    if (!QFileInfo(backup).isFile())
        refuse(backup, Refusal::Missing, {}, huffman::ErrorNumber);
    const auto phase = [this](const QString& name) { emit Phase(name); };
    const sys::WorkingFile decoded(QStringLiteral("restore"));
    clsHuffman::DecodeChecks checks;
    // Nothing is written before the disks are known to hold the whole result,
    // which the layout stamp in the database's first bytes decides.
    checks.head = [&](const std::uint8_t* head, std::size_t count, std::uint64_t size) {
        requireDatabaseHeader(head, count, size, backup);
        requireRoom(size, headerLayout(head), backup, QFileInfo(decoded.path()).absolutePath(), folder);
    };
    try {
        coder_.DecodeFile(backup, decoded.path(), checks);
    } catch (const Refused&) {
        throw;
    } catch (const AppError& e) {
        if (e.number() != huffman::ErrorNumber)
            throw;
        if (e.description() == QLatin1String(huffman::SealError))
            refuse(backup, Refusal::Changed, {}, e.number());
        refuse(backup, Refusal::NotABackup, e.description(), e.number());
    }
    const auto share = [this](const QString& name, qint64 done, qint64 total) { emit Share(name, done, total); };
    if (!checkBackupDatabase(decoded.path(), backup, phase, share)) {
        // Each installation keeps its own database password: the backup of
        // another one is taken only when the user says so, and then carries
        // this installation's verifier.
        if (!acceptForeign)
            throw AppError(err::InvalidPassword, QStringLiteral("The backup '%1' was made by another installation of the "
                                                                "program. Not a valid password.")
                                                     .arg(QDir::toNativeSeparators(backup)));
        if (!acceptForeign())
            return false;
        const db::DatabasePtr database = db::Database::openUnverified(decoded.path());
        database->execute(QStringLiteral("PRAGMA synchronous = OFF"));   // the install syncs it
        database->setPassword(core::mainDatabasePassword());
    }
    const QString installing = QStringLiteral("Installing the restored database ...");
    phase(installing);
    install(decoded.path(), folder, [&] { phase(installing); });
    return true;
}

}
