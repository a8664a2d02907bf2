#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlFunctions.h"
#include "platform/db/WordIndexBatch.h"
#include "platform/db/WordSearch.h"
#include "platform/system/AppError.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>

namespace {

class WordIndexBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = db::Database::create(dir.filePath("w.mdb"));
        schema::createSchema(*db, schema::DbFile::Main);
        db::Transaction tx(*db);
        for (int i = 1; i <= 40; ++i)
            db->execute("INSERT INTO Card (CardID, CardNo, Name, GroupName, RollNo, OT11) VALUES (?, ?, ?, 'Class 7', ?, ?)",
                        {i, i, QStringLiteral("Pupil %1 Kumar").arg(i), QString::number(i), i % 2 ? QVariant("Ramesh") : QVariant()});
        tx.commit();
        triggers = schemaOf("trigger");
    }

    // The schema's entries of a kind, name and text, as another desk reads them.
    QStringList schemaOf(const char* type) {
        QStringList out;
        QSqlQuery q = db->query("SELECT name || ': ' || sql FROM sqlite_master WHERE type = ? ORDER BY name", {type});
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // The index holds exactly what the cards give it.
    bool exact() { return schema::wordIndexesMatchTheirRows(*db); }
    // The cards the word index names for `word` in their names.
    std::vector<qint64> named(const QString& word) {
        std::vector<qint64> keys;
        const auto holding = db::WordSearch::holding("Card", "CardID", {{"Name", "*" + word}});
        EXPECT_TRUE(holding);
        QSqlQuery q = db->query("SELECT rowid FROM words_Card WHERE words_Card MATCH ? ORDER BY rowid", holding->params);
        while (q.next())
            keys.push_back(q.value(0).toLongLong());
        return keys;
    }

    // The indexes another desk trusts in the file as it is: a copy is a file
    // this run never met.
    QStringList trustedElsewhere() {
        const QString copy = dir.filePath("elsewhere.mdb");
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(dir.filePath("w.mdb"), copy));
        return schema::wordIndexesMarkedWhole(*db::Database::open(copy));
    }

    QTemporaryDir dir;
    db::DatabasePtr db;
    QStringList triggers;
};

}

// A batch that finds its index damaged as it gives it the rows (an outside
// tool cut the index's pages) saves the rows all the same: the index is left
// out, marked in the file so that no desk reads it and the next start makes
// it afresh.
TEST_F(WordIndexBatchTest, ABatchIntoADamagedIndexSavesItsRowsWithoutIt) {
    ASSERT_TRUE(trustedElsewhere().contains("Card"));
    {
        db::Transaction tx(*db);
        schema::WordIndexBatch batch(*db, "Card");
        db->execute("DELETE FROM words_Card_data WHERE id = 1 OR id >= 10");   // its counts and its pages
        db->execute("UPDATE Card SET Name = 'Renamed Quokka' WHERE CardID = 3");
        db->execute("INSERT INTO Card (CardID, CardNo, Name) VALUES (99, 99, 'Newcomer Quokka')");
        EXPECT_NO_THROW(batch.write());
        tx.commit();
    }
    EXPECT_EQ(db->scalar("SELECT group_concat(CardID) FROM (SELECT CardID FROM Card WHERE Name LIKE '*Quokka' ORDER BY CardID)")
                  .toString(),
              "3,99");
    EXPECT_FALSE(schema::wordIndexesLookWhole(*db));
    EXPECT_EQ(trustedElsewhere(), QStringList{});
    EXPECT_TRUE(schema::repairWordIndexes(*db));
    EXPECT_EQ(named("quokka"), (std::vector<qint64>{3, 99}));
}

// A search that meets the word index damaged marks it so in the file:
// another desk then reads the rows themselves, and the next start makes it
// afresh.
TEST_F(WordIndexBatchTest, ASearchThatMeetsTheIndexDamagedMarksItForEveryDesk) {
    ASSERT_TRUE(trustedElsewhere().contains("Card"));
    db->execute("DELETE FROM words_Card_data WHERE id > 10");   // its pages
    EXPECT_FALSE(db::WordSearch::holdingFew(*db, "Card", "CardID", {{"Name", "*kumar"}}, 0.5).has_value());
    EXPECT_FALSE(schema::wordIndexTrusted(*db, "Card"));
    EXPECT_FALSE(trustedElsewhere().contains("Card"));
}

