#include "grid/GridConvert.h"

#include "grid/GridError.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <limits>

namespace grid::conv {

namespace {

// The locale with its two separators looked up once: rVal runs for every
// text a row is added with.
struct LocaleInfo {
    QLocale locale;
    QString group;
    QString point;
    explicit LocaleInfo(const QLocale& l) : locale(l), group(l.groupSeparator()), point(l.decimalPoint()) {}
};

LocaleInfo& currentLocale() {
    static LocaleInfo value{QLocale()};
    return value;
}

std::optional<double> radixNumber(const QString& digits, int radix) {
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qulonglong raw = digits.toULongLong(&ok, radix);
    if (!ok)
        return std::nullopt;
    // The old runtime gave the literal the smallest signed type that holds its
    // digits, so &HFFFF is -1 and &HFFFFFFFF is -1 as well.
    const int shortDigits = radix == 16 ? 4 : 6;
    if (digits.size() <= shortDigits && raw <= 0xFFFFu)
        return double(qint16(quint16(raw)));
    if (raw <= 0xFFFFFFFFu)
        return double(qint32(quint32(raw)));
    return std::nullopt;
}

}  // namespace

void setLocale(const QLocale& locale) { currentLocale() = LocaleInfo(locale); }
const QLocale& locale() { return currentLocale().locale; }

std::optional<double> textToDouble(const QString& text) {
    const QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    if (s.size() > 2 && s.at(0) == u'&') {
        const QChar kind = s.at(1).toUpper();
        if (kind == u'H')
            return radixNumber(s.mid(2), 16);
        if (kind == u'O')
            return radixNumber(s.mid(2), 8);
    }
    const QString& group = currentLocale().group;
    const QString& point = currentLocale().point;
    QString plain;   // the number rewritten in the C form for the final reading
    int i = 0;
    const int n = int(s.size());
    bool negative = false;
    if (s.at(i) == u'+' || s.at(i) == u'-') {
        negative = s.at(i) == u'-';
        ++i;
    }
    bool digits = false, inFraction = false;
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            plain += c;
            digits = true;
            ++i;
        } else if (!inFraction && !group.isEmpty() && QStringView(s).mid(i, group.size()) == group && digits) {
            i += int(group.size());
        } else if (!inFraction && QStringView(s).mid(i, point.size()) == point) {
            plain += u'.';
            inFraction = true;
            i += int(point.size());
        } else {
            break;
        }
    }
    if (!digits)
        return std::nullopt;
    if (i < n && (s.at(i).toUpper() == u'E' || s.at(i).toUpper() == u'D')) {
        QString exponent = QStringLiteral("e");
        int j = i + 1;
        if (j < n && (s.at(j) == u'+' || s.at(j) == u'-'))
            exponent += s.at(j++);
        const int firstDigit = j;
        while (j < n && s.at(j).isDigit() && s.at(j).unicode() < 128)
            exponent += s.at(j++);
        if (j == firstDigit)
            return std::nullopt;
        plain += exponent;
        i = j;
    }
    while (i < n && s.at(i).isSpace())
        ++i;
    if (i < n && !negative && (s.at(i) == u'-' || s.at(i) == u'+')) {
        negative = s.at(i) == u'-';
        ++i;
    }
    if (i != n)
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<bool> textToBool(const QString& text) {
    const QString s = text.trimmed();
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const auto number = textToDouble(s))
        return *number != 0.0;
    return std::nullopt;
}

static QString generalForm(double value, int digits) {
    if (value == 0.0)
        return QStringLiteral("0");
    QString text = QString::number(value, 'g', digits);
    const qsizetype e = text.indexOf(u'e');
    if (e >= 0) {
        // 1e+20 is written 1E+20, and the exponent keeps at least two digits.
        QString mantissa = text.left(e);
        const QChar sign = text.at(e + 1);
        QString power = text.mid(e + 2);
        while (power.size() > 2 && power.startsWith(u'0'))
            power.remove(0, 1);
        if (power.size() < 2)
            power.prepend(u'0');
        text = mantissa + u'E' + sign + power;
    }
    const QString& point = currentLocale().point;
    if (point != QLatin1String("."))
        text.replace(u'.', point);
    return text;
}

QString doubleToText(double value) { return generalForm(value, 15); }
QString singleToText(float value) { return generalForm(double(value), 7); }

QString variantToText(const QVariant& value) {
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
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("dd-MM-yyyy"));
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    default: throw GridError(gerr::TypeMismatch);
    }
}

template <typename T>
static T narrow(double value) {
    if (std::isnan(value))
        throw GridError(gerr::Overflow);
    const double rounded = std::nearbyint(value);
    if (rounded < double(std::numeric_limits<T>::min()) || rounded > double(std::numeric_limits<T>::max()))
        throw GridError(gerr::Overflow);
    return T(rounded);
}

template <typename T>
static T narrow(qint64 value) {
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

double rVal(const QString& text) {
    const QString s = text.toUpper().trimmed();
    if (s.isEmpty())
        return 0.0;
    QString collected;
    int start = 0;
    if (s.startsWith(QLatin1String("&H")) || s.startsWith(QLatin1String("&O"))) {
        collected = s.left(2);
        start = 2;
    }
    const bool hex = collected == QLatin1String("&H");
    const int length = int(s.size());
    int code = 0;
    for (int i = start; i < length; ++i) {
        const QChar ch = s.at(i);
        // A character outside the 8-bit range has no code of its own here; the
        // previous character's code stands in for it.
        if (ch.unicode() <= 255)
            code = ch.unicode();
        if ((code >= '0' && code <= '9') || code == 'E' || code == ',' || code == '-' || code == '.')
            collected += ch;
        else if (code == '$' || code == 163 || code == ' ')
            continue;
        else if (code >= 44 && code <= 57)
            continue;
        else if (hex && code >= 'A' && code <= 'F')
            collected += ch;
        else
            break;
    }
    if (collected.isEmpty()) {
        const auto flag = textToBool(s);
        return flag ? (*flag ? -1.0 : 0.0) : 0.0;
    }
    auto value = textToDouble(collected);
    if (!value || *value == 0.0) {
        QString commas = collected;
        commas.replace(u'.', u',');
        value = textToDouble(commas);
    }
    return value ? *value : 0.0;
}

}
