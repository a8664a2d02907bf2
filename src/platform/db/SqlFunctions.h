#pragma once

#include "platform/values/Numbers.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_file;

namespace db {

// The SQLite connection under a Qt one; null when its driver is not SQLite's.
sqlite3* sqliteHandle(const QSqlDatabase& connection);

// The main database file of a connection, read through SQLite's own
// descriptor of it: opening and closing a second descriptor of a file SQLite
// has open would drop every POSIX lock this process holds on it.
class SqliteFile {
public:
    explicit SqliteFile(sqlite3* handle);
    // False when the connection has no file to read.
    explicit operator bool() const { return file_ != nullptr; }
    bool size(long long& bytes) const;
    bool read(void* into, int bytes, long long at) const;

private:
    sqlite3_file* file_ = nullptr;
};

// VAL() in SQL and Val in code read numbers alike.
using values::Val;

// The old engine's Like: * any run, ? one character, # one digit, [abc], [!abc];
// without regard to case, though a character beyond ASCII never stands for
// one of ASCII (the Kelvin sign is no "k"). A Null value never matches, nor
// does a BLOB in SQL but to stars alone.
bool likeMatch(const QString& pattern, const QString& value);

// A Like pattern read once and matched against many values. No length limit:
// the pattern is never turned into a regular expression. A plain start
// ("abc*") compares the value's first characters and nothing more.
class LikePattern {
public:
    explicit LikePattern(QStringView pattern);
    ~LikePattern();
    LikePattern(LikePattern&&) noexcept;
    LikePattern& operator=(LikePattern&&) noexcept;
    bool matches(QStringView value) const;
    // `utf8` holds `size` bytes of UTF-8 text, as SQLite gives it.
    bool matchesUtf8(const char* utf8, qsizetype size) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> c_;
};

// `text` as a Like pattern that matches exactly that text: the characters
// special to Like (* ? # [) stand in brackets. Not for search boxes, whose
// pattern characters keep their meaning (likePrefix).
QString likeLiteral(const QString& text);

// Whether a Like pattern is stars alone ("*", "**"): every value but Null
// matches it, text or not.
bool starsOnly(QStringView pattern);

// Keys as one JSON array, so that any number of them binds as one value and
// a statement reads them back with json_each(?).
template <typename Keys>
QString jsonKeys(const Keys& keys) {
    QByteArray json = "[";
    for (const qint64 key : keys) {
        if (json.size() > 1)
            json += ',';
        json += QByteArray::number(key);
    }
    json += ']';
    return QString::fromLatin1(json);
}

// Registers like() (and so the LIKE operator) and VAL() on the connection.
void registerSqlFunctions(const QSqlDatabase& connection);

}
