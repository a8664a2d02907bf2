#include "platform/db/Database.h"
#include "platform/db/PrefixCondition.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every look-up by typed start must find exactly the rows the plain pattern
// finds, range or not: quotes, wildcards, case, Nulls, empty texts and
// characters beyond ASCII.
TEST(PrefixConditionTest, FindsTheSameRowsAsThePlainPattern) {
    QTemporaryDir dir;
    auto db = db::Database::create(dir.filePath("p.mdb"));
    db->execute("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE, Phone TEXT)");
    db->execute("CREATE INDEX TName ON T (Name)");
    const QVariantList values = {"O'Brien", "o'brien jr", "OBrien", "ob", "Obelix", "", QVariant(), "100% Pure",
                                 "100 Pure", "a_b", "a*b", "ab", "Ärger", "ärger", "Zeta", "zeta",
                                 QString::fromUcs4(U"z\U0010FFFF"), "[x]", "x", "Abc#1", "abc9"};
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
    const QStringList typed = {"O'", "o'B", "ob", "OB*", "*rien", "100%", "a_", "a*", "a?", "[x", "Ä", "ä", "Z",
                               "z", "Abc#", "abc", "", " ", "x"};
    for (const QString& text : typed) {
        for (const char* column : {"Name", "Phone"}) {
            const bool caseBlind = QLatin1String(column) == QLatin1String("Name");
            const db::PrefixCondition c = db::prefixCondition(column, text, caseBlind);
            const QList<qint64> plain = text.isEmpty() ? ids(QString(column) + " LIKE '*'", {})
                                                       : ids(QString(column) + " LIKE ?", {text + "*"});
            EXPECT_EQ(ids(c.sql, c.params), plain) << column << " typed '" << text.toStdString() << "'";
        }
    }
    EXPECT_TRUE(db::prefixCondition("Name", "O'B").ranged);
    EXPECT_FALSE(db::prefixCondition("Name", "*rien").ranged);
    EXPECT_FALSE(db::prefixCondition("Phone", "12", false).ranged);
}

}
