/*
 * Turns grid values into text and narrows numbers, raising the grid's numbered errors.
 * variantToText dispatches on the variant's type. The two narrow templates check the target type's
 * range, one for doubles and one for 64-bit integers. intDiv and intMod refuse a zero divisor.
 */
#include "grid/GridConvert.h"

#include "grid/GridError.h"
#include "platform/values/Dates.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace grid::conv {

QString variantToText(const QVariant& value) {
    // An invalid variant and one holding a null pointer both count as null and give error 94
    // before any type dispatch.
    if (!value.isValid() || value.metaType().id() == QMetaType::Nullptr)
        throw GridError(gerr::InvalidUseOfNull);
    switch (value.metaType().id()) {
    case QMetaType::Bool: return boolToText(value.toBool());
    case QMetaType::Double: return doubleToText(value.toDouble());
    case QMetaType::Float: return singleToText(value.toFloat());
    case QMetaType::QString: return value.toString();
    case QMetaType::QChar: return QString(value.toChar());
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return value.toString();
    case QMetaType::QByteArray: return QString::fromUtf8(value.toByteArray());
    case QMetaType::QDate: return values::displayDate(value.toDate());
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    default: throw GridError(gerr::TypeMismatch);
    }
}

template <typename T>
static T narrow(double value) {
    if (std::isnan(value))
        throw GridError(gerr::Overflow);
    // nearbyint rounds in the current floating-point rounding mode, which by default sends halves
    // to even: 2.5 becomes 2 and 3.5 becomes 4. The range check runs on the rounded value, so
    // 32767.4 still fits a qint16 while 32767.6 gives error 6.
    const double rounded = std::nearbyint(value);
    if (rounded < double(std::numeric_limits<T>::min()) || rounded > double(std::numeric_limits<T>::max()))
        throw GridError(gerr::Overflow);
    return T(rounded);
}

template <typename T>
static T narrow(qint64 value) {
    // Both bounds are widened to qint64 before comparing, so a value such as 40000 is caught for
    // qint16 rather than wrapping.
    if (value < qint64(std::numeric_limits<T>::min()) || value > qint64(std::numeric_limits<T>::max()))
        throw GridError(gerr::Overflow);
    return T(value);
}

qint16 toInt16(double value) { return narrow<qint16>(value); }
qint32 toInt32(double value) { return narrow<qint32>(value); }
qint16 toInt16(qint64 value) { return narrow<qint16>(value); }
qint32 toInt32(qint64 value) { return narrow<qint32>(value); }

qint64 intDiv(qint64 dividend, qint64 divisor) {
    if (divisor == 0)
        throw GridError(gerr::DivisionByZero);
    return dividend / divisor;
}

qint64 intMod(qint64 dividend, qint64 divisor) {
    if (divisor == 0)
        throw GridError(gerr::DivisionByZero);
    return dividend % divisor;
}

}
