#include "platform/db/PrefixCondition.h"

#include "platform/db/Database.h"
#include "platform/db/SqlFunctions.h"

#include <algorithm>
#include <cmath>

namespace db {

QString likePrefix(const QString& text) { return likeLiteral(text) + QLatin1Char('*'); }

PrefixCondition prefixCondition(const QString& column, const QString& text, bool caseBlindColumn) {
    if (text.isEmpty())
        return {column + QStringLiteral(" IS NOT NULL"), {}, false, column + QStringLiteral(" IS NOT NULL")};
    bool ascii = caseBlindColumn;
    for (const QChar ch : text)
        ascii = ascii && ch.unicode() >= 32 && ch.unicode() < 127;
    if (!ascii)
        return {column + QStringLiteral(" LIKE ?"), {likePrefix(text)}, false, column + QStringLiteral(" LIKE ?")};
    // The column's case-blind order folds A to Z as the Like does, so the
    // values from the start up to (not including) the start with its last
    // character moved one up are exactly those that begin with it.
    QString above = text.toLower();
    above.back() = QChar(above.back().unicode() + 1);
    // A column behind "+" keeps its collation.
    return {QStringLiteral("%1 >= ? AND %1 < ?").arg(column), {text, above}, true,
            QStringLiteral("+%1 >= ? AND +%1 < ?").arg(column)};
}

bool fewEnoughToSort(Database& db, const QString& table, const PrefixCondition& condition, int rows) {
    if (!condition.ranged)
        return false;
    // The keys run from 1 with few gaps: the largest is the table's size, read from its end.
    const double size = db.scalar(QStringLiteral("SELECT max(rowid) FROM \"%1\"").arg(table)).toDouble();
    const qint64 limit = std::max<qint64>(rows, qint64(std::sqrt(double(rows) * size)));
    const qint64 found = db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM \"%1\" WHERE %2 LIMIT %3)")
                                       .arg(table, condition.sql)
                                       .arg(limit),
                                   condition.params)
                             .toLongLong();
    return found < limit;
}

}
