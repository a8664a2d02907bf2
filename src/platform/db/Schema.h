#pragma once

#include "platform/db/CheckReads.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class AppError;
class QSqlDatabase;

namespace db {
class Database;
}

namespace schema {

// The delivered database files.
enum class DbFile { Main, CompanyList, Barcode, Package, Sms };

// File name below the program folder: "Vexmoor12.mdb", "Companies12.mdb",
// "BarDB/dbCake.mdb", "Package.mdb", "SMS.mdb".
QString fileName(DbFile file);
// Whether the file carries the main database password, the barcode password or none.
enum class PasswordKind { Main, Barcode, None };
PasswordKind passwordKind(DbFile file);

// CREATE TABLE and CREATE INDEX statements of the file, in order.
QStringList createStatements(DbFile file);
// INSERT statements of the rows the delivered file holds (the single Options
// and Company rows, ...). The first user account is added by the generator.
QStringList fixedRowStatements(DbFile file);

// Adds the indexes of `file` that an older copy of it lacks (tables it lacks are left alone).
void ensureIndexes(db::Database& database, DbFile file);
// The statements that make them (none for a file that has them all).
QStringList missingIndexes(db::Database& database, DbFile file);

// The word indexes of the main database: for each table a search box reads
// with a word anywhere, the text columns the boxes offer. Each is an SQLite
// full-text table of three-character pieces ("words_<table>") over the
// table's own rows, kept by triggers whoever writes, so no desk reads a
// table whole to find a word in it.
struct WordIndex {
    QString table;
    QString key;
    QStringList columns;
    QString name() const { return wordIndexName(table); }
    // "insert", "delete" or "update".
    QString trigger(const char* event) const { return QStringLiteral("trg_%1_words_%2").arg(table, QLatin1String(event)); }
    static QString wordIndexName(const QString& table) { return QStringLiteral("words_") + table; }
};
const QList<WordIndex>& wordIndexes();
// Their tables' names.
QStringList wordIndexTables();
// The word index of `table` when it holds `column`; null otherwise.
const WordIndex* wordIndexOf(const QString& table, const QString& column);
// The statements that make the word indexes and their triggers, and those
// that drop them (where they are).
QStringList wordIndexStatements();
QStringList wordIndexDrops();
// The statements that make `index`'s three triggers.
QStringList wordIndexTriggers(const WordIndex& index);
// How far a fill of a word index has come: rows done of the rows its table holds.
using IndexFillTicks = std::function<void(const WordIndex& index, qint64 done, qint64 total)>;
// Fills every word index afresh from its table's rows, once their texts hold
// no U+0000 (db::storedText), a few thousand rows a
// statement (one statement for a large table leaves the screen unpainted for
// seconds), telling `ticks` (or, without it, the IndexFillWatch that lives)
// after each. In the caller's transaction, or one of its own.
void rebuildWordIndexes(db::Database& database, const IndexFillTicks& ticks = {});
// How far an upgrade's copy of the file as it was has come, in bytes.
using CopyTicks = std::function<void(qint64 done, qint64 total)>;
// While one lives, the fills of word indexes on this thread that were given no
// ticks of their own (an upgrade's, deep in its steps) tell it how far they
// are, and an upgrade's copy of its file (a few seconds for a large school)
// tells `copying`.
class IndexFillWatch {
public:
    explicit IndexFillWatch(IndexFillTicks ticks, CopyTicks copying = {});
    ~IndexFillWatch();
    IndexFillWatch(const IndexFillWatch&) = delete;
    IndexFillWatch& operator=(const IndexFillWatch&) = delete;
    // The one that lives on this thread, if any.
    static const IndexFillWatch* current();
    void copied(qint64 done, qint64 total) const {
        if (copying_)
            copying_(done, total);
    }

private:
    friend void rebuildWordIndexes(db::Database& database, const IndexFillTicks& ticks);
    IndexFillTicks ticks_;
    CopyTicks copying_;
    IndexFillWatch* outer_;
};
// What the look at every start finds of the word indexes, in milliseconds
// whatever the size: each index and its three triggers as the program makes
// them; each index of the format this SQLite writes, with as many rows as
// its table by its own count (it keeps one a row), and for each of its
// segments the first and last pages and an entry of its key index (where a
// search starts to read a segment); and each carrying the program's mark of
// the layout at which it was last known whole, which an outside tool's
// change of the layout (a trigger dropped while rows change, then put back)
// leaves behind, as does a search or a save that met the index damaged.
// Whole, a text holding U+0000 (which an outside tool wrote: the index does
// not see past it) is found through its own small index.
enum class WordIndexLook { Whole, HoldsNul, Damaged };
WordIndexLook lookAtWordIndexes(db::Database& database);
bool wordIndexesLookWhole(db::Database& database);
// Makes the word indexes good when lookAtWordIndexes() finds them otherwise
// (looked at again inside its transaction: another desk may have done it
// meanwhile): a text holding U+0000 is stored as every writer stores it
// (db::storedText), and damaged indexes are made afresh with their triggers
// and filled. Returns whether it changed anything.
bool repairWordIndexes(db::Database& database, const IndexFillTicks& ticks = {});
// Whether the word indexes look whole but for the program's mark (a school
// an earlier version saved, or a layout an outside tool changed): their
// triggers, format, rows, segments and key index as the look wants them.
bool wordIndexesShapedWholeButUnmarked(db::Database& database);
// Checks such indexes against their tables' rows (FTS5's own check, telling
// `ticks` how many are checked) and marks those that hold exactly what the rows give
// them, rather than making them afresh. Returns whether every one is marked.
bool markWordIndexesFoundWhole(db::Database& database, const IndexFillTicks& ticks = {});
// Whether no word index has ever carried the program's mark, neither whole
// nor damaged: a school the release before the mark saved, its indexes kept
// by the same triggers ever since.
bool wordIndexesNeverMarked(db::Database& database);
// Marks such indexes when they are shaped whole and a sample of each
// table's rows (its newest and some spread over its keys) is found in its
// index under its texts, telling `ticks` as each index is done; what only
// FTS5's own check sees is left to the check beside the work. Returns
// whether every one is marked.
bool markNeverMarkedWordIndexes(db::Database& database, const IndexFillTicks& ticks = {});
// Whether a search may read `table`'s word index: it carries the mark of
// the current layout and no search of this run met it damaged.
bool wordIndexTrusted(db::Database& database, const QString& table);
// Whether `e` is the word index failing (damaged, or of another format): a
// statement that reads it met FTS5's corruption or format errors, its tables
// gone, or SQLite's "malformed" in its pages.
bool isWordIndexDamage(const AppError& e);
// Whether a statement that failed with `e` may have failed inside a word
// index (its damage, or a constraint of its own tables that damage breaks):
// a save that fails so is tried again leaving the indexes out.
bool mayBeWordIndexFault(const AppError& e);
// A search or a save met a word index damaged: its mark goes, so that every
// desk's searches read the rows themselves and the next start makes it
// afresh, and this run's connections to the file keep off the indexes
// (db::Database::keepOffWordIndexes), its layout untouched. In the caller's
// transaction, where there is one; this run keeps off them even if that is
// rolled back.
void markWordIndexesDamaged(db::Database& database);
// A word index an outside tool dropped fails every save of its table before
// any of it runs: it is made again, empty and unmarked, so that the file's
// layout is the program's again (or, where its tables are in the way, its
// triggers go). For a save that met it missing.
void putBackMissingWordIndexes(db::Database& database);
// Whether a search or a save of this run met the word indexes of the file
// at `path` damaged, and no start has made them afresh since.
bool wordIndexesMetDamaged(const QString& path);
// The word indexes whose mark holds now, and the same marked again at the
// layout after a change the program makes to it (which leaves them whole).
QStringList wordIndexesMarkedWhole(db::Database& database);
void markWordIndexesWhole(db::Database& database, const QStringList& tables);
// Whether every word index holds exactly what its table's rows give it
// (FTS5's own check), and is shaped whole (wordIndexesShapedWhole).
bool wordIndexesMatchTheirRows(db::Database& database);
// Whether every word index on `connection` is of the format this SQLite
// writes and holds as many rows as its table, with each of its segments'
// first and last pages and an entry of its key index: what FTS5's own check
// does not look at.
bool wordIndexesShapedWhole(const QSqlDatabase& connection);
// The statement that fails unless `index` holds exactly what its table's rows give it.
QString wordIndexCheck(const WordIndex& index);

// The number kept in Book.AccessionValue beside an accession number: its
// numeric value as Val reads it (0 for Null or text without a number). Every
// statement that writes AccessionNo writes this beside it.
double accessionValue(const QVariant& accessionNo);

// Upgrade of a main database of the first version: Book gains AccessionValue,
// filled from AccessionNo, and the indexes on VAL(AccessionNo) give way to
// indexes on it, so that no index needs a function of the program. In one
// transaction (joining the caller's).
void upgradeToVersion2(db::Database& database);

// Creates every table and fixed row of `file` in an empty database, in one
// transaction, stamped with the current layout version.
void createSchema(db::Database& database, DbFile file);

// The layout version of the delivered files, kept in `PRAGMA user_version`.
// A file that holds 0 was made before versions were kept and is laid out as 1.
int currentVersion();
int storedVersion(db::Database& database);
// The room an upgrade of a file of `size` bytes needs on its disk: the copy
// (with `keepCopy`), the journal and the growth.
qint64 upgradeRoom(qint64 size, bool keepCopy);
// Where an upgrade keeps the file as it was: "<path>.v<version>.bak".
QString upgradeCopyName(const QString& path, int version);
// Removes the copies an upgrade of the file at `path` from `version` left
// unfinished: one kept before that upgrade was rolled back (the file is still
// at `version`, so the next attempt replaces it) and one a kill cut short while
// it was written. Only while no other desk can be upgrading that file: under
// its write transaction, or with the data folder held alone.
void removeUnfinishedCopies(const QString& path, int version);
// Brings a file of kind `file` to the current version in one transaction:
// first (with `keepCopy`) a copy of the file beside itself, then every step
// from its version on, then the current indexes. A file of a newer version
// than this program knows throws AppError (err::NewerDatabase), one stamped
// below 0 AppError (err::NotADatabase); either is left untouched.
// Returns the version the file had.
int upgradeSchema(db::Database& database, DbFile file, bool keepCopy = true);
// Puts an upgraded file back as it was before the upgrade from `version`,
// from the copy the upgrade kept (which then goes); throws AppError when it cannot.
void undoUpgrade(db::Database& database, int version);

// The two changes the null-repair screen may make to a main database: a copy
// of table Transaction named Transaction3, and two more columns of Bardana.
QStringList transaction3Statements();
QStringList bardanaTypeStatements();

// Whether `database` holds exactly the tables, indexes and definitions the
// program makes for `file` (with the password verifier where it has one, and
// for a main database with or without the null repair's changes) and nothing
// else: no extra table, index, view or trigger.
bool hasExactSchema(db::Database& database, DbFile file);
// Whether `database` holds, by the text of every table, index, view and
// trigger alone (nothing the file brings runs), exactly what the program made
// for `file` at one of the layout versions from `from` (0: version 1) to the
// current one: a file stamped `from` is laid out as that version or, stamped
// before its layout, as a later one. Only an index of that layout may be
// missing: files made before it gain it when they are opened.
bool hasLayoutOfVersions(db::Database& database, DbFile file, int from);
// Test seam: the layouts hasExactSchema() reads back from a scratch file in
// the working folder (once per run) are made again.
void forgetMadeLayoutsForTesting();
// `PRAGMA integrity_check` (or the quicker `quick_check`) finds nothing wrong.
bool isIntact(db::Database& database, bool quick = false);
// What the check of a file found: its pages and rows sound (`PRAGMA
// integrity_check`), and each word index holding what its table's rows give it.
struct FileCheck {
    bool intact = false;
    bool wordIndexesMatch = false;
};
// Checks the file `path` (its word indexes too with `wordIndexesToo`, once
// it is sound) on a connection of its own, on a worker thread, while this one
// calls `tick` about every 100 ms with how far the check is, counted from the
// pages it reads: SQLite checks a file's structure in one step that calls
// back nothing, and goes through the rows of a large file for a minute.
FileCheck checkFileTicking(const QString& path, bool wordIndexesToo,
                           const std::function<void(const db::CheckReads::Share&)>& tick);
// Test seam: that check takes `ms` longer, on its worker (0: as it is).
void setIntegrityCheckDelayForTesting(int ms);

// The original type of a column ("Text", "Memo", "Long", "Integer", "Double",
// "Date", "Currency", "Binary", ...): the null repair chooses what to write from it.
// Empty when the table or column is unknown.
QString partsType(const QString& table, const QString& column);
// The SQLite declaration of a main-database column ("TEXT COLLATE NOCASE",
// "INTEGER DEFAULT 0", ...); empty when the table or column is unknown.
QString sqlDeclaration(const QString& table, const QString& column);

// Whether `database` has every table of `file` with every column of it (more are fine).
bool hasSchema(db::Database& database, DbFile file);

// Columns of a table of the main database in definition order (empty when unknown).
QStringList tableColumns(const QString& table);

}
