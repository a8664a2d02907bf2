#include "platform/db/Schema.h"

#include "platform/db/Database.h"
#include "platform/db/SchemaTables.h"
#include "platform/system/AppError.h"
#include "platform/values/Numbers.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <limits>
#include <utility>

namespace schema {

using detail::ColumnDef;

namespace {

// Every name is quotedName: several ("Add", "Delete", "View", "Transaction") are SQLite keywords.
QString quotedName(const char* name) {
    return QLatin1Char('"') + QString::fromUtf8(name) + QLatin1Char('"');
}

QString createTable(const QString& table, const QStringList& columnLines) {
    return QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(table, columnLines.join(QStringLiteral(", ")));
}

QString indexName(const detail::IndexDef& index) {
    QStringList parts;
    for (const QString& c : QString::fromUtf8(index.columns).split(QLatin1Char(',')))
        parts << QString(c).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    return QStringLiteral("idx_%1_%2").arg(QString::fromUtf8(index.table), parts.join(QLatin1Char('_')));
}

// An entry with a bracket is an expression (an order the screens compute, such
// as the numeric value of an accession number) and stands as written.
QString createIndex(const detail::IndexDef& index, bool ifNotExists = false) {
    QStringList quotedCols;
    for (const QString& c : QString::fromUtf8(index.columns).split(QLatin1Char(',')))
        quotedCols << (c.contains(QLatin1Char('(')) ? c : QLatin1Char('"') + c + QLatin1Char('"'));
    QString sql = QStringLiteral("CREATE INDEX %4\"%1\" ON \"%2\" (%3)")
                      .arg(indexName(index), QString::fromUtf8(index.table), quotedCols.join(QStringLiteral(", ")),
                           ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString());
    if (index.where)
        sql += QStringLiteral(" WHERE ") + QString::fromUtf8(index.where);
    return sql;
}

// Main database columns by table, in definition order.
const QHash<QString, QVector<const ColumnDef*>>& mainTables() {
    static const QHash<QString, QVector<const ColumnDef*>> tables = [] {
        QHash<QString, QVector<const ColumnDef*>> t;
        for (const ColumnDef& c : detail::columns(DbFile::Main))
            t[QString::fromUtf8(c.table).toLower()].push_back(&c);
        return t;
    }();
    return tables;
}

}

QString fileName(DbFile file) {
    switch (file) {
    case DbFile::Main: return QStringLiteral("Vexmoor12.mdb");
    case DbFile::CompanyList: return QStringLiteral("Companies12.mdb");
    case DbFile::Barcode: return QStringLiteral("BarDB/dbCake.mdb");
    case DbFile::Package: return QStringLiteral("Package.mdb");
    case DbFile::Sms: return QStringLiteral("SMS.mdb");
    }
    return {};
}

PasswordKind passwordKind(DbFile file) {
    switch (file) {
    case DbFile::Main:
    case DbFile::CompanyList:
    case DbFile::Sms: return PasswordKind::Main;
    case DbFile::Barcode: return PasswordKind::Barcode;
    case DbFile::Package: return PasswordKind::None;
    }
    return PasswordKind::None;
}

namespace {
// Writers of a copy keep AccessionValue themselves; these catch one that does
// not (a copy added by another tool, say) with the program's own VAL().
QStringList accessionValueTriggers() {
    return {QStringLiteral("CREATE TRIGGER \"trg_Book_AccessionValue_insert\" AFTER INSERT ON \"Book\" "
                           "WHEN NEW.\"AccessionValue\" IS NULL BEGIN UPDATE \"Book\" SET \"AccessionValue\" = "
                           "VAL(NEW.\"AccessionNo\") WHERE rowid = NEW.rowid; END"),
            QStringLiteral("CREATE TRIGGER \"trg_Book_AccessionValue_update\" AFTER UPDATE OF \"AccessionNo\" ON \"Book\" "
                           "WHEN NEW.\"AccessionNo\" IS NOT OLD.\"AccessionNo\" AND NEW.\"AccessionValue\" IS "
                           "OLD.\"AccessionValue\" BEGIN UPDATE \"Book\" SET \"AccessionValue\" = "
                           "VAL(NEW.\"AccessionNo\") WHERE rowid = NEW.rowid; END")};
}
}

const QList<WordIndex>& wordIndexes() {
    static const QList<WordIndex> indexes{
        {QStringLiteral("Book"), QStringLiteral("BookID"),
         {QStringLiteral("AccessionNo"), QStringLiteral("Title"), QStringLiteral("Author"), QStringLiteral("Subject"),
          QStringLiteral("Publisher"), QStringLiteral("Edition"), QStringLiteral("Year"), QStringLiteral("OT12"),
          QStringLiteral("OT13"), QStringLiteral("OT15"), QStringLiteral("OT16")}},
        {QStringLiteral("Card"), QStringLiteral("CardID"),
         {QStringLiteral("Name"), QStringLiteral("GroupName"), QStringLiteral("OT11"), QStringLiteral("RollNo"),
          QStringLiteral("OT13")}},
        {QStringLiteral("Voucher"), QStringLiteral("VoucherID"),
         {QStringLiteral("AccessionNo"), QStringLiteral("Name"), QStringLiteral("RollNo"), QStringLiteral("Title"),
          QStringLiteral("Author"), QStringLiteral("Publisher"), QStringLiteral("Edition")}},
    };
    return indexes;
}

const WordIndex* wordIndexOf(const QString& table, const QString& column) {
    for (const WordIndex& index : wordIndexes())
        if (index.table.compare(table, Qt::CaseInsensitive) == 0)
            for (const QString& c : index.columns)
                if (c.compare(column, Qt::CaseInsensitive) == 0)
                    return &index;
    return nullptr;
}

QStringList wordIndexStatements() {
    QStringList statements;
    for (const WordIndex& index : wordIndexes()) {
        QStringList columns, olds, news;
        for (const QString& c : index.columns) {
            columns << quotedName(c.toUtf8().constData());
            olds << QStringLiteral("OLD.") + columns.last();
            news << QStringLiteral("NEW.") + columns.last();
        }
        const QString name = QLatin1Char('"') + index.name() + QLatin1Char('"');
        const QString table = QLatin1Char('"') + index.table + QLatin1Char('"');
        const QString key = QLatin1Char('"') + index.key + QLatin1Char('"');
        // Only which columns hold a piece is kept, not where: a word is
        // looked up as all of its pieces, and the Like decides.
        statements << QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='%3', content_rowid='%4', "
                                     "tokenize='trigram', detail='column', columnsize=0)")
                          .arg(name, columns.join(QStringLiteral(", ")), index.table, index.key);
        const QString add = QStringLiteral("INSERT INTO %1(rowid, %2) VALUES (NEW.%3, %4);")
                                .arg(name, columns.join(QStringLiteral(", ")), key, news.join(QStringLiteral(", ")));
        // The index forgets a row by the values it was given for it.
        const QString drop = QStringLiteral("INSERT INTO %1(%1, rowid, %2) VALUES ('delete', OLD.%3, %4);")
                                 .arg(name, columns.join(QStringLiteral(", ")), key, olds.join(QStringLiteral(", ")));
        statements << QStringLiteral("CREATE TRIGGER \"%1\" AFTER INSERT ON %2 BEGIN %3 END")
                          .arg(index.trigger("insert"), table, add)
                   << QStringLiteral("CREATE TRIGGER \"%1\" AFTER DELETE ON %2 BEGIN %3 END")
                          .arg(index.trigger("delete"), table, drop)
                   << QStringLiteral("CREATE TRIGGER \"%1\" AFTER UPDATE OF %2, %3 ON %4 BEGIN %5 %6 END")
                          .arg(index.trigger("update"), key, columns.join(QStringLiteral(", ")), table, drop, add);
    }
    return statements;
}

