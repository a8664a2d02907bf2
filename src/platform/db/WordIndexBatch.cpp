#include "platform/db/WordIndexBatch.h"

#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/AppError.h"

#include <QSqlError>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace schema {

// The rows of one table changed since the batch began, the first change of
// each alone: it tells what the index holds for the row. A row there before
// (held) is noted with the values the index was given for it, one added
// since by its key alone. A statement that fails or is rolled back leaves its
// notes: a note says no more than that the row may have changed, and write()
// gives the index the row as it is, so an extra note costs work, never
// exactness.
class WordIndexNotes {
public:
    struct ValueFree {
        void operator()(sqlite3_value* v) const { sqlite3_value_free(v); }
    };
    using Value = std::unique_ptr<sqlite3_value, ValueFree>;
    struct Note {
        qint64 key = 0;
        bool held = false;
        std::vector<Value> values;
    };

    WordIndexNotes(sqlite3* handle, QByteArray table, std::vector<int> places)
        : handle(handle), table(std::move(table)), places(std::move(places)) {}

    // Called by SQLite before each change of a row: nothing may escape it.
    void take(int op, qint64 before, qint64 after) noexcept {
        try {
            if (op == SQLITE_INSERT) {
                added(after);
                return;
            }
            if (op == SQLITE_UPDATE && before == after && keepsItsValues())
                return;
            if (seen.insert(before).second) {
                Note note{before, true, {}};
                for (const int place : places) {
                    sqlite3_value* old = nullptr;
                    Value copy(sqlite3_preupdate_old(handle, place, &old) == SQLITE_OK ? sqlite3_value_dup(old) : nullptr);
                    lost = lost || !copy;
                    note.values.push_back(std::move(copy));
                }
                notes.push_back(std::move(note));
            }
            if (op == SQLITE_UPDATE)
                added(after);
        } catch (...) {
            lost = true;
        }
    }

    sqlite3* const handle;
    const QByteArray table;
    const std::vector<int> places;   // the indexed columns' places in the table
    std::vector<Note> notes;
    std::unordered_set<qint64> seen;
    bool lost = false;   // a note could not be kept: the whole index is made again

private:
    void added(qint64 key) {
        if (seen.insert(key).second)
            notes.push_back(Note{key, false, {}});
    }
    static bool same(sqlite3_value* a, sqlite3_value* b) {
        const int type = sqlite3_value_type(a);
        if (type != sqlite3_value_type(b))
            return false;
        switch (type) {
        case SQLITE_NULL: return true;
        case SQLITE_INTEGER: return sqlite3_value_int64(a) == sqlite3_value_int64(b);
        case SQLITE_FLOAT: {
            const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
            return std::memcmp(&x, &y, sizeof x) == 0;   // 0.0 and -0.0 read differently
        }
        default: {
            const void* x = sqlite3_value_blob(a);
            const void* y = sqlite3_value_blob(b);
            const int size = sqlite3_value_bytes(a);
            return size == sqlite3_value_bytes(b) && (size == 0 || std::memcmp(x, y, size_t(size)) == 0);
        }
        }
    }
    // An update that leaves the key and every indexed value as they were
    // (a loan, an unchanged row of a round trip) is nothing to the index.
    bool keepsItsValues() const {
        for (const int place : places) {
            sqlite3_value *old = nullptr, *now = nullptr;
            if (sqlite3_preupdate_old(handle, place, &old) != SQLITE_OK ||
                sqlite3_preupdate_new(handle, place, &now) != SQLITE_OK || !same(old, now))
                return false;
        }
        return true;
    }
};

