#include "platform/db/SqlFunctions.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <sqlite3.h>

#include <cmath>

namespace db {

double Val(const QString& text) {
    // Blanks, tabs and line feeds are skipped wherever they stand.
    QString s;
    s.reserve(text.size());
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            s.append(c);

    if (s.size() >= 2 && s[0] == QLatin1Char('&')) {
        const QChar kind = s[1].toUpper();
        int base = kind == QLatin1Char('H') ? 16 : kind == QLatin1Char('O') ? 8 : 0;
        if (base) {
            qint64 value = 0;
            int i = 2;
            for (; i < s.size(); ++i) {
                bool ok = false;
                const int digit = QStringView(s).mid(i, 1).toInt(&ok, base);
                if (!ok)
                    break;
                value = value * base + digit;
            }
            // The old engine read short literals as signed 16- or 32-bit numbers.
            if (value > 0x7FFF && value <= 0xFFFF)
                value -= 0x10000;
            else if (value > 0x7FFFFFFF && value <= 0xFFFFFFFFLL)
                value -= 0x100000000LL;
            return double(value);
        }
    }

    QByteArray number;
    int i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        number.append(char(s[i++].toLatin1()));
    bool digits = false;
    bool point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isDigit() && c.unicode() < 128) {
            number.append(char(c.unicode()));
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            number.append('.');
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0.0;
    if (i < s.size() && (s[i].toUpper() == QLatin1Char('E') || s[i].toUpper() == QLatin1Char('D'))) {
        int j = i + 1;
        QByteArray exponent("e");
        if (j < s.size() && (s[j] == QLatin1Char('-') || s[j] == QLatin1Char('+')))
            exponent.append(char(s[j++].toLatin1()));
        bool expDigits = false;
        for (; j < s.size() && s[j].isDigit() && s[j].unicode() < 128; ++j) {
            exponent.append(char(s[j].unicode()));
            expDigits = true;
        }
        if (expDigits)
            number.append(exponent);
    }
    return std::strtod(number.constData(), nullptr);
}

double Val(const QVariant& value) {
    if (value.isNull())
        return 0.0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return value.toDouble();
    default:
        return Val(value.toString());
    }
}

namespace {

QString likeToRegex(const QString& pattern) {
    QString rx = QStringLiteral("\\A");
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('*')) {
            rx += QStringLiteral(".*");
        } else if (c == QLatin1Char('?')) {
            rx += QLatin1Char('.');
        } else if (c == QLatin1Char('#')) {
            rx += QStringLiteral("[0-9]");
        } else if (c == QLatin1Char('[')) {
            const int close = pattern.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0) {
                rx += QStringLiteral("\\[");
                continue;
            }
            QString set = pattern.mid(i + 1, close - i - 1);
            bool negate = set.startsWith(QLatin1Char('!'));
            if (negate)
                set.remove(0, 1);
            QString cls;
            for (int k = 0; k < set.size(); ++k) {
                const QChar sc = set[k];
                if (sc == QLatin1Char('-') && k > 0 && k + 1 < set.size())
                    cls += QLatin1Char('-');
                else
                    cls += QRegularExpression::escape(QString(sc));
            }
            if (cls.isEmpty())
                rx += negate ? QStringLiteral(".") : QStringLiteral("(?!)");
            else
                rx += (negate ? QStringLiteral("[^") : QStringLiteral("[")) + cls + QLatin1Char(']');
            i = close;
        } else {
            rx += QRegularExpression::escape(QString(c));
        }
    }
    rx += QStringLiteral("\\z");
    return rx;
}

const QRegularExpression& compiled(const QString& pattern) {
    thread_local QHash<QString, QRegularExpression> cache;
    auto it = cache.find(pattern);
    if (it == cache.end()) {
        if (cache.size() > 512)
            cache.clear();
        it = cache.insert(pattern, QRegularExpression(likeToRegex(pattern),
                                                      QRegularExpression::CaseInsensitiveOption |
                                                          QRegularExpression::DotMatchesEverythingOption));
    }
    return *it;
}

QString argText(sqlite3_value* v) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(text, sqlite3_value_bytes(v));
}

void sqlLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, likeMatch(argText(argv[0]), argText(argv[1])) ? 1 : 0);
}

void sqlVal(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_double(ctx, 0.0);
        return;
    }
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    case SQLITE_FLOAT:
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
        return;
    default:
        sqlite3_result_double(ctx, Val(argText(argv[0])));
    }
}

}

bool likeMatch(const QString& pattern, const QString& value) {
    return compiled(pattern).match(value).hasMatch();
}

void registerSqlFunctions(const QSqlDatabase& connection) {
    const QVariant handle = connection.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    auto* sqlite = *static_cast<sqlite3* const*>(handle.data());
    if (!sqlite)
        return;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(sqlite, "like", 2, flags, nullptr, sqlLike, nullptr, nullptr);
    sqlite3_create_function(sqlite, "val", 1, flags, nullptr, sqlVal, nullptr, nullptr);
}

}
