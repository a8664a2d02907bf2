#include "circulation/CirculationSearch.h"
#include "core/Databases.h"
#include "core/Startup.h"
#include "support/Splash.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/WordIndexCheck.h"
#include "registers/RegisterQuery.h"
#include "support/ProgramFolderFixture.h"
#include "support/WorkWatch.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

class WordIndexDamage : public ProgramFolderTest {
protected:
    QString school() const { return file("Vexmoor12.mdb"); }
};

// What an outside tool does to the school's file: SQLite's own connection,
// none of the program's functions, marks or repairs.
void outsideTool(const QString& path, const QStringList& statements) {
    const QString name = QStringLiteral("outside-tool");
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        c.setDatabaseName(path);
        ASSERT_TRUE(c.open());
        QSqlQuery q(c);
        for (const QString& sql : statements)
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        q.finish();
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// A school of varied titles, with a word a few copies, cards and issues hold.
void holdSchool() {
    core::ExecuteSQL(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "INSERT INTO Book (BookID, SessionID, AccessionNo, Title, Author) SELECT i, 0, 'A-' || i, "
        "CASE WHEN i % 500 = 0 THEN 'Okapi notes ' WHEN i % 37 = 0 THEN 'The zebrafish atlas ' WHEN i % 5 = 0 THEN 'History of the Deccan ' "
        "WHEN i % 5 = 1 THEN 'Monsoon Garden ' WHEN i % 5 = 2 THEN 'Birds of the river ' ELSE 'Quokka tales ' END "
        "|| (i * 7919 % 100003), CASE i % 3 WHEN 0 THEN 'R. Shah' WHEN 1 THEN 'Mehta' ELSE 'Irani' END FROM n");
    core::ExecuteSQL("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
                     "INSERT INTO Card (CardID, SessionID, Name, GroupName, OT11, RollNo, OT13) SELECT i, 0, CASE WHEN "
                     "i % 29 = 0 THEN 'Qzxwend Rao ' ELSE 'Reader ' END || (i * 31 % 9973), 'VII A', 'Father', 'R-' || i, "
                     "'Pune' FROM n");
    core::ExecuteSQL("INSERT INTO Voucher (VoucherID, SessionID, TransactionType, Date, Name, Title) "
                     "SELECT CardID, 0, 'Issue', '2026-03-01', Name, RollNo FROM Card");
}

// A disk fault: the page of `table`'s root zeroed, behind SQLite's back; the
// header's change counter moved on, as any writer does, so that a running
// desk reads the pages again.
void zeroRootPage(const QString& path, const QString& table) {
    qint64 root = 0, pageSize = 0, version = 0;
    const QString name = QStringLiteral("outside-reader");
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        c.setDatabaseName(path);
        ASSERT_TRUE(c.open());
        QSqlQuery q(c);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT (SELECT rootpage FROM sqlite_master WHERE name = '%1'), "
                                          "(SELECT page_size FROM pragma_page_size), (SELECT user_version FROM pragma_user_version)")
                               .arg(table)) &&
                    q.next());
        root = q.value(0).toLongLong();
        pageSize = q.value(1).toLongLong();
        version = q.value(2).toLongLong();
        q.finish();
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    QFile file(path);
    ASSERT_TRUE(root > 1 && file.open(QIODevice::ReadWrite));
    file.seek((root - 1) * pageSize);
    file.write(QByteArray(int(pageSize), '\0'));
    file.close();
    outsideTool(path, {QStringLiteral("PRAGMA user_version = %1").arg(version)});
}

QList<qint64> sorted(QList<qint64> keys) {
    std::sort(keys.begin(), keys.end());
    return keys;
}

QList<qint64> finderKeys(const circulation::FinderQuery& query, const QList<ui::ListColumn>& columns) {
    ui::QueryListModel hits;
    hits.setColumns(columns);
    circulation::runFinder(hits, core::mainDb(), query);
    hits.fetchAll();
    QList<qint64> keys;
    for (int r = 0; r < hits.rowCount(); ++r)
        keys << hits.keyAt(r);
    return sorted(keys);
}

QList<qint64> bookFinderKeys(const QString& typed) {
    return finderKeys(circulation::bookFinder(core::mainDb(), 0, "AccessionNo", "", "Title", typed),
                      circulation::bookFinderColumns());
}

