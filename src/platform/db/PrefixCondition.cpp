#include "platform/db/PrefixCondition.h"

namespace db {
PrefixCondition prefixCondition(const QString& column, const QString& text, bool caseBlindColumn) {
    if (text.isEmpty())
        return {column + QStringLiteral(" IS NOT NULL"), {}, false};
    PrefixCondition c{column + QStringLiteral(" LIKE ?"), {text + QLatin1Char('*')}, false};
    if (!caseBlindColumn)
        return c;
    // The literal start of the pattern bounds the range. Only plain ASCII, where
    // the column's case-blind order agrees with the pattern's.
    QString literal;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('*') || ch == QLatin1Char('?') || ch == QLatin1Char('#') || ch == QLatin1Char('['))
            break;
        literal += ch;
    }
    bool ascii = !literal.isEmpty();
    for (const QChar ch : literal)
        ascii = ascii && ch.unicode() >= 32 && ch.unicode() < 127;
    if (ascii) {
        // The bound above every continuation: the start in the case the column
        // compares in, with its last character moved one up.
        QString above = literal.toLower();
        above.back() = QChar(above.back().unicode() + 1);
        c.sql += QStringLiteral(" AND %1 >= ? AND %1 < ?").arg(column);
        c.params << literal << above;
        c.ranged = true;
    }
    return c;
}

}
