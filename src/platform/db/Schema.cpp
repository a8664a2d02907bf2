#include "platform/db/Schema.h"

#include "platform/db/Database.h"
#include "platform/db/SchemaTables.h"
#include "platform/system/AppError.h"
#include "platform/values/Numbers.h"

#include "platform/db/SqlFunctions.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <limits>
#include <map>
#include <span>
#include <optional>
#include <utility>

#include <sqlite3.h>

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

// The file's indexes: for the main file also, for each table with a word
// index, the few rows whose text holds U+0000 (which only an outside tool
// writes), so that each start finds them at once.
QString holdsNulOf(const QString& column);
const std::vector<detail::IndexDef>& fileIndexes(DbFile file);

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

QStringList wordIndexTables() {
    QStringList tables;
    for (const WordIndex& index : wordIndexes())
        tables << index.table;
    return tables;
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

QStringList wordIndexTriggers(const WordIndex& index) {
    const QString prefix = QStringLiteral("CREATE TRIGGER \"%1").arg(index.trigger(""));
    QStringList out;
    for (const QString& sql : wordIndexStatements())
        if (sql.startsWith(prefix))
            out << sql;
    return out;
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
QString holdsNulOf(const QString& column) {
    return QStringLiteral("(typeof(\"%1\") = 'text' AND instr(\"%1\", char(0)) > 0)").arg(column);
}

const std::vector<detail::IndexDef>& fileIndexes(DbFile file) {
    static const auto made = [] {
        std::map<DbFile, std::vector<detail::IndexDef>> all;
        // Kept for the life of the program: the definitions point into them.
        static std::vector<QByteArray> texts;
        texts.reserve(wordIndexes().size() * 3);
        for (const DbFile f : {DbFile::Main, DbFile::CompanyList, DbFile::Barcode, DbFile::Package, DbFile::Sms}) {
            const std::span<const detail::IndexDef> listed = detail::indexes(f);
            all[f].assign(listed.begin(), listed.end());
        }
        for (const WordIndex& index : wordIndexes()) {
            QStringList any;
            for (const QString& c : index.columns)
                any << holdsNulOf(c);
            texts.push_back(index.table.toUtf8());
            const char* table = texts.back().constData();
            texts.push_back(index.key.toUtf8());
            const char* key = texts.back().constData();
            texts.push_back(any.join(QStringLiteral(" OR ")).toUtf8());
            all[DbFile::Main].push_back({table, key, texts.back().constData()});
        }
        return all;
    }();
    return made.at(file);
}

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

namespace {

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// A text value of `column` that holds U+0000: the index stops reading it there.
QString holdsNul(const QString& column) { return holdsNulOf(column); }
QString anyHoldsNul(const WordIndex& index) {
    QStringList any;
    for (const QString& c : index.columns)
        any << holdsNul(c);
    return any.join(QStringLiteral(" OR "));
}

// Stores every text of `index`'s columns that holds U+0000 as every writer
// keeps it now (db::storedText). Its bytes are read and written as bytes, as
// SQLite's replace() and substr() end a text at U+0000 too. The rows are
// found through their own small index.
void storeNulsAsReplacement(db::Database& database, const WordIndex& index) {
    QStringList names, holding;
    for (const QString& c : index.columns) {
        names << quoted(c);
        holding << QStringLiteral("CASE WHEN %1 THEN CAST(%2 AS BLOB) END").arg(holdsNul(c), names.last());
    }
    QList<std::pair<qint64, QVariantList>> rows;
    {
        QSqlQuery q = database.query(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %3")
                                         .arg(holding.join(QStringLiteral(", ")), quoted(index.table), anyHoldsNul(index)));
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
                database.execute(QStringLiteral("UPDATE %1 SET %2 = CAST(? AS TEXT) WHERE rowid = ?").arg(quoted(index.table), names[i]),
                                 {values[i].toByteArray().replace('\0', QByteArrayLiteral("\xEF\xBF\xBD")), rowKey});
}

// The program's mark, in an index's own settings table (FTS5 reads only the
// settings it knows), of the layout (SQLite's schema cookie, which every
// change of a table, index or trigger moves) at which it was known whole.
constexpr auto WholeAtKey = "tomevale-whole-at";
// Its value where a search, a save or a check met the index damaged: never a
// layout, and not its absence, which only a school saved before the mark shows.
constexpr auto DamagedMark = "damaged";
QString configTable(const WordIndex& index) { return quoted(index.name() + QStringLiteral("_config")); }

// The word indexes whose work the program has in hand on this thread (a
// fill, a repair), whose failures are not met by marking them.
int& mindingIndexes() {
    thread_local int depth = 0;
    return depth;
}
struct MindingIndexes {
    MindingIndexes() { ++mindingIndexes(); }
    ~MindingIndexes() { --mindingIndexes(); }
    MindingIndexes(const MindingIndexes&) = delete;
    MindingIndexes& operator=(const MindingIndexes&) = delete;
};

// The files whose word indexes a search or save of this run met damaged.
QSet<QString>& metDamaged() {
    static QSet<QString> files;
    return files;
}

// While one lives, `database` writes into its word indexes, whatever this run met.
class LettingInIndexes {
public:
    explicit LettingInIndexes(db::Database& database) : database_(database), was_(database.keepsOffWordIndexes()) {
        database_.keepOffWordIndexes(false);
    }
    ~LettingInIndexes() {
        if (was_ && metDamaged().contains(database_.path()))
            database_.keepOffWordIndexes(true);
    }
    LettingInIndexes(const LettingInIndexes&) = delete;
    LettingInIndexes& operator=(const LettingInIndexes&) = delete;

private:
    db::Database& database_;
    bool was_;
};

}

void rebuildWordIndexes(db::Database& database, const IndexFillTicks& given) {
    IndexFillTicks ticks = given;
    if (!ticks && currentFillWatch())
        ticks = currentFillWatch()->ticks_;
    const MindingIndexes minding;
    // The fill writes into the indexes a run that met them damaged keeps off.
    const LettingInIndexes lettingIn(database);
    db::Transaction tx(database);
    for (const WordIndex& index : wordIndexes()) {
        const QString name = quoted(index.name());
        const QString table = quoted(index.table);
        const QString key = quoted(index.key);
        QStringList columns;
        for (const QString& c : index.columns)
            columns << quoted(c);
        // A text an earlier version stored with U+0000 is first kept as every
        // writer keeps it now: the index would not see the rest of it. Its
        // triggers are off meanwhile, as the index (damaged, or just made
        // empty) may not hold what they would take out of it.
        if (database.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2)").arg(table, anyHoldsNul(index))).toBool()) {
            for (const char* event : {"insert", "delete", "update"})
                database.execute(QStringLiteral("DROP TRIGGER IF EXISTS \"%1\"").arg(index.trigger(event)));
            storeNulsAsReplacement(database, index);
            for (const QString& sql : wordIndexTriggers(index))
                database.execute(sql);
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
    markWordIndexesWhole(database, wordIndexTables());
    tx.commit();
    metDamaged().remove(database.path());
}

namespace {

// SQLite's variable-length integer, as FTS5 writes its records; false past `end`.
bool readVarint(const uchar*& p, const uchar* end, quint64& value) {
    value = 0;
    for (int i = 0; i < 9; ++i) {
        if (p >= end)
            return false;
        const uchar b = *p++;
        if (i == 8) {
            value = (value << 8) | b;
            return true;
        }
        value = (value << 7) | (b & 0x7f);
        if (!(b & 0x80))
            return true;
    }
    return true;
}

// FTS5's record of an index's segments (block 10 of its data): for each,
// the key of its first and of its last page. None when it does not read as one.
struct Segment {
    quint64 id;
    quint64 firstPage;
    quint64 lastPage;
};
std::optional<std::vector<Segment>> readSegments(const QByteArray& record) {
    const auto* p = reinterpret_cast<const uchar*>(record.constData());
    const uchar* end = p + record.size();
    if (record.size() < 4)
        return std::nullopt;
    p += 4;   // the cookie
    // A later format marks itself, and keeps five more numbers a segment.
    const bool second = end - p >= 4 && p[0] == 0xff && p[1] == 0 && p[2] == 0 && p[3] == 1;
    if (second)
        p += 4;
    quint64 levels = 0, segments = 0, writes = 0;
    if (!readVarint(p, end, levels) || !readVarint(p, end, segments) || !readVarint(p, end, writes) || levels > 64 ||
        segments > 10000)
        return std::nullopt;
    std::vector<Segment> out;
    for (quint64 level = 0; level < levels; ++level) {
        quint64 merging = 0, count = 0;
        if (!readVarint(p, end, merging) || !readVarint(p, end, count) || out.size() + count > segments)
            return std::nullopt;
        for (quint64 i = 0; i < count; ++i) {
            Segment s{};
            if (!readVarint(p, end, s.id) || !readVarint(p, end, s.firstPage) || !readVarint(p, end, s.lastPage))
                return std::nullopt;
            for (int extra = 0; second && extra < 5; ++extra) {
                quint64 ignored = 0;
                if (!readVarint(p, end, ignored))
                    return std::nullopt;
            }
            if (s.id == 0 || s.id >= (1u << 16) || s.lastPage >= (quint64(1) << 31))
                return std::nullopt;
            out.push_back(s);
        }
    }
    if (out.size() != segments)
        return std::nullopt;
    return out;
}

// The key of a segment's page in FTS5's data table.
qint64 pageKey(quint64 segment, quint64 page) { return qint64((segment << 37) + page); }

// FTS5's format: 5 only with its 'secure-delete', which the program never sets.
constexpr int WordIndexFormat = 4;

// One value of `sql` on `connection`; none when the statement fails (a table gone).
std::optional<QVariantList> firstRow(const QSqlDatabase& connection, const QString& sql, const QVariantList& params = {}) {
    QSqlQuery q(connection);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return std::nullopt;
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
    if (!q.exec() || !q.next())
        return std::nullopt;
    QVariantList row;
    for (int i = 0; i < q.record().count(); ++i)
        row << q.value(i);
    return row;
}

// What the look finds of one index, its layout text aside.
WordIndexLook lookAtIndex(const QSqlDatabase& connection, const WordIndex& index, bool byMark) {
    const QString name = index.name();
    const std::optional<QVariantList> found = firstRow(
        connection,
        QStringLiteral("SELECT (SELECT v FROM %1 WHERE k = 'version'), (SELECT v FROM %1 WHERE k = '%2'), "
                       "(SELECT schema_version FROM pragma_schema_version), "
                       "(SELECT block FROM %3 WHERE id = 1), (SELECT block FROM %3 WHERE id = 10), "
                       "(SELECT count(*) FROM %4)")
            .arg(configTable(index), QLatin1String(WholeAtKey), quoted(name + QStringLiteral("_data")), quoted(index.table)));
    if (!found)
        return WordIndexLook::Damaged;   // its own tables are gone
    const QVariantList& v = *found;
    if (v[0].isNull() || v[0].toInt() != WordIndexFormat)
        return WordIndexLook::Damaged;
    if (byMark && (v[1].isNull() || v[1].toLongLong() != v[2].toLongLong()))
        return WordIndexLook::Damaged;
    // Its own count of its rows comes first in block 1 (no block: none yet).
    quint64 rows = 0;
    const QByteArray totals = v[3].toByteArray();
    const auto* p = reinterpret_cast<const uchar*>(totals.constData());
    if (!totals.isEmpty() && !readVarint(p, p + totals.size(), rows))
        return WordIndexLook::Damaged;
    if (rows != v[5].toULongLong() || v[4].toByteArray().isEmpty())
        return WordIndexLook::Damaged;
    const std::optional<std::vector<Segment>> segments = readSegments(v[4].toByteArray());
    if (!segments)
        return WordIndexLook::Damaged;
    QStringList pages, ids;
    qsizetype wanted = 0;
    for (const Segment& s : *segments) {
        if (s.lastPage == 0)
            continue;   // empty, between merges
        if (s.firstPage == 0 || s.firstPage > s.lastPage)
            return WordIndexLook::Damaged;
        pages << QString::number(pageKey(s.id, s.firstPage)) << QString::number(pageKey(s.id, s.lastPage));
        ids << QString::number(s.id);
        wanted += s.firstPage == s.lastPage ? 1 : 2;
    }
    if (!ids.isEmpty()) {
        pages.removeDuplicates();
        const std::optional<QVariantList> there = firstRow(
            connection, QStringLiteral("SELECT (SELECT count(*) FROM %1 WHERE id IN (%2)), "
                                       "(SELECT count(*) FROM json_each(?) WHERE EXISTS (SELECT 1 FROM %3 WHERE segid = value))")
                            .arg(quoted(name + QStringLiteral("_data")), pages.join(QLatin1Char(',')),
                                 quoted(name + QStringLiteral("_idx"))),
            {QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']')});
        if (!there || (*there)[0].toLongLong() != wanted || (*there)[1].toLongLong() != ids.size())
            return WordIndexLook::Damaged;
    }
    // A text an outside tool wrote with U+0000, by its own small index: the
    // index has not seen the rest of it. A file without that index (one that
    // could not take it) is not read whole for it.
    const std::optional<QVariantList> nul =
        firstRow(connection, QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 INDEXED BY %2 WHERE %3)")
                                 .arg(quoted(index.table), quoted(QStringLiteral("idx_%1_%2").arg(index.table, index.key)),
                                      anyHoldsNul(index)));
    if (nul && nul->value(0).toBool())
        return WordIndexLook::HoldsNul;
    return WordIndexLook::Whole;
}

WordIndexLook lookAt(db::Database& database, bool byMark) {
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
            return WordIndexLook::Damaged;
    WordIndexLook look = WordIndexLook::Whole;
    for (const WordIndex& index : wordIndexes()) {
        const WordIndexLook one = lookAtIndex(database.connection(), index, byMark);
        if (one == WordIndexLook::Damaged)
            return one;
        if (one == WordIndexLook::HoldsNul)
            look = one;
    }
    return look;
}

}

WordIndexLook lookAtWordIndexes(db::Database& database) {
    if (metDamaged().contains(database.path()))
        return WordIndexLook::Damaged;
    return lookAt(database, true);
}

bool wordIndexesShapedWholeButUnmarked(db::Database& database) {
    return !metDamaged().contains(database.path()) && lookAt(database, false) == WordIndexLook::Whole &&
           lookAt(database, true) != WordIndexLook::Whole;
}

bool markWordIndexesFoundWhole(db::Database& database, const IndexFillTicks& ticks) {
    if (!wordIndexesShapedWholeButUnmarked(database))
        return false;
    const MindingIndexes minding;
    const LettingInIndexes lettingIn(database);
    db::Transaction tx(database);
    QStringList whole;
    const qint64 total = wordIndexes().size();
    for (const WordIndex& index : wordIndexes()) {
        if (ticks)
            ticks(index, whole.size(), total);
        try {
            database.execute(wordIndexCheck(index));
            whole << index.table;
        } catch (const AppError&) {
            break;
        }
    }
    if (ticks && whole.size() == total)
        ticks(wordIndexes().last(), total, total);
    if (whole.size() == wordIndexes().size())
        markWordIndexesWhole(database, whole);
    tx.commit();
    return whole.size() == wordIndexes().size();
}

bool wordIndexesNeverMarked(db::Database& database) {
    return std::all_of(wordIndexes().begin(), wordIndexes().end(), [&](const WordIndex& index) {
        const std::optional<QVariantList> v = firstRow(
            database.connection(),
            QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE k = '%2')").arg(configTable(index), QLatin1String(WholeAtKey)));
        return v && !v->value(0).toBool();
    });
}

namespace {

// A row of `index`'s table: its key, then the texts of the index's columns.
std::optional<QVariantList> sampleRow(const QSqlDatabase& connection, const WordIndex& index, const QString& where,
                                      const QVariantList& params) {
    QStringList texts;
    for (const QString& column : index.columns)
        texts << QStringLiteral("CAST(%1 AS TEXT)").arg(quotedName(column.toUtf8().constData()));
    return firstRow(connection,
                    QStringLiteral("SELECT %1, %2 FROM %3 %4").arg(quoted(index.key), texts.join(QStringLiteral(", ")),
                                                                     quoted(index.table), where),
                    params);
}

// Whether `index` finds a few of its table's rows, each under the first
// three characters of each of its texts in that column: the newest rows,
// where an outside tool's late change would be, and rows spread over the
// keys. Milliseconds whatever the size: every row and every piece is found
// through an index.
bool sampleFoundInIndex(const QSqlDatabase& connection, const WordIndex& index) {
    constexpr int Newest = 8;
    constexpr int Spread = 8;
    std::vector<QVariantList> rows;
    for (int i = 0; i < Newest; ++i) {
        const QString where = i == 0 ? QStringLiteral("ORDER BY %1 DESC LIMIT 1").arg(quoted(index.key))
                                     : QStringLiteral("WHERE %1 < ? ORDER BY %1 DESC LIMIT 1").arg(quoted(index.key));
        const std::optional<QVariantList> row =
            sampleRow(connection, index, where, i == 0 ? QVariantList{} : QVariantList{rows.back().value(0)});
        if (!row)
            break;
        rows.push_back(*row);
    }
    const std::optional<QVariantList> bounds = firstRow(
        connection, QStringLiteral("SELECT min(%1), max(%1) FROM %2").arg(quoted(index.key), quoted(index.table)));
    if (bounds && !bounds->value(0).isNull()) {
        const qint64 low = bounds->value(0).toLongLong(), high = bounds->value(1).toLongLong();
        for (int i = 0; i < Spread; ++i)
            if (const std::optional<QVariantList> row = sampleRow(
                    connection, index, QStringLiteral("WHERE %1 >= ? ORDER BY %1 LIMIT 1").arg(quoted(index.key)),
                    {low + qint64(double(high - low) * i / Spread)}))
                rows.push_back(*row);
    }
    QSqlQuery find(connection);
    find.setForwardOnly(true);
    if (!find.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %1 MATCH ? AND rowid = ?)").arg(quoted(index.name()))))
        return false;
    for (const QVariantList& row : rows) {
        for (qsizetype c = 0; c < index.columns.size(); ++c) {
            const QVariant value = row.value(c + 1);
            if (value.isNull())
                continue;
            const QList<uint> characters = value.toString().toUcs4();
            // Shorter texts give the index no piece; one holding U+0000 is the look's.
            if (characters.size() < 3 || characters.contains(0))
                continue;
            QString piece = QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), 3);
            piece.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            find.bindValue(0, QStringLiteral("%1 : \"%2\"").arg(index.columns[c], piece));
            find.bindValue(1, row.value(0));
            if (!find.exec() || !find.next() || !find.value(0).toBool())
                return false;
            find.finish();
        }
    }
    return true;
}

}