QStringList wordIndexDrops() {
    QStringList statements;
    for (const WordIndex& index : wordIndexes()) {
        for (const char* event : {"insert", "delete", "update"})
            statements << QStringLiteral("DROP TRIGGER IF EXISTS \"%1\"").arg(index.trigger(event));
        statements << QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(index.name());
    }
    return statements;
}

namespace {
IndexFillWatch*& currentFillWatch() {
    thread_local IndexFillWatch* watch = nullptr;
    return watch;
}
// Rows a statement of the fill adds: some tens of milliseconds of work on a
// busy desk, while the statements' own cost stays a few hundredths of the fill's.
constexpr qint64 FillChunkRows = 4000;
}

IndexFillWatch::IndexFillWatch(IndexFillTicks ticks, CopyTicks copying)
    : ticks_(std::move(ticks)), copying_(std::move(copying)), outer_(currentFillWatch()) {
    currentFillWatch() = this;
}

const IndexFillWatch* IndexFillWatch::current() { return currentFillWatch(); }

IndexFillWatch::~IndexFillWatch() { currentFillWatch() = outer_; }

void rebuildWordIndexes(db::Database& database, const IndexFillTicks& given) {
    IndexFillTicks ticks = given;
    if (!ticks && currentFillWatch())
        ticks = currentFillWatch()->ticks_;
    db::Transaction tx(database);
    for (const WordIndex& index : wordIndexes()) {
        const QString name = QLatin1Char('"') + index.name() + QLatin1Char('"');
        const QString table = QLatin1Char('"') + index.table + QLatin1Char('"');
        const QString key = QLatin1Char('"') + index.key + QLatin1Char('"');
        QStringList columns;
        for (const QString& c : index.columns)
            columns << QLatin1Char('"') + c + QLatin1Char('"');
        // A text an earlier version stored with U+0000 is first kept as every
        // writer keeps it now (db::storedText): the index, which stops at
        // U+0000, would not see the rest of it. Its bytes are read and written
        // as bytes, as SQLite's replace() and substr() end a text at U+0000 too.
        {
            QStringList names, holding, any;
            for (const QString& c : index.columns) {
                names << quotedName(c.toUtf8().constData());
                const QString nul = QStringLiteral("typeof(%1) = 'text' AND instr(%1, char(0)) > 0").arg(names.last());
                holding << QStringLiteral("CASE WHEN %1 THEN CAST(%2 AS BLOB) END").arg(nul, names.last());
                any << QLatin1Char('(') + nul + QLatin1Char(')');
            }
            QList<std::pair<qint64, QVariantList>> rows;
            {
                QSqlQuery q = database.query(QStringLiteral("SELECT rowid, %1 FROM \"%2\" WHERE %3")
                                                 .arg(holding.join(QStringLiteral(", ")), index.table,
                                                      any.join(QStringLiteral(" OR "))));
                while (q.next()) {
                    QVariantList values;
                    for (int i = 0; i < names.size(); ++i)
                        values << q.value(i + 1);
                    rows.push_back({q.value(0).toLongLong(), values});
                }
            }
            for (const auto& [rowKey, values] : rows)
                for (int i = 0; i < names.size(); ++i)
                    if (!values[i].isNull())
                        database.execute(QStringLiteral("UPDATE \"%1\" SET %2 = CAST(? AS TEXT) WHERE rowid = ?").arg(index.table, names[i]),
                                         {values[i].toByteArray().replace('\0', QByteArrayLiteral("\xEF\xBF\xBD")), rowKey});
        }
        // What 'rebuild' does in one step, by ranges of keys: the index is
        // emptied and every row of the table added, so it holds exactly what
        // the rows give it.
        database.execute(QStringLiteral("INSERT INTO %1(%1) VALUES ('delete-all')").arg(name));
        const qint64 total = database.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
        if (ticks)
            ticks(index, 0, total);
        const QString bound = QStringLiteral("SELECT %1 FROM %2 WHERE %1 > ? ORDER BY %1 LIMIT 1 OFFSET %3")
                                  .arg(key, table)
                                  .arg(FillChunkRows - 1);
        const QString add = QStringLiteral("INSERT INTO %1(rowid, %2) SELECT %3, %2 FROM %4 WHERE %3 > ?")
                                .arg(name, columns.join(QStringLiteral(", ")), key, table);
        qint64 done = 0;
        QVariant after = std::numeric_limits<qint64>::min();
        for (;;) {
            const QVariant last = database.scalar(bound, {after});
            if (last.isNull()) {
                database.execute(add, {after});
                break;
            }
            database.execute(add + QStringLiteral(" AND %1 <= ?").arg(key), {after, last});
            after = last;
            done = std::min(total, done + FillChunkRows);
            if (ticks)
                ticks(index, done, total);
        }
        if (ticks)
            ticks(index, total, total);
    }
    tx.commit();
}

