#include "platform/db/Database.h"

#include "platform/db/OtherDeskWaiting.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/AppError.h"
#include "platform/system/Clock.h"
#include "platform/system/FolderSharing.h"
#include "platform/system/KeyDerivation.h"
#include "platform/system/Stillness.h"
#include "platform/values/Dates.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <future>
#include <iterator>
#include <limits>
#include <map>
#include <type_traits>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

struct Database::Shared : std::enable_shared_from_this<Database::Shared> {
    QString connectionName;
    QString fileKey;   // the file on disk this connection opened
    int transactionDepth = 0;
    bool released = false;
    // A statement of this connection is in the middle of its step (waiting for
    // another desk, or ticking through long work): nothing may use the
    // connection until it is done, and nothing may close it.
    bool suspended = false;
    bool releaseWhenResumed = false;
    bool offWordIndexes = false;   // keepOffWordIndexes()
    // The statements the open transaction ran so far, to run again should a
    // word index's fault take it back; none once it holds too many.
    std::vector<std::pair<QString, QVariantList>> ranInTransaction;
    bool tooManyToRunAgain = false;
    qint64 busySince = 0;   // on the clock service's steady clock, since the file was found busy
    sqlite3* handle = nullptr;   // for what the busy handler may look at, never to use
    QHash<QString, QStringList> columns;   // by lower-case table name; cleared by any schema change
    // Statements that write or read one value, prepared once per connection: a
    // save runs the same few statements each time.
    QHash<QString, QSqlQuery> statements;
    void release() {
        if (released)
            return;
        if (suspended) {
            releaseWhenResumed = true;
            return;
        }
        released = true;
        statements.clear();
        {
            QSqlDatabase c = QSqlDatabase::database(connectionName, false);
            if (c.isOpen())
                c.close();
        }
        QSqlDatabase::removeDatabase(connectionName);
    }
    // A handle that outlives the application (a global, a leaked screen) must not
    // reach Qt SQL after its own globals are gone: closeAllConnections() ran first.
    ~Shared() { release(); }
};

namespace {

const char* VerifierTable = "TomevaleDbKey";
constexpr int VerifierIterations = 20000;
// A count outside this range, or a salt or hash of another size, is none that
// the program wrote: it never matches, and costs no key derivation (a file
// could otherwise make every open of it take minutes).
constexpr int MinVerifierIterations = VerifierIterations / 2;
constexpr int MaxVerifierIterations = 4 * VerifierIterations;
constexpr int VerifierSaltBytes = 16;
constexpr int VerifierHashBytes = 32;
constexpr int MaxPreparedStatements = 128;

// Verifiers already matched in this run, each with the password that matched
// it (as a digest): opening that file again with that password needs no new
// key derivation. A file whose verifier changed (a restore) is checked afresh.
QSet<QByteArray>& verifiedPasswords() {
    static QSet<QByteArray> verified;
    return verified;
}

// Key derivations started ahead of an open, by the verification they answer.
std::map<QByteArray, std::future<QByteArray>>& derivationsAhead() {
    static std::map<QByteArray, std::future<QByteArray>> pending;
    return pending;
}

QByteArray verification(const QByteArray& salt, int iterations, const QByteArray& stored, const QString& password) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(salt);
    h.addData(QByteArray::number(iterations));
    h.addData(stored);
    h.addData(password.toUtf8());
    return h.result();
}

// One connection per file on disk: a file replaced by rename is a new file.
QString fileKey(const QString& path) {
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0)
        return QFileInfo(path).absoluteFilePath();
    return QStringLiteral("%1:%2:%3").arg(QFileInfo(path).absoluteFilePath()).arg(st.st_dev).arg(st.st_ino);
}

QHash<QString, std::weak_ptr<Database::Shared>>& openFiles() {
    static QHash<QString, std::weak_ptr<Database::Shared>> files;
    return files;
}

// Another desk's longest operation (a workbook import of a whole library, a
// renumbering, a session transfer) holds the database in one transaction, all
// or nothing; an ordinary save waits that long rather than fail.
constexpr int LongestOperationMs = 10 * 60 * 1000;
int busyTimeoutMs = LongestOperationMs;
// How long a statement pauses before it tries again while another desk's save
// holds the file: short at first, as most saves take a few milliseconds, then
// longer; and from when on the desk says that it waits.
constexpr int BusyPausesMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
constexpr int BusySilentMs = sys::SilentWaitMs;
OtherDeskWaiting& otherDeskWaiting() {
    static OtherDeskWaiting waiting;
    return waiting;
}
bool inBusyPause = false;
// The person left the wait: the statement's failure says so, not "in use".
bool personLeftWait = false;
// The work that waits (or waited last) only reads: a list or a look-up.
bool waitingWorkReads = false;
// The outermost save under way (SaveUnderWay) began when this many
// transactions had been committed: what it reads is part of the save until
// one more commits (the save itself; what follows only shows it).
std::optional<quint64> saveFromCommit;
quint64 commitsMade = 0;
bool saveUnderWay() { return saveFromCommit && *saveFromCommit == commitsMade; }

