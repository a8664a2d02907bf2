#include "platform/db/PrefixCondition.h"

namespace db {
namespace {
// The last character the engine can store: a bound above every continuation of a prefix.
const QString kAfterEverything = QString::fromUcs4(U"\U0010FFFF");
}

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
        c.sql += QStringLiteral(" AND %1 >= ? AND %1 < ?").arg(column);
        c.params << literal << literal + kAfterEverything;
        c.ranged = true;
    }
    return c;
}

}