// A search through the program's own finders and register, and what the Like
// finds by reading every row, for a plain word anywhere.
struct Search {
    const char* what;
    std::function<QList<qint64>(const QString&)> program;
    const char* table;
    const char* key;
    const char* column;
    QString typed;
};

const Search Searches[] = {
    {"book finder", bookFinderKeys, "Book", "BookID", "Title", "*history"},
    {"book finder", bookFinderKeys, "Book", "BookID", "Title", "*zebrafish"},
    // A word a few copies hold: the list reads just the copies the index names.
    {"book finder", bookFinderKeys, "Book", "BookID", "Title", "*okapi"},
    {"member finder",
     [](const QString& typed) {
         return finderKeys(circulation::memberFinder({typed}, &core::mainDb()), circulation::memberFinderColumns());
     },
     "Card", "CardID", "Name", "*qzxwend"},
    {"issue register",
     [](const QString& typed) {
         registers::RegisterRequest r;
         r.from = QDate(2026, 1, 1);
         r.to = QDate(2026, 12, 31);
         r.first = {"Name", typed};
         const ui::ListStatement st = registers::registerStatement(r, &core::mainDb());
         QSqlQuery q = core::mainDb().query(st.select, st.params);
         QList<qint64> keys;
         while (q.next())
             keys << q.value(0).toLongLong();
         return sorted(keys);
     },
     "Voucher", "VoucherID", "Name", "*qzxwend"},
};

QList<qint64> likeFinds(const Search& s) {
    QSqlQuery q = core::mainDb().query(QStringLiteral("SELECT %1 FROM %2 WHERE typeof(%3) = 'text' AND instr(lower(CAST(%3 AS BLOB)), ?) > 0")
                                           .arg(s.key, s.table, s.column),
                                       {s.typed.mid(1).toUtf8()});
    QList<qint64> keys;
    while (q.next())
        keys << q.value(0).toLongLong();
    return sorted(keys);
}

void expectListsAsTheLike(const char* when) {
    for (const Search& s : Searches) {
        SCOPED_TRACE(std::string(when) + ": " + s.what + " " + s.typed.toStdString());
        const QList<qint64> like = likeFinds(s);
        EXPECT_FALSE(like.isEmpty());
        EXPECT_EQ(s.program(s.typed), like);
    }
}

}