bool markNeverMarkedWordIndexes(db::Database& database, const IndexFillTicks& ticks) {
    if (!wordIndexesNeverMarked(database) || !wordIndexesShapedWholeButUnmarked(database))
        return false;
    const MindingIndexes minding;
    db::Transaction tx(database);
    const qint64 total = wordIndexes().size();
    qint64 done = 0;
    for (const WordIndex& index : wordIndexes()) {
        if (ticks)
            ticks(index, done, total);
        if (!sampleFoundInIndex(database.connection(), index))
            return false;
        ++done;
    }
    if (ticks)
        ticks(wordIndexes().last(), total, total);
    markWordIndexesWhole(database, wordIndexTables());
    tx.commit();
    return true;
}

bool wordIndexesLookWhole(db::Database& database) { return lookAtWordIndexes(database) == WordIndexLook::Whole; }

namespace {

// What of an index FTS5 cannot drop: the index when FTS5 cannot open it
// (its settings or structure record refused), and each of its own tables
// whose pages SQLite finds malformed, which no statement can empty or drop.
// Looked at before the repair's transaction: a fault met inside it may take
// the transaction back.
struct Undroppable {
    bool index = false;
    QStringList tables;
};
const char* const ShadowTables[] = {"_data", "_idx", "_config", "_docsize", "_content"};

bool runs(const QSqlDatabase& connection, const QString& sql) {
    QSqlQuery q(connection);
    q.setForwardOnly(true);
    return q.exec(sql);
}

Undroppable undroppable(db::Database& database, const WordIndex& index) {
    Undroppable found;
    const QSqlDatabase c = database.connection();
    if (!database.tableExists(index.name()))
        return found;
    found.index = !runs(c, QStringLiteral("SELECT rowid FROM %1 LIMIT 0").arg(quoted(index.name())));
    for (const char* shadow : ShadowTables) {
        const QString table = index.name() + QLatin1String(shadow);
        if (!database.tableExists(table))
            continue;
        QSqlQuery q(c);
        q.setForwardOnly(true);
        const bool sound = q.exec(QStringLiteral("PRAGMA integrity_check(%1)").arg(quoted(table))) && q.next() &&
                           q.value(0).toString() == QLatin1String("ok") && !q.next();
        if (!sound)
            found.tables << table;
    }
    return found;
}

}

