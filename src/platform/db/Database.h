#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class AppError;

namespace db {

class Database;
using DatabasePtr = std::shared_ptr<Database>;

// One open database file. Opening the same file again gives a new handle that
// shares the underlying SQLite connection, so earlier handles, their recordsets
// and any transaction all see one consistent database. Code passes
// `Database&`; what must keep the file open after the call (a recordset, a
// list) takes its own share through shared_from_this().
class Database : public std::enable_shared_from_this<Database> {
public:
    // Opens an existing file. A password-protected file holds a salted verifier;
    // `password` must match it. Throws AppError: missing file (3024), not a
    // database (3343), wrong password (3031).
    static DatabasePtr open(const QString& path, const QString& password = {});
    // Opens an existing file without comparing any password: for a file that is
    // examined before it is trusted (a backup being restored). Throws as open().
    static DatabasePtr openUnverified(const QString& path);
    // Starts checking `password` against the file's verifier on another thread,
    // so that an open of the file that follows waits only for what is left of
    // the check. Files that cannot be read are left to the open to report.
    static void verifyAhead(const QString& path, const QString& password);
    // Creates a new, empty file (fails when it exists). Used by the generator and tests.
    static DatabasePtr create(const QString& path);
    // The same for a scratch file that this run alone reads and no power cut
    // need leave whole: nothing of it is synced to the disk.
    static DatabasePtr createScratch(const QString& path);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& path() const { return path_; }
    QSqlDatabase connection() const;

    // Runs one statement with bound values; it succeeds whole or throws AppError.
    void execute(const QString& sql, const QVariantList& params = {});
    // Runs a statement and returns it, positioned before its first row.
    QSqlQuery query(const QString& sql, const QVariantList& params = {});
    // Runs the connection's kept statement for `sql` (prepared on its first use):
    // the caller reads its rows at once and calls finish() on it, before any
    // other run of the same text. For reads repeated on every click.
    QSqlQuery& runKept(const QString& sql, const QVariantList& params = {});
    // Runs a statement and returns the first column of its first row (Null when none).
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // The next key of a table numbered "largest plus one": 1 for an empty table.
    // Table and column are names from the program, never from input.
    qint64 nextKey(const QString& table, const QString& keyColumn);
    // Whether a transaction is open on this file's connection (a handler's,
    // while it waits for another desk or shows a box).
    bool inTransaction() const;
    // The key SQLite gave the last inserted row on this connection.
    qint64 lastInsertId();

    bool tableExists(const QString& table);
    QStringList columnNames(const QString& table);
    // The table's own spelling of a column named by the program or picked by a
    // person; error 3061 for a name the table lacks, so no other text reaches SQL.
    QString column(const QString& table, const QString& name);

    // Whether the file holds a password verifier (open() has compared it).
    bool hasPasswordVerifier();
    // What the file's verifier says of `password`. A verifier with a key cost,
    // salt or hash of another kind than the program writes differs from every
    // password, without a key derivation.
    enum class VerifierSays { None, Matches, Differs };
    VerifierSays verifierSays(const QString& password);
    // Writes the password verifier into this file (replacing an earlier one).
    void setPassword(const QString& password);

    // While on, this connection's statements leave the word indexes out of
    // what they write (their triggers' writes into them are skipped), the
    // file's layout untouched: for a run that met an index damaged, which
    // the next start makes afresh.
    void keepOffWordIndexes(bool off);
    // Whether nothing can be written to the file from here (SQLite opened it
    // for reading, as it does a file the system will not let it write, or
    // its folder takes no journal).
    bool isReadOnly();
    bool keepsOffWordIndexes() const;

