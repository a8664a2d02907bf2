#include "platform/db/PrefixCondition.h"

#include "platform/db/Database.h"

#include <algorithm>
#include <cmath>

namespace db {

QString likePrefix(const QString& text) { return text + QLatin1Char('*'); }

namespace {

bool patternCharacter(QChar c) {
    return c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('[');
}

}

QString caseBlindRangeEnd(const QString& start) {
    QString end = start.toLower();
    char16_t last = end.back().unicode() + 1;
    // No value holds a character between "@" and "[" as NOCASE reads it: "A"
    // would compare as "a" and let "[", "\", "]", "^", "_" and "`" in.
    if (last == u'A')
        last = u'[';
    end.back() = QChar(last);
    return end;
}

PrefixCondition prefixCondition(const QString& column, const QString& text, bool caseBlindColumn) {
    if (text.isEmpty())
        return {column + QStringLiteral(" IS NOT NULL"), {}, false, column + QStringLiteral(" IS NOT NULL")};
    const QString like = column + QStringLiteral(" LIKE ?");
    // The start that stands for itself: printable ASCII before any pattern character.
    qsizetype plain = 0;
    while (caseBlindColumn && plain < text.size() && text[plain].unicode() >= 32 && text[plain].unicode() < 127 &&
           !patternCharacter(text[plain]))
        ++plain;
    if (plain == 0)
        return {like, {likePrefix(text)}, false, like};
    const QString start = text.left(plain);
    // The column's case-blind order folds A to Z as the Like does, so the
    // values from the start up to (not including) the range's end are exactly
    // those that begin with it. A column behind "+" keeps its collation.
    PrefixCondition c{QStringLiteral("%1 >= ? AND %1 < ?").arg(column), {start, caseBlindRangeEnd(start)}, true,
                      QStringLiteral("+%1 >= ? AND +%1 < ?").arg(column)};
    // A start followed by stars alone is the range's own answer.
    bool starsOnly = true;
    for (qsizetype i = plain; i < text.size(); ++i)
        starsOnly = starsOnly && text[i] == QLatin1Char('*');
    if (!starsOnly) {
        c.sql += QStringLiteral(" AND ") + like;
        c.filterSql += QStringLiteral(" AND ") + like;
        c.params << likePrefix(text);
    }
    return c;
}

bool fewEnoughToSort(Database& db, const QString& table, const PrefixCondition& condition, int rows,
                     bool walkIndexHoldsColumn) {
    if (!condition.ranged)
        return false;
    // The keys run from 1 with few gaps: the largest is the table's size, read from its end.
    const double size = db.scalar(QStringLiteral("SELECT max(rowid) FROM \"%1\"").arg(table)).toDouble();
    // A range of k rows spread over the order: the walk passes about
    // rows * size / k copies, the sort reads the k rows by key and sorts them.
    // A walk that decides by the index entry alone passes copies about four
    // times as fast as the sort reads them (measured on school catalogues of
    // 25,000 to 200,000 copies); otherwise both read rows.
    const double rowCostInEntries = walkIndexHoldsColumn ? 4 : 1;
    const qint64 limit = std::max<qint64>(rows, qint64(std::sqrt(double(rows) * size / rowCostInEntries)));
    const qint64 found = db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM \"%1\" WHERE %2 LIMIT %3)")
                                       .arg(table, condition.sql)
                                       .arg(limit),
                                   condition.params)
                             .toLongLong();
    return found < limit;
}

}