bool repairWordIndexes(db::Database& database, const IndexFillTicks& ticks) {
    if (wordIndexesLookWhole(database))
        return false;
    const MindingIndexes minding;
    std::vector<Undroppable> undroppables;
    for (const WordIndex& index : wordIndexes())
        undroppables.push_back(undroppable(database, index));
    bool pagesLeft = false;
    {
        db::Transaction tx(database);
        // Looked at again, as another desk may have made them afresh
        // meanwhile; but not where SQLite finds pages malformed, which would
        // leave the transaction unable to write.
        const bool unreadable = std::any_of(undroppables.begin(), undroppables.end(),
                                            [](const Undroppable& u) { return !u.tables.isEmpty(); });
        const WordIndexLook look = unreadable ? WordIndexLook::Damaged : lookAtWordIndexes(database);
        if (look == WordIndexLook::Whole)
            return false;
        if (look == WordIndexLook::HoldsNul) {
            // The index is whole: the triggers take out what it was given for the row.
            for (const WordIndex& index : wordIndexes())
                storeNulsAsReplacement(database, index);
        } else {
            for (std::size_t i = 0; i < undroppables.size(); ++i) {
                const WordIndex& index = wordIndexes()[qsizetype(i)];
                const Undroppable& cannot = undroppables[i];
                if (!cannot.index && cannot.tables.isEmpty())
                    continue;
                // Taken out of the layout directly: the index, which FTS5
                // would have to open to drop it, and each table whose pages
                // cannot be read, whose pages stay behind until the file is
                // compacted below. Its sound tables are dropped as any table.
                QStringList names{index.name()};
                names << cannot.tables;
                if (sqlite3* handle = db::sqliteHandle(database.connection()))
                    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
                database.execute(QStringLiteral("PRAGMA writable_schema = ON"));
                database.execute(QStringLiteral("DELETE FROM sqlite_master WHERE type = 'table' AND name IN ('%1')")
                                     .arg(names.join(QStringLiteral("', '"))));
                database.execute(QStringLiteral("PRAGMA writable_schema = RESET"));
                pagesLeft = pagesLeft || !cannot.tables.isEmpty();
            }
            for (const WordIndex& index : wordIndexes()) {
                // An index whose settings FTS5 refuses cannot be dropped: they are
                // put as it makes them first, and tables of an index an outside tool
                // took out of the layout go too.
                if (database.tableExists(index.name())) {
                    const QString data = quoted(index.name() + QStringLiteral("_data"));
                    database.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1(k PRIMARY KEY, v) WITHOUT ROWID").arg(configTable(index)));
                    database.execute(QStringLiteral("DELETE FROM %1").arg(configTable(index)));
                    database.execute(QStringLiteral("INSERT INTO %1(k, v) VALUES ('version', %2)").arg(configTable(index)).arg(WordIndexFormat));
                    database.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1(id INTEGER PRIMARY KEY, block BLOB)").arg(data));
                    database.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1(segid, term, pgno, PRIMARY KEY(segid, term)) WITHOUT ROWID")
                                         .arg(quoted(index.name() + QStringLiteral("_idx"))));
                }
            }
            for (const QString& sql : wordIndexDrops())
                database.execute(sql);
            for (const WordIndex& index : wordIndexes())
                for (const char* shadow : ShadowTables)
                    database.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(index.name() + QLatin1String(shadow))));
            for (const QString& sql : wordIndexStatements())
                database.execute(sql);
            rebuildWordIndexes(database, ticks);
        }
        tx.commit();
    }
    // Pages no table holds fail SQLite's check of the file (and so its
    // backups): the file is written afresh without them.
    if (pagesLeft)
        database.execute(QStringLiteral("VACUUM"));

    metDamaged().remove(database.path());
    database.keepOffWordIndexes(false);
    return true;
}

