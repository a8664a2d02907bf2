#pragma once

#include "platform/db/Schema.h"
#include "platform/ui/WorkProgress.h"

#include <QString>

namespace db {
class Database;
}

namespace core {

// Long work on the library's files at a start (an upgrade, a word index made
// afresh), shown in a window that says which file and what, with the share
// of the index fill done; a desk waiting for this one reads the same in the
// lock file (sys::noteSoleWork) while this one holds the folder alone.
class ShownFileWork {
public:
    explicit ShownFileWork(const QString& title);
    // The work on `fileName` begins: said until the fill is counted.
    void file(const QString& fileName, const QString& what);
    // Ticks for the word index fills of the current file.
    schema::IndexFillTicks fillTicks();
    // Ticks for the upgrade's copy of the current file as it was.
    schema::CopyTicks copyTicks();
    // Steps of the current file's work done, of `total` (its indexes added).
    void count(qint64 done, qint64 total);
    // Repaints with what it knows: for statements that run long in one piece.
    void tick();

private:
    void say(const QString& what, qint64 done, qint64 total);
    ui::WorkProgress progress_;
    QString file_;
    QString what_;
    qint64 done_ = 0;
    qint64 total_ = 0;
};

// The word a librarian knows for the rows of a table a word index serves.
QString wordIndexRows(const QString& table);

}
