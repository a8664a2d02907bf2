/*
 * Builds the grid's AppError from an error number. Known numbers get their standard text and any
 * other number the generic one. A non-empty detail is appended after a colon, as in "Overflow:
 * key".
 */
#include "grid/GridError.h"

namespace grid {

AppError GridError(qint64 number, const QString& detail) {
    QString text;
    switch (number) {
    case gerr::Overflow: text = QStringLiteral("Overflow"); break;
    case gerr::OutOfRange: text = QStringLiteral("Subscript out of range"); break;
    case gerr::DivisionByZero: text = QStringLiteral("Division by zero"); break;
    case gerr::TypeMismatch: text = QStringLiteral("Type mismatch"); break;
    case gerr::InvalidUseOfNull: text = QStringLiteral("Invalid use of Null"); break;
    case gerr::InvalidPropertyValue: text = QStringLiteral("Invalid property value"); break;
    default: text = QStringLiteral("Application-defined or object-defined error"); break;
    }
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return AppError(number, text);
}

}