bool wordIndexesLookWhole(db::Database& database) {
    QHash<QString, QString> made;
    QSqlQuery q = database.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type IN ('table', 'trigger')"));
    while (q.next())
        made.insert(q.value(0).toString(), q.value(1).toString());
    q.finish();
    QStringList expected;
    for (const WordIndex& index : wordIndexes())
        expected << index.name() << index.trigger("insert") << index.trigger("delete") << index.trigger("update");
    const QStringList statements = wordIndexStatements();
    for (qsizetype i = 0; i < expected.size(); ++i)
        if (made.value(expected[i]) != statements.value(i))
            return false;
    for (const WordIndex& index : wordIndexes()) {
        try {
            // The index's own count of its rows (FTS5 keeps it first in the
            // block of id 1): 0, or no block, while the table holds rows is an
            // index that lost them.
            const QVariant first = database.scalar(
                QStringLiteral("SELECT substr(block, 1, 1) FROM \"%1_data\" WHERE id = 1").arg(index.name()));
            const bool empty = first.isNull() || first.toByteArray().isEmpty() || first.toByteArray().at(0) == 0;
            if (empty && database.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"%1\")").arg(index.table)).toBool())
                return false;
        } catch (const AppError&) {
            return false;   // its own tables are gone
        }
    }
    return true;
}