bool wordIndexTrusted(db::Database& database, const QString& table) {
    if (metDamaged().contains(database.path()))
        return false;
    try {
        return database
            .scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE k = '%2' AND v = (SELECT schema_version FROM "
                                   "pragma_schema_version))")
                        .arg(quoted(WordIndex::wordIndexName(table) + QStringLiteral("_config")), QLatin1String(WholeAtKey)))
            .toBool();
    } catch (const AppError&) {
        return false;
    }
}

namespace {
// SQLite's "malformed": a page of the file (here one of an index's own tables) is not as written.
bool isCorrupt(qint64 number) {
    return number == 11 /* SQLITE_CORRUPT */ || number == 267 /* _VTAB */ || number == 523 /* _SEQUENCE */ ||
           number == 779 /* _INDEX */;
}
}

bool isWordIndexDamage(const AppError& e) {
    if (mindingIndexes() > 0)
        return false;
    // FTS5's corruption, its refusal of another format, its tables gone, or
    // their pages malformed; not a query it cannot read, which no damage explains.
    const QString& text = e.description();
    return isCorrupt(e.number()) || text.contains(QLatin1String("fts5 file format")) ||
           text.contains(QLatin1String("fts5: corruption")) || text.contains(QLatin1String("fts5: missing row")) ||
           (text.contains(QLatin1String("words_")) &&
            (text.contains(QLatin1String("no such table")) || text.contains(QLatin1String("vtable constructor failed"))));
}

