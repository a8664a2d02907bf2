#include "platform/db/Database.h"
#include "platform/db/PrefixCondition.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlFunctions.h"
#include "platform/db/WordSearch.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

struct Table {
    QTemporaryDir dir;
    db::DatabasePtr db;
    QVariantList values;

    explicit Table(const QVariantList& rows) : values(rows) {
        db = db::Database::create(dir.filePath("p.mdb"));
        db->execute("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE, Phone TEXT)");
        db->execute("CREATE INDEX TName ON T (Name)");
        db::Transaction tx(*db);
        int id = 0;
        for (const QVariant& v : values)
            db->execute("INSERT INTO T VALUES (?, ?, ?)", {++id, v, v});
        tx.commit();
    }
    QStringList found(const QString& where, const QVariantList& params) const {
        QSqlQuery q = db->query("SELECT Name FROM T WHERE " + where + " ORDER BY ID", params);
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // The values that the in-memory form of a case-blind column's condition finds.
    QStringList kept(const QString& typed) const {
        const db::PrefixTest test(typed);
        QStringList out;
        for (const QVariant& v : values) {
            const QByteArray utf8 = v.toString().toUtf8();
            if (test.matches(v.isNull() ? nullptr : utf8.constData(), utf8.size()))
                out << v.toString();
        }
        return out;
    }
    QString plan(const QString& where, const QVariantList& params) const {
        QSqlQuery q = db->query("EXPLAIN QUERY PLAN SELECT ID FROM T WHERE " + where, params);
        QString out;
        while (q.next())
            out += q.value(3).toString() + "\n";
        return out;
    }
};

// What a typed text finds, through every form of the condition: with the index
// range or without it, on a case-blind column and on one that is not, and the
// bare Like of likePrefix. The Like's pattern characters keep their meaning,
// every other character (quotes, % and _) means itself, letter case aside;
// Null never matches, an empty text matches every other value.
TEST(PrefixConditionTest, ATypedTextFindsWhatItsPatternMeans) {
    const Table t({"A History of India", "history", "World History", "Tom", "to be", "Do", "1984", "2nd Reader",
                   "100% Pure", "100 Pure", "1000 Facts", "a_b", "axb", "a*b", "O'Brien", "OBrien", "D'Souza",
                   "Dsouza", "[x]", "bee", "Ärger", "ärger", "x@home", "x[1]", "x\\y", "x]", "x^", "x_y", "x`", "xa",
                   "XAVIER", "", QVariant()});
    struct Case {
        const char* typed;
        QStringList want;
    };
    const Case cases[] = {
        {"*history", {"A History of India", "history", "World History"}},   // a word anywhere
        {"?o", {"World History", "Tom", "to be", "Do"}},                     // one character, then "o"
        {"#", {"1984", "2nd Reader", "100% Pure", "100 Pure", "1000 Facts"}},  // a digit
        {"1##", {"1984", "100% Pure", "100 Pure", "1000 Facts"}},
        {"[ab]", {"A History of India", "a_b", "axb", "a*b", "bee"}},          // one of a set, case-blind
        {"[!a-z0-9]", {"[x]", "Ärger", "ärger"}},                            // one not of the set
        {"100%", {"100% Pure"}},                                              // % is itself
        {"a_", {"a_b"}},                                                      // _ is itself
        {"a*b", {"a_b", "axb", "a*b"}},
        {"O'", {"O'Brien"}},                                                  // a quote is itself, never an error
        {"d'S", {"D'Souza"}},
        {"[", {"[x]"}},                                                       // no closing bracket: itself
        {"x@", {"x@home"}},
        {"X", {"x@home", "x[1]", "x\\y", "x]", "x^", "x_y", "x`", "xa", "XAVIER"}},
        {"xa", {"xa", "XAVIER"}},
        {"ä", {"Ärger", "ärger"}},
    };
    QStringList everyValue;
    for (const QVariant& v : t.values)
        if (!v.isNull())
            everyValue << v.toString();
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({"*", everyValue});
    all.push_back({"", everyValue});
    for (const Case& c : all) {
        const QStringList& want = c.want;
        const QString typed = QString::fromUtf8(c.typed);
        for (const char* column : {"Name", "Phone"}) {
            SCOPED_TRACE(std::string(column) + " typed '" + c.typed + "'");
            const db::PrefixCondition p = db::prefixCondition(
                column, typed, QLatin1String(column) == QLatin1String("Name") ? db::ColumnKind::CaseBlindText : db::ColumnKind::Text);
            EXPECT_EQ(t.found(p.sql, p.params), want);
            EXPECT_EQ(t.found(p.filterSql, p.params), want) << "no index";
            EXPECT_EQ(t.found(QString(column) + " LIKE ?", {db::likePrefix(typed)}), want) << "bare Like";
        }
        EXPECT_EQ(t.kept(typed), want) << "in memory, typed '" << c.typed << "'";
    }
}

// A plain start is a range on the case-blind column's index and nothing more;
// a pattern keeps the range of its plain start and leaves the rest to the Like.
TEST(PrefixConditionTest, APlainStartIsAnIndexRange) {
    const Table t({"x"});
    struct Case {
        const char* typed;
        bool ranged;
        bool like;
    };
    for (const Case& c : {Case{"O'B", true, false}, Case{"ob*", true, false}, Case{"100%", true, false},
                          Case{"a_", true, false}, Case{"hist*ory", true, true}, Case{"Ab#", true, true},
                          Case{"x[ab]", true, true}, Case{"*rien", false, true}, Case{"?o", false, true},
                          Case{"Ärger", false, true}, Case{"ab\u00e4", true, true}}) {
        SCOPED_TRACE(c.typed);
        const db::PrefixCondition p = db::prefixCondition("Name", QString::fromUtf8(c.typed));
        EXPECT_EQ(p.ranged, c.ranged);
        // Within the start's range; the ranges of values beyond ASCII that follow are the Like's.
        EXPECT_EQ(p.sql.section(" OR ", 0, 0).contains("LIKE"), c.like) << p.sql.toStdString();
        if (c.ranged) {
            EXPECT_TRUE(t.plan(p.sql, p.params).contains(QRegularExpression("USING (COVERING )?INDEX TName \\(Name>\\? AND Name<\\?\\)")))
                << t.plan(p.sql, p.params).toStdString();
        }
    }
    EXPECT_FALSE(db::prefixCondition("Phone", "12", db::ColumnKind::Text).ranged) << "a column compared with case has no range";
}

// A plain start finds what its Like finds, in the list's statement, without
// the index and in memory (the books list counts and totals what these find):
// a character beyond ASCII never stands for one of ASCII (the Kelvin sign for
// "k", the long s for "s"), as the case-blind order the start's range reads
// has it, and a BLOB is no text, which only the empty box and stars alone list.
TEST(PrefixConditionTest, APlainStartFindsWhatItsLikeFinds) {
    const QString longS = QString::fromUtf8("\u017Fhah Jahan"), kelvin = QString::fromUtf8("\u212Aelvin"),
                  sLongS = QString::fromUtf8("S\u017Fah"), umlaut = QString::fromUtf8("\u00C4h");
    const QVariantList values = {"Shah", longS, sLongS, kelvin, "kelvin", "KE", QByteArray("Shanti"),
                                 QByteArray("kab"), "Zebra", umlaut, "sz", QVariant()};
    const Table t(values);
    struct Case {
        const char* typed;
        QStringList want;
    };
    const Case cases[] = {
        {"Sh", {"Shah"}},
        {"sh*", {"Shah"}},
        {"[S]h", {"Shah"}},
        {"*hah", {"Shah", longS}},
        {"Sh*an", {}},
        {"S?a", {"Shah", sLongS}},
        {"Ss", {}},
        {"K", {"kelvin", "KE"}},
        {"kel", {"kelvin"}},
        {"ke*", {"kelvin", "KE"}},
        {"\u212A", {kelvin}},
        {"\u017F", {longS}},
        {"\u00E4", {umlaut}},
        {"*", {"Shah", longS, sLongS, kelvin, "kelvin", "KE", "Shanti", "kab", "Zebra", umlaut, "sz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        const db::PrefixCondition p = db::prefixCondition("Name", typed);
        EXPECT_EQ(t.found("Name LIKE ?", {db::likePrefix(typed)}), c.want) << "bare Like";
        EXPECT_EQ(t.found(p.sql, p.params), c.want);
        EXPECT_EQ(t.found(p.filterSql, p.params), c.want) << "no index";
        QStringList texts;   // in memory: the kept rows hold no BLOB
        for (const QString& v : t.kept(typed))
            if (v != "Shanti" && v != "kab")
                texts << v;
        QStringList wantTexts = c.want;
        wantTexts.removeAll("Shanti");
        wantTexts.removeAll("kab");
        EXPECT_EQ(texts, wantTexts) << "in memory";
    }
    const db::PrefixCondition empty = db::prefixCondition("Name", "");
    EXPECT_EQ(t.found(empty.sql, empty.params).size(), values.size() - 1) << "the empty box lists every value but Null";
}

// A prefix finds only itself, whatever its last character: the range ends
// where the case-blind order leaves the start, also after "@" (whose next
// character "A" compares as "a", past "[", "\", "]", "^", "_" and "`").
TEST(PrefixConditionTest, TheRangeEndsRightAfterEveryLastCharacter) {
    QVariantList values = {"k", "K", "l", "j~", QString::fromUtf8("k\u00e9")};
    for (char16_t c = 32; c < 127; ++c) {
        for (const char* tail : {"", "z", "~", "\x7f", "\xc3\xa9"})
            values << QStringLiteral("k") + QChar(c) + QString::fromUtf8(tail);
        values << QStringLiteral("K") + QChar(c).toUpper() + QStringLiteral("Q");
    }
    const Table t(values);
    for (char16_t last = 32; last < 127; ++last) {
        const QString start = QStringLiteral("K") + QChar(last);
        SCOPED_TRACE(start.toStdString());
        QStringList want;
        for (const QVariant& v : values)
            if (v.toString().startsWith(start, Qt::CaseInsensitive))
                want << v.toString();
        ASSERT_GE(want.size(), 6);
        const QVariantList bounds = {start, db::caseBlindRangeEnd(start)};
        EXPECT_EQ(t.found("Name >= ? AND Name < ?", bounds), want);
        EXPECT_EQ(t.found("+Name >= ? AND +Name < ?", bounds), want) << "no index";
        const db::PrefixCondition p = db::prefixCondition("Name", start);
        if (!QStringLiteral("*?#[").contains(QChar(last))) {
            EXPECT_EQ(t.found(p.sql, p.params), want) << "the condition of a typed start";
        }
        EXPECT_EQ(t.kept(start), t.found(p.sql, p.params)) << "in memory";
    }
    EXPECT_EQ(db::caseBlindRangeEnd("x@"), "x[");
    EXPECT_EQ(db::caseBlindRangeEnd("X@"), "x[");
    EXPECT_EQ(db::caseBlindRangeEnd("AZ"), "a{");
}

// 10,000 names of table T: "Rare N" for every `rareEvery`-th, "The N" for the
// rest, each of kind N % 2, under an index of `indexed`.
db::DatabasePtr rareAndCommonNames(const QString& path, int rareEvery, const char* indexed) {
    auto db = db::Database::create(path);
    db->execute("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE, Kind INTEGER)");
    db->execute(QStringLiteral("CREATE INDEX TIndex ON T (%1)").arg(QLatin1String(indexed)));
    db::Transaction tx(*db);
    for (int i = 1; i <= 10000; ++i)
        db->execute("INSERT INTO T VALUES (?, ?, ?)",
                    {i, (i % rareEvery == 0 ? "Rare " : "The ") + QString::number(i), i % 2});
    tx.commit();
    return db;
}

// A list walks its order's index for a start that many rows have, and reads a
// rare start's range whole.
TEST(PrefixConditionTest, OnlyARareStartIsReadWholeAndSorted) {
    QTemporaryDir dir;
    const db::DatabasePtr db = rareAndCommonNames(dir.filePath("p.mdb"), 10, "Name");
    EXPECT_FALSE(db::fewEnoughToSort(*db, "T", db::prefixCondition("Name", "th"), 192));
    EXPECT_TRUE(db::fewEnoughToSort(*db, "T", db::prefixCondition("Name", "rare 1"), 192));
    EXPECT_FALSE(db::fewEnoughToSort(*db, "T", db::prefixCondition("Name", ""), 192)) << "no range, nothing to count";
}

// Typed on from a rare start, or back from a common one, the answer is known
// without counting; any other start, or the same one over other rows, is counted.
TEST(PrefixConditionTest, AStartTypedOnFromARareOneOrBackFromACommonOneIsNotCountedAgain) {
    QTemporaryDir dir;
    const db::DatabasePtr db = rareAndCommonNames(dir.filePath("p.mdb"), 100, "Kind, Name");
    int counts = 0;   // statements run to choose
    sqlite3_trace_v2(
        db::sqliteHandle(db->connection()), SQLITE_TRACE_STMT,
        [](unsigned, void* counter, void*, void* sql) {
            const QString text = QString::fromUtf8(static_cast<const char*>(sql));
            if (text.contains("count(*)") || text.contains("max(rowid)"))
                ++*static_cast<int*>(counter);
            return 0;
        },
        &counts);
    const db::Within kind0{"Kind = ?", {0}}, kind1{"Kind = ?", {1}};
    const struct {
        const char* start;
        db::Within within;
        bool few;
        bool counted;
    } cases[] = {
        {"ra", kind0, true, true},     {"rare 1", kind0, true, false}, {"Rare 12", kind0, true, true},
        {"ra", kind1, true, true},     {"th", kind0, false, true},     {"t", kind0, false, false},
        {"th", kind0, false, false},   {"the 1", kind0, true, true},   {"the 12", kind0, true, false},
        {"Ra*", kind0, true, true},    {"Ra*1", kind0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        counts = 0;
        EXPECT_EQ(db::fewEnoughToSort(*db, "T", db::prefixCondition("Name", c.start), 64, db::Walk::ReadsRows, c.within),
                  c.few);
        EXPECT_EQ(counts, c.counted ? 2 : 0) << "the table's size and the count, or nothing";
    }
    sqlite3_trace_v2(db::sqliteHandle(db->connection()), 0, nullptr, nullptr);
}

}

// A number column is searched by the digits its values are written with, as a
// text column is: "1" finds 10 and 1200, "1#" those whose second character
// is a digit. Reals, large numbers and text kept in the column are found by
// their written form too; the ranges of a digit start use the column's index.
TEST(PrefixConditionTest, ANumberColumnIsSearchedByItsDigitsAsWritten) {
    QTemporaryDir dir;
    db::DatabasePtr db = db::Database::create(dir.filePath("n.mdb"));
    db->execute("CREATE TABLE N (ID INTEGER PRIMARY KEY, No INTEGER)");
    db->execute("CREATE INDEX NNo ON N (No)");
    const QVariantList values = {1,    10,        12,   120, 1200, 2,       21,  101,  0,  -1, -12, 1.5, 0.00001,
                                 1e20, 123456789012345678LL, "12abc", "x1", 9, 19, 1999999, QVariant()};
    int id = 0;
    for (const QVariant& v : values)
        db->execute("INSERT INTO N VALUES (?, ?)", {++id, v});
    // The values as SQLite writes them, which is what the Like reads.
    const auto found = [&](const QString& where, const QVariantList& params) {
        QSqlQuery q = db->query("SELECT CAST(No AS TEXT) FROM N WHERE " + where + " ORDER BY ID", params);
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out.join(' ').toStdString();
    };
    const std::pair<const char*, QStringList> cases[] = {
        {"1", {"1", "10", "12", "120", "1200", "101", "1.5", "1.0e-05", "1.0e+20", "123456789012345678", "12abc", "19", "1999999"}},
        {"1*", {"1", "10", "12", "120", "1200", "101", "1.5", "1.0e-05", "1.0e+20", "123456789012345678", "12abc", "19", "1999999"}},
        {"1?", {"10", "12", "120", "1200", "101", "1.5", "1.0e-05", "1.0e+20", "123456789012345678", "12abc", "19", "1999999"}},
        {"1#", {"10", "12", "120", "1200", "101", "123456789012345678", "12abc", "19", "1999999"}},
        {"12", {"12", "120", "1200", "123456789012345678", "12abc"}},
        {"12?", {"120", "1200", "123456789012345678", "12abc"}},
        {"1*0", {"10", "120", "1200", "101", "1.0e-05", "1.0e+20", "123456789012345678"}},
        {"19", {"19", "1999999"}},
        {"9", {"9"}},
        {"0", {"0"}},
        {"-1", {"-1", "-12"}},
        {"*2", {"12", "120", "1200", "2", "21", "-12", "1.0e+20", "123456789012345678", "12abc"}},
        {"1234567890123456", {"123456789012345678"}},
        {"x", {"x1"}},
        {"", {"1", "10", "12", "120", "1200", "2", "21", "101", "0", "-1", "-12", "1.5", "1.0e-05", "1.0e+20",
              "123456789012345678", "12abc", "x1", "9", "19", "1999999"}},
    };
    for (const auto& [typed, want] : cases) {
        SCOPED_TRACE(std::string("typed '") + typed + "'");
        const db::PrefixCondition p = db::prefixCondition("No", typed, db::ColumnKind::Number);
        EXPECT_EQ(found(p.sql, p.params), want.join(' ').toStdString());
        EXPECT_EQ(found(p.filterSql, p.params), want.join(' ').toStdString()) << "no index";
        EXPECT_EQ(found("No LIKE ?", {db::likePrefix(typed)}), want.join(' ').toStdString()) << "bare Like";
    }
    const db::PrefixCondition p = db::prefixCondition("No", "12", db::ColumnKind::Number);
    ASSERT_TRUE(p.ranged);
    QSqlQuery plan = db->query("EXPLAIN QUERY PLAN SELECT ID FROM N WHERE " + p.sql, p.params);
    QString steps;
    while (plan.next())
        steps += plan.value(3).toString() + "\n";
    EXPECT_TRUE(steps.contains("INDEX NNo (No>? AND No<?)")) << steps.toStdString();
    EXPECT_FALSE(steps.contains("SCAN N")) << steps.toStdString();
}

// Doubles hold every integer below 10^15, so the ranges run up to there, and
// from 15 typed digits on the Like decides: 16 digits are no range of their own.
TEST(PrefixConditionTest, FifteenAndSixteenDigitNumbersAreFoundByTheirDigits) {
    QTemporaryDir dir;
    db::DatabasePtr db = db::Database::create(dir.filePath("n.mdb"));
    db->execute("CREATE TABLE N (ID INTEGER PRIMARY KEY, No INTEGER)");
    db->execute("CREATE INDEX NNo ON N (No)");
    const QVariantList values = {12345678901234LL, 123456789012345LL, 123456789012346LL, 999999999999999LL,
                                 1234567890123456LL, 1234567890123457LL, 9999999999999999LL};
    int id = 0;
    for (const QVariant& v : values)
        db->execute("INSERT INTO N VALUES (?, ?)", {++id, v});
    const std::pair<const char*, const char*> cases[] = {
        {"12345678901234", "12345678901234 123456789012345 123456789012346 1234567890123456 1234567890123457"},
        {"123456789012345", "123456789012345 1234567890123456 1234567890123457"},
        {"1234567890123456", "1234567890123456"},
        {"1234567890123456*", "1234567890123456"},
        {"99999999999999", "999999999999999 9999999999999999"},
        {"999999999999999", "999999999999999 9999999999999999"},
    };
    for (const auto& [typed, want] : cases) {
        SCOPED_TRACE(std::string("typed '") + typed + "'");
        const db::PrefixCondition p = db::prefixCondition("No", typed, db::ColumnKind::Number);
        for (const QString& where : {p.sql, p.filterSql}) {
            QSqlQuery q = db->query("SELECT CAST(No AS TEXT) FROM N WHERE " + where + " ORDER BY ID", p.params);
            QStringList found;
            while (q.next())
                found << q.value(0).toString();
            EXPECT_EQ(found.join(' ').toStdString(), want);
        }
    }
}

TEST(PrefixConditionTest, TheKindOfAColumnIsItsDeclaration) {
    EXPECT_EQ(db::columnKind("Magazine", "AccessionNo"), db::ColumnKind::Number);
    EXPECT_EQ(db::columnKind("magazine", "cost"), db::ColumnKind::Number);
    EXPECT_EQ(db::columnKind("Book", "AccessionNo"), db::ColumnKind::CaseBlindText);
    EXPECT_EQ(db::columnKind("Magazine", "Name"), db::ColumnKind::Text);
    EXPECT_EQ(db::columnKind("Card", "Contact1"), db::ColumnKind::Text);
    EXPECT_EQ(db::columnKind("Card", "CardNo"), db::ColumnKind::Number);
}

namespace {

// The first column of every row, as keys.
std::vector<qint64> keysOf(QSqlQuery q) {
    std::vector<qint64> keys;
    while (q.next())
        keys.push_back(q.value(0).toLongLong());
    return keys;
}

// A file laid out as the program makes it, so that its word indexes and
// their triggers are there.
db::DatabasePtr schoolFile(const QString& path) {
    db::DatabasePtr db = db::Database::create(path);
    schema::createSchema(*db, schema::DbFile::Main);
    return db;
}

// The keys of `table`'s rows that the filters find, by the word
// index where it serves them, and by each filter's own condition.
std::vector<qint64> wordFound(db::Database& db, const QString& table, const QString& key,
                              const std::vector<db::WordSearch::Filter>& filters, bool* looked = nullptr) {
    QString sql = QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE 1").arg(key, table);
    QVariantList params;
    const std::optional<db::PrefixCondition> holding = db::WordSearch::holding(table, key, filters);
    if (holding) {
        sql += " AND " + holding->sql;
        params << holding->params;
    }
    if (looked)
        *looked = holding.has_value();
    for (const db::WordSearch::Filter& f : filters) {
        if (f.text.isEmpty())
            continue;
        const db::PrefixCondition c = db::prefixCondition('"' + f.column + '"', f.text, db::columnKind(table, f.column));
        sql += " AND " + c.filterSql;
        params << c.params;
    }
    return keysOf(db.query(sql + QStringLiteral(" ORDER BY \"%1\"").arg(key), params));
}

// 2,000 copies of two sessions, every hundredth (session 0) a "Shah".
db::DatabasePtr shelfOfShahs(const QString& path) {
    db::DatabasePtr db = schoolFile(path);
    db::Transaction tx(*db);
    for (int i = 1; i <= 2000; ++i)
        db->execute("INSERT INTO Book (BookID, Title, SessionID) VALUES (?, ?, ?)",
                    {i, i % 100 == 0 ? QStringLiteral("Shah %1").arg(i) : QStringLiteral("Title %1").arg(i), i % 2});
    tx.commit();
    return db;
}

// The keys a list of session 0's copies bound to `few` reads for the title
// `typed`, in its order.
std::vector<qint64> boundList(db::Database& db, const db::PrefixCondition& few, const QString& typed) {
    const db::PrefixCondition word = db::prefixCondition("Title", typed);
    return keysOf(db.query("SELECT BookID FROM Book WHERE +SessionID = ? AND " + few.sql + " AND " + word.filterSql +
                               " ORDER BY Title, BookID",
                           QVariantList{0} + few.params + word.params));
}

}

// The word index finds at least what each value's own test finds: letter
// case counts for nothing, a value beyond ASCII is tested whole by the Like
// (the Kelvin sign is no "k"), patterns keep their meaning around the plain
// runs looked up, and a second box narrows it.
TEST(PrefixConditionTest, TheWordIndexFindsWhatEachValueItselfHolds) {
    QTemporaryDir dir;
    const db::DatabasePtr db = schoolFile(dir.filePath("k.mdb"));
    const QVariantList accessions = {"Ab", "cd", "R-12", "r-7", "12R", "", QVariant(), "\u212Aelvin r-1", "kEL",
                                     "xR-", "\u00C4rger r-", "r", "R", "-r", "ab-cd", "R-112", "R\u2010-12"};
    const QVariantList titles = {"History", "his", "Science", QVariant(), "The Magic", "hiS", "", "Kelvin", "x",
                                 "his r", "\u00C4rger", "History", "his", "no", "x", "Histories", "Prehistoric \"1\""};
    {
        db::Transaction tx(*db);
        for (int i = 0; i < accessions.size(); ++i)
            db->execute("INSERT INTO Book (BookID, AccessionNo, Title, SessionID) VALUES (?, ?, ?, 0)",
                        {i + 1, accessions[i], titles[i]});
        tx.commit();
    }
    const auto want = [&](const QString& accession, const QString& title) {
        const db::PrefixTest a(accession), t(title);
        std::vector<qint64> keys;
        for (int i = 0; i < accessions.size(); ++i) {
            const auto holds = [](const db::PrefixTest& test, const QVariant& v) {
                const QByteArray utf8 = v.toString().toUtf8();
                return test.matches(v.isNull() ? nullptr : utf8.constData(), utf8.size());
            };
            if ((accession.isEmpty() || holds(a, accessions[i])) && (title.isEmpty() || holds(t, titles[i])))
                keys.push_back(i + 1);
        }
        return keys;
    };
    struct Case {
        std::string accession;
        std::string title;
        bool looked;   // up in the word index
    };
    const Case cases[] = {
        {"*", "", false},        {"*r-", "", false},      {"*r-1", "", true},        {"*R-12", "", true},
        {"*kel", "", true},      {"*kelvin", "", true},   {"*R", "*his", true},      {"*r-1", "*hi", true},
        {"", "*HIS", true},      {"*zzz", "", true},      {"*r-", "*\u00E4rger", true}, {"12", "*his", true},
        {"*r-?2", "", false},    {"*r#12", "", false},    {"*r-1#", "", true},       {"*[r]-12", "", true},
        {"?-12", "", true},     {"*12*", "*stor*", true}, {"", "*c \"1", true},     {"*-12", "*histor", true},
        {"*r[-]1", "", false},   {"*r-12[", "", true},    {"", "*ory", true},
        {"", "*istor" + std::string(3000, 'y'), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accession + " / " + c.title.substr(0, 40));
        const QString accession = QString::fromStdString(c.accession), title = QString::fromStdString(c.title);
        const std::vector<db::WordSearch::Filter> filters{{"AccessionNo", accession}, {"Title", title}};
        bool looked = false;
        EXPECT_EQ(wordFound(*db, "Book", "BookID", filters, &looked), want(accession, title));
        EXPECT_EQ(looked, c.looked);
    }
}

// A word is looked up by its pieces: one that starts inside another match,
// or repeats a piece, is found all the same.
TEST(PrefixConditionTest, TheWordIndexFindsOverlappingMatches) {
    QTemporaryDir dir;
    const db::DatabasePtr db = schoolFile(dir.filePath("k.mdb"));
    const QStringList names = {"Kiran", "Anand", "Ananya", "Banana", "Nan", "anan", "Nanan"};
    for (int i = 0; i < names.size(); ++i)
        db->execute("INSERT INTO Card (CardID, Name) VALUES (?, ?)", {i + 1, names[i]});
    const std::pair<const char*, std::vector<qint64>> cases[] = {{"*anan", {2, 3, 4, 6, 7}},
                                                                 {"*nan", {2, 3, 4, 5, 6, 7}},
                                                                 {"*ana", {2, 3, 4, 6, 7}},
                                                                 {"*nanan", {7}},
                                                                 {"*anana", {4}}};
    for (const auto& [typed, want] : cases) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(wordFound(*db, "Card", "CardID", {{"Name", QString::fromLatin1(typed)}}), want);
    }
}

// The word index follows every desk's saves: a list bound to it, read again
// after another desk added, changed and removed rows, lists what the word
// finds now, and counts it as few.
TEST(PrefixConditionTest, AListBoundToTheWordIndexFollowsEveryDesksSaves) {
    QTemporaryDir dir;
    const QString path = dir.filePath("k.mdb");
    const db::DatabasePtr db = shelfOfShahs(path);
    const db::WordSearch::Scope scope{"Book", "BookID", "+SessionID = ?", {0}};
    const std::vector<db::WordSearch::Filter> filters{{"Title", "*shah"}};
    const std::optional<db::PrefixCondition> few = db::WordSearch::fewFound(*db, scope, filters, 64, db::Walk::ReadsRows);
    ASSERT_TRUE(few);
    const auto listed = [&] { return boundList(*db, *few, "*shah"); };
    EXPECT_EQ(listed().size(), 20u);
    {
        const db::DatabasePtr desk = db::Database::open(path);
        db::Transaction tx(*desk);
        desk->execute("INSERT INTO Book (BookID, Title, SessionID) VALUES (2001, 'Ashah', 0), (2002, 'Shah 2002', 1), "
                      "(2003, 'Other', 0)");
        desk->execute("UPDATE Book SET Title = 'Gone' WHERE BookID = 100");
        desk->execute("UPDATE Book SET Title = 'Raja Shahu' WHERE BookID = 2");
        desk->execute("DELETE FROM Book WHERE BookID = 200");
        desk->execute("UPDATE Book SET BookID = 3000 WHERE BookID = 300");
        tx.commit();
    }
    const std::vector<qint64> keys = listed();
    std::vector<qint64> byKey = keys;
    std::sort(byKey.begin(), byKey.end());
    std::vector<qint64> session0;
    for (const qint64 k : wordFound(*db, "Book", "BookID", filters))
        if (k != 2002)
            session0.push_back(k);
    EXPECT_EQ(byKey, session0);
    EXPECT_EQ(keys.size(), 20u);
    EXPECT_EQ(keys.front(), 2001) << "the copy added since, first in the order";
    EXPECT_NE(std::find(keys.begin(), keys.end(), 2), keys.end()) << "a copy changed to hold the word";
    EXPECT_EQ(std::find(keys.begin(), keys.end(), 100), keys.end()) << "a copy changed not to";
    EXPECT_NE(std::find(keys.begin(), keys.end(), 3000), keys.end()) << "a copy given another key";
    EXPECT_EQ(db->scalar("SELECT count(*) FROM words_Book WHERE words_Book MATCH 'Title : \"sha\"'").toInt(), 21);
    db->execute("INSERT INTO words_Book(words_Book) VALUES ('integrity-check')");
}

// A text the index does not look up ("*ah") is found by one read of the
// table; a list bound to the keys found still lists a row another desk adds
// afterwards, when it reads its later pages.
TEST(PrefixConditionTest, AListBoundToTheKeysReadReadsARowAddedSince) {
    QTemporaryDir dir;
    const QString path = dir.filePath("k.mdb");
    const db::DatabasePtr db = shelfOfShahs(path);
    const db::WordSearch::Scope scope{"Book", "BookID", "+SessionID = ?", {0}};
    const std::optional<db::PrefixCondition> few =
        db::WordSearch::fewFound(*db, scope, {{"Title", "*ah"}}, 64, db::Walk::ReadsRows);
    ASSERT_TRUE(few);
    EXPECT_FALSE(few->sql.contains("words_"));
    const auto listed = [&] { return boundList(*db, *few, "*ah"); };
    EXPECT_EQ(listed().size(), 20u);
    {
        const db::DatabasePtr desk = db::Database::open(path);
        desk->execute("INSERT INTO Book (BookID, Title, SessionID) VALUES (2001, 'Ashah', 0), (2002, 'Shah 2002', 1), "
                      "(2003, 'Other', 0)");
    }
    const std::vector<qint64> keys = listed();
    EXPECT_EQ(keys.size(), 21u);
    EXPECT_EQ(keys.front(), 2001) << "the copy added since, first in the order";
    // A word many copies hold is no few: the list walks its order.
    EXPECT_FALSE(db::WordSearch::fewFound(*db, scope, {{"Title", "*le"}}, 64, db::Walk::ReadsRows));
}

namespace {

// The titles of the keys, as the lists show them.
QStringList titlesOf(db::Database& db, const std::vector<qint64>& keys) {
    QStringList titles;
    for (const qint64 key : keys)
        titles << db.scalar("SELECT Title FROM Book WHERE BookID = ?", {key}).toString();
    return titles;
}

}

// Whatever a title holds (a NUL, bytes that are not UTF-8, letters beyond
// ASCII that fold to ASCII ones), every way a search reads the titles lists
// what the Like over every row lists: the word index with each box's own
// condition, a list's few rows read by key, and the books list's totals. A
// set stands for its characters alone (the Kelvin sign is no "k" in "[kx]"
// either), and a "[" that never closes is itself.
TEST(PrefixConditionTest, EveryWayOfSearchingListsWhatTheLikeListsWhateverATitleHolds) {
    QTemporaryDir dir;
    const db::DatabasePtr db = schoolFile(dir.filePath("k.mdb"));
    const QStringList titles = {QString("ab") + QChar(0) + "quokkanul", "Kelvin scale", "\u212Aelvin scale", "kelvin",
                                "xelvin", "\u0131nk", "Ink", "xnk", "\u017Ftrength", "Strength", "strength", "[ab]ook",
                                "[abbey", "aook", "book", "Boo", "\u00DCnk", "quokka", "Quokka island"};
    // Stored by other programs: bytes that are not UTF-8, U+FFFE, and a NUL an
    // earlier version kept.
    const char* const raw[] = {"x'68ff6d'", "x'71756fff6b6b61'", "x'c3' || 'quokka'", "x'efbfbe' || 'quokka'",
                               "x'ff5b6162'", "'cd' || char(0) || 'quokka two'"};
    {
        db::Transaction tx(*db);
        int key = 0;
        for (const QString& title : titles)
            db->execute("INSERT INTO Book (BookID, Title, SessionID) VALUES (?, ?, 0)", {++key, title});
        for (const char* bytes : raw)
            db->execute(QString("INSERT INTO Book (BookID, Title, SessionID) VALUES (%1, CAST(%2 AS TEXT), 0)")
                            .arg(++key)
                            .arg(bytes));
        tx.commit();
    }
    const QString nulMark(QChar::ReplacementCharacter);
    EXPECT_EQ(db->scalar("SELECT Title FROM Book WHERE BookID = 1").toString(), "ab" + nulMark + "quokkanul");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Book WHERE instr(Title, char(0))").toInt(), 1) << "the earlier version's";
    schema::rebuildWordIndexes(*db);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Book WHERE instr(Title, char(0))").toInt(), 0) << "no title keeps a NUL";
    EXPECT_TRUE(schema::wordIndexesMatchTheirRows(*db));

    const auto plain = [&](const QString& typed) {
        return keysOf(db->query("SELECT BookID FROM Book WHERE SessionID = 0 AND Title LIKE ? ORDER BY BookID",
                                {db::likePrefix(typed)}));
    };
    const auto inList = [&](const std::optional<db::PrefixCondition>& few, const QString& typed) {
        const db::PrefixCondition word = db::prefixCondition("Title", typed);
        QString sql = "SELECT BookID FROM Book WHERE +SessionID = ?";
        QVariantList params{0};
        if (few) {
            sql += " AND " + few->sql;
            params << few->params;
        }
        return keysOf(db->query(sql + " AND " + word.filterSql + " ORDER BY BookID", params + word.params));
    };
    const db::WordSearch::Scope scope{"Book", "BookID", "+SessionID = ?", {0}};
    struct Case {
        const char* typed;
        QStringList want;   // empty: what the Like finds, whatever it is
    };
    const Case cases[] = {
        {"*quokka", {"ab" + nulMark + "quokkanul", "quokka", "Quokka island", "\uFFFDquokka", "\uFFFDquokka",
                     "cd" + nulMark + "quokka two"}},
        {"*quo", {}},
        {"*qu", {}},
        {"*quokkanul", {"ab" + nulMark + "quokkanul"}},
        {"*ab?quokka", {"ab" + nulMark + "quokkanul"}},
        {"*b*kkan", {}},
        {"ab", {"ab" + nulMark + "quokkanul"}},
        {"*[kx]elvin", {"Kelvin scale", "kelvin", "xelvin"}},
        {"*[k]elvin", {"Kelvin scale", "kelvin"}},
        {"*kelvin", {"Kelvin scale", "kelvin"}},
        {"*[\u212Ax]elvin", {"\u212Aelvin scale", "xelvin"}},
        {"*\u212Aelvin", {"\u212Aelvin scale"}},
        {"*[a-z]elvin", {"Kelvin scale", "kelvin", "xelvin"}},
        {"*[!k]elvin", {"\u212Aelvin scale", "xelvin"}},
        {"[!x]elvin", {"Kelvin scale", "\u212Aelvin scale", "kelvin"}},
        {"*[IX]nk", {"Ink", "xnk"}},
        {"*[ix]nk", {"Ink", "xnk"}},
        {"*[\u0131x]nk", {"\u0131nk", "xnk"}},
        {"*[!x]nk", {"\u0131nk", "Ink", "\u00DCnk"}},
        {"*[\u00FCx]nk", {"xnk", "\u00DCnk"}},
        {"*[SX]trength", {"Strength", "strength"}},
        {"*[a-z]trength", {"Strength", "strength"}},
        {"*[!a-z]trength", {"\u017Ftrength"}},
        {"*[ab", {"[ab]ook", "[abbey", "\uFFFD[ab"}},
        {"[ab", {"[ab]ook", "[abbey"}},
        {"*[ab]oo", {"aook", "book", "Boo"}},
        {"*[[]ab]", {"[ab]ook"}},
        {"*[abb", {"[abbey"}},
        {"*h?m", {"h\uFFFDm"}},
        {"*[hm]", {}},
        {"*?kka", {}},
        {"*o?kka", {}},
        {"*uo#", {}},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(c.typed);
        const std::vector<qint64> want = plain(typed);
        if (!c.want.isEmpty()) {
            EXPECT_EQ(titlesOf(*db, want), c.want) << "the Like's own rule";
        }
        EXPECT_EQ(wordFound(*db, "Book", "BookID", {{"Title", typed}}), want) << "the word index";
        for (const int rows : {64, 2}) {
            const std::vector<db::WordSearch::Filter> filters{{"Title", typed}};
            EXPECT_EQ(inList(db::WordSearch::fewFound(*db, scope, filters, rows, db::Walk::ReadsRows), typed), want)
                << "a list of " << rows << " rows";
        }
        EXPECT_EQ(inList(db::WordSearch::holdingFew(*db, "Book", "BookID", {{"Title", typed}}, 1.0), typed), want)
            << "the books list's totals";
    }
}

// A "[" that no "]" follows is taken by the Like for itself, and looked up in
// the word index as a character of its run; a closed set ends a run and the
// text after it is looked up too.
TEST(PrefixConditionTest, TheWordIndexLooksUpAnUnclosedBracketAsItself) {
    QTemporaryDir dir;
    const db::DatabasePtr db = schoolFile(dir.filePath("k.mdb"));
    const QStringList titles = {"Notes [abridged]", "[AB] Tables", "Abacus", "x[ab", "Book [ab", "b[a]b", "[ab",
                                "Tables [b", "ab]c", "Zebra book"};
    {
        db::Transaction tx(*db);
        for (int i = 0; i < titles.size(); ++i)
            db->execute("INSERT INTO Book (BookID, Title, SessionID) VALUES (?, ?, 0)", {i + 1, titles[i]});
        tx.commit();
    }
    const struct {
        const char* typed;
        bool looked;
    } cases[] = {{"*[ab", true},    {"[ab", true},      {"*k [ab", true},   {"*[abr", true},    {"*s [", true},
                 {"*[ab]", false},  {"*[ab]ook", true}, {"*[a]b", false},   {"*x[ab]", false},  {"*[!x]ab", false},
                 {"*[]ab", false},  {"*[]abc", true},   {"*[ab]c[", false}, {"*b[ab]c[de", true}, {"*ab]", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const db::PrefixTest test(QString::fromUtf8(c.typed));
        std::vector<qint64> want;
        for (int i = 0; i < titles.size(); ++i) {
            const QByteArray utf8 = titles[i].toUtf8();
            if (test.matches(utf8.constData(), utf8.size()))
                want.push_back(i + 1);
        }
        bool looked = false;
        EXPECT_EQ(wordFound(*db, "Book", "BookID", {{"Title", QString::fromUtf8(c.typed)}}, &looked), want);
        EXPECT_EQ(looked, c.looked);
    }
    EXPECT_FALSE(wordFound(*db, "Book", "BookID", {{"Title", "*[ab"}}).empty());
}

namespace {

// The pages SQLite asks its cache for while `read` runs on `db`.
int pagesAsked(db::Database& db, const std::function<void()>& read) {
    sqlite3* handle = db::sqliteHandle(db.connection());
    int current = 0, highest = 0;
    sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_HIT, &current, &highest, 1);
    sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 1);
    read();
    int hits = 0, misses = 0;
    sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_HIT, &hits, &highest, 0);
    sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 0);
    return hits + misses;
}

}

