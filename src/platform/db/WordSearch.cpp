#include "platform/db/WordSearch.h"

#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/system/AppError.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace db::WordSearch {

bool serves(const QString& table, const std::vector<Filter>& filters) {
    bool unranged = false;
    for (const Filter& f : filters) {
        if (f.text.isEmpty())
            continue;
        if (columnKind(table, f.column) != ColumnKind::CaseBlindText)
            return false;
        // Stars alone are every value but Null, no word.
        unranged = unranged || (!PrefixTest(f.text).ranged() && !starsOnly(f.text));
    }
    return unranged;
}

namespace {

// The runs of plain ASCII that every value the Like pattern of `text` finds
// holds somewhere, at least three characters each. The Like folds only A to
// Z, and no character beyond ASCII stands for one of them, so the index's
// folding finds every such value. A set ends a run; a "[" with no "]" after
// it is no set, and the Like takes it as itself.
QStringList plainRuns(const QString& text) {
    QStringList runs;
    QString run;
    const auto close = [&] {
        if (run.size() >= 3)
            runs << run;
        run.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == u'[') {
            const qsizetype end = text.indexOf(QLatin1Char(']'), i + 1);
            if (end >= 0) {
                close();
                i = end;
                continue;
            }
        }
        if (u == u'*' || u == u'?' || u == u'#' || u < 32 || u >= 127)
            close();
        else
            run += text[i];
    }
    close();
    return runs;
}

// One run as the pieces the index keeps: every three characters in a row,
// each a quoted string of the index's query language.
QStringList pieces(const QString& run) {
    QStringList out;
    for (qsizetype i = 0; i + 3 <= run.size(); ++i)
        out << QLatin1Char('"') + run.mid(i, 3).toLower().replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return out;
}

// The MATCH text holding() binds for `filters` on `table`'s word index; empty
// when none of them has a run to look up.
QString matchText(const QString& table, const std::vector<Filter>& filters) {
    QStringList terms;
    for (const Filter& f : filters) {
        if (f.text.isEmpty() || !schema::wordIndexOf(table, f.column) ||
            columnKind(table, f.column) != ColumnKind::CaseBlindText)
            continue;
        QStringList all;
        for (const QString& run : plainRuns(f.text))
            all << pieces(run);
        all.removeDuplicates();
        if (!all.isEmpty())
            terms << QStringLiteral("\"%1\" : (%2)").arg(f.column, all.join(QStringLiteral(" AND ")));
    }
    return terms.join(QStringLiteral(" AND "));
}

}

std::optional<PrefixCondition> holding(const QString& table, const QString& key, const std::vector<Filter>& filters) {
    const QString match = matchText(table, filters);
    if (match.isEmpty())
        return std::nullopt;
    const QString name = schema::WordIndex::wordIndexName(table);
    const QString sql = QStringLiteral("\"%1\" IN (SELECT rowid FROM \"%2\" WHERE \"%2\" MATCH ?)").arg(key, name);
    return PrefixCondition{sql, {match}, true, QLatin1Char('+') + sql, {}};
}

namespace {

// A word index is read only while it carries the mark of the file's layout
// (schema::wordIndexTrusted). One a read finds damaged is marked so, for
// every desk and the next start, and the search reads the rows themselves:
// its list is the same, only slower.
template <typename F>
auto readingIndex(Database& db, F&& read) -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const AppError& e) {
        if (!schema::isWordIndexDamage(e))
            throw;
        try {
            schema::markWordIndexesDamaged(db);
        } catch (const AppError&) {
            // this run keeps off it all the same
        }
        return std::nullopt;
    }
}

// fewFound() by the word index, or (`byIndex` false) by the rows alone.
std::optional<PrefixCondition> fewFoundBy(Database& db, const Scope& scope, const std::vector<Filter>& filters,
                                          int rows, Walk walk, bool byIndex);
// fewFound() by one read of the rows the scope holds where `where` does
// (`params` its values; `tests` the filters' alone), when fewer than `limit`
// are found.
std::optional<PrefixCondition> fewRead(Database& db, const Scope& scope, const QString& where, const QVariantList& params,
                                       const Within& tests, int rows, qint64 largest, qint64 limit);

}