// Rows added, changed, given another key, removed and added again within a
// batch are given to the index as one set at its end: the index then holds
// exactly what the rows give it, and the file has its triggers again, as
// they were, for every later save.
TEST_F(WordIndexBatchTest, TheIndexHoldsEveryRowSavedInABatchAndTheTriggersAreBack) {
    {
        db::Transaction tx(*db);
        schema::WordIndexBatch batch(*db, "Card");
        EXPECT_EQ(schemaOf("trigger").filter("Card_words").size(), 0) << "the index's own triggers wait";
        for (int i = 41; i <= 60; ++i)
            db->execute("INSERT INTO Card (CardID, CardNo, Name, GroupName) VALUES (?, ?, ?, 'Class 8')",
                        {i, i, QStringLiteral("Newcomer %1 Quokka").arg(i)});
        db->execute("UPDATE Card SET Name = 'Renamed Quokka' WHERE CardID = 3");    // held before
        db->execute("UPDATE Card SET Name = 'Twice Quokka' WHERE CardID = 3");      // changed again
        db->execute("UPDATE Card SET Name = 'Later Quokka' WHERE CardID = 45");     // added in the batch
        db->execute("UPDATE Card SET Contact1 = '0098' WHERE CardID = 5");          // a column not indexed
        db->execute("UPDATE Card SET CardID = 400 WHERE CardID = 7");               // another key
        db->execute("DELETE FROM Card WHERE CardID IN (9, 50)");                    // held, and added in the batch
        db->execute("DELETE FROM Card WHERE CardID = 11");
        db->execute("INSERT INTO Card (CardID, CardNo, Name) VALUES (11, 11, 'Back Quokka')");   // its key again
        db->execute("UPDATE Card SET OT11 = NULL WHERE CardID = 13");               // a value gone
        batch.write();
        tx.commit();
    }
    EXPECT_TRUE(exact());
    EXPECT_EQ(schemaOf("trigger"), triggers);
    std::vector<qint64> quokkas{3, 11};
    for (int i = 41; i <= 60; ++i)
        if (i != 50)
            quokkas.push_back(i);
    EXPECT_EQ(named("quokka"), quokkas);
    EXPECT_EQ(named("pupil 7 "), std::vector<qint64>{400});
    EXPECT_EQ(named("pupil 9 "), std::vector<qint64>{});
    EXPECT_EQ(db->scalar("SELECT count(*) FROM sqlite_temp_master").toInt(), 0) << "nothing of the batch is left";
    // The file's own triggers keep the index again.
    db->execute("INSERT INTO Card (CardID, CardNo, Name) VALUES (70, 70, 'Quokka After')");
    db->execute("UPDATE Card SET Name = 'Pupil 3' WHERE CardID = 3");
    EXPECT_TRUE(exact());
    EXPECT_EQ(named("quokka").back(), 70);
    EXPECT_EQ(named("quokka").front(), 11);
}

