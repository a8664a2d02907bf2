#include "platform/db/Database.h"
#include "platform/db/PrefixCondition.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A look-up by typed start finds exactly the values that begin with the typed
// text, every character of it taken as itself (quotes, the old wildcards,
// brackets), letter case aside; Null never, an empty text every other value.
// The same with the range, through the index or not, and without it.
TEST(PrefixConditionTest, FindsTheValuesThatBeginWithTheTypedText) {
    QTemporaryDir dir;
    auto db = db::Database::create(dir.filePath("p.mdb"));
    db->execute("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE, Phone TEXT)");
    db->execute("CREATE INDEX TName ON T (Name)");
    const QVariantList values = {"O'Brien", "o'brien jr", "OBrien", "ob", "Obelix", "", QVariant(), "100% Pure",
                                 "100 Pure", "a_b", "a*b", "ab", "a?c", "Ärger", "ärger", "Zeta", "zeta",
                                 QString::fromUcs4(U"z\U0010FFFF"), "[x]", "x", "Abc#1", "abc9", "D'Souza",
                                 "Dsouza", "My [Abridged] Reader", "*rien", "~tilde"};
    int id = 0;
    for (const QVariant& v : values)
        db->execute("INSERT INTO T VALUES (?, ?, ?)", {++id, v, v});

    auto ids = [&](const QString& where, const QVariantList& params) {
        QList<qint64> found;
        QSqlQuery q = db->query("SELECT ID FROM T WHERE " + where + " ORDER BY ID", params);
        while (q.next())
            found << q.value(0).toLongLong();
        return found;
    };
    const QStringList typed = {"O'", "o'B", "ob", "OB*", "*rien", "100%", "a_", "a*", "a?", "[x", "[", "Ä", "ä",
                               "Z", "z", "Abc#", "abc", "", " ", "x", "D'S", "My [Ab", "~"};
    for (const QString& text : typed) {
        QList<qint64> want;
        for (int i = 0; i < values.size(); ++i)
            if (!values[i].isNull() && values[i].toString().startsWith(text, Qt::CaseInsensitive))
                want << i + 1;
        for (const char* column : {"Name", "Phone"}) {
            const bool caseBlind = QLatin1String(column) == QLatin1String("Name");
            const db::PrefixCondition c = db::prefixCondition(column, text, caseBlind);
            EXPECT_EQ(ids(c.sql, c.params), want) << column << " typed '" << text.toStdString() << "'";
            EXPECT_EQ(ids(c.filterSql, c.params), want) << column << " typed '" << text.toStdString() << "', no index";
        }
    }
    EXPECT_TRUE(db::prefixCondition("Name", "O'B").ranged);
    EXPECT_TRUE(db::prefixCondition("Name", "*rien").ranged) << "a typed star is a plain character";
    EXPECT_FALSE(db::prefixCondition("Name", "Ärger").ranged);
    EXPECT_FALSE(db::prefixCondition("Phone", "12", false).ranged);
    EXPECT_FALSE(db::prefixCondition("Name", "ob").sql.contains("LIKE")) << "the range decides alone";
}

// A list walks its order's index for a start that many rows have, and reads a
// rare start's range whole.
TEST(PrefixConditionTest, OnlyARareStartIsReadWholeAndSorted) {
    QTemporaryDir dir;
    auto db = db::Database::create(dir.filePath("p.mdb"));
    db->execute("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE)");
    db->execute("CREATE INDEX TName ON T (Name)");
    db::Transaction tx(*db);
    for (int i = 1; i <= 10000; ++i)
        db->execute("INSERT INTO T VALUES (?, ?)", {i, (i % 10 == 0 ? "Rare " : "The ") + QString::number(i)});
    tx.commit();
    EXPECT_FALSE(db::fewEnoughToSort(*db, "T", db::prefixCondition("Name", "th"), 192));
    EXPECT_TRUE(db::fewEnoughToSort(*db, "T", db::prefixCondition("Name", "rare 1"), 192));
    EXPECT_FALSE(db::fewEnoughToSort(*db, "T", db::prefixCondition("Name", ""), 192)) << "no range, nothing to count";
}

}