std::optional<PrefixCondition> holdingFew(Database& db, const QString& table, const QString& key,
                                          const std::vector<Filter>& filters, double share) {
    std::optional<PrefixCondition> found = holding(table, key, filters);
    if (!found || !schema::wordIndexTrusted(db, table))
        return std::nullopt;
    constexpr int Sample = 64;
    const QString name = schema::WordIndex::wordIndexName(table);
    const std::optional<bool> few = readingIndex(db, [&] {
        const QVariant last = db.scalar(
            QStringLiteral("SELECT rowid FROM \"%1\" WHERE \"%1\" MATCH ? LIMIT 1 OFFSET %2").arg(name).arg(Sample - 1),
            found->params);
        // The keys run from 1: a word that `share` of the rows hold names its
        // first rows within the first Sample / share keys.
        if (!last.isNull() && double(last.toLongLong()) * share <= double(Sample))
            return false;
        // Read whole once here, so that a damaged page is met before the caller's read.
        db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%1\" MATCH ?").arg(name), found->params);
        return true;
    });
    if (!few || !*few)
        return std::nullopt;
    return found;
}

std::optional<PrefixCondition> fewFound(Database& db, const Scope& scope, const std::vector<Filter>& filters,
                                        int rows, Walk walk) {
    if (holding(scope.table, scope.key, filters) && schema::wordIndexTrusted(db, scope.table)) {
        if (const auto found = readingIndex(db, [&] { return fewFoundBy(db, scope, filters, rows, walk, true); }))
            return *found;
    }
    return fewFoundBy(db, scope, filters, rows, walk, false);
}

namespace {

std::optional<PrefixCondition> fewFoundBy(Database& db, const Scope& scope, const std::vector<Filter>& filters,
                                          int rows, Walk walk, bool byIndex) {
    const std::optional<PrefixCondition> indexed = byIndex ? holding(scope.table, scope.key, filters) : std::nullopt;
    // A walk of rows in the order they are stored reads them as a read of the
    // table would: only the index makes a rare word cheaper there. A walk that
    // passes rows by their index entries reads no more entries than a read to
    // find them would, and stops at its page: such a read first, for a text
    // that a page's worth of rows holds, would read them twice.
    if (!indexed && walk != Walk::ReadsRows)
        return std::nullopt;
    QStringList tests;
    QVariantList testParams;
    for (const Filter& f : filters) {
        if (f.text.isEmpty())
            continue;
        const PrefixCondition c = prefixCondition(QLatin1Char('"') + f.column + QLatin1Char('"'), f.text,
                                                  columnKind(scope.table, f.column));
        tests << c.filterSql;
        testParams << c.params;
    }
    QString where = QLatin1Char('(') + scope.where + QLatin1Char(')');
    for (const QString& test : tests)
        where += QStringLiteral(" AND ") + test;
    QVariantList params = indexed ? indexed->params : QVariantList();
    params << scope.params << testParams;
    const qint64 largest = db.scalar(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM \"%1\"").arg(scope.table)).toLongLong();
    const qint64 sorted = sortLimit(largest, rows, walk);
    if (!indexed) {
        const Within alone{tests.isEmpty() ? QStringLiteral("1") : tests.join(QStringLiteral(" AND ")), testParams};
        return fewRead(db, scope, where, params, alone, rows, largest, sorted);
    }
    // The rows the word index names, in the order of their keys; the read
    // stops at the limit. Few enough to read by key and sort: below the
    // sort's limit, but they are read twice, here to count them and by the
    // list to sort them, where the walk reads its page once: half the sort's
    // limit (a name one card in forty holds is walked, at 20,000 cards as at
    // 40,000).
    const QString rowsFound = QStringLiteral("SELECT found FROM (SELECT rowid AS found FROM \"%4\" WHERE \"%4\" MATCH ?) "
                                             "CROSS JOIN \"%1\" ON \"%1\".\"%2\" = found WHERE %3")
                                  .arg(scope.table, scope.key, where, schema::WordIndex::wordIndexName(scope.table));
    constexpr qsizetype Sample = 64;
    const qint64 limit = std::max<qint64>(rows, sorted / 2);
    // A sample of the first rows the index names, spread over the keys,
    // tells a word that many rows hold at once.
    // Asked at every key: the statement is kept, and left reset so it holds no lock.
    QSqlQuery& read = db.runKept(rowsFound, params);
    qsizetype found = 0;
    qint64 lastKey = 0;
    bool many = false;
    while (!many && read.next()) {
        ++found;
        lastKey = read.value(0).toLongLong();
        many = found >= limit || (found == Sample && lastKey > 0 &&
                                  double(Sample) * double(largest) >= double(limit) * double(lastKey));
    }
    // Not many: every row the index names was read, so the list's read of
    // them meets no page this one did not.
    const QSqlError failed = read.lastError();
    read.finish();
    if (failed.isValid())
        throwSqlError(failed, db.path());
    if (many)
        return std::nullopt;
    return indexed;
}

