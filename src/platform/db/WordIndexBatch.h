#pragma once

#include <QString>

#include <memory>

namespace db {
class Database;
}

namespace schema {

struct WordIndex;
class WordIndexNotes;

// A save of many rows into a table with a word index (an import) writes the
// index as one set rather than a row at a time: SQLite's index flushes what
// it holds at every statement, so row by row it costs several times the rows
// themselves. While the batch lives, inside the caller's transaction, the
// index's triggers are dropped and the connection notes, for each row changed,
// its key and the values the index held for it; write() then gives the index
// those rows in two statements and puts the triggers back. The notes are
// taken by SQLite's pre-update hook, not by triggers: a statement that fires
// a trigger keeps a journal of its own, which once past 64 KiB goes to a file
// for the rest of the transaction, a few writes to disk for every row saved.
// Other desks never see the file without its triggers: they read what was
// last committed, and cannot write until the transaction ends. A batch left
// without write() leaves it to the transaction's rollback.
//
//   db::Transaction tx(db);
//   schema::WordIndexBatch words(db, "Card");
//   ... add and update cards ...
//   words.write();
//   tx.commit();
class WordIndexBatch {
public:
    // No batch for a table without a word index, or a file without it (one
    // of an earlier layout): the rows are saved as they are.
    WordIndexBatch(db::Database& db, const QString& table);
    ~WordIndexBatch();
    WordIndexBatch(const WordIndexBatch&) = delete;
    WordIndexBatch& operator=(const WordIndexBatch&) = delete;

    void write();

private:
    void stopNoting();
    // The rows noted given to the index, in two statements.
    void giveIndex(const WordIndexNotes& notes);
    db::Database& db_;
    const WordIndex* index_ = nullptr;
    bool open_ = false;
    int unwinding_ = 0;   // exceptions in flight when the batch began
    std::unique_ptr<WordIndexNotes> notes_;
};

}