bool mayBeWordIndexFault(const AppError& e) {
    if (mindingIndexes() > 0)
        return false;
    // FTS5 writes an index's key index by its primary key: a segment the
    // structure record lost is written again over its keys, and the save
    // fails with SQLite's bare "constraint failed".
    const qint64 n = e.number();
    return isWordIndexDamage(e) || n == 19 /* SQLITE_CONSTRAINT */ || n == 1555 /* _PRIMARYKEY */ ||
           n == 2067 /* _UNIQUE */ || n == 2323 /* _VTAB */ ||
           (n == err::DuplicateKey && e.description().contains(QLatin1String("words_")));
}

void markWordIndexesDamaged(db::Database& database) {
    metDamaged().insert(database.path());
    database.keepOffWordIndexes(true);
    const MindingIndexes minding;
    for (const WordIndex& index : wordIndexes()) {
        try {
            database.execute(QStringLiteral("INSERT OR REPLACE INTO %1(k, v) VALUES ('%2', '%3')")
                                 .arg(configTable(index), QLatin1String(WholeAtKey), QLatin1String(DamagedMark)));
        } catch (const AppError&) {
            // its settings are gone: the start finds that too
        }
    }
}

bool wordIndexesMetDamaged(const QString& path) { return metDamaged().contains(path); }