// In a large table, rows spread over its keys tell a text that many rows
// hold, and the list walks its order; a text that fewer than the sort's
// limit hold is read whole and its keys bound, however many pages of rows
// they are and however few of them the spread meets. Either way the list is
// what the Like lists.
TEST(PrefixConditionTest, ALargeTableTellsAWordManyRowsHoldBySpreadRows) {
    QTemporaryDir dir;
    const db::DatabasePtr db = schoolFile(dir.filePath("k.mdb"));
    constexpr int Cards = 20000;
    {
        db::Transaction tx(*db);
        for (int i = 1; i <= Cards; ++i)
            db->execute("INSERT INTO Card (CardID, Name, RollNo) VALUES (?, ?, ?)",
                        {i, QString("Pupil %1").arg(i), i % 25 == 0 ? QString("12") : QString::number(i % 11)});
        tx.commit();
    }
    const db::WordSearch::Scope scope{"Card", "CardID", "1", {}};
    const struct {
        const char* typed;
        bool few;
    } cases[] = {{"*12", true}, {"*1", false}, {"*x", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<db::PrefixCondition> few =
            db::WordSearch::fewFound(*db, scope, {{"RollNo", c.typed}}, 64, db::Walk::ReadsRows);
        ASSERT_EQ(few.has_value(), c.few);
        if (!few)
            continue;
        EXPECT_FALSE(few->sql.contains("words_"));
        const db::PrefixCondition roll = db::prefixCondition("RollNo", c.typed);
        EXPECT_EQ(keysOf(db->query("SELECT CardID FROM Card WHERE " + few->sql + " AND " + roll.filterSql + " ORDER BY CardID",
                                   few->params + roll.params)),
                  keysOf(db->query("SELECT CardID FROM Card WHERE RollNo LIKE ? ORDER BY CardID", {db::likePrefix(c.typed)})));
    }
}

// A text without a run the word index looks up ("*u?z", "*[ab]oo") is found
// by one read of an index that holds the column tested, not of the copies
// themselves, whose rows hold every other column too; and it finds what the
// box's own condition finds. A list whose walk passes rows by such an index's
// entries walks at once: that read would read the same entries again.
TEST(PrefixConditionTest, ATextWithoutARunIsReadFromAnIndexThatHoldsItsColumn) {
    QTemporaryDir dir;
    const db::DatabasePtr db = schoolFile(dir.filePath("k.mdb"));
    const QString shelfNote = QStringLiteral("Shelf checked in the term's stock taking, spine label renewed. ").repeated(4);
    {
        db::Transaction tx(*db);
        for (int i = 1; i <= 3000; ++i)
            db->execute("INSERT INTO Book (BookID, AccessionNo, Title, Author, Publisher, Remarks, SessionID) "
                        "VALUES (?, ?, ?, 'R. K. Narayan', 'National Book Trust', ?, ?)",
                        {i, i, i % 100 == 0 ? QStringLiteral("Quiz Book %1").arg(i) : QStringLiteral("Malgudi Days %1").arg(i),
                         shelfNote, i % 3 == 0 ? 1 : 0});
        tx.commit();
    }
    db->execute("ANALYZE");
    const db::WordSearch::Scope scope{"Book", "BookID", "+SessionID = ?", {0}};
    const int wholeTable = pagesAsked(*db, [&] { db->scalar("SELECT count(Remarks) FROM Book NOT INDEXED WHERE +SessionID = 0"); });
    std::optional<db::PrefixCondition> few;
    const int asked = pagesAsked(*db, [&] { few = db::WordSearch::fewFound(*db, scope, {{"Title", "*u?z"}}, 64, db::Walk::ReadsRows); });
    ASSERT_TRUE(few);
    EXPECT_FALSE(few->sql.contains("words_"));
    EXPECT_LT(asked * 4, wholeTable) << "pages asked for the index " << asked << ", for the copies " << wholeTable;
    std::vector<qint64> want;
    for (int i = 100; i <= 3000; i += 100)
        if (i % 3 != 0)
            want.push_back(i);
    EXPECT_EQ(boundList(*db, *few, "*u?z").size(), want.size());
    EXPECT_EQ(pagesAsked(*db, [&] { few = db::WordSearch::fewFound(*db, scope, {{"Title", "*u?z"}}, 64, db::Walk::ReadsEntries); }), 0);
    EXPECT_FALSE(few);
}
