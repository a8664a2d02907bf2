#include "grid/GridFormat.h"

#include "core/Procedures.h"
#include "platform/db/SqlFunctions.h"

#include <cmath>

namespace grid {

namespace {

const QString amountFormat = QStringLiteral("#,##0.00");

// The largest amount the four-decimal fixed-point amount type holds.
constexpr double largestAmount = 922337203685477.5807;

bool amountFits(double value) { return std::isfinite(value) && std::fabs(value) <= largestAmount; }

}  // namespace

QString FormatCellText(const QString& text, const QString& format) {
    if (format == amountFormat && !amountFits(db::Val(text)))
        return QString();
    return core::FormatValue(text, format);
}

QString FormatCellNumber(double value, const QString& format) {
    if (format == amountFormat && !amountFits(value))
        return QString();
    return core::FormatValue(value, format);
}

}