// Each damage an outside tool or a disk fault does to a word index leads,
// by the second start at the latest, to lists equal to what the Like finds
// reading every row, with no box, the saves going through meanwhile; the
// second start finds the index whole and exact.
TEST_F(WordIndexDamage, EachDamageIsFoundAndMadeAfreshByTheSecondStart) {
    core::setMainWindowFactory([] { return new QMainWindow; });
    holdSchool();
    core::ReleaseDatabases();
    QString bookColumns, deleteBooks, deleteCards;
    for (const schema::WordIndex& index : schema::wordIndexes()) {
        const QString columns = index.columns.join(", ");
        const QString del = QStringLiteral("INSERT INTO words_%1(words_%1, rowid, %2) SELECT 'delete', %3, %2 FROM %1 "
                                           "WHERE %3 IN (SELECT %3 FROM %1 WHERE %4 ORDER BY %3 LIMIT %5)")
                                .arg(index.table, columns, index.key);
        if (index.table == "Book") {
            bookColumns = columns;
            deleteBooks = del.arg("instr(Title, 'History') > 0 OR instr(Title, 'zebrafish') > 0").arg(62);
        } else if (index.table == "Card") {
            deleteCards = del.arg("instr(Name, 'Qzxwend') > 0").arg(3);
        }
    }
    QString updateTrigger;
    for (const QString& sql : schema::wordIndexTriggers(schema::wordIndexes().first()))
        if (sql.contains("_words_update"))
            updateTrigger = sql;
    struct Case {
        const char* name;
        QStringList damage;
        bool whileRunning = false;   // done while the program runs, not between starts
        std::function<void(const QString&)> onDisk = {};
    };
    const auto rootZeroed = [](const QString& path) { zeroRootPage(path, "words_Book_idx"); };
    const QString structureHalved = "UPDATE words_Book_data SET block = substr(block, 1, length(block) / 2) WHERE id = 10";
    const Case cases[] = {
        {"leaf rows of the book index deleted", {"DELETE FROM words_Book_data WHERE id > 10"}},
        {"its first three leaf rows deleted",
         {"DELETE FROM words_Book_data WHERE id IN (SELECT id FROM words_Book_data WHERE id > 10 ORDER BY id LIMIT 3)"}},
        // First and last pages kept: only a search that reads the others meets the damage.
        {"the pages between each segment's first and last lost",
         {"DELETE FROM words_Book_data WHERE id > 10 AND (id & 2147483647) > 1 AND id < (SELECT max(d.id) FROM "
          "words_Book_data AS d WHERE d.id >> 37 = words_Book_data.id >> 37)"}},
        {"the book index's format version changed", {"UPDATE words_Book_config SET v = 99 WHERE k = 'version'"}},
        {"the book index's format version changed while the program runs",
         {"UPDATE words_Book_config SET v = 99 WHERE k = 'version'"}, true},
        {"rows deleted from the index", {deleteBooks, deleteCards}},
        {"titles edited while a trigger was dropped, then the trigger put back",
         {"DROP TRIGGER trg_Book_words_update",
          "UPDATE Book SET Title = 'Zebrafish and history ' || BookID WHERE BookID % 46 = 1", updateTrigger}},
        {"the vouchers' key index emptied", {"DELETE FROM words_Voucher_idx"}},
        {"the book index emptied in a school holding a NUL, invalid UTF-8 and a BLOB",
         {"UPDATE Book SET Title = 'The zebrafish ' || char(0) || ' of history' WHERE BookID = 3",
          "UPDATE Book SET Author = CAST(x'48697374ff6f7279' AS TEXT) WHERE BookID = 4",
          "UPDATE Book SET Subject = x'00ff7a6562726166697368' WHERE BookID = 6",
          "INSERT INTO words_Book(words_Book) VALUES ('delete-all')"}},
        {"a NUL written into a value", {"UPDATE Book SET Title = 'Atlas ' || char(0) || ' okapi history' WHERE BookID = 8"}},
        // SQLite's "malformed" in the index's own pages, and FTS5 unable to open it.
        {"the root page of the book index's key index zeroed", {}, false, rootZeroed},
        {"the root page of the book index's key index zeroed while the program runs", {}, true, rootZeroed},
        {"the book index's structure record cut in half", {structureHalved}},
        {"the book index's structure record cut in half while the program runs", {structureHalved}, true},
    };
    const auto start = [&](const char* which) {
        SCOPED_TRACE(which);
        WorkWatch watch(120);
        EXPECT_TRUE(core::Main());
        EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
        responder->clear();
        deleteSplashes();
        return watch.titles;
    };
    int saved = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto damage = [&] {
            outsideTool(school(), c.damage);
            if (c.onDisk)
                c.onDisk(school());
        };
        if (!c.whileRunning)
            damage();
        start("the first start");
        if (c.whileRunning)
            damage();
        // Saves go through whatever the index's state: a title, a card's
        // name, and two titles in one transaction, which a fault FTS5 meets
        // in the middle of a write takes back whole.
        saved += 7;
        EXPECT_NO_THROW(core::ExecuteSQL("UPDATE Book SET Title = 'An okapi history' WHERE BookID = ?", {saved}));
        EXPECT_NO_THROW(core::ExecuteSQL("UPDATE Card SET Name = 'Qzxwend Iyer' WHERE CardID = ?", {saved}));
        EXPECT_NO_THROW(core::ExecuteSQL("UPDATE Voucher SET Name = 'Qzxwend Iyer' WHERE VoucherID = ?", {saved}));
        EXPECT_NO_THROW({
            db::Transaction tx(core::mainDb());
            core::ExecuteSQL("UPDATE Book SET Author = 'Okapi Rao' WHERE BookID = ?", {saved + 1});
            core::ExecuteSQL("UPDATE Book SET Title = 'Zebrafish history ' || BookID WHERE BookID = ?", {saved + 2});
            tx.commit();
        });
        EXPECT_EQ(core::mainDb().scalar("SELECT Author FROM Book WHERE BookID = ?", {saved + 1}).toString(), "Okapi Rao");
        EXPECT_EQ(core::mainDb().scalar("SELECT Title FROM Book WHERE BookID = ?", {saved + 2}).toString(),
                  QStringLiteral("Zebrafish history %1").arg(saved + 2));
        expectListsAsTheLike("after a save");
        EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
        // Damage met while running leaves the file's layout the program's:
        // a backup written now restores.
        EXPECT_TRUE(schema::hasExactSchema(core::mainDb(), schema::DbFile::Main));
        core::ReleaseDatabases();
        start("the second start");
        EXPECT_TRUE(schema::wordIndexesLookWhole(core::mainDb()));
        EXPECT_TRUE(schema::wordIndexesMatchTheirRows(core::mainDb()));
        EXPECT_TRUE(schema::isIntact(core::mainDb()));
        expectListsAsTheLike("after the second start");
        // Whole again, the next start reads nothing more and shows no window.
        core::ReleaseDatabases();
        EXPECT_TRUE(start("a third start").isEmpty());
        core::ReleaseDatabases();
    }
    core::setMainWindowFactory({});
}