void putBackMissingWordIndexes(db::Database& database) {
    const MindingIndexes minding;
    const QStringList statements = wordIndexStatements();
    qsizetype at = 0;
    for (const WordIndex& index : wordIndexes()) {
        const QString create = statements.value(at);
        at += 4;   // the index and its three triggers
        if (database.tableExists(index.name()))
            continue;
        try {
            // Empty, and marked damaged: the next start fills it.
            database.execute(create);
            database.execute(QStringLiteral("INSERT OR REPLACE INTO %1(k, v) VALUES ('%2', '%3')")
                                 .arg(configTable(index), QLatin1String(WholeAtKey), QLatin1String(DamagedMark)));
        } catch (const AppError&) {
            // Its tables are in the way: the saves go on without its triggers.
            for (const char* event : {"insert", "delete", "update"})
                database.execute(QStringLiteral("DROP TRIGGER IF EXISTS \"%1\"").arg(index.trigger(event)));
        }
    }
}

QStringList wordIndexesMarkedWhole(db::Database& database) {
    QStringList held;
    if (metDamaged().contains(database.path()))
        return held;
    for (const WordIndex& index : wordIndexes())
        if (const std::optional<QVariantList> v = firstRow(
                database.connection(),
                QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE k = '%2' AND v = (SELECT schema_version FROM "
                               "pragma_schema_version))")
                    .arg(configTable(index), QLatin1String(WholeAtKey)));
            v && v->value(0).toBool())
            held << index.table;
    return held;
}