namespace {

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

QString notesName(const WordIndex& index) { return index.name() + QStringLiteral("_changed"); }

const char* const Events[] = {"insert", "delete", "update"};

// SQLite keeps one pre-update hook a connection: it tells every batch open on it.
struct NotedConnection {
    sqlite3* handle = nullptr;
    std::vector<WordIndexNotes*> batches;
};
std::mutex notedMutex;
std::vector<std::unique_ptr<NotedConnection>> notedConnections;

void noteRowChange(void* arg, sqlite3*, int op, const char* database, const char* table, sqlite3_int64 before,
                   sqlite3_int64 after) {
    if (std::strcmp(database, "main") != 0)
        return;
    for (WordIndexNotes* notes : static_cast<NotedConnection*>(arg)->batches)
        if (sqlite3_stricmp(table, notes->table.constData()) == 0)
            notes->take(op, before, after);
}

void startNotingChanges(WordIndexNotes* notes) {
    const std::lock_guard lock(notedMutex);
    auto it = std::find_if(notedConnections.begin(), notedConnections.end(),
                           [&](const auto& c) { return c->handle == notes->handle; });
    if (it == notedConnections.end()) {
        auto connection = std::make_unique<NotedConnection>();
        connection->handle = notes->handle;
        sqlite3_preupdate_hook(notes->handle, noteRowChange, connection.get());
        it = notedConnections.insert(notedConnections.end(), std::move(connection));
    }
    (*it)->batches.push_back(notes);
}

void stopNotingChanges(WordIndexNotes* notes) {
    const std::lock_guard lock(notedMutex);
    const auto it = std::find_if(notedConnections.begin(), notedConnections.end(),
                                 [&](const auto& c) { return c->handle == notes->handle; });
    if (it == notedConnections.end())
        return;
    auto& batches = (*it)->batches;
    batches.erase(std::remove(batches.begin(), batches.end(), notes), batches.end());
    if (batches.empty()) {
        sqlite3_preupdate_hook(notes->handle, nullptr, nullptr);
        notedConnections.erase(it);
    }
}

// The notes into a table of this connection alone, one prepared statement
// for them all.
void storeNotes(db::Database& db, const WordIndexNotes& notes, const QString& table) {
    const QByteArray sql = QStringLiteral("INSERT INTO %1 VALUES (?, ?%2)")
                               .arg(table, QStringLiteral(", ?").repeated(qsizetype(notes.places.size())))
                               .toUtf8();
    sqlite3_stmt* raw = nullptr;
    const auto fail = [&](int rc) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(notes.handle));
        const int code = std::max(rc, sqlite3_extended_errcode(notes.handle));
        db::throwSqlError(QSqlError(QString(), text, QSqlError::StatementError, QString::number(code)), db.path());
    };
    if (const int rc = sqlite3_prepare_v2(notes.handle, sql.constData(), int(sql.size()), &raw, nullptr); rc != SQLITE_OK)
        fail(rc);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    std::vector<const WordIndexNotes::Note*> inOrder;
    inOrder.reserve(notes.notes.size());
    for (const auto& note : notes.notes)
        inOrder.push_back(&note);
    // In the order of the key: each row goes at the end of the table.
    std::sort(inOrder.begin(), inOrder.end(), [](const auto* a, const auto* b) { return a->key < b->key; });
    for (const WordIndexNotes::Note* note : inOrder) {
        sqlite3_bind_int64(raw, 1, note->key);
        sqlite3_bind_int(raw, 2, note->held ? 1 : 0);
        for (int i = 0; i < int(note->values.size()); ++i)
            sqlite3_bind_value(raw, i + 3, note->values[size_t(i)].get());
        for (int i = int(note->values.size()); i < int(notes.places.size()); ++i)
            sqlite3_bind_null(raw, i + 3);
        if (const int rc = sqlite3_step(raw); rc != SQLITE_DONE)
            fail(rc);
        sqlite3_reset(raw);
    }
}

}

