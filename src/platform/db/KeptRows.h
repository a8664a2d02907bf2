#pragma once

#include "platform/db/PrefixCondition.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace db {

class Database;

// Some columns of a table's rows kept in memory while the file stays as it
// was (Database::dataStamp), so that a search box's text that no index range
// serves ("*word", which would read every row) is tested there, and the keys
// typed after it test only the rows the last one found. Any change to the
// file, by this desk or another, reads the rows again at the next look.
// Only case-blind text columns are kept (PrefixTest tests them as SQL does).
//
//   db::KeptRows kept;   // one per list, beside it
//   const db::KeptRows::Scope scope{"Card", "CardID", "1", {}};
//   if (const auto few = kept.fewFound(db, scope, {{"RollNo", "*sh"}}, 64, db::Walk::ReadsRows))
//       ... the list reads few->sql's rows by key and sorts them
class KeptRows {
public:
    // The rows kept: `table`'s rows that `where` (with `params`) holds, and
    // beside the filtered columns the values of `numbers` (SQL expressions of
    // the program) read as numbers.
    struct Scope {
        QString table;
        QString key;     // the rows' key column, a number
        QString where;
        QVariantList params;
        QStringList numbers;
    };
    // A column and the text typed for it, as prefixCondition() reads it; an
    // empty text tests nothing.
    struct Filter {
        QString column;
        QString text;
    };

    KeptRows();
    ~KeptRows();
    KeptRows(const KeptRows&) = delete;
    KeptRows& operator=(const KeptRows&) = delete;

    // Whether the filters are tested best here: a text that no index range
    // serves, on case-blind columns only.
    static bool serves(const QString& table, const std::vector<Filter>& filters);
    // The kept rows (by place) that every filter finds; none when the rows
    // cannot be kept (a transaction open, a typed column not case-blind, a
    // value neither text nor Null, a failed read: the list's own statement
    // then says why). The rows are read (again) when the file, the scope or
    // a filter's column changed (an empty filter's column is kept too);
    // with `mayRead` false, none then instead. The look stops at `enough`
    // rows found, or (`projects`) once the rows found so far, spread over
    // the rows still to test, make twice as many: a word many rows hold is
    // known as such at once.
    const std::vector<quint32>* find(Database& db, const Scope& scope, const std::vector<Filter>& filters,
                                     bool mayRead = true, std::size_t enough = SIZE_MAX, bool projects = false);
    // For a list of the scope narrowed by `filters` that serves() asks for:
    // the condition that reads only the rows found, by their keys (and any
    // row added later, whose key is above them), when
    // there are fewer than sortLimit(rows, walk); none otherwise (the list
    // walks its order, which soon finds a page of common rows).
    std::optional<PrefixCondition> fewFound(Database& db, const Scope& scope, const std::vector<Filter>& filters,
                                            int rows, Walk walk);

    qint64 key(quint32 row) const { return keys_[row]; }
    double number(int expression, quint32 row) const { return numbers_[std::size_t(expression)][row]; }
    std::size_t size() const { return keys_.size(); }

private:
    // The values are kept with A to Z as a to z: every test here is case-blind
    // and folds them so, and a word anywhere is then found by one search of
    // `bytes` for all rows.
    struct Column {
        QString name;
        QByteArray bytes;
        std::vector<quint32> ends;   // each value's end in `bytes`, from the last one's
        std::vector<bool> nulls;
    };
    std::size_t nextHolding(const Column& c, std::string_view word, std::size_t from) const;
    bool read(Database& db, const Scope& scope, const QStringList& columns);
    const Column* column(const QString& name) const;

    QString stamp_;
    QString scope_;   // the scope as one text
    bool held_ = false;
    std::vector<qint64> keys_;
    std::vector<Column> columns_;
    std::vector<std::vector<double>> numbers_;
    std::vector<Filter> lastFilters_;
    std::optional<std::vector<quint32>> lastFound_;
    bool lastWhole_ = false;   // the last look went through every row it tested
};

}
