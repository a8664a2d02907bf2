#include "platform/db/Schema.h"

#include "platform/db/CheckReads.h"
#include "platform/db/Database.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/AppError.h"
#include "platform/system/FreeRoom.h"
#include "platform/system/WorkingFiles.h"
#include "platform/system/WriteFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <atomic>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace schema {
namespace {

using Step = void (*)(db::Database&, DbFile);

// Version 0 is the layout of version 1, made before versions were kept.
void toVersion1(db::Database&, DbFile) {}

// Steps[i] brings a file from version i to version i + 1; the current version
// is the number of steps. A step adds what its version brings (columns, their
// values); the indexes of the current version follow after the last step.
// Book keeps its accession number's value in a plain column, so no index
// needs a function of the program.
void toVersion2(db::Database& database, DbFile file) {
    if (file == DbFile::Main)
        upgradeToVersion2(database);
}

// Version 3 brings only an index (the books list's totals by title), which
// the indexes of the current version add.
void toVersion3(db::Database&, DbFile) {}

// Version 4 widens the index of the accession order (accession value, key)
// by the session and the title; the wider one follows with the current indexes.
void toVersion4(db::Database& database, DbFile file) {
    if (file == DbFile::Main)
        database.execute(QStringLiteral("DROP INDEX IF EXISTS \"idx_Book_AccessionValue_BookID\""));
}

// Version 5 brings only the indexes of the registers' search boxes, which
// the indexes of the current version add.
void toVersion5(db::Database&, DbFile) {}

// Version 6 brings the word indexes, filled from the rows the file holds. A
// file stamped older than its layout may carry them already: they are made afresh.
void toVersion6(db::Database& database, DbFile file) {
    if (file != DbFile::Main)
        return;
    for (const QString& sql : wordIndexDrops() + wordIndexStatements())
        database.execute(sql);
    rebuildWordIndexes(database);
}

const Step Steps[] = {
    toVersion1,
    toVersion2,
    toVersion3,
    toVersion4,
    toVersion5,
    toVersion6,
};

// The room an upgrade needs, or error 61 before anything is written.
void requireRoomForUpgrade(const QString& path, qint64 needed) {
    sys::requireRoom(QFileInfo(path).absolutePath(), needed,
                     QStringLiteral("upgrading '%1' to this version's layout (a copy of the file as it was, and room "
                                    "for the change)")
                         .arg(path),
                     QStringLiteral("The file was left as it is."));
}

// A copy of the file as it stands, written beside it under its own name. It
// is read through SQLite's own descriptor of the file: opening and closing
// another one would drop every lock this process holds on it. The caller
// holds the write lock, so no desk changes the file meanwhile.
void keepCopy(db::Database& database, int version) {
    const QString path = database.path();
    const db::SqliteFile file(db::sqliteHandle(database.connection()));
    long long size = 0;
    if (!file.size(size))
        throw AppError(57, QStringLiteral("Device I/O error: cannot read '%1'").arg(path));
    try {
        sys::replaceFile(upgradeCopyName(path, version), [&](int fd, const QString& copy) {
            QByteArray block(1 << 20, Qt::Uninitialized);
            for (long long at = 0; at < size;) {
                const int n = int(std::min<long long>(block.size(), size - at));
                if (!file.read(block.data(), n, at))
                    throw AppError(57, QStringLiteral("Device I/O error: cannot read '%1'").arg(path));
                sys::writeAll(fd, block.constData(), n, copy);
                at += n;
                if (const IndexFillWatch* watch = IndexFillWatch::current())
                    watch->copied(at, size);
            }
        });
    } catch (const AppError& e) {
        // A copy that found no room is said as the room check says it.
        if (e.number() == err::DiskFull)
            requireRoomForUpgrade(path, upgradeRoom(QFileInfo(path).size(), true));
        throw;
    }
}

// Columns that an upgrade step adds to a table. ALTER TABLE puts them last in
// the table's text, where a new file has them in their place; nothing else
// about a table may differ.
struct AddedColumn {
    DbFile file;
    const char* table;
    const char* column;
};
const AddedColumn AddedColumns[] = {
    {DbFile::Main, "Book", "AccessionValue"},
};

bool isAddedColumn(DbFile file, const QString& table, const QString& column) {
    for (const AddedColumn& added : AddedColumns)
        if (added.file == file && table.compare(QLatin1String(added.table), Qt::CaseInsensitive) == 0 &&
            column.compare(QLatin1String(added.column), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The characters SQLite's tokenizer skips between tokens; nothing else (a
// no-break space, say) separates two words for it.
bool isSqlBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\f' || u == u'\r';
}

// SQLite takes every character beyond ASCII (every byte from 0x80 up) as part
// of a name.
bool isSqlNameChar(QChar c) {
    const char16_t u = c.unicode();
    return u >= 0x80 || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'_' || u == u'$';
}

// SQLite ignores the case of ASCII letters only.
QString asciiUpper(QString word) {
    for (QChar& c : word)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return word;
}

// The tokens of a statement as SQLite reads it: words with their ASCII letters
// upper-cased (SQL keywords and bare names ignore that case), quoted names and
// strings exactly as written, comments and blanks dropped, every other
// character a token of its own.
QStringList sqlTokens(const QString& sql) {
    QStringList tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (isSqlBlank(c)) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == close) {
                    // A doubled quote stands for itself inside the quotes.
                    if (close != QLatin1Char(']') && j + 1 < n && sql[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            tokens << sql.mid(i, std::min(j + 1, n) - i);
            i = j + 1;
        } else if (isSqlNameChar(c)) {
            qsizetype j = i;
            while (j < n && isSqlNameChar(sql[j]))
                ++j;
            tokens << asciiUpper(sql.mid(i, j - i));
            i = j;
        } else {
            tokens << QString(c);
            ++i;
        }
    }
    return tokens;
}

QString unquotedName(const QString& token) {
    if (token.size() >= 2 && (token.front() == QLatin1Char('"') || token.front() == QLatin1Char('`') ||
                              token.front() == QLatin1Char('[') || token.front() == QLatin1Char('\'')))
        return token.mid(1, token.size() - 2);
    return token;
}

// A table's whole definition: every column with its type, collation, default
// and constraints, the table constraints and the table options (STRICT,
// WITHOUT ROWID), compared token by token. Only the columns an upgrade adds
// may stand anywhere.
QString tableDefinition(DbFile file, const QString& table, const QString& sql) {
    const QStringList tokens = sqlTokens(sql);
    const qsizetype open = tokens.indexOf(QStringLiteral("("));
    if (open < 0)
        return tokens.join(QLatin1Char(' '));
    QList<QStringList> items{{}};
    qsizetype i = open + 1;
    for (int depth = 0; i < tokens.size(); ++i) {
        const QString& t = tokens[i];
        if (t == QLatin1String("(")) {
            ++depth;
        } else if (t == QLatin1String(")")) {
            if (depth-- == 0)
                break;
        } else if (t == QLatin1String(",") && depth == 0) {
            items.append(QStringList());
            continue;
        }
        items.last() << t;
    }
    static const QStringList constraintWords{QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"),
                                             QStringLiteral("UNIQUE"), QStringLiteral("CHECK"),
                                             QStringLiteral("FOREIGN")};
    QStringList columns, added, constraints;
    for (const QStringList& item : items) {
        const QString text = item.join(QLatin1Char(' '));
        if (item.isEmpty() || constraintWords.contains(item.first()))
            constraints << text;
        else if (isAddedColumn(file, table, unquotedName(item.first())))
            added << text;
        else
            columns << text;
    }
    added.sort();
    return QStringList{tokens.mid(0, open).join(QLatin1Char(' ')), columns.join(QStringLiteral(",\n")),
                       added.join(QStringLiteral(",\n")), constraints.join(QStringLiteral(",\n")),
                       tokens.mid(std::min(i + 1, tokens.size())).join(QLatin1Char(' '))}
        .join(QStringLiteral("\n|\n"));
}

// SQLite's statistics tables as its ANALYZE makes them (the second and third
// by older releases).
bool isSqliteStatistics(const QString& type, const QString& name, const QString& sql) {
    static const QHash<QString, QStringList> made{
        {QStringLiteral("sqlite_stat1"), sqlTokens(QStringLiteral("CREATE TABLE sqlite_stat1(tbl,idx,stat)"))},
        {QStringLiteral("sqlite_stat2"), sqlTokens(QStringLiteral("CREATE TABLE sqlite_stat2(tbl,idx,sampleno,sample)"))},
        {QStringLiteral("sqlite_stat3"), sqlTokens(QStringLiteral("CREATE TABLE sqlite_stat3(tbl,idx,neq,nlt,ndlt,sample)"))},
        {QStringLiteral("sqlite_stat4"), sqlTokens(QStringLiteral("CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)"))},
    };
    const auto known = made.constFind(name);
    return type == QLatin1String("table") && known != made.constEnd() && sqlTokens(sql) == *known;
}

QStringList masterRows(db::Database& database, DbFile file) {
    QStringList rows;
    // Only SQLite's own statistics tables, which an ANALYZE makes, belong to no
    // layout; anything else under a name like theirs, or made otherwise, is the file's own.
    QSqlQuery q = database.query(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"));
    while (q.next()) {
        QStringList row{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
        if (isSqliteStatistics(row[0], row[1], row[3]))
            continue;
        if (row[0] == QLatin1String("table"))
            row[3] = tableDefinition(file, row[1], row[3]);
        rows << row.join(QLatin1Char('\n'));
    }
    return rows;
}

// The null repair's changes a file of `file` may carry.
QList<QStringList> repairChanges(DbFile file) {
    if (file != DbFile::Main)
        return {};
    return {transaction3Statements(), bardanaTypeStatements()};
}

// What takes a main database the program made at version `version + 1` back
// to the layout version `version` made: it undoes what the step to the
// version above brings.
QStringList undoStep(DbFile file, int version) {
    if (file != DbFile::Main)
        return {};
    switch (version) {
    case 5:
        return wordIndexDrops();
    case 4:
        return {QStringLiteral("DROP INDEX \"idx_Voucher_SessionID_TransactionType_Name_Date\""),
                QStringLiteral("DROP INDEX \"idx_Voucher_SessionID_TransactionType_AccessionNo_Date\"")};
    case 3:
        return {QStringLiteral("DROP INDEX \"idx_Book_AccessionValue_BookID_SessionID_Title\""),
                QStringLiteral("CREATE INDEX \"idx_Book_AccessionValue_BookID\" ON \"Book\" (\"AccessionValue\", \"BookID\")")};
    case 2:
        return {QStringLiteral("DROP INDEX \"idx_Book_Title_Cost_SessionID\"")};
    case 1:
        return {QStringLiteral("DROP TRIGGER \"trg_Book_AccessionValue_insert\""),
                QStringLiteral("DROP TRIGGER \"trg_Book_AccessionValue_update\""),
                QStringLiteral("DROP INDEX \"idx_Book_SessionID_AccessionValue_Title_BookID\""),
                QStringLiteral("DROP INDEX \"idx_Book_AccessionValue_BookID\""),
                QStringLiteral("ALTER TABLE \"Book\" DROP COLUMN \"AccessionValue\""),
                QStringLiteral("CREATE INDEX \"idx_Book_SessionID_VALAccessionNo_BookID\" ON \"Book\" "
                               "(\"SessionID\", VAL(AccessionNo), \"BookID\")"),
                QStringLiteral("CREATE INDEX \"idx_Book_VALAccessionNo_BookID\" ON \"Book\" (VAL(AccessionNo), \"BookID\")")};
    default:
        return {};
    }
}

// What the program itself makes for a kind of file, as each version laid it
// out, with each combination of the repair changes (a bit for each): made once
// per run, in one scratch file, and kept.
QHash<int, QStringList>& madeLayouts() {
    static QHash<int, QStringList> made;
    return made;
}

int layoutKey(DbFile file, int changes, int version) { return (version * 16 + int(file)) * 16 + changes; }

QStringList madeRows(DbFile file, int changes, int version) {
    QHash<int, QStringList>& made = madeLayouts();
    const auto known = made.constFind(layoutKey(file, changes, version));
    if (known != made.constEnd())
        return *known;
    // A working file like every other: a run cut short leaves it to the next start's cleaning.
    const sys::WorkingFile scratch(QStringLiteral("layout"));
    {
        const db::DatabasePtr database = db::Database::createScratch(scratch.path());
        createSchema(*database, file);
        if (passwordKind(file) != PasswordKind::None)
            database->setPassword(QString());
        // Each combination of the repairs is made on the one schema and then
        // undone, and each version is read on the way down from the current one.
        const QList<QStringList> optional = repairChanges(file);
        database->execute(QStringLiteral("SAVEPOINT layouts"));
        for (int mask = 0; mask < (1 << optional.size()); ++mask) {
            for (int i = 0; i < optional.size(); ++i)
                if (mask & (1 << i))
                    for (const QString& sql : optional[i])
                        database->execute(sql);
            for (int v = currentVersion();; --v) {
                made.insert(layoutKey(file, mask, v), masterRows(*database, file));
                if (v == 1)
                    break;
                for (const QString& sql : undoStep(file, v - 1))
                    database->execute(sql);
            }
            database->execute(QStringLiteral("ROLLBACK TO layouts"));
        }
        database->execute(QStringLiteral("RELEASE layouts"));
    }
    return made.value(layoutKey(file, changes, version));
}

}

void forgetMadeLayoutsForTesting() { madeLayouts().clear(); }

int currentVersion() { return int(std::size(Steps)); }

// The journal holds a page at most once and the steps add a column and
// indexes: upgrades of whole libraries peaked at about a third of the file for
// both together, and the word indexes grew a school of 200,000 copies and a
// million vouchers by two fifths (647 to 913 MB), so half of it leaves a margin.
qint64 upgradeRoom(qint64 size, bool keepCopy) { return (keepCopy ? size : 0) + size / 2; }

int storedVersion(db::Database& database) { return database.scalar(QStringLiteral("PRAGMA user_version")).toInt(); }

// A file stamped 0 is laid out as version 1, and its copy is named so.
QString upgradeCopyName(const QString& path, int version) {
    return path + QStringLiteral(".v%1.bak").arg(std::max(version, 1));
}

void removeUnfinishedCopies(const QString& path, int version) {
    const QString copy = upgradeCopyName(path, version);
    QFile::remove(copy);
    QFile::remove(copy + QStringLiteral(".part"));
    // What a copy cut short while it was written left beside it (sys::replaceFile's own file).
    const QFileInfo info(copy);
    const QDir folder = info.dir();
    for (const QString& part : folder.entryList({QStringLiteral(".~") + info.fileName() + QStringLiteral(".*")},
                                                QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(folder.filePath(part));
}

int upgradeSchema(db::Database& database, DbFile file, bool keep) {
    const auto refuseUnknown = [&](int version) {
        // No version of the program writes a stamp below 0: the file is not one of ours.
        if (version < 0)
            throw AppError(err::NotADatabase,
                           QStringLiteral("The database '%1' carries the layout stamp %2, which no version of the "
                                          "program writes: it is not a database of this program. The file was left as "
                                          "it is.")
                               .arg(database.path())
                               .arg(version));
        if (version > currentVersion())
            throw AppError(err::NewerDatabase,
                           QStringLiteral("The database '%1' was made by a newer version of the program (layout %2; this "
                                          "version knows up to layout %3). Install the newer version to open it; the "
                                          "file was left as it is.")
                               .arg(database.path())
                               .arg(version)
                               .arg(currentVersion()));
    };
    const int found = storedVersion(database);
    refuseUnknown(found);
    if (found == currentVersion())
        return found;
    db::Transaction tx(database);
    // Another desk may have upgraded it while this one waited for the lock.
    const int version = storedVersion(database);
    refuseUnknown(version);
    if (version == currentVersion())
        return version;
    const QString path = database.path();
    const QString copy = upgradeCopyName(path, version);
    if (keep)
        removeUnfinishedCopies(path, version);
    requireRoomForUpgrade(path, upgradeRoom(QFileInfo(path).size(), keep));
    if (keep)
        keepCopy(database, version);
    try {
        for (int step = version; step < currentVersion(); ++step)
            Steps[step](database, file);
        ensureIndexes(database, file);
        database.execute(QStringLiteral("PRAGMA user_version = %1").arg(currentVersion()));
        tx.commit();
    } catch (...) {
        // The file stays as it was: its copy would only take room.
        if (keep)
            QFile::remove(copy);
        throw;
    }
    return version;
}

QStringList transaction3Statements() {
    return {QStringLiteral("CREATE TABLE \"Transaction3\" AS SELECT * FROM \"Transaction\"")};
}

QStringList bardanaTypeStatements() {
    return {QStringLiteral("ALTER TABLE \"Bardana\" ADD COLUMN \"BardanaTypeID\" INTEGER"),
            QStringLiteral("ALTER TABLE \"Bardana\" ADD COLUMN \"BardanaTypeName\" TEXT")};
}

bool hasExactSchema(db::Database& database, DbFile file) {
    const QStringList rows = masterRows(database, file);
    for (int changes = 0; changes < (1 << repairChanges(file).size()); ++changes)
        if (rows == madeRows(file, changes, currentVersion()))
            return true;
    return false;
}

bool hasLayoutOfVersions(db::Database& database, DbFile file, int from) {
    const QStringList rows = masterRows(database, file);
    const auto within = [&rows](const QStringList& made) {
        for (const QString& row : rows)
            if (!made.contains(row))
                return false;
        for (const QString& row : made)
            if (!row.startsWith(QLatin1String("index\n")) && !rows.contains(row))
                return false;
        return true;
    };
    for (int version = std::max(from, 1); version <= currentVersion(); ++version)
        for (int changes = 0; changes < (1 << repairChanges(file).size()); ++changes)
            if (within(madeRows(file, changes, version)))
                return true;
    return false;
}

namespace {
// A check's findings: a single "ok" is a sound file.
bool findsNothing(QSqlQuery& check) {
    QStringList findings;
    while (check.next())
        findings << check.value(0).toString();
    return findings == QStringList{QStringLiteral("ok")};
}
}

bool isIntact(db::Database& database, bool quick) {
    try {
        QSqlQuery q = database.query(quick ? QStringLiteral("PRAGMA quick_check") : QStringLiteral("PRAGMA integrity_check"));
        return findsNothing(q);
    } catch (const AppError& e) {
        // Another desk's lock is no damage; a page the check cannot read is.
        if (e.number() == err::DatabaseInUse)
            throw;
        return false;
    }
}

namespace {
std::atomic<int> integrityCheckDelayMs{0};
}

namespace {
// What the walk of the file meets: every b-tree by its root page, with what
// the check goes through for each of a table's rows.
void startCounting(QSqlQuery& q, db::CheckReads& reads, const QString& path) {
    const auto scalar = [&](const QString& sql) {
        if (!q.exec(sql) || !q.next())
            db::throwSqlError(q.lastError(), path);
        return q.value(0).toLongLong();
    };
    const auto pageSize = int(scalar(QStringLiteral("PRAGMA page_size")));
    const qint64 pageCount = scalar(QStringLiteral("PRAGMA page_count"));
    // A word index's check reads the rows it is made from, then its own
    // pages twice (each segment by itself, then all of them merged).
    const auto wordReads = [](const QString& name) {
        for (const WordIndex& index : wordIndexes()) {
            if (name.compare(index.table, Qt::CaseInsensitive) == 0)
                return 1;
            if (name.startsWith(index.name() + QLatin1Char('_'), Qt::CaseInsensitive))
                return 2;
        }
        return 0;
    };
    std::vector<db::CheckReads::Tree> trees{{1, false, 0, false}};   // the layout's own
    if (!q.exec(QStringLiteral("SELECT m.rootpage, m.type = 'table', m.name, (SELECT count(*) FROM sqlite_master AS i "
                               "WHERE i.type = 'index' AND i.rootpage > 0 AND i.tbl_name = m.name COLLATE NOCASE) "
                               "FROM sqlite_master AS m WHERE m.rootpage > 1")))
        db::throwSqlError(q.lastError(), path);
    while (q.next())
        trees.push_back({q.value(0).toLongLong(), q.value(1).toBool(), q.value(3).toInt(), wordReads(q.value(2).toString())});
    q.finish();
    reads.start(pageSize, pageCount, trees);
}
}

FileCheck checkFileTicking(const QString& path, bool wordIndexesToo, const std::function<void(const db::CheckReads::Share&)>& tick) {
    FileCheck found;
    db::CheckReads reads;
    sys::runTicking(
        [&] {
            if (const int delay = integrityCheckDelayMs.load())
                QThread::msleep(delay);
            // A Qt connection belongs to the thread that made it: this one is made, used and removed here.
            const QString name = QStringLiteral("integrity-check-") + QUuid::createUuid().toString(QUuid::Id128);
            try {
                QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                // Not read-only: a word index is checked by an insert of a command (which writes nothing).
                connection.setDatabaseName(reads.uri(path));
                connection.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
                if (connection.open()) {
                    db::registerSqlFunctions(connection);
                    QSqlQuery q(connection);
                    startCounting(q, reads, path);
                    if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
                        db::throwSqlError(q.lastError(), path);
                    found.intact = findsNothing(q);
                    q.finish();
                    if (found.intact && wordIndexesToo) {
                        reads.startWords();
                        found.wordIndexesMatch = true;
                        for (const WordIndex& index : wordIndexes())
                            if (!q.exec(wordIndexCheck(index))) {
                                found.wordIndexesMatch = false;
                                break;
                            }
                        q.finish();
                        // FTS5's check reads every segment page by page: one whose
                        // key index (where a search starts) lost its entries passes it.
                        found.wordIndexesMatch = found.wordIndexesMatch && wordIndexesShapedWhole(connection);
                    }
                }
                connection.close();
            } catch (const AppError& e) {
                QSqlDatabase::removeDatabase(name);
                // Another desk's lock is no damage; a page the check cannot read is.
                if (e.number() == err::DatabaseInUse)
                    throw;
                found = {};
                return;
            }
            QSqlDatabase::removeDatabase(name);
        },
        tick ? std::function<void()>([&] { tick(reads.share()); }) : std::function<void()>());
    return found;
}

void setIntegrityCheckDelayForTesting(int ms) { integrityCheckDelayMs = ms; }

}
