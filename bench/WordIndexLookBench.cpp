// The look at every start at a school's word indexes
// (schema::lookAtWordIndexes: their layout text, format, the program's mark
// of the layout, each index's count of rows against its table's, its
// segments' first and last pages and key entries, and the rows holding
// U+0000 through their small indexes), on a connection just opened as a
// start opens it, beside a bare look that answers the same with SQLite's C
// API on a connection of its own. The median of 31 fresh connections, the
// file in the system's cache as at any start but a machine's first. Also
// (the "#" line) the one-time making of the small indexes of U+0000 that a
// school of an earlier version gets at its first open.
//
//   word_index_look_bench [copies ...]     (default 100000 200000)
#include "BenchSupport.h"
#include "SchoolData.h"

#include "core/Databases.h"
#include "platform/db/Schema.h"
#include "platform/system/ProgramFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Statement {
    sqlite3_stmt* s = nullptr;
    // A failed prepare leaves `s` null, so row() then returns false and every check built on it
    // fails.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    bool row() { return s && sqlite3_step(s) == SQLITE_ROW; }
};

// Reads one SQLite-style varint: each of the first eight bytes gives seven bits, high bit set
// meaning more follow, and a ninth byte gives all eight bits; the bytes 0x81 0x00 give 1, then (1
// << 7) | 0 = 128, and the pointer moves past both. It returns nullptr when `end` comes before a
// closing byte, and so also on an empty range.
const unsigned char* varint(const unsigned char* p, const unsigned char* end, unsigned long long& v) {
    v = 0;
    for (int i = 0; i < 9 && p < end; ++i) {
        const unsigned char b = *p++;
        if (i == 8)
            return v = (v << 8) | b, p;
        v = (v << 7) | (b & 0x7f);
        if (!(b & 0x80))
            return p;
    }
    return nullptr;
}