// Whether a connection's work only reads: none of its statements under way
// writes, and it has no transaction open.
bool onlyReads(sqlite3* handle) {
    if (!handle || !sqlite3_get_autocommit(handle))
        return false;
    for (sqlite3_stmt* s = sqlite3_next_stmt(handle, nullptr); s; s = sqlite3_next_stmt(handle, s))
        if (sqlite3_stmt_busy(s) && !sqlite3_stmt_readonly(s))
            return false;
    return true;
}

int busyPause(int count) {
    constexpr int known = int(std::size(BusyPausesMs));
    return BusyPausesMs[std::min(count, known - 1)];
}

// Marks a connection whose statement is in the middle of its step; a
// connection that something asked to close meanwhile closes once it is over.
class Suspension {
public:
    explicit Suspension(Database::Shared& shared) : shared_(shared), was_(shared.suspended) { shared_.suspended = true; }
    ~Suspension() {
        shared_.suspended = was_;
        // SQLite goes on with the step once its callback returns: the
        // connection closes at the next turn of the event loop, not under it.
        if (!was_ && shared_.releaseWhenResumed)
            sys::later(nullptr, [connection = shared_.weak_from_this()] {
                if (const auto shared = connection.lock(); shared && !shared->suspended)
                    shared->release();
            });
    }
    Suspension(const Suspension&) = delete;
    Suspension& operator=(const Suspension&) = delete;

private:
    Database::Shared& shared_;
    bool was_;
};

// SQLite asks this while another desk's lock keeps a statement out (`count`:
// how often it asked before, 0 at the start of a new wait). True: try again.
// It must not use its own connection, so the program stays still meanwhile:
// the windows repaint and the wait's own window works, nothing else runs.
int waitForOtherDesk(void* data, int count) {
    auto* shared = static_cast<Database::Shared*>(data);
    if (count == 0) {
        shared->busySince = sys::steadyMs();
        personLeftWait = false;
        waitingWorkReads = !saveUnderWay() && onlyReads(shared->handle);
    }
    const qint64 waited = sys::steadyMs() - shared->busySince;
    if (waited >= busyTimeoutMs || personLeftWait)
        return 0;
    const int pause = busyPause(count);
    // Only the program's own thread shows anything or runs the event loop.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        QThread::msleep(pause);
        shared->busySince -= pause;
        return 1;
    }
    const Suspension suspended(*shared);
    const sys::StillWait still([] { personLeftWait = true; });
    if (waited >= BusySilentMs && otherDeskWaiting() && !otherDeskWaiting()(waited, busyTimeoutMs, waitingWorkReads)) {
        personLeftWait = true;
        sys::waitLeft();
    }
    if (personLeftWait)
        return 0;
    inBusyPause = true;
    sys::delay(pause);
    inBusyPause = false;
    // A pause may take no time at all (tests): the other desk still gets a
    // moment of real time between two tries.
    QThread::msleep(1);
    return personLeftWait ? 0 : 1;
}

void waitForOtherDesks(const QSqlDatabase& c, Database::Shared* shared) {
    if (sqlite3* handle = sqliteHandle(c)) {
        shared->handle = handle;
        sqlite3_busy_handler(handle, waitForOtherDesk, shared);
    }
}

int failCountdown = 0;
QString failContaining;

// Only statements that write count: a test injects a failure into a save.
void maybeFailForTesting(const QString& sql) {
    if (failCountdown <= 0 || sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
        return;
    if (!failContaining.isEmpty() && !sql.contains(failContaining, Qt::CaseInsensitive))
        return;
    if (--failCountdown == 0)
        throw AppError(3146, QStringLiteral("ODBC--call failed."));
}

QSqlQuery run(const QSqlDatabase& c, const QString& sql, const QVariantList& params) {
    maybeFailForTesting(sql);
    QSqlQuery q(c);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throwSqlError(q.lastError());
    for (const QVariant& p : params)
        q.addBindValue(toSqlValue(p));
    if (!q.exec())
        throwSqlError(q.lastError());
    return q;
}

}


QVariant toSqlValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().isValid() ? QVariant(values::isoDate(v.toDate())) : QVariant();
    case QMetaType::QDateTime:
        return v.toDateTime().isValid() ? QVariant(values::isoDateTime(v.toDateTime())) : QVariant();
    case QMetaType::QString:
        return v.toString().contains(QChar(0)) ? QVariant(storedText(v.toString())) : v;
    default:
        return v;
    }
}

QString storedText(QString text) { return text.replace(QChar(0), QChar(QChar::ReplacementCharacter)); }