// Damage the look at the start cannot see (a row taken out of the index and
// put back with other text, the mark still holding) is found by FTS5's own
// check, which runs beside the person's work after the start: the index is
// marked, the lists read the rows, and the next start makes it afresh.
TEST_F(WordIndexDamage, TheCheckBesideTheWorkFindsWhatTheLookCannot) {
    core::setMainWindowFactory([] { return new QMainWindow; });
    holdSchool();
    core::ReleaseDatabases();
    schema::forgetWordIndexChecksForTesting();
    outsideTool(school(), {"INSERT INTO words_Book(words_Book, rowid, AccessionNo, Title, Author) "
                           "SELECT 'delete', BookID, AccessionNo, Title, Author FROM Book WHERE BookID = 5",
                           "INSERT INTO words_Book(rowid, Title) VALUES (5, 'Nothing of note')"});
    {
        // The start's look finds nothing to mend. The check may already have
        // told what it found while the start ran its events, so the look is
        // not asked again here.
        WorkWatch watch(120);
        EXPECT_TRUE(core::Main());
        EXPECT_TRUE(watch.titles.isEmpty()) << watch.titles.join("|").toStdString();
    }
    schema::waitForWordIndexChecksForTesting();
    EXPECT_FALSE(schema::wordIndexesLookWhole(core::mainDb()));
    expectListsAsTheLike("after the check");
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    core::ReleaseDatabases();
    schema::forgetWordIndexChecksForTesting();
    EXPECT_TRUE(core::Main());
    EXPECT_TRUE(schema::wordIndexesMatchTheirRows(core::mainDb()));
    schema::waitForWordIndexChecksForTesting();
    EXPECT_TRUE(schema::wordIndexesLookWhole(core::mainDb()));
    expectListsAsTheLike("after the next start");
    deleteSplashes();
    core::ReleaseDatabases();
    core::setMainWindowFactory({});
}

// A school the system lets this desk only read, its search index damaged, is
// opened for reading, said once a run; its lists read the rows themselves.
TEST_F(WordIndexDamage, AReadOnlySchoolIsOpenedForReadingAndSaidOnce) {
    core::setMainWindowFactory([] { return new QMainWindow; });
    holdSchool();
    core::ReleaseDatabases();
    outsideTool(school(), {"DELETE FROM words_Book_data WHERE id > 10"});
    db::openReadOnlyForTesting(school());
    for (const int start : {1, 2}) {
        SCOPED_TRACE(start);
        responder->clear();
        EXPECT_TRUE(core::Main());
        ASSERT_EQ(responder->boxes.size(), start == 1 ? 1 : 0) << responder->texts().join("|").toStdString();
        if (start == 1) {
            EXPECT_EQ(responder->last().title, "Opened for reading");
            EXPECT_TRUE(responder->last().text.contains("so it is opened for reading")) << responder->last().text.toStdString();
        }
        EXPECT_TRUE(core::mainDb().isReadOnly());
        expectListsAsTheLike("read-only");
        EXPECT_TRUE(responder->boxes.size() <= 1);
        deleteSplashes();
        core::ReleaseDatabases();
    }
    db::openReadOnlyForTesting({});
    core::setMainWindowFactory({});
}
