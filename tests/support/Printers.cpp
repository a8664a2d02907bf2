/*
 * Prints Qt values as readable text in GoogleTest messages. The QVariant printer names the type,
 * then passes the value to the matching printer by type id, falling back to its text conversion.
 */
#include "support/Printers.h"

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <gtest/gtest.h>

#include <ostream>

void PrintTo(const QString& text, std::ostream* os) {
    QString shown;
    shown.reserve(text.size() + 2);
    shown += u'"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        switch (c) {
        case U'"': shown += u"\\\""; continue;
        case U'\\': shown += u"\\\\"; continue;
        case U'\n': shown += u"\\n"; continue;
        case U'\r': shown += u"\\r"; continue;
        case U'\t': shown += u"\\t"; continue;
        default: break;
        }
        // A high surrogate followed by a low one becomes one code point, e.g. 0xD83D then 0xDE00
        // gives 0x1F600, and i skips the second; an unpaired surrogate is escaped below.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), text.at(i + 1).unicode());
            ++i;
        }
        if (c == U' ' || (!QChar::isSurrogate(c) && QChar::isPrint(c) && !QChar::isSpace(c)))
            shown += QString::fromUcs4(&c, 1);
        else if (c <= 0xFFFF)
            shown += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        else
            shown += QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'));
    }
    shown += u'"';
    *os << shown.toStdString();
}

void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << ::testing::PrintToString(bytes.toStdString());
}

// A null date is also invalid, so null is tested first to keep the two messages apart.
void PrintTo(const QDate& date, std::ostream* os) {
    *os << (date.isNull() ? std::string("null QDate") : date.isValid() ? date.toString(Qt::ISODate).toStdString() : std::string("invalid QDate"));
}

void PrintTo(const QTime& time, std::ostream* os) {
    *os << (time.isNull() ? std::string("null QTime") : time.isValid() ? time.toString(Qt::ISODateWithMs).toStdString() : std::string("invalid QTime"));
}

void PrintTo(const QDateTime& moment, std::ostream* os) {
    *os << (moment.isNull() ? std::string("null QDateTime") : moment.isValid() ? moment.toString(Qt::ISODateWithMs).toStdString() : std::string("invalid QDateTime"));
}

void PrintTo(const QColor& color, std::ostream* os) {
    *os << (color.isValid() ? color.name(QColor::HexArgb).toStdString() : std::string("invalid QColor"));
}

void PrintTo(const QVariant& value, std::ostream* os) {
    if (!value.isValid()) {
        *os << "invalid QVariant";
        return;
    }
    *os << value.typeName();
    // A valid variant can hold a null value, such as a null QString, shown as its type name then
    // null.
    if (value.isNull()) {
        *os << " null";
        return;
    }
    *os << ": ";
    switch (value.typeId()) {
    case QMetaType::QString: PrintTo(value.toString(), os); break;
    case QMetaType::QByteArray: PrintTo(value.toByteArray(), os); break;
    case QMetaType::QDate: PrintTo(value.toDate(), os); break;
    case QMetaType::QTime: PrintTo(value.toTime(), os); break;
    case QMetaType::QDateTime: PrintTo(value.toDateTime(), os); break;
    case QMetaType::QColor: PrintTo(value.value<QColor>(), os); break;
    case QMetaType::QVariantList: *os << ::testing::PrintToString(value.toList()); break;
    case QMetaType::QStringList: *os << ::testing::PrintToString(value.toStringList()); break;
    // Types without a case here, such as int, print their QString conversion; those without one
    // print a placeholder.
    default:
        if (value.canConvert<QString>())
            *os << value.toString().toStdString();
        else
            *os << "(not shown as text)";
    }
}