namespace {

const QString LeftWaitStart = QStringLiteral("You stopped waiting for the other desk's save");

[[noreturn]] void throwDatabaseInUse() {
    if (personLeftWait) {
        personLeftWait = false;
        if (waitingWorkReads)
            throw AppError(err::DatabaseInUse,
                           LeftWaitStart + QStringLiteral(", so this desk did not read what "
                                          "it was to show; nothing was changed. Try again once the other desk has "
                                          "finished."));
        throw AppError(err::DatabaseInUse,
                       LeftWaitStart + QStringLiteral(", so this desk's work was not done "
                                      "and nothing of it was saved. What you typed is still on the screen: try again "
                                      "once the other desk has finished."));
    }
    throw AppError(err::DatabaseInUse, QStringLiteral("The database is in use by another desk. Please try again in a moment."));
}

bool isBusy(const QSqlError& error) {
    // SQLite's "busy" and "locked", with their extended codes.
    const int code = error.nativeErrorCode().toInt() & 0xFF;
    return code == 5 || code == 6 || error.databaseText().contains(QLatin1String("database is locked"), Qt::CaseInsensitive);
}

bool isDiskFull(const QSqlError& error) {
    return (error.nativeErrorCode().toInt() & 0xFF) == 13 ||
           error.databaseText().contains(QLatin1String("database or disk is full"), Qt::CaseInsensitive);
}

[[noreturn]] void throwDatabaseReplaced() {
    throw AppError(err::DatabaseReplaced,
                   QStringLiteral("The library's data were restored at another desk, so this desk still works on the old "
                                  "copy and can save nothing more. Please close the program and start it again."));
}

// Desks share the folder over the network, where the shared memory of WAL does
// not work: a file found in WAL goes back to the rollback journal. Another desk
// still in the file keeps it as it is, without waiting for that desk.
void leaveWal(const QSqlDatabase& c, Database::Shared* shared) {
    QSqlQuery q(c);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode")) || !q.next() ||
        q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return;
    q.finish();
    if (sqlite3* handle = sqliteHandle(c))
        sqlite3_busy_handler(handle, nullptr, nullptr);
    q.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    q.finish();
    waitForOtherDesks(c, shared);
}

}

SaveUnderWay::SaveUnderWay() : outermost_(!saveFromCommit) {
    if (outermost_)
        saveFromCommit = commitsMade;
}
SaveUnderWay::~SaveUnderWay() {
    if (outermost_)
        saveFromCommit.reset();
}

bool leftTheWait(const AppError& error) {
    return error.number() == err::DatabaseInUse && error.description().startsWith(LeftWaitStart);
}

[[noreturn]] void throwSqlError(const QSqlError& error, const QString& file) {
    if (isBusy(error))
        throwDatabaseInUse();
    // SQLite's code for a full disk (SQLITE_FULL) is 13, the number screens know as
    // "Type mismatch": a full disk must never read as a bad value.
    if (isDiskFull(error))
        throw err::diskFull(file.isEmpty() ? QStringLiteral("the database") : QDir::toNativeSeparators(file));
    // SQLite's "the database file was moved or replaced" (SQLITE_READONLY_DBMOVED).
    if (error.nativeErrorCode() == QLatin1String("1032"))
        throwDatabaseReplaced();
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    qint64 number = error.nativeErrorCode().toLongLong();
    if (text.contains(QLatin1String("no such column"), Qt::CaseInsensitive))
        number = err::NoSuchColumn;
    else if (text.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive) ||
             text.contains(QLatin1String("PRIMARY KEY must be unique"), Qt::CaseInsensitive))
        number = err::DuplicateKey;
    else if (text.contains(QLatin1String("file is not a database"), Qt::CaseInsensitive))
        number = err::NotADatabase;
    else if (number == 0)
        number = 3000;
    throw AppError(number, text);
}

Database::Database(QString path, std::shared_ptr<Shared> shared) : path_(std::move(path)), shared_(std::move(shared)) {}
Database::~Database() = default;

QSqlDatabase Database::connection() const {
    refuseWhileSuspended();
    return QSqlDatabase::database(shared_->connectionName, false);
}

// A statement that waits for another desk is in the middle of its step on
// this connection; a second statement run from inside that wait would step
// on it (SQLite forbids it). Nothing in the program may do so: it is a fault
// of the program, said loudly, never a re-run of the waiting statement.
void Database::refuseWhileSuspended() const {
    if (shared_->suspended)
        throw AppError(err::InternalError,
                       QStringLiteral("Internal error: the program tried to use %1 while it waited for it. Nothing of "
                                      "this was saved. Please tell the program's makers what you were doing.")
                           .arg(QDir::toNativeSeparators(path_)));
}

