#pragma once

#include "platform/db/PrefixCondition.h"

#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace db {

class Database;

// A search box's text that no index range serves ("*word", which would read
// every row) is looked up in the table's word index (schema::wordIndexes),
// which the file itself keeps current whoever writes: the rows holding every
// three-character piece of the text's plain runs, among which the box's own
// Like decides. Nothing is kept between keys, so another desk's save costs
// the next key nothing.
//
//   const db::WordSearch::Scope scope{"Card", "CardID", "1", {}};
//   if (const auto few = db::WordSearch::fewFound(db, scope, {{"RollNo", "*sh12"}}, 64, db::Walk::ReadsRows))
//       ... the list reads few->sql's rows by key and sorts them
namespace WordSearch {

// The rows searched: `table`'s rows that `where` (with `params`) holds.
struct Scope {
    QString table;
    QString key;   // the rows' key column
    QString where;
    QVariantList params;
    // The list's walk of its order, when it has one: the FROM, WHERE and
    // ORDER BY of a read of the scope's rows in that order, with its values.
    // fewFound() follows it a little way, to see whether a page of the rows
    // found lies near its start. Empty: it does not.
    QString walk{};
    QVariantList walkParams{};
};
// A column and the text typed for it, as prefixCondition() reads it; an
// empty text tests nothing.
struct Filter {
    QString column;
    QString text;
};

// Whether some filter is a text that no index range serves, on case-blind
// columns only: the word index may serve it.
bool serves(const QString& table, const std::vector<Filter>& filters);

// The condition "the row's key is among the rows whose indexed columns hold
// every piece of the filters' texts", with its bound value; none when no
// filter has a run of three plain characters on an indexed column. What it
// finds is a superset: the filters' own conditions decide.
std::optional<PrefixCondition> holding(const QString& table, const QString& key, const std::vector<Filter>& filters);

// holding()'s condition when its rows are likely fewer than `share` of the
// table's, by the keys of the first rows the index names; none otherwise (a
// read of the table as stored then costs less than one by so many keys).
std::optional<PrefixCondition> holdingFew(Database& db, const QString& table, const QString& key,
                                          const std::vector<Filter>& filters, double share);

// For a list of the scope narrowed by `filters`, when fewer than
// sortLimit(rows, walk) rows of the scope meet every filter, so that the list
// reads them by key and sorts them: holding()'s condition, or for a text the
// index does not look up, the keys found by one read of the narrowest index
// that holds the columns tested (and any key added later). None otherwise:
// the list walks its order, which soon finds a page of common rows.
std::optional<PrefixCondition> fewFound(Database& db, const Scope& scope, const std::vector<Filter>& filters,
                                        int rows, Walk walk);

}

}