bool repairWordIndexes(db::Database& database, const IndexFillTicks& ticks) {
    if (wordIndexesLookWhole(database))
        return false;
    db::Transaction tx(database);
    if (wordIndexesLookWhole(database))
        return false;
    for (const QString& sql : wordIndexDrops() + wordIndexStatements())
        database.execute(sql);
    rebuildWordIndexes(database, ticks);
    tx.commit();
    return true;
}

QString wordIndexCheck(const WordIndex& index) {
    return QStringLiteral("INSERT INTO \"%1\"(\"%1\", rank) VALUES ('integrity-check', 1)").arg(index.name());
}

bool wordIndexesMatchTheirRows(db::Database& database) {
    for (const WordIndex& index : wordIndexes()) {
        try {
            database.execute(wordIndexCheck(index));
        } catch (const AppError&) {
            return false;
        }
    }
    return true;
}

QStringList createStatements(DbFile file) {
    QStringList statements;
    QString table;
    QStringList lines;
    for (const ColumnDef& c : detail::columns(file)) {
        const QString name = QString::fromUtf8(c.table);
        if (name != table) {
            if (!table.isEmpty())
                statements << createTable(table, lines);
            table = name;
            lines.clear();
        }
        lines << quotedName(c.column) + QLatin1Char(' ') + QString::fromUtf8(c.sqlDecl);
    }
    if (!table.isEmpty())
        statements << createTable(table, lines);
    for (const detail::IndexDef& index : detail::indexes(file))
        statements << createIndex(index);
    if (file == DbFile::Main)
        statements << accessionValueTriggers() << wordIndexStatements();
    return statements;
}

