#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace db {

// Counts what SQLite reads of a database file while it checks it, so that the
// check of a large file can show how far it is. `PRAGMA integrity_check` walks
// every b-tree of the file in one step that reports nothing, then reads every
// table's rows again to look each up in the table's indexes; a word index's
// check reads its table's rows and its own pages once more. Each page is read
// through here as it leaves the disk: the walk reads every page once, and
// tells which b-tree each page belongs to and how many rows each leaf holds;
// the later parts read the pages again, and so how far they have gone.
// Pages SQLite still holds in its own cache are not read again, so a part may
// end short of its whole.
class CheckReads {
public:
    // What the check goes through now: nothing yet, the file's pages (the
    // walk), its rows with their index entries (counted so), or the reads
    // of the word indexes' pages and of the tables they are made from.
    enum class Part { Waiting, Pages, Rows, Words };
    struct Share {
        Part part = Part::Waiting;
        qint64 done = 0;
        qint64 total = 0;
    };
    // A b-tree of the file by its root page: for a table, its count of
    // indexes (each row is checked against each); an index's b-tree is no
    // table. `wordReads`: how often the word indexes' checks read each of its
    // pages (once the rows a word index is made from, twice its own pages).
    struct Tree {
        qint64 root = 0;
        bool table = false;
        int indexes = 0;
        int wordReads = 0;
    };

    CheckReads();
    ~CheckReads();
    CheckReads(const CheckReads&) = delete;
    CheckReads& operator=(const CheckReads&) = delete;

    // The name (an SQLite URI) that opens `path` with its reads counted here,
    // while this lives; the connection must be closed before it goes.
    QString uri(const QString& path) const;

    // From here on the reads count: the file has pages of `pageSize` bytes,
    // `pageCount` of them, and the b-trees `trees`. The walk comes first. A
    // file of millions of pages more than a school's is not counted (the
    // share stays Waiting).
    void start(int pageSize, qint64 pageCount, const std::vector<Tree>& trees);
    // The word indexes' checks begin: their pages are counted afresh.
    // Called on the thread that reads.
    void startWords();

    // How far the check is; from any thread. Within a part, `done` only
    // rises, and never passes `total`.
    Share share() const;

    struct Counts;

private:
    std::shared_ptr<Counts> counts_;
    quint64 id_ = 0;
};

// Test seam: every page the counted reads take waits `microseconds` more
// first, as on a slow disk (0: as it is).
void setCheckReadDelayForTesting(int microseconds);

}