namespace {

// The authorizer of a connection that keeps off the word indexes: a write
// into one is left out of the statement (a trigger's included), before FTS5
// is asked to open the index, which a damaged one may refuse.
int skipWordIndexWrites(void*, int action, const char* table, const char*, const char*, const char*) {
    if (action != SQLITE_INSERT || !table)
        return SQLITE_OK;
    const QLatin1String name(table);
    for (const schema::WordIndex& index : schema::wordIndexes())
        if (name.compare(index.name(), Qt::CaseInsensitive) == 0)
            return SQLITE_IGNORE;
    return SQLITE_OK;
}

}

static QString& readOnlyForTesting() {
    static QString path;
    return path;
}

void openReadOnlyForTesting(const QString& path) { readOnlyForTesting() = path; }

static std::shared_ptr<Database::Shared> openConnection(const QString& path) {
    const QString key = fileKey(path);
    if (auto existing = openFiles().value(key).lock())
        return existing;
    auto shared = std::make_shared<Database::Shared>();
    shared->connectionName = QStringLiteral("db-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), shared->connectionName);
    c.setDatabaseName(path);
    if (!readOnlyForTesting().isEmpty() && QFileInfo(path).absoluteFilePath() == QFileInfo(readOnlyForTesting()).absoluteFilePath())
        c.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!c.open()) {
        const QSqlError e = c.lastError();
        throwSqlError(e);
    }
    waitForOtherDesks(c, shared.get());
    registerSqlFunctions(c);
    // A run that met this file's word indexes damaged keeps off them on
    // every connection to it, until a start makes them afresh.
    if (schema::wordIndexesMetDamaged(path))
        if (sqlite3* handle = sqliteHandle(c)) {
            sqlite3_set_authorizer(handle, &skipWordIndexWrites, nullptr);
            shared->offWordIndexes = true;
        }
    // An unreadable file shows itself only on the first read.
    QSqlQuery probe(c);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const QSqlError e = probe.lastError();
        probe = QSqlQuery();
        if (isBusy(e)) {
            c.close();
            c = QSqlDatabase();
            QSqlDatabase::removeDatabase(shared->connectionName);
            shared->released = true;
            throwDatabaseInUse();
        }
        throw AppError(err::NotADatabase,
                       QStringLiteral("Unrecognized database format '%1'.").arg(QDir::toNativeSeparators(path)));
    }
    probe = QSqlQuery();
    leaveWal(c, shared.get());
    shared->fileKey = key;
    openFiles().insert(key, shared);
    return shared;
}

namespace {

// The verifier a file holds, as read from its first row.
struct StoredVerifier {
    bool found = false;
    QByteArray salt;
    int iterations = 0;
    QByteArray hash;

    bool ofOurKind() const {
        return iterations >= MinVerifierIterations && iterations <= MaxVerifierIterations &&
               salt.size() == VerifierSaltBytes && hash.size() == VerifierHashBytes;
    }
};

StoredVerifier readVerifier(Database& db) {
    StoredVerifier v;
    if (!db.tableExists(QLatin1String(VerifierTable)))
        return v;
    // Kept with the connection: screens open the file again each time they load.
    QSqlQuery& q = db.runKept(QStringLiteral("SELECT Salt, Iterations, Hash FROM %1 LIMIT 1").arg(QLatin1String(VerifierTable)));
    if (q.next()) {
        v.found = true;
        v.salt = QByteArray::fromHex(q.value(0).toByteArray());
        bool number = false;
        const qlonglong iterations = q.value(1).toLongLong(&number);
        v.iterations = number && iterations > 0 && iterations <= std::numeric_limits<int>::max() ? int(iterations) : 0;
        v.hash = QByteArray::fromHex(q.value(2).toByteArray());
    }
    q.finish();
    return v;
}

}

DatabasePtr Database::open(const QString& path, const QString& password) {
    DatabasePtr db = openUnverified(path);
    if (db->verifierSays(password) == VerifierSays::Differs)
        throw AppError(err::InvalidPassword, QStringLiteral("Not a valid password."));
    return db;
}

DatabasePtr Database::openUnverified(const QString& path) {
    if (!QFileInfo(path).isFile())
        throw AppError(err::CannotFindFile, QStringLiteral("Could not find file '%1'.").arg(path));
    return DatabasePtr(new Database(path, openConnection(path)));
}

Database::VerifierSays Database::verifierSays(const QString& password) {
    const StoredVerifier v = readVerifier(*this);
    if (!v.found)
        return VerifierSays::None;
    if (!v.ofOurKind())
        return VerifierSays::Differs;
    const QByteArray seen = verification(v.salt, v.iterations, v.hash, password);
    if (verifiedPasswords().contains(seen))
        return VerifierSays::Matches;
    QByteArray derived;
    if (auto ahead = derivationsAhead().find(seen); ahead != derivationsAhead().end()) {
        derived = ahead->second.get();
        derivationsAhead().erase(ahead);
    } else {
        derived = sys::pbkdf2Sha256(password, v.salt, v.iterations);
    }
    if (!sys::sameBytes(derived, v.hash))
        return VerifierSays::Differs;
    verifiedPasswords().insert(seen);
    return VerifierSays::Matches;
}

