/*
 * Formats cell texts and totals through the shared value formatter. It returns an empty text when
 * an amount does not fit or the formatter gives no result.
 */
#include "grid/GridFormat.h"

#include "platform/values/Formats.h"
#include "platform/values/Numbers.h"

namespace grid {

QString FormatCellText(const QString& text, const QString& format) {
    if (format == values::AmountFormat && !values::amountFits(values::Val(text)))
        return QString();
    return values::formatValue(text, format).value_or(QString());
}

QString FormatCellNumber(double value, const QString& format) {
    if (format == values::AmountFormat && !values::amountFits(value))
        return QString();
    return values::formatValue(value, format).value_or(QString());
}

}