WordIndexBatch::WordIndexBatch(db::Database& db, const QString& table)
    : db_(db), unwinding_(std::uncaught_exceptions()) {
    for (const WordIndex& index : wordIndexes())
        if (index.table.compare(table, Qt::CaseInsensitive) == 0)
            index_ = &index;
    if (!index_)
        return;
    const WordIndex& index = *index_;
    // A file without the index or one of its triggers is saved as it is.
    const qint64 present =
        db_.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE (type = 'table' AND name = ?) OR "
                                  "(type = 'trigger' AND name IN (?, ?, ?))"),
                   {index.name(), index.trigger("insert"), index.trigger("delete"), index.trigger("update")})
            .toLongLong();
    sqlite3* handle = db::sqliteHandle(db_.connection());
    // One that may be damaged takes its rows through its triggers, which let
    // the save past it should it be (db::Database).
    if (present != 4 || !handle || !wordIndexTrusted(db_, index.table))
        return;
    const QStringList names = db_.columnNames(index.table);
    std::vector<int> places;
    for (const QString& c : index.columns) {
        const auto at = std::find_if(names.begin(), names.end(),
                                     [&](const QString& name) { return name.compare(c, Qt::CaseInsensitive) == 0; });
        if (at == names.end())
            return;
        places.push_back(int(at - names.begin()));
    }
    for (const char* event : Events)
        db_.execute(QStringLiteral("DROP TRIGGER main.%1").arg(quoted(index.trigger(event))));
    notes_ = std::make_unique<WordIndexNotes>(handle, index.table.toUtf8(), std::move(places));
    startNotingChanges(notes_.get());
    open_ = true;
}

WordIndexBatch::~WordIndexBatch() {
    if (!open_)
        return;
    try {
        // Left by an error: the transaction's rollback puts the file back.
        if (std::uncaught_exceptions() > unwinding_)
            stopNoting();
        else
            write();
    } catch (const AppError&) {
    }
}

void WordIndexBatch::write() {
    if (!open_)
        return;
    stopNoting();
    const std::unique_ptr<WordIndexNotes> notes = std::move(notes_);
    const WordIndex& index = *index_;
    // An index met damaged here is left out by the connection from then on
    // (db::Database), its triggers put back all the same: the file's layout
    // stays the program's. A transaction the fault took back is run again
    // without the notes of what changed, which only the index needed.
    try {
        giveIndex(*notes);
    } catch (const AppError&) {
        if (!db_.keepsOffWordIndexes())
            throw;
        db_.execute(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(quoted(notesName(index))));
        markWordIndexesDamaged(db_);
    }
    // A transaction run again from its start may have them already.
    for (const QString& sql : wordIndexTriggers(index))
        db_.execute(QString(sql).replace(QStringLiteral("CREATE TRIGGER "), QStringLiteral("CREATE TRIGGER IF NOT EXISTS ")));
}

void WordIndexBatch::giveIndex(const WordIndexNotes& noted) {
    const WordIndexNotes* notes = &noted;
    const WordIndex& index = *index_;
    const QString name = quoted(index.name());
    QStringList columns, stored;
    for (const QString& c : index.columns) {
        columns << quoted(c);
        stored << QStringLiteral("t.") + quoted(c);
    }
    if (notes->lost) {
        // Short of memory for a note: the index is made again from its table.
        db_.execute(QStringLiteral("INSERT INTO main.%1 (%1) VALUES ('rebuild')").arg(name));
    } else if (!notes->notes.empty()) {
        const QString key = quoted(index.key);
        const QString notesTable = QStringLiteral("temp.") + quoted(notesName(index));
        // No column types: the values are kept exactly as the index was given them.
        db_.execute(QStringLiteral("CREATE TEMP TABLE %1 (%2 INTEGER PRIMARY KEY, held, %3)")
                        .arg(quoted(notesName(index)), key, columns.join(QStringLiteral(", "))));
        storeNotes(db_, *notes, notesTable);
        db_.execute(QStringLiteral("INSERT INTO main.%1 (%1, rowid, %2) SELECT 'delete', %3, %2 FROM %4 WHERE held")
                        .arg(name, columns.join(QStringLiteral(", ")), key, notesTable));
        db_.execute(QStringLiteral("INSERT INTO main.%1 (rowid, %2) SELECT t.%3, %4 FROM %5 AS n CROSS JOIN main.%6 AS t "
                                   "ON t.%3 = n.%3")
                        .arg(name, columns.join(QStringLiteral(", ")), key, stored.join(QStringLiteral(", ")),
                             notesTable, quoted(index.table)));
        db_.execute(QStringLiteral("DROP TABLE %1").arg(notesTable));
    }
}

void WordIndexBatch::stopNoting() {
    open_ = false;
    if (notes_)
        stopNotingChanges(notes_.get());
}

}