    struct Shared;   // the connection shared by every handle of one file

private:
    void refuseWhileSuspended() const;
    explicit Database(QString path, std::shared_ptr<Shared> shared);
    // The connection's kept statement for `sql`, prepared on first use.
    QSqlQuery& prepared(const QString& sql);
    template <typename F>
    auto guarded(const QString& sql, const QVariantList& params, F&& body) -> decltype(body());
    void executeUnguarded(const QString& sql, const QVariantList& params);
    QSqlQuery& runKeptUnguarded(const QString& sql, const QVariantList& params);
    QString path_;
    std::shared_ptr<Shared> shared_;
    friend class Transaction;
    friend class StatementTicks;
};

// All-or-nothing: rolls back in its destructor unless commit() ran. Nested
// guards on one connection join the outermost one.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    // The key of a row this transaction is about to insert: the largest plus
    // one, taken under the transaction's write lock, so that no other desk can
    // take the same key before the row is in. A number shown on a screen before
    // the save is only a proposal.
    qint64 newKey(const QString& table, const QString& keyColumn) { return db_.nextKey(table, keyColumn); }

private:
    Database& db_;
    bool outermost_ = false;
    bool done_ = false;
};

// While it lives, `tick` runs about every `everyMs` while a statement of
// `database` works, so that a long check (of a whole file) can keep a window
// painted. `tick` must not use `database`; what it throws is dropped.
class StatementTicks {
public:
    StatementTicks(Database& database, std::function<void()> tick, int everyMs = 100);
    ~StatementTicks();
    StatementTicks(const StatementTicks&) = delete;
    StatementTicks& operator=(const StatementTicks&) = delete;

    struct State;

private:
    Database& database_;
    std::unique_ptr<State> state_;
};

// Turns a failed Qt SQL call into our error numbers (3061 no such column,
// 3022 duplicate key, 61 disk full; otherwise SQLite's own code). `file`, the
// database the call worked on, is named in the disk-full text.
[[noreturn]] void throwSqlError(const class QSqlError& error, const QString& file = {});

// Dates become ISO text ("yyyy-MM-dd", with " HH:mm:ss" for a time); an invalid date is Null.
// A text is stored as storedText() has it.
QVariant toSqlValue(const QVariant& value);

// A text as the files keep it: each U+0000 (a workbook's "_x0000_", a pasted
// control character) becomes U+FFFD. SQLite's word tokenizer and its own
// text functions end a text at U+0000 where the Like reads on, so such a
// value would be invisible to the word search after it; U+FFFD shows where
// the character was, as for U+FFFE and U+FFFF, which SQLite reads back so.
QString storedText(QString text);

// How much layout text (the rows of sqlite_master: tables, indexes, views,
// triggers) the database file `path` holds, read from its pages without
// SQLite, which parses all of it at a connection's first statement however
// long a crafted file makes it. The reading stops once `maxRows` rows or
// `maxBytes` bytes are passed, so it costs no more than they allow.
enum class LayoutSize { Within, Beyond, Unreadable };
LayoutSize layoutSize(const QString& path, qint64 maxRows, qint64 maxBytes);

// Closes every open file's connection, whoever still holds a handle to it;
// run before the application object goes. Handles left over fail from then on.
void closeAllConnections();

// Test seam: files at `path` are opened from now on as SQLite opens a file the
// system will not let it write (empty: none), which a test run as root cannot
// otherwise make.
void openReadOnlyForTesting(const QString& path);

// Whether `error` says the person left a wait for another desk's save: the
// step that waited stops there, whatever it would do after a failure it goes
// on from.
bool leftTheWait(const AppError& error);

// While one lives and until a transaction commits, a save is under way: its
// checks and look-ups only read, but a wait for another desk that the person
// leaves stops a save, and is told so ("this desk's work was not done"), not
// as a read of what to show. What follows the commit only shows the save.
class SaveUnderWay {
public:
    SaveUnderWay();
    ~SaveUnderWay();
    SaveUnderWay(const SaveUnderWay&) = delete;
    SaveUnderWay& operator=(const SaveUnderWay&) = delete;

private:
    bool outermost_;
};

// How long a connection opened from now on waits for another desk's lock
// (as long as the program's longest operation; 0 restores that) before the
// "in use by another desk" error.
void setBusyTimeoutForTesting(int milliseconds);

// Test seam: the `count`-th statement that writes (optionally: whose text contains
// `containing`) fails; 0 disarms.
void failStatementForTesting(int count, const QString& containing = {});

}