// What a plain program would do for the same answer.
bool bareLook(sqlite3* db, const std::vector<std::pair<std::string, std::string>>& layout) {
    {
        // Every table and trigger whose name and text both equal a pair in `layout` is counted, so
        // one missing or altered entry makes the count fall short.
        Statement q(db, "SELECT name, sql FROM sqlite_master WHERE type IN ('table', 'trigger')");
        size_t matched = 0;
        while (q.row()) {
            const char* name = reinterpret_cast<const char*>(sqlite3_column_text(q.s, 0));
            const char* sql = reinterpret_cast<const char*>(sqlite3_column_text(q.s, 1));
            for (const auto& [n, s] : layout)
                if (name && sql && n == name && s == sql)
                    ++matched;
        }
        if (matched != layout.size())
            return false;
    }
    // The file's schema_version must equal the mark each index keeps in its config table, so any
    // layout change made since the mark was written fails the look.
    long long cookie = 0;
    {
        Statement q(db, "PRAGMA schema_version");
        if (!q.row())
            return false;
        cookie = sqlite3_column_int64(q.s, 0);
    }
    for (const schema::WordIndex& index : schema::wordIndexes()) {
        const std::string name = index.name().toStdString(), table = index.table.toStdString();
        const std::string check = "SELECT (SELECT v FROM \"" + name + "_config\" WHERE k = 'version'), (SELECT v FROM \"" +
                                  name + "_config\" WHERE k = 'tomevale-whole-at'), (SELECT block FROM \"" + name +
                                  "_data\" WHERE id = 1), (SELECT block FROM \"" + name + "_data\" WHERE id = 10), " +
                                  "(SELECT count(*) FROM \"" + table + "\")";
        Statement q(db, check.c_str());
        // Column 0 is the config's version, column 1 the mark, columns 2 and 3 the blocks with ids
        // 1 and 10, and column 4 the table's count of rows.
        if (!q.row() || sqlite3_column_int(q.s, 0) != 4 || sqlite3_column_int64(q.s, 1) != cookie)
            return false;
        // With no block 1, `rows` stays 0, so the look then passes only for an empty table.
        const auto* totals = static_cast<const unsigned char*>(sqlite3_column_blob(q.s, 2));
        unsigned long long rows = 0;
        if (totals && !varint(totals, totals + sqlite3_column_bytes(q.s, 2), rows))
            return false;
        if (rows != static_cast<unsigned long long>(sqlite3_column_int64(q.s, 4)))
            return false;
        const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(q.s, 3));
        if (!p)
            return false;
        const unsigned char* end = p + sqlite3_column_bytes(q.s, 3);
        // The first four bytes of block 10 are passed over unread.
        p += 4;
        // When the next four bytes match this marker, each segment below carries five more
        // varints, which are read and dropped.
        const bool second = end - p >= 4 && std::memcmp(p, "\xff\x00\x00\x01", 4) == 0;
        if (second)
            p += 4;
        unsigned long long levels = 0, segments = 0, writes = 0;
        if (!(p = varint(p, end, levels)) || !(p = varint(p, end, segments)) || !(p = varint(p, end, writes)))
            return false;
        Statement page(db, ("SELECT EXISTS (SELECT 1 FROM \"" + name + "_data\" WHERE id = ?)").c_str());
        Statement entry(db, ("SELECT EXISTS (SELECT 1 FROM \"" + name + "_idx\" WHERE segid = ?)").c_str());
        const auto holds = [](Statement& s, long long key) {
            sqlite3_reset(s.s);
            sqlite3_bind_int64(s.s, 1, key);
            return s.row() && sqlite3_column_int(s.s, 0) == 1;
        };
        // Each level gives its merge value and its count of segments, and then every segment gives
        // its id and its first and last page.
        for (unsigned long long level = 0; level < levels; ++level) {
            unsigned long long merging = 0, count = 0;
            if (!(p = varint(p, end, merging)) || !(p = varint(p, end, count)))
                return false;
            for (unsigned long long i = 0; i < count; ++i) {
                unsigned long long id = 0, first = 0, last = 0, extra = 0;
                if (!(p = varint(p, end, id)) || !(p = varint(p, end, first)) || !(p = varint(p, end, last)))
                    return false;
                for (int e = 0; second && e < 5; ++e)
                    if (!(p = varint(p, end, extra)))
                        return false;
                // A segment whose last page is 0 is skipped, with nothing looked up for it.
                if (last == 0)
                    continue;
                // A page's key is the segment id shifted left by 37 plus the page number: segment
                // 3, page 1 gives 3 × 137438953472 + 1 = 412316860417. Both end pages must exist,
                // and so must an _idx entry for the segment.
                if (!holds(page, static_cast<long long>((id << 37) + first)) ||
                    !holds(page, static_cast<long long>((id << 37) + last)) || !holds(entry, static_cast<long long>(id)))
                    return false;
            }
        }
        QStringList any;
        for (const QString& c : index.columns)
            any << QStringLiteral("(typeof(\"%1\") = 'text' AND instr(\"%1\", char(0)) > 0)").arg(c);
        // INDEXED BY makes the statement fail to prepare when the small index is missing, and that
        // fails the look in the same way that a row holding U+0000 does.
        Statement nul(db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"%1\" INDEXED BY \"idx_%1_%2\" WHERE %3)")
                              .arg(index.table, index.key, any.join(QStringLiteral(" OR ")))
                              .toUtf8()
                              .constData());
        if (!nul.row() || sqlite3_column_int(nul.s, 0) != 0)
            return false;
    }
    return true;
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Each name is paired with the next statement in turn, so the statements are taken as each
    // index's own followed by its insert, delete and update triggers.
    std::vector<std::pair<std::string, std::string>> layout;
    {
        const QStringList statements = schema::wordIndexStatements();
        qsizetype i = 0;
        for (const schema::WordIndex& index : schema::wordIndexes()) {
            layout.push_back({index.name().toStdString(), statements[i++].toStdString()});
            for (const char* event : {"insert", "delete", "update"})
                layout.push_back({index.trigger(event).toStdString(), statements[i++].toStdString()});
        }
    }
    for (const int copies : bench::sizesFrom(argc, argv, {100000, 200000})) {
        QTemporaryDir folder;
        bench::school::makeSchool(folder.path(), bench::school::Shape::ofCopies(copies));
        const QString path = core::mainDb().path();
        core::ReleaseDatabases();
        std::vector<double> ours, bare, counts;
        bool oursWhole = true, bareWhole = true;
        // Every run gives each side a connection of its own: ours is closed through
        // closeAllConnections before the bare opens the file read-only.
        for (int run = 0; run < 31; ++run) {
            {
                const db::DatabasePtr database = db::Database::open(path, core::mainDatabasePassword());
                QElapsedTimer t;
                t.start();
                // Once a run finds the indexes damaged, the && skips the look in later runs, and
                // their times are still pushed.
                oursWhole = oursWhole && schema::wordIndexesLookWhole(*database);
                ours.push_back(double(t.nsecsElapsed()) / 1e6);
            }
            db::closeAllConnections();
            sqlite3* db = nullptr;
            sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            QElapsedTimer t;
            t.start();
            bareWhole = bareWhole && bareLook(db, layout);
            bare.push_back(double(t.nsecsElapsed()) / 1e6);
            sqlite3_close(db);
            // The share of the tables' counts of rows, on a connection of its own.
            sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            t.restart();
            for (const schema::WordIndex& index : schema::wordIndexes()) {
                Statement count(db, ("SELECT count(*) FROM \"" + index.table.toStdString() + "\"").c_str());
                count.row();
            }
            counts.push_back(double(t.nsecsElapsed()) / 1e6);
            sqlite3_close(db);
        }
        if (!oursWhole || !bareWhole)
            std::printf("# the look found the school's indexes damaged: ours %d, bare %d\n", !oursWhole, !bareWhole);
        bench::line(QStringLiteral("word-index-look-%1").arg(copies).toUtf8().constData(), bench::median(ours),
                    bench::median(bare), "ms", 3);
        std::printf("# %d copies: the three tables' counts of rows alone %.3f ms\n", copies, bench::median(counts));
        // An earlier version's school gets the small indexes of U+0000 at its first open.
        {
            // Dropping the three small indexes leaves the file as an earlier version's would be in
            // this respect, so that ensureIndexes has them to make again, timed on its own.
            const db::DatabasePtr database = db::Database::open(path, core::mainDatabasePassword());
            QElapsedTimer t;
            t.start();
            for (const schema::WordIndex& index : schema::wordIndexes())
                database->execute(QStringLiteral("DROP INDEX \"idx_%1_%2\"").arg(index.table, index.key));
            const double dropped = double(t.nsecsElapsed()) / 1e6;
            t.restart();
            schema::ensureIndexes(*database, schema::DbFile::Main);
            std::printf("# %d copies: the three small indexes of U+0000 made at a first open in %.1f ms (dropped in %.1f ms)\n",
                        copies, double(t.nsecsElapsed()) / 1e6, dropped);
        }
        // The connection opened above has to be closed before the QTemporaryDir removes the folder
        // at the end of this size.
        db::closeAllConnections();
    }
    return 0;
}