std::optional<PrefixCondition> fewRead(Database& db, const Scope& scope, const QString& where, const QVariantList& params,
                                       const Within& tests, int rows, qint64 largest, qint64 limit) {
    // A page of them near the start of the list's walk is found there at
    // once, however few rows hold the text (copies whose numbers begin with
    // a letter come first in the order of their values): the walk is
    // followed for two pages, and no further, which costs less than the
    // reads below.
    if (!scope.walk.isEmpty()) {
        const QVariant found = db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM (SELECT (%1) AS hit %2 LIMIT ?) "
                                                        "WHERE hit LIMIT ?)")
                                             .arg(tests.sql, scope.walk),
                                         tests.params + scope.walkParams + QVariantList{qint64(rows) * 2, rows});
        if (found.toLongLong() >= rows)
            return std::nullopt;
    }
    // Rows spread over the keys tell a text that many rows hold without a
    // read to count them: many when they find a quarter more than the limit
    // would. As many rows as find sixteen of a text at the limit, on average
    // (one at four fifths of the limit then seems many one time in
    // twenty-five; near the limit the walk costs about as much as the sort),
    // but no more than 256: each is a seek, which in a table of 200,000
    // copies costs as much as a read of dozens of an index's entries. One
    // key at a random place in each stretch of keys, so that no pattern of
    // the keys lines up with the spread, and the same places at every key,
    // so that a list chooses alike each time. Only in a large table does the
    // spread cost less than the read.
    constexpr qint64 AtLimit = 16, MostSpread = 256;
    const qint64 spread = std::min(MostSpread, AtLimit * largest / std::max<qint64>(limit, 1));
    if (spread > 0 && spread * 32 <= largest) {
        const qint64 step = largest / spread;
        QRandomGenerator places(1);
        QList<qint64> keys;
        keys.reserve(spread);
        for (qint64 i = 0; i < spread; ++i)
            keys << i * step + 1 + qint64(places.bounded(quint64(step)));
        const QVariant found = db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE rowid IN "
                                                        "(SELECT value FROM json_each(?)) AND %2")
                                             .arg(scope.table, where),
                                         QVariantList{jsonKeys(keys)} + params);
        if (4 * found.toLongLong() * step >= 5 * limit)
            return std::nullopt;
    }
    // One read of the narrowest index that holds the columns tested, which
    // SQLite picks when no order is asked and which costs less than a read
    // of the rows themselves; it stops at the sort's limit. The walk of the
    // list's order is no cheaper below it, however many rows that is: the
    // rows found may lie together in that order (a class's roll numbers are
    // given in the order of its names), so the walk may pass most of the
    // table before its page is full. SQLite gathers the keys itself, one
    // value for the whole read.
    QSqlQuery& read = db.runKept(QStringLiteral("SELECT count(*), json_group_array(k) FROM "
                                                "(SELECT \"%2\" AS k FROM \"%1\" WHERE %3 LIMIT ?)")
                                     .arg(scope.table, scope.key, where),
                                 params + QVariantList{limit});
    const bool got = read.next();
    const qint64 found = got ? read.value(0).toLongLong() : 0;
    const QString keys = got ? read.value(1).toString() : QString();
    const QSqlError failed = read.lastError();
    read.finish();
    if (failed.isValid())
        throwSqlError(failed, db.path());
    if (found >= limit)
        return std::nullopt;
    // A page read later, after another desk added a row, reads it too: a new
    // row's key is above every key the table holds now, and the list's own
    // conditions tell it. A row another desk changes shows at the next key.
    const QString sql = QStringLiteral("(\"%1\" IN (SELECT value FROM json_each(?)) OR \"%1\" >= ?)").arg(scope.key);
    return PrefixCondition{sql, {found ? keys : QStringLiteral("[]"), largest}, true, sql, {}};
}

}

}
