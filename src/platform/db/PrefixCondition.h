#pragma once

#include <QString>
#include <QVariantList>

namespace db {

// SQL condition that a column begins with `text`, with its bound values. Every
// character of `text` means itself, the Like wildcards too: it is what someone
// typed into a search box. Letter case does not count; an empty text matches
// every value but Null. When the column compares without case (COLLATE NOCASE)
// and the text is plain ASCII, the condition is a ">= / <" range alone, which
// an index on the column serves and which decides by itself; any other text
// is matched by the Like as well, read once per statement.
// `column` is a quoted name chosen by the program, never by input.
struct PrefixCondition {
    QString sql;
    QVariantList params;
    bool ranged = false;
    // The same condition that no index serves ("+" before the column), for a
    // list that walks the index of its order instead.
    QString filterSql;
};
PrefixCondition prefixCondition(const QString& column, const QString& text, bool caseBlindColumn = true);

class Database;
// Whether a list of `table` in some order should read every row of the ranged
// `condition` and sort them, rather than walk its order's index until `rows`
// are found: true when the range holds fewer rows than such a walk would
// read (about the square root of `rows` times the table's rows). Counts at
// most that many index entries.
bool fewEnoughToSort(Database& db, const QString& table, const PrefixCondition& condition, int rows);

// The Like pattern of "starts with `text`", every character of it literal.
QString likePrefix(const QString& text);

}
