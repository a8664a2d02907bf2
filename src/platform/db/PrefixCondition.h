#pragma once

#include "platform/db/SqlFunctions.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <optional>

namespace db {

// The Like pattern of every search and filter box: the typed text followed by
// "*". The Like's own characters keep their meaning (* any run, ? one
// character, # one digit, [...] and [!...] one character of a set or not of
// it); every other character, % _ and ' among them, means itself. The pattern
// is always a bound value, so no typed character can break the statement.
QString likePrefix(const QString& text);

// How a column's values compare, as it is declared: text without case
// (COLLATE NOCASE), text with case, or numbers (INTEGER or REAL).
enum class ColumnKind { CaseBlindText, Text, Number };

// The kind of `column` of the main database's `table`; CaseBlindText for a
// column the main database does not declare.
ColumnKind columnKind(const QString& table, const QString& column);

// SQL condition that a column matches likePrefix(`text`), with its bound
// values. Letter case does not count; an empty text matches every value but
// Null. A number matches by its digits as written ("1" finds 1, 10 and 120).
// When the column compares without case (COLLATE NOCASE) and the text
// starts with plain ASCII before any pattern character, a ">= / <" range on
// that start lets an index on the column serve the look-up: for a text that
// holds no pattern character the range alone decides; otherwise the Like
// decides among the range's rows (the whole column when the text starts with
// a pattern character). On a number column a start of digits gives the
// ranges of the numbers written with it (1, 10-19, 100-199, ...) and the
// Like decides among their rows.
// `column` is a quoted name chosen by the program, never by input.
struct PrefixCondition {
    QString sql;
    QVariantList params;
    bool ranged = false;
    // The same condition that no index serves ("+" before the column), for a
    // list that walks the index of its order instead.
    QString filterSql;
    // The typed text when it holds no pattern character: the condition of a
    // text that begins with it finds some of what this one finds. Else empty.
    QString start;
};
PrefixCondition prefixCondition(const QString& column, const QString& text,
                                ColumnKind kind = ColumnKind::CaseBlindText);

// The condition prefixCondition() makes of `text` for a case-blind column,
// as a test of one value: the same range, compared
// as the column's NOCASE order compares, and the same Like decide. A value is
// its UTF-8 as SQLite gives it; a Null (null `utf8`) never matches.
class PrefixTest {
public:
    explicit PrefixTest(const QString& text);
    bool matches(const char* utf8, qsizetype size) const;
    // Whether an index range of the column serves the condition.
    bool ranged() const { return !low_.isEmpty(); }

private:
    bool any_ = false;   // an empty text: every value but Null
    QByteArray low_, high_;
    std::optional<LikePattern> like_;
};

// The first text above every value that begins with `start` (printable ASCII)
// in the order of a case-blind column: SQLite's NOCASE reads A to Z as a to z
// and compares the rest as bytes.
QString caseBlindRangeEnd(const QString& start);

class Database;
// How the walk of a list's order passes a row that a sorted read would read
// by its key, in such reads: it reads the row too; the walk's index holds the
// condition's column, so it passes the row by the index entry alone; or it
// reads the rows in the order they are stored (vouchers are written by date),
// page after page where a sorted read seeks each (measured on school
// catalogues of 25,000 to 200,000 copies and 500,000 vouchers).
enum class Walk { ReadsRows, ReadsEntries, ReadsStoredOrder };

// Whether a list of `table` in some order should read every row of the ranged
// `condition` and sort them, rather than walk its order's index until `rows`
// are found: true when reading the range's rows costs less than such a walk
// (below about the square root of `rows` times the table's rows, over the
// cost of a sorted row in walked ones, as `walk` says). Counts at most that
// many index entries. `within` (with its values) narrows the rows counted to
// the list's own, for an index that holds them before the condition's column.
// A start typed on from a rare one is rare too, and one typed back from a
// common one common: the last counts answer those without counting.
struct Within {
    QString sql;
    QVariantList params;
};
bool fewEnoughToSort(Database& db, const QString& table, const PrefixCondition& condition, int rows,
                     Walk walk = Walk::ReadsRows, const Within& within = {});
// The rows of `table` below which reading them by key and sorting them costs
// less than walking a list's order until `rows` are found (fewEnoughToSort's weighing).
qint64 sortLimit(Database& db, const QString& table, int rows, Walk walk);
// The same for a table whose largest key is `largest`.
qint64 sortLimit(qint64 largest, int rows, Walk walk);

}