void ensureIndexes(db::Database& database, DbFile file) {
    // One look at the schema: a file that has every index (each open but the
    // first after an upgrade) changes nothing and runs nothing more.
    QSet<QString> tables, present;
    QSqlQuery q = database.query(
        QStringLiteral("SELECT type, lower(name) FROM sqlite_master WHERE type IN ('table', 'view', 'index')"));
    while (q.next())
        (q.value(0).toString() == QLatin1String("index") ? present : tables).insert(q.value(1).toString());
    q.finish();
    for (const detail::IndexDef& index : detail::indexes(file))
        if (tables.contains(QString::fromUtf8(index.table).toLower()) && !present.contains(indexName(index).toLower()))
            database.execute(createIndex(index, true));
}

double accessionValue(const QVariant& accessionNo) { return values::Val(accessionNo); }

void upgradeToVersion2(db::Database& database) {
    db::Transaction tx(database);
    if (!database.columnNames(QStringLiteral("Book")).contains(QStringLiteral("AccessionValue"), Qt::CaseInsensitive))
        database.execute(QStringLiteral("ALTER TABLE \"Book\" ADD COLUMN \"AccessionValue\" REAL"));
    // VAL() here is the program's own, the one the old indexes were built on.
    database.execute(QStringLiteral("UPDATE \"Book\" SET \"AccessionValue\" = VAL(\"AccessionNo\")"));
    database.execute(QStringLiteral("DROP INDEX IF EXISTS \"idx_Book_SessionID_VALAccessionNo_BookID\""));
    database.execute(QStringLiteral("DROP INDEX IF EXISTS \"idx_Book_VALAccessionNo_BookID\""));
    ensureIndexes(database, DbFile::Main);
    // A file stamped older than its layout may carry them already.
    for (const char* name : {"trg_Book_AccessionValue_insert", "trg_Book_AccessionValue_update"})
        database.execute(QStringLiteral("DROP TRIGGER IF EXISTS \"%1\"").arg(QLatin1String(name)));
    for (const QString& trigger : accessionValueTriggers())
        database.execute(trigger);
    tx.commit();
}

QStringList fixedRowStatements(DbFile file) {
    return detail::fixedRows(file);
}

void createSchema(db::Database& database, DbFile file) {
    db::Transaction tx(database);
    for (const QString& sql : createStatements(file))
        database.execute(sql);
    for (const QString& sql : fixedRowStatements(file))
        database.execute(sql);
    database.execute(QStringLiteral("PRAGMA user_version = %1").arg(currentVersion()));
    tx.commit();
}

bool hasSchema(db::Database& database, DbFile file) {
    QSet<QString> present;
    QSqlQuery q = database.query(QStringLiteral(
        "SELECT m.name, p.name FROM sqlite_master AS m, pragma_table_info(m.name) AS p WHERE m.type = 'table'"));
    while (q.next())
        present.insert(q.value(0).toString().toLower() + QLatin1Char('\n') + q.value(1).toString().toLower());
    for (const ColumnDef& c : detail::columns(file))
        if (!present.contains(QString::fromUtf8(c.table).toLower() + QLatin1Char('\n') + QString::fromUtf8(c.column).toLower()))
            return false;
    return true;
}

QString partsType(const QString& table, const QString& column) {
    for (const ColumnDef* c : mainTables().value(table.toLower()))
        if (QString::fromUtf8(c->column).compare(column, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c->partsType);
    return {};
}

QString sqlDeclaration(const QString& table, const QString& column) {
    for (const ColumnDef* c : mainTables().value(table.toLower()))
        if (QString::fromUtf8(c->column).compare(column, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c->sqlDecl);
    return {};
}

QStringList tableColumns(const QString& table) {
    QStringList names;
    for (const ColumnDef* c : mainTables().value(table.toLower()))
        names << QString::fromUtf8(c->column);
    return names;
}

}
