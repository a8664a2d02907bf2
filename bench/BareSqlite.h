#pragma once

// The bare programs' own database side: a file of their own opened with
// SQLite's C API, and statements prepared once, bound by position and stepped.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace bare {

inline void fail(sqlite3* db, const char* what, const char* sql) {
    std::fprintf(stderr, "bare %s: %s\n%s\n", what, db ? sqlite3_errmsg(db) : "no connection", sql ? sql : "");
    std::exit(2);
}

class Connection {
public:
    explicit Connection(const QString& path) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail(db_, "open", qPrintable(path));
        // The schema's triggers name VAL(), the leading number of a text; a
        // plain one serves (the bare writers give every value themselves).
        sqlite3_create_function(
            db_, "val", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
            [](sqlite3_context* context, int, sqlite3_value** values) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
                sqlite3_result_double(context, text ? std::atof(text) : 0.0);
            },
            nullptr, nullptr);
    }
    ~Connection() { sqlite3_close_v2(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* handle() const { return db_; }
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(db_, "exec", sql);
    }

private:
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement(const Connection& c, const QString& sql) : db_(c.handle()) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v3(db_, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
            SQLITE_OK)
            fail(db_, "prepare", text.constData());
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* handle() const { return stmt_; }

    // Parameters count from 1, as SQLite's do.
    void bind(int at, const QString& text) {
        sqlite3_bind_text16(stmt_, at, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
    }
    void bind(int at, double value) { sqlite3_bind_double(stmt_, at, value); }
    void bind(int at, qint64 value) { sqlite3_bind_int64(stmt_, at, value); }
    // One step: true while it yields a row. The statement is reset before the next use.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail(db_, "step", sqlite3_sql(stmt_));
        return rc == SQLITE_ROW;
    }
    // Runs it to the end and makes it ready for its next values.
    void run() {
        while (step()) {
        }
        sqlite3_reset(stmt_);
    }
    void reset() { sqlite3_reset(stmt_); }
    qint64 int64(int column) const { return sqlite3_column_int64(stmt_, column); }
    QString text(int column) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                                 sqlite3_column_bytes(stmt_, column));
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// A file of the same schema and data as the open database `from`, for a bare
// program to work on alone.
inline void copyDatabase(const QString& from, const QString& to) {
    QFile::remove(to);
    Connection source(from);
    Statement copy(source, QStringLiteral("VACUUM INTO ?"));
    copy.bind(1, to);
    copy.run();
}

}