void Database::verifyAhead(const QString& path, const QString& password) {
    try {
        if (!QFileInfo(path).isFile())
            return;
        DatabasePtr db(new Database(path, openConnection(path)));
        const StoredVerifier v = readVerifier(*db);
        if (!v.found || !v.ofOurKind())
            return;
        const QByteArray seen = verification(v.salt, v.iterations, v.hash, password);
        if (verifiedPasswords().contains(seen) || derivationsAhead().count(seen))
            return;
        derivationsAhead()[seen] = std::async(std::launch::async, [password, salt = v.salt, iterations = v.iterations] {
            return sys::pbkdf2Sha256(password, salt, iterations);
        });
    } catch (const AppError&) {
        // The open that follows meets the same fault and reports it.
    }
}

DatabasePtr Database::create(const QString& path) {
    if (QFileInfo::exists(path))
        throw AppError(3204, QStringLiteral("Database already exists."));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw AppError(err::FileNotFound, QStringLiteral("Cannot create '%1': %2").arg(path, file.errorString()));
        // Before SQLite writes: its journal takes the file's mode.
        sys::shareAsItsFolder(file.handle(), path);
    }
    auto shared = openConnection(path);
    return DatabasePtr(new Database(path, shared));
}

DatabasePtr Database::createScratch(const QString& path) {
    DatabasePtr database = create(path);
    database->execute(QStringLiteral("PRAGMA synchronous = OFF"));
    database->execute(QStringLiteral("PRAGMA journal_mode = MEMORY"));
    return database;
}

QSqlQuery& Database::prepared(const QString& sql) {
    auto it = shared_->statements.find(sql);
    if (it == shared_->statements.end()) {
        if (shared_->statements.size() >= MaxPreparedStatements)
            shared_->statements.clear();
        QSqlQuery q(connection());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throwSqlError(q.lastError());
        it = shared_->statements.insert(sql, q);
    }
    return *it;
}

void Database::keepOffWordIndexes(bool off) {
    if (shared_->offWordIndexes == off || shared_->released)
        return;
    if (sqlite3* handle = sqliteHandle(connection())) {
        // Statements prepared before are prepared again at their next run.
        sqlite3_set_authorizer(handle, off ? &skipWordIndexWrites : nullptr, nullptr);
        shared_->offWordIndexes = off;
    }
}

bool Database::keepsOffWordIndexes() const { return shared_->offWordIndexes; }

bool Database::isReadOnly() {
    sqlite3* handle = sqliteHandle(connection());
    if (handle && sqlite3_db_readonly(handle, "main") == 1)
        return true;
    return ::access(QFile::encodeName(QFileInfo(path_).absolutePath()).constData(), W_OK) != 0;
}

namespace {
// A transaction of more statements than this (an import) is not run again.
constexpr std::size_t MostStatementsRunAgain = 20000;
}

