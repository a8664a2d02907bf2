#pragma once

#include <QByteArrayView>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Database;

// A statement's rows read straight from SQLite, with no QVariant or QString
// made for a value: for reading a whole table cell by cell (an export).
// A value read stays valid until the next call of next().
class RawRows {
public:
    // Throws AppError when the statement cannot be prepared.
    RawRows(Database& database, const QString& sql);
    ~RawRows();
    RawRows(const RawRows&) = delete;
    RawRows& operator=(const RawRows&) = delete;

    // The next row; false after the last. A read that fails throws AppError,
    // so a failure never passes for the end of the rows.
    bool next();

    enum class Kind { Null, Integer, Real, Text };   // a blob reads as text
    Kind kind(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    // The value as UTF-8; a NUL follows its last byte.
    QByteArrayView text(int column) const;

private:
    [[noreturn]] void fail(int rc) const;

    QString path_;
    sqlite3* handle_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

}
