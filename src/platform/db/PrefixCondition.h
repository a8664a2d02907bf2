#pragma once

#include <QString>
#include <QVariantList>

namespace db {

// SQL condition that a column begins with `text` in the old Like sense (the
// typed text plus "*", so "*word" still finds a word anywhere), with its bound
// values. An empty text matches every value but Null. When the column compares
// without case (COLLATE NOCASE) and the text starts with plain ASCII before any
// wildcard, a ">= / <" range on that start stands beside the Like, so an index
// on the column serves the look-up; the rows found are the same.
// `column` is a quoted name chosen by the program, never by input.
struct PrefixCondition {
    QString sql;
    QVariantList params;
    bool ranged = false;
};
PrefixCondition prefixCondition(const QString& column, const QString& text, bool caseBlindColumn = true);

}