// A failure on a file that another desk has since replaced says so, whatever SQLite made of it.
template <typename F>
auto Database::guarded(const QString& sql, const QVariantList& params, F&& body) -> decltype(body()) {
    using Result = decltype(body());
    refuseWhileSuspended();
    // What the transaction ran, kept once it went through.
    const auto ran = [&] {
        if (shared_->transactionDepth == 0 || shared_->tooManyToRunAgain)
            return;
        if (shared_->ranInTransaction.size() >= MostStatementsRunAgain) {
            shared_->tooManyToRunAgain = true;
            shared_->ranInTransaction.clear();
            return;
        }
        static const QRegularExpression begin(QStringLiteral(R"(^\s*begin\b)"), QRegularExpression::CaseInsensitiveOption);
        if (!begin.match(sql).hasMatch())
            shared_->ranInTransaction.emplace_back(sql, params);
    };
    try {
        if constexpr (std::is_void_v<Result>) {
            body();
            ran();
            return;
        } else {
            Result result = body();
            ran();
            return result;
        }
    } catch (const AppError& e) {
        if (e.number() != err::DatabaseReplaced && e.number() != err::DatabaseInUse && fileKey(path_) != shared_->fileKey)
            throwDatabaseReplaced();
        if (e.number() == err::DiskFull)
            throw err::diskFull(QDir::toNativeSeparators(path_));
        if (shared_->offWordIndexes || !schema::mayBeWordIndexFault(e))
            throw;
        // A word index damaged from outside (a disk fault, a tool that edits
        // the file) fails the saves of its table with whatever SQLite or FTS5
        // met in its pages. The statement runs again leaving the indexes out:
        // when that goes through, the fault was theirs, and they stay out for
        // the run, marked for the next start to make afresh; otherwise the
        // statement's own fault is said.
        sqlite3* handle = sqliteHandle(connection());
        keepOffWordIndexes(true);
        try {
            // FTS5 failing in the middle of a write takes the caller's whole
            // transaction back, and pages SQLite finds malformed leave it
            // unable to write (SQLite took back only the statement
            // otherwise): it runs again from its start, so that no half of
            // a save is kept.
            // (FTS5's own "corruption", 267, leaves SQLite's pages and the transaction as they were.)
            const bool malformed = e.number() == 11 || e.number() == 523 || e.number() == 779;
            if (shared_->transactionDepth > 0 && handle && (sqlite3_get_autocommit(handle) || malformed)) {
                if (!sqlite3_get_autocommit(handle))
                    QSqlQuery(connection()).exec(QStringLiteral("ROLLBACK"));
                const auto again = std::move(shared_->ranInTransaction);
                shared_->ranInTransaction.clear();
                if (shared_->tooManyToRunAgain)
                    throw AppError(e.number(), e.description());
                run(connection(), QStringLiteral("BEGIN IMMEDIATE"), {});
                try {
                    for (const auto& [text, values] : again)
                        run(connection(), text, values);
                } catch (const AppError&) {
                    QSqlQuery(connection()).exec(QStringLiteral("ROLLBACK"));
                    throw;
                }
                shared_->ranInTransaction = again;
            }
            if (e.description().contains(QLatin1String("no such table")))
                schema::putBackMissingWordIndexes(*this);
            if constexpr (std::is_void_v<Result>) {
                body();
                ran();
            } else {
                Result result = body();
                ran();
                try {
                    schema::markWordIndexesDamaged(*this);
                } catch (const AppError&) {
                }
                return result;
            }
        } catch (const AppError&) {
            keepOffWordIndexes(false);
            if (shared_->transactionDepth > 0 && handle && sqlite3_get_autocommit(handle))
                throw AppError(e.number(),
                               QStringLiteral("%1\n\nThe search index of the file %2 is damaged, and nothing of this save "
                                              "was kept. Close the program and start it again: the start makes the index "
                                              "afresh from the records, which are whole; then save again.")
                                   .arg(e.description(), QDir::toNativeSeparators(path_)));
            throw e;
        }
        if constexpr (std::is_void_v<Result>) {
            try {
                schema::markWordIndexesDamaged(*this);
            } catch (const AppError&) {
                // this run keeps off them all the same
            }
        }
    }
}

void Database::execute(const QString& sql, const QVariantList& params) {
    guarded(sql, params, [&] { executeUnguarded(sql, params); });
}

void Database::executeUnguarded(const QString& sql, const QVariantList& params) {
    static const QRegularExpression schemaChange(QStringLiteral(R"(^\s*(alter|create|drop|analyze|vacuum)\b)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    if (schemaChange.match(sql).hasMatch()) {
        shared_->columns.clear();
        shared_->statements.clear();
        // A change of the layout the program makes leaves whole word indexes
        // whole: their mark follows it, as it does no outside tool's change.
        const QStringList whole = schema::wordIndexesMarkedWhole(*this);
        run(connection(), sql, params);
        if (!whole.isEmpty())
            schema::markWordIndexesWhole(*this, whole);
        return;
    }
    runKept(sql, params).finish();
}

QSqlQuery Database::query(const QString& sql, const QVariantList& params) {
    return guarded(sql, params, [&] { return run(connection(), sql, params); });
}

QSqlQuery& Database::runKept(const QString& sql, const QVariantList& params) {
    return guarded(sql, params, [&]() -> QSqlQuery& { return runKeptUnguarded(sql, params); });
}

QSqlQuery& Database::runKeptUnguarded(const QString& sql, const QVariantList& params) {
    maybeFailForTesting(sql);
    QSqlQuery& q = prepared(sql);
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, toSqlValue(params[i]));
    if (!q.exec()) {
        // Left reset, so a failed statement holds no lock until its next use.
        const QSqlError e = q.lastError();
        q.finish();
        throwSqlError(e);
    }
    return q;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) {
    QSqlQuery& q = runKept(sql, params);
    const QVariant value = q.next() ? q.value(0) : QVariant();
    q.finish();
    return value;
}

qint64 Database::nextKey(const QString& table, const QString& keyColumn) {
    const QVariant largest = scalar(QStringLiteral("SELECT Max(%1) FROM %2").arg(keyColumn, table));
    return largest.isNull() ? 1 : largest.toLongLong() + 1;
}

bool Database::inTransaction() const { return shared_->transactionDepth > 0; }

qint64 Database::lastInsertId() { return scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong(); }

bool Database::tableExists(const QString& table) {
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE"),
                  {table})
               .toInt() > 0;
}