// A statement that fails part-way or a change undone within the transaction
// leaves the index what the rows give it: what the batch noted of it says
// only that a row may have changed. So does a row replaced under its key, an
// update that changes nothing the index holds, and two tables' batches open
// at once, each noting its own table.
TEST_F(WordIndexBatchTest, ChangesUndoneReplacedOrLeftAsTheyWereKeepTheIndexExact) {
    db->execute("UPDATE Card SET OT11 = CASE CardID WHEN 2 THEN 42 WHEN 4 THEN 2.5 "
                "ELSE 'Quo' || char(0) || 'kka' END WHERE CardID IN (2, 4, 6)");
    {
        db::Transaction tx(*db);
        schema::WordIndexBatch cards(*db, "Card");
        schema::WordIndexBatch books(*db, "Book");
        // The third row's key is taken: the first two are undone with the statement.
        EXPECT_THROW(db->execute("INSERT INTO Card (CardID, CardNo, Name) VALUES (41, 41, 'Lost Quokka'), "
                                 "(42, 42, 'Lost Quokka'), (12, 12, 'Lost Quokka')"),
                     AppError);
        db->execute("SAVEPOINT undone");
        db->execute("UPDATE Card SET Name = 'Undone Quokka', OT11 = 7 WHERE CardID IN (2, 4, 6, 8)");
        db->execute("ROLLBACK TO undone");
        db->execute("RELEASE undone");
        db->execute("UPDATE Card SET Name = 'Moved Quokka' WHERE CardID = 8");
        db->execute("INSERT OR REPLACE INTO Card (CardID, CardNo, Name) VALUES (8, 8, 'Replaced Quokka')");
        db->execute("INSERT OR REPLACE INTO Card (CardID, CardNo, Name, OT11) VALUES (2, 2, 'Pupil 2 Kumar', 43)");
        db->execute("UPDATE Card SET Name = Name, GroupName = GroupName, Contact1 = 'same words'");
        db->execute("INSERT INTO Book (BookID, AccessionNo, Title) VALUES (1, 'A1', 'Quokka Tales'), (2, 'A2', 'Kumar')");
        db->execute("UPDATE Book SET Title = 'Quokka Tales Again' WHERE BookID = 1");
        cards.write();
        books.write();
        tx.commit();
    }
    EXPECT_TRUE(exact());
    EXPECT_EQ(named("quokka"), std::vector<qint64>{8});
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Card").toInt(), 40);
    EXPECT_EQ(schemaOf("trigger"), triggers);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM sqlite_temp_master").toInt(), 0);
    // The connection notes nothing once the batches are done: the file's
    // triggers keep the index again.
    db->execute("UPDATE Card SET Name = 'Quokka After' WHERE CardID = 6");
    db->execute("UPDATE Book SET Title = 'Kumar Again' WHERE BookID = 2");
    EXPECT_TRUE(exact());
    EXPECT_EQ(named("quokka"), (std::vector<qint64>{6, 8}));
}

// Another desk never sees the file without its triggers: while the batch is
// open it reads what was last committed. A batch whose save fails leaves the
// index, the triggers and the rows as they were.
TEST_F(WordIndexBatchTest, AnotherDeskSeesTheTriggersAndAFailedSaveChangesNothing) {
    sqlite3* desk = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(db->path()).constData(), &desk, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const auto deskTriggers = [&] {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(desk, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'trg_Card_words_%'",
                           -1, &s, nullptr);
        const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
        sqlite3_finalize(s);
        return n;
    };
    try {
        db::Transaction tx(*db);
        schema::WordIndexBatch batch(*db, "Card");
        db->execute("INSERT INTO Card (CardID, CardNo, Name) VALUES (41, 41, 'Quokka')");
        db->execute("UPDATE Card SET Name = 'Quokka Two' WHERE CardID = 2");
        EXPECT_EQ(deskTriggers(), 3);
        throw std::runtime_error("the import stops at a bad row");
    } catch (const std::runtime_error&) {
    }
    sqlite3_close(desk);
    EXPECT_EQ(schemaOf("trigger"), triggers);
    EXPECT_TRUE(exact());
    EXPECT_EQ(named("quokka"), std::vector<qint64>{});
    EXPECT_EQ(db->scalar("SELECT count(*) FROM sqlite_temp_master").toInt(), 0);
    db->execute("INSERT INTO Card (CardID, CardNo, Name) VALUES (41, 41, 'Quokka')");
    EXPECT_EQ(named("quokka"), std::vector<qint64>{41});
}

// A file without the word index (an earlier layout, or one a tool left
// without it) or a table that has none is saved as it is.
TEST_F(WordIndexBatchTest, AFileOrTableWithoutAnIndexIsSavedAsItIs) {
    for (const QString& sql : schema::wordIndexDrops())
        db->execute(sql);
    {
        db::Transaction tx(*db);
        schema::WordIndexBatch cards(*db, "Card");
        schema::WordIndexBatch groups(*db, "Group1");
        db->execute("INSERT INTO Card (CardID, CardNo, Name) VALUES (41, 41, 'Quokka')");
        cards.write();
        groups.write();
        tx.commit();
    }
    EXPECT_EQ(schemaOf("trigger").filter("words").size(), 0);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM sqlite_temp_master").toInt(), 0);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Card").toInt(), 41);
}
