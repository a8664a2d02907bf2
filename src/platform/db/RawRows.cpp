/*
 * Steps one prepared SQLite statement on the database's own connection handle and gives each
 * column of the current row as SQLite holds it. A missing handle, a failed prepare and a failed
 * step all end in throwSqlError with the file's path.
 */
#include "platform/db/RawRows.h"

#include "platform/db/Database.h"
#include "platform/db/SqlFunctions.h"

#include <QSqlError>

#include <sqlite3.h>

#include <algorithm>

namespace db {

RawRows::RawRows(Database& database, const QString& sql) : path_(database.path()) {
    handle_ = sqliteHandle(database.connection());
    if (!handle_)
        throwSqlError(QSqlError(QStringLiteral("The database is not open"), {}, QSqlError::ConnectionError), path_);
    const QByteArray utf8 = sql.toUtf8();
    // The SQL goes in with its byte length, so SQLite reads exactly the converted UTF-8 bytes.
    if (const int rc = sqlite3_prepare_v2(handle_, utf8.constData(), int(utf8.size()), &statement_, nullptr); rc != SQLITE_OK)
        fail(rc);
}

RawRows::~RawRows() { sqlite3_finalize(statement_); }

void RawRows::fail(int rc) const {
    const QString text = QString::fromUtf8(sqlite3_errmsg(handle_));
    // The larger code wins: an extended code such as 2067 stands above its primary 19.
    const int code = std::max(rc, sqlite3_extended_errcode(handle_));
    throwSqlError(QSqlError(QString(), text, QSqlError::StatementError, QString::number(code)), path_);
}

bool RawRows::next() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(rc);
}

RawRows::Kind RawRows::kind(int column) const {
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_NULL:
        return Kind::Null;
    case SQLITE_INTEGER:
        return Kind::Integer;
    case SQLITE_FLOAT:
        return Kind::Real;
    default:
        return Kind::Text;
    }
}

qint64 RawRows::integer(int column) const { return sqlite3_column_int64(statement_, column); }

double RawRows::real(int column) const { return sqlite3_column_double(statement_, column); }

QByteArrayView RawRows::text(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // The text is read before its length, so the count is that of the UTF-8 form; a Null gives an
    // empty view.
    return bytes ? QByteArrayView(bytes, sqlite3_column_bytes(statement_, column)) : QByteArrayView("");
}

}
