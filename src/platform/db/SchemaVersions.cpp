#include "platform/db/Schema.h"

#include "platform/db/Database.h"
#include "platform/system/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>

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

const Step Steps[] = {
    toVersion1,
    toVersion2,
    toVersion3,
};

// A copy of the file as it stands, written beside it under its own name. The
// caller holds the write lock, so no desk changes the file meanwhile.
void keepCopy(const QString& path, int version) {
    const QString copy = upgradeCopyName(path, version);
    const QString partial = copy + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(path, partial)) {
        QFile::remove(partial);
        throw AppError(75, QStringLiteral("Path/File access error: cannot copy '%1' before upgrading it.").arg(path));
    }
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(copy).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(partial);
        throw AppError(75, QStringLiteral("Path/File access error: cannot write '%1': %2").arg(copy, why));
    }
}

// A table by its columns, whatever their order: a column an upgrade added
// stands last in the file's own text, where a new file has it in its place.
QString tableColumns(db::Database& database, const QString& table) {
    QStringList columns;
    QSqlQuery q = database.query(
        QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?)"), {table});
    while (q.next())
        columns << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).isNull() ? QStringLiteral("<null>") : q.value(3).toString(),
                               q.value(4).toString(), q.value(5).toString()}
                       .join(QLatin1Char('|'));
    columns.sort(Qt::CaseInsensitive);
    return columns.join(QLatin1Char('\n'));
}

QStringList masterRows(db::Database& database) {
    QStringList rows;
    // The statistics tables SQLite keeps after an ANALYZE belong to no layout.
    QSqlQuery q = database.query(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                                "WHERE name NOT LIKE 'sqlite\\_stat%' ESCAPE '\\' ORDER BY type, name"));
    QList<QStringList> found;
    while (q.next())
        found << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    q.finish();
    for (QStringList& row : found) {
        if (row[0] == QLatin1String("table"))
            row[3] = tableColumns(database, row[1]);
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

// What the program itself makes for `file` with the repair changes of
// `changes` (a bit for each), read back from a scratch copy once per run.
QStringList madeRows(DbFile file, int changes) {
    static QHash<int, QStringList> made;
    const int key = int(file) * 16 + changes;
    const auto known = made.constFind(key);
    if (known != made.constEnd())
        return *known;
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw AppError(75, QStringLiteral("Path/File access error: no room for a scratch database."));
    QStringList rows;
    {
        const db::DatabasePtr database = db::Database::create(scratch.filePath(QStringLiteral("made.db")));
        createSchema(*database, file);
        if (passwordKind(file) != PasswordKind::None)
            database->setPassword(QString());
        const QList<QStringList> optional = repairChanges(file);
        for (int i = 0; i < optional.size(); ++i)
            if (changes & (1 << i))
                for (const QString& sql : optional[i])
                    database->execute(sql);
        rows = masterRows(*database);
    }
    made.insert(key, rows);
    return rows;
}

}

int currentVersion() { return int(std::size(Steps)); }

int storedVersion(db::Database& database) { return database.scalar(QStringLiteral("PRAGMA user_version")).toInt(); }

QString upgradeCopyName(const QString& path, int version) { return path + QStringLiteral(".v%1.bak").arg(version); }

int upgradeSchema(db::Database& database, DbFile file, bool keep) {
    const auto refuseNewer = [&](int version) {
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
    refuseNewer(found);
    if (found == currentVersion())
        return found;
    db::Transaction tx(database);
    // Another desk may have upgraded it while this one waited for the lock.
    const int version = storedVersion(database);
    refuseNewer(version);
    if (version == currentVersion())
        return version;
    if (keep)
        keepCopy(database.path(), version);
    for (int step = version; step < currentVersion(); ++step)
        Steps[step](database, file);
    ensureIndexes(database, file);
    database.execute(QStringLiteral("PRAGMA user_version = %1").arg(currentVersion()));
    tx.commit();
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
    const QStringList rows = masterRows(database);
    for (int changes = 0; changes < (1 << repairChanges(file).size()); ++changes)
        if (rows == madeRows(file, changes))
            return true;
    return false;
}

bool isIntact(db::Database& database, bool quick) {
    QStringList findings;
    try {
        QSqlQuery q = database.query(quick ? QStringLiteral("PRAGMA quick_check") : QStringLiteral("PRAGMA integrity_check"));
        while (q.next())
            findings << q.value(0).toString();
    } catch (const AppError& e) {
        // Another desk's lock is no damage; a page the check cannot read is.
        if (e.number() == err::DatabaseInUse)
            throw;
        return false;
    }
    return findings == QStringList{QStringLiteral("ok")};
}

}