QStringList Database::columnNames(const QString& table) {
    const QString key = table.toLower();
    const auto known = shared_->columns.constFind(key);
    if (known != shared_->columns.constEnd())
        return *known;
    QStringList names;
    QSqlQuery q = run(connection(), QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (q.next())
        names << q.value(0).toString();
    if (!names.isEmpty())
        shared_->columns.insert(key, names);
    return names;
}

QString Database::column(const QString& table, const QString& name) {
    for (const QString& c : columnNames(table))
        if (c.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return c;
    // The old engine's words for a column it does not know.
    throw AppError(err::NoSuchColumn, QStringLiteral("Too few parameters. Expected 1."));
}

bool Database::hasPasswordVerifier() {
    return tableExists(QLatin1String(VerifierTable)) &&
           scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(VerifierTable))).toLongLong() > 0;
}

void Database::setPassword(const QString& password) {
    const QByteArray salt = sys::randomSalt();
    const QByteArray hash = sys::pbkdf2Sha256(password, salt, VerifierIterations);
    Transaction tx(*this);
    execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Salt TEXT, Iterations INTEGER, Hash TEXT)").arg(QLatin1String(VerifierTable)));
    execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(VerifierTable)));
    execute(QStringLiteral("INSERT INTO %1 (Salt, Iterations, Hash) VALUES (?, ?, ?)").arg(QLatin1String(VerifierTable)),
            {QString::fromLatin1(salt.toHex()), VerifierIterations, QString::fromLatin1(hash.toHex())});
    tx.commit();
}

namespace {

// SQLite calls back after this many steps of its machine: often enough for a
// tenth of a second on a slow desk, seldom enough to cost nothing.
constexpr int StepsBetweenCallbacks = 20000;

}

struct StatementTicks::State {
    std::function<void()> tick;
    Database::Shared* shared = nullptr;
    int everyMs = 0;
    QElapsedTimer sinceLast;

    static int callback(void* state) {
        auto* self = static_cast<State*>(state);
        if (self->sinceLast.elapsed() >= self->everyMs) {
            self->sinceLast.restart();
            try {
                const Suspension suspended(*self->shared);
                self->tick();
            } catch (...) {
                // Nothing may unwind through SQLite; a tick only repaints.
            }
        }
        return 0;
    }
};

StatementTicks::StatementTicks(Database& database, std::function<void()> tick, int everyMs)
    : database_(database), state_(std::make_unique<State>()) {
    state_->tick = std::move(tick);
    state_->everyMs = everyMs;
    state_->shared = database_.shared_.get();
    state_->sinceLast.start();
    if (sqlite3* handle = sqliteHandle(database_.connection()))
        sqlite3_progress_handler(handle, StepsBetweenCallbacks, &State::callback, state_.get());
}

StatementTicks::~StatementTicks() {
    if (sqlite3* handle = sqliteHandle(database_.connection()))
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
}

Transaction::Transaction(Database& db) : db_(db) {
    db_.refuseWhileSuspended();
    // Counted before BEGIN runs: whatever runs while it waits joins no
    // transaction that does not yet exist.
    if (db_.shared_->transactionDepth++ == 0) {
        outermost_ = true;
        try {
            db_.execute(QStringLiteral("BEGIN IMMEDIATE"));
        } catch (...) {
            --db_.shared_->transactionDepth;
            throw;
        }
    }
}

Transaction::~Transaction() {
    if (done_)
        return;
    --db_.shared_->transactionDepth;
    if (outermost_) {
        db_.shared_->ranInTransaction.clear();
        db_.shared_->tooManyToRunAgain = false;
    }
    if (outermost_ && !db_.shared_->suspended && !db_.shared_->released) {
        QSqlQuery q(QSqlDatabase::database(db_.shared_->connectionName, false));
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

void Transaction::commit() {
    if (done_)
        return;
    if (outermost_) {
        QSqlQuery q(db_.connection());
        if (!q.exec(QStringLiteral("COMMIT"))) {
            const QSqlError e = q.lastError();
            throwSqlError(e, db_.path());   // the destructor rolls back
        }
        db_.shared_->ranInTransaction.clear();
        db_.shared_->tooManyToRunAgain = false;
        ++commitsMade;
    }
    --db_.shared_->transactionDepth;
    done_ = true;
}

void closeAllConnections() {
    for (const auto& weak : openFiles())
        if (const auto shared = weak.lock())
            shared->release();
    openFiles().clear();
}

namespace {

quint32 bigEndian(const uchar* at, int bytes) {
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | at[i];
    return value;
}

// SQLite's variable-length integer at `at`, read no further than `end`;
// nothing when it runs past it.
std::optional<quint64> varint(const uchar* at, const uchar* end) {
    quint64 value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at + i >= end)
            return std::nullopt;
        if (i == 8)
            return value << 8 | at[i];
        value = value << 7 | (at[i] & 0x7F);
        if (!(at[i] & 0x80))
            return value;
    }
    return value;
}

}