void markWordIndexesWhole(db::Database& database, const QStringList& tables) {
    for (const WordIndex& index : wordIndexes())
        if (tables.contains(index.table) && database.tableExists(index.name() + QStringLiteral("_config")))
            // Not written where it holds: a whole file is left byte for byte.
            database.execute(QStringLiteral("INSERT OR REPLACE INTO %1(k, v) SELECT '%2', schema_version FROM "
                                            "pragma_schema_version WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE k = '%2' "
                                            "AND v = schema_version)")
                                 .arg(configTable(index), QLatin1String(WholeAtKey)));
}

QString wordIndexCheck(const WordIndex& index) {
    return QStringLiteral("INSERT INTO \"%1\"(\"%1\", rank) VALUES ('integrity-check', 1)").arg(index.name());
}

bool wordIndexesMatchTheirRows(db::Database& database) {
    const MindingIndexes minding;
    // The check is a write of a command into the index.
    const LettingInIndexes lettingIn(database);
    for (const WordIndex& index : wordIndexes()) {
        try {
            database.execute(wordIndexCheck(index));
        } catch (const AppError&) {
            return false;
        }
    }
    return wordIndexesShapedWhole(database.connection());
}

bool wordIndexesShapedWhole(const QSqlDatabase& connection) {
    return std::none_of(wordIndexes().begin(), wordIndexes().end(), [&](const WordIndex& index) {
        return lookAtIndex(connection, index, false) == WordIndexLook::Damaged;
    });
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
    for (const detail::IndexDef& index : fileIndexes(file))
        statements << createIndex(index);
    if (file == DbFile::Main)
        statements << accessionValueTriggers() << wordIndexStatements();
    return statements;
}

QStringList missingIndexes(db::Database& database, DbFile file) {
    // One look at the schema: a file that has every index (each open but the
    // first after an upgrade) changes nothing and runs nothing more.
    QSet<QString> tables, present;
    QSqlQuery q = database.query(
        QStringLiteral("SELECT type, lower(name) FROM sqlite_master WHERE type IN ('table', 'view', 'index')"));
    while (q.next())
        (q.value(0).toString() == QLatin1String("index") ? present : tables).insert(q.value(1).toString());
    q.finish();
    QStringList statements;
    for (const detail::IndexDef& index : fileIndexes(file))
        if (tables.contains(QString::fromUtf8(index.table).toLower()) && !present.contains(indexName(index).toLower()))
            statements << createIndex(index, true);
    return statements;
}

void ensureIndexes(db::Database& database, DbFile file) {
    for (const QString& sql : missingIndexes(database, file))
        database.execute(sql);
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
    if (file == DbFile::Main)
        markWordIndexesWhole(database, wordIndexTables());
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