LayoutSize layoutSize(const QString& path, qint64 maxRows, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LayoutSize::Unreadable;
    const QByteArray header = file.read(100);
    if (header.size() < 100)
        return LayoutSize::Unreadable;
    const auto* head = reinterpret_cast<const uchar*>(header.constData());
    const quint32 pageSize = bigEndian(head + 16, 2) == 1 ? 65536u : bigEndian(head + 16, 2);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return LayoutSize::Unreadable;
    const qint64 pages = file.size() / pageSize;
    // The layout's table is a b-tree rooted in page 1. A tree SQLite wrote has
    // a row on each leaf and fewer inner pages than leaves: more pages than
    // that is a crafted tree, read no further. SQLite itself reads no tree
    // deeper than 20 pages.
    const qint64 maxPages = 2 * maxRows + 2;
    constexpr int MaxDepth = 20;
    // The way down from page 1: each page on it, read once, and the next of
    // its children to read (its cells', then the right-most one). A child is
    // checked as it is reached, so the memory is that of the way and of the
    // pages seen, whatever a page claims to hold.
    struct Step {
        QByteArray page;
        quint32 number = 0;
        quint32 cells = 0;
        quint32 next = 0;
    };
    std::vector<Step> way;
    way.reserve(MaxDepth);
    QSet<quint32> seen;
    qint64 visited = 0;
    qint64 rows = 0;
    qint64 bytes = 0;
    const auto node = [](const Step& step) {
        return reinterpret_cast<const uchar*>(step.page.constData()) + (step.number == 1 ? 100 : 0);
    };
    // Reads page `number` onto the way; a leaf's rows are counted at once.
    const auto enter = [&](quint32 number) -> std::optional<LayoutSize> {
        if (number < 1 || number > pages || seen.contains(number) || int(way.size()) == MaxDepth)
            return LayoutSize::Unreadable;
        seen.insert(number);
        if (++visited > maxPages)
            return LayoutSize::Beyond;
        Step step;
        step.number = number;
        step.page.resize(qsizetype(pageSize));
        if (!file.seek(qint64(number - 1) * pageSize) || file.read(step.page.data(), pageSize) != pageSize)
            return LayoutSize::Unreadable;
        const uchar* start = reinterpret_cast<const uchar*>(step.page.constData());
        const uchar* end = start + pageSize;
        const uchar* at = node(step);
        const bool leaf = at[0] == 0x0D;
        if (!leaf && at[0] != 0x05)
            return LayoutSize::Unreadable;
        step.cells = bigEndian(at + 3, 2);
        const uchar* pointers = at + (leaf ? 8 : 12);
        if (pointers + 2 * step.cells > end)
            return LayoutSize::Unreadable;
        if (leaf) {
            for (quint32 i = 0; i < step.cells; ++i) {
                const quint32 offset = bigEndian(pointers + 2 * i, 2);
                if (offset >= pageSize)
                    return LayoutSize::Unreadable;
                // A row's payload size comes first in its cell, whatever part
                // of it lies on overflow pages.
                const std::optional<quint64> payload = varint(start + offset, end);
                if (!payload)
                    return LayoutSize::Unreadable;
                ++rows;
                bytes += qint64(std::min<quint64>(*payload, quint64(maxBytes) + 1));
                if (rows > maxRows || bytes > maxBytes)
                    return LayoutSize::Beyond;
            }
            return std::nullopt;
        }
        way.push_back(std::move(step));
        return std::nullopt;
    };
    if (const auto found = enter(1))
        return *found;
    while (!way.empty()) {
        Step& step = way.back();
        const uchar* at = node(step);
        quint32 child = 0;
        if (step.next < step.cells) {
            const quint32 offset = bigEndian(at + 12 + 2 * step.next, 2);
            if (offset + 4 > pageSize)
                return LayoutSize::Unreadable;
            child = bigEndian(reinterpret_cast<const uchar*>(step.page.constData()) + offset, 4);
        } else if (step.next == step.cells) {
            child = bigEndian(at + 8, 4);
        } else {
            way.pop_back();
            continue;
        }
        ++step.next;
        if (const auto found = enter(child))
            return *found;
    }
    return LayoutSize::Within;
}

void setOtherDeskWaiting(OtherDeskWaiting waiting) { otherDeskWaiting() = std::move(waiting); }
bool pausingForOtherDesk() { return inBusyPause; }

void setBusyTimeoutForTesting(int milliseconds) { busyTimeoutMs = milliseconds > 0 ? milliseconds : LongestOperationMs; }

void failStatementForTesting(int count, const QString& containing) {
    failCountdown = count;
    failContaining = containing;
}

}
