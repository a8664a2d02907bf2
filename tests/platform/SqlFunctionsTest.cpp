#include "platform/db/Database.h"
#include "platform/db/SqlFunctions.h"

#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <initializer_list>

TEST(Val, ReadsTheLeadingNumberLikeTheOldEngine) {
    struct Case { const char* in; double want; };
    for (const Case& c : {Case{"12", 12}, Case{" 12 ab", 12}, Case{"1 2 3", 123}, Case{"\t-4.5x", -4.5},
                          Case{"1.2.3", 1.2}, Case{"&H1F", 31}, Case{"&O17", 15}, Case{"&HFFFF", -1},
                          Case{"1E3", 1000}, Case{"2D2", 200}, Case{"1e", 1}, Case{"", 0}, Case{"abc", 0},
                          Case{"+7", 7}, Case{".5", 0.5}, Case{"12,345", 12}, Case{"3\n4", 34}}) {
        SCOPED_TRACE(c.in);
        EXPECT_DOUBLE_EQ(db::Val(QString::fromLatin1(c.in)), c.want);
    }
    EXPECT_DOUBLE_EQ(db::Val(QVariant()), 0);
    EXPECT_DOUBLE_EQ(db::Val(QVariant(2.5)), 2.5);
}

TEST(Like, PatternsOfTheOldEngine) {
    struct Case { const char* pattern; const char* value; bool match; };
    for (const Case& c : {Case{"ab*", "ABC", true}, Case{"*ok*", "a book here", true}, Case{"a?c", "abc", true},
                          Case{"a?c", "ac", false}, Case{"#1", "51", true}, Case{"#1", "x1", false},
                          Case{"[abc]x", "bx", true}, Case{"[!abc]x", "bx", false}, Case{"[!abc]x", "dx", true},
                          Case{"[a-c]*", "Cat", true}, Case{"O'Br*", "o'brien", true}, Case{"100%", "100%", true},
                          Case{"a_b", "axb", false}, Case{"a.c", "abc", false}, Case{"*", "", true}}) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.value);
        EXPECT_EQ(db::likeMatch(QString::fromLatin1(c.pattern), QString::fromLatin1(c.value)), c.match);
    }
}

namespace {

struct LikeCase { const char* pattern; const char* value; bool match; };

// Each pattern answers its value alike as text and as UTF-8.
void expectAlikeAsTextAndUtf8(std::initializer_list<LikeCase> cases) {
    for (const LikeCase& c : cases) {
        const QString value = QString::fromUtf8(c.value);
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.value);
        const db::LikePattern pattern(QString::fromUtf8(c.pattern));
        const QByteArray utf8 = value.toUtf8();
        EXPECT_EQ(pattern.matches(value), c.match);
        EXPECT_EQ(pattern.matchesUtf8(utf8.constData(), utf8.size()), c.match);
    }
}

}

// SQLite hands like() a value as UTF-8; a value of plain ASCII is matched on
// its bytes, any other character by character. Both answer as the text does.
TEST(Like, AValueMatchesAlikeAsTextAndAsUtf8) {
    using Case = LikeCase;
    expectAlikeAsTextAndUtf8({Case{"*ok*", "A BOOK", true}, Case{"*ok*", "o kO", false}, Case{"*hi*", "Hi", true},
                          Case{"*a*b*", "xAyyB", true}, Case{"*a*b*", "bxa", false}, Case{"?b*", "ab", true},
                          Case{"#[!a-c]*", "1d", true}, Case{"#[!a-c]*", "1B", false}, Case{"*[[]*", "a[b", true},
                          Case{"k*", "\u212a", false}, Case{"*\u00e9*", "\u00c9cole", true}, Case{"?x*", "\u00e4x", true},
                          Case{"??x*", "\u00e4x", false}, Case{"*st*", "Stra\u00dfe", true}, Case{"*", "", true},
                          Case{"*a", "\u00e4", false},
                          // the first and last letters that fold
                          Case{"a*z*", "AZTEC", true}, Case{"*z", "QUIZ", true}});
}

// "*word*" looks for the word's bytes in a value's UTF-8; the text side
// answers by the character-wise match. Both give every answer below.
TEST(Like, AWordAnywhereMatchesAsTheFullMatchDoes) {
    using Case = LikeCase;
    expectAlikeAsTextAndUtf8({Case{"*sc*", "Science", true}, Case{"*sc*", "Basic Physics", false}, Case{"*sc*", "MISC notes", true},
                          Case{"*sc*", "A History", false}, Case{"*SC*", "disc", true}, Case{"*sc*", "s", false},
                          Case{"*sc*", "", false}, Case{"*sc*", "S c", false}, Case{"*mag*", "IMAGINE", true},
                          Case{"*mag*", "ma", false}, Case{"*mag*", "mamag", true}, Case{"*a b*", "TA BLE", true},
                          Case{"*[*]b*", "a*B", true}, Case{"*[*]b*", "ab", false}, Case{"*1.5*", "v 1.5", true},
                          Case{"*@*", "`", false}, Case{"*[*", "A[", true},
                          // characters beyond ASCII around and in the word; none stands for one of
                          // ASCII (the Kelvin sign is no "k"), as in a case-blind column's order
                          Case{"*sc*", "\u00c9cole Science", true}, Case{"*sc*", "\u00e9\u00e9", false},
                          Case{"*s*", "\u017f", false}, Case{"*ks*", "\u212as", false}, Case{"*\u212a*", "Kit", false},
                          Case{"*\u212a*", "x\u212ay", true},
                          Case{"*ss*", "Stra\u00dfe", false}, Case{"*\u00e9c*", "\u00c9cole", true},
                          Case{"*\u00e9c*", "ecole", false},
                          // "?" and "#" in the word: a character beyond ASCII is one character,
                          // wherever it stands, and no digit
                          Case{"*s?c*", "Sxc", true}, Case{"*v?z*", "Vizag", true}, Case{"*v?z*", "vz", false},
                          Case{"*v?z*", "v\u00e9z", true}, Case{"*v?z*", "v\u00e9\u00e9z", false},
                          Case{"*v?z*", "\u00e9v\u00e9z v", true}, Case{"*?vz*", "\u00e9vz", true}, Case{"*?vz*", "vz", false},
                          Case{"*a?*", "a", false}, Case{"*a?*", "ba\u00e9", true}, Case{"*k?*", "\u212a\u00e9", false},
                          Case{"*#?v*", "x1\u00e9v", true}, Case{"*#??v*", "1\u00e9xv", true}, Case{"*#??v*", "\u00e9xv", false},
                          Case{"*s#*", "S1", true}, Case{"*s#*", "s\u0661", false}, Case{"*??*", "\u00e9\u00e9", true},
                          Case{"*?\u00e9*", "x\u00e9", true},
                          // "#" holds every digit, the first and last too, and only digits
                          Case{"*#9*", "Class 99", true}, Case{"*1#*", "Part 19", true}, Case{"*1#*", "Part 10", true},
                          Case{"*#9*", "Class :9", false}, Case{"*1#*", "Part 1/", false},
                          // other wildcards: the full match only
                          Case{"*sc", "disc", true}, Case{"*sc", "discs", false}, Case{"*s[a-c]*", "sb", true}});
    // A broken byte reads as one replacement character on both sides.
    const db::LikePattern word(QStringLiteral("*sc*"));
    EXPECT_TRUE(word.matchesUtf8("\xffsc", 3));
    EXPECT_FALSE(word.matchesUtf8("s\xff" "c", 3));
}

TEST(SqlFunctions, WorkInRealSqlWithBoundValues) {
    QTemporaryDir dir;
    auto database = db::Database::create(dir.filePath("t.db"));
    database->execute("CREATE TABLE T (Name TEXT COLLATE NOCASE, Num TEXT)");
    for (const auto& row : {QVariantList{"O'Brien", "12 ab"}, QVariantList{"obrien", "&H10"},
                            QVariantList{QVariant(), "x"}, QVariantList{"Brown", QVariant()}})
        database->execute("INSERT INTO T VALUES (?, ?)", row);

    EXPECT_EQ(database->scalar("SELECT count(*) FROM T WHERE Name LIKE ?", {"o'b*"}).toInt(), 1);
    EXPECT_EQ(database->scalar("SELECT count(*) FROM T WHERE Name LIKE ?", {"*"}).toInt(), 3)
        << "a Null never matches";
    EXPECT_EQ(database->scalar("SELECT count(*) FROM T WHERE Name LIKE ?", {"%"}).toInt(), 0)
        << "% is an ordinary character";
    EXPECT_EQ(database->scalar("SELECT Name FROM T WHERE Name = ?", {"BROWN"}).toString(), "Brown");
    EXPECT_DOUBLE_EQ(database->scalar("SELECT sum(VAL(Num)) FROM T").toDouble(), 28.0);
}

namespace {
int warnings = 0;
void countWarnings(QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        ++warnings;
}
}

// A search text of any length is a pattern like a short one: a long start finds
// its row (once longer than a regular expression may be, it found nothing),
// and no compared row writes a warning.
TEST(SqlFunctions, ALongSearchTextFindsItsRowWithoutAWarningPerRow) {
    QTemporaryDir dir;
    auto database = db::Database::create(dir.filePath("t.db"));
    database->execute("CREATE TABLE T (Name TEXT COLLATE NOCASE)");
    // Varied as a real title is, wildcards among its letters: a search from
    // each place in it fails within a few characters.
    QString longName;
    for (int i = 0; longName.size() < 45000; ++i)
        longName += QStringLiteral("Ab?%1 ").arg(i);
    longName.truncate(45000);
    longName += "[end]";   // 45,005 characters
    {
        db::Transaction tx(*database);
        database->execute("INSERT INTO T VALUES (?)", {longName});
        for (int i = 0; i < 500; ++i)
            database->execute("INSERT INTO T VALUES (?)", {QString("Ab?").repeated(100) + QString::number(i)});
        tx.commit();
    }
    warnings = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countWarnings);
    for (int length : {20000, 40000, 45005}) {
        SCOPED_TRACE(length);
        const QString typed = longName.left(length);
        EXPECT_EQ(database->scalar("SELECT count(*) FROM T WHERE Name LIKE ?", {db::likeLiteral(typed) + "*"}).toInt(), 1);
        EXPECT_EQ(database->scalar("SELECT count(*) FROM T WHERE Name LIKE ?", {"*" + db::likeLiteral(typed.toLower())}).toInt(),
                  length == 45005 ? 1 : 0);
    }
    EXPECT_EQ(database->scalar("SELECT count(*) FROM T WHERE Name LIKE ?", {QString("*?").repeated(20000)}).toInt(), 1);
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, 0);
}

TEST(Like, ALiteralPatternMatchesItsTextOnly) {
    for (const char* text : {"a*b", "What?", "No. #1", "[Abridged]", "D'Souza", "100%", "[!x]", "a-z]"}) {
        SCOPED_TRACE(text);
        const QString t = QString::fromLatin1(text);
        EXPECT_TRUE(db::likeMatch(db::likeLiteral(t), t));
        EXPECT_TRUE(db::likeMatch(db::likeLiteral(t) + "*", t.toUpper() + " and more"));
        EXPECT_FALSE(db::likeMatch(db::likeLiteral(t), t + "x"));
    }
    EXPECT_FALSE(db::likeMatch(db::likeLiteral("a*"), "ab"));
    EXPECT_FALSE(db::likeMatch(db::likeLiteral("#"), "5"));
    EXPECT_FALSE(db::likeMatch(db::likeLiteral("[ab]"), "a"));
    EXPECT_TRUE(db::likeMatch("[é]*", "Élan")) << "case aside beyond ASCII too";
}

// A set of characters finds what its characters find one by one, no more, and
// a negated one what one character finds but those: letter case counts for
// nothing, but no letter beyond ASCII stands for one of ASCII (the Kelvin
// sign, the dotless i, the long s, the dotted capital I), in a set as alone.
// A range holds its characters in either case on the same side of ASCII.
TEST(Like, ASetFindsWhatItsCharactersFindAlone) {
    const QStringList values = {"k",      "K",      "\u212A", "x",      "i",      "I",      "\u0131", "\u0130",
                                "s",      "S",      "\u017F", "\u00DF", "\u1E9E", "\u00E9", "\u00C9", "e",
                                "\u03A3", "\u03C3", "\u03C2", "[",      "-",      "!",      "\uFFFD", "\U0001D400"};
    const QStringList sets = {"kx",     "KX",          "\u212Ax",     "IX",     "ix",          "\u0131x", "\u0130x",
                              "SX",     "\u017Fx",     "\u1E9Ex",     "\u00DFx", "\u00C9x",    "\u00E9x", "\u03A3x",
                              "\u03C2x", "[x",         "x!",          "-x",     "\U0001D400x"};
    for (const QString& set : sets) {
        for (const QString& value : values) {
            SCOPED_TRACE((set + " ~ " + value).toStdString());
            bool alone = false;
            for (const QChar* c = set.begin(); c < set.end(); ++c) {
                // each character as a pattern of its own, "[" written as a set
                const QString one = c->isHighSurrogate() ? QString(c, 2) : QString(*c);
                if (c->isHighSurrogate())
                    ++c;
                alone = alone || db::likeMatch(one == "[" ? "[[]" : one, value);
            }
            EXPECT_EQ(db::likeMatch("[" + set + "]", value), alone);
            EXPECT_EQ(db::likeMatch("[!" + set + "]", value), !alone);
        }
    }
    struct Case {
        const char* pattern;
        const char* value;
        bool match;
    };
    for (const Case& c : {Case{"[a-z]", "K", true}, Case{"[a-z]", "\u212A", false}, Case{"[A-Z]", "\u0131", false},
                          Case{"[A-Z]", "\u017F", false}, Case{"[A-Z]", "s", true}, Case{"[!a-z]", "\u212A", true},
                          Case{"[!a-z]", "Q", false}, Case{"[\u00C0-\u00DE]", "\u00E9", true},
                          Case{"[\u00E0-\u00FE]", "\u00C9", true}, Case{"[\u2100-\u2130]", "k", false},
                          Case{"[\u2100-\u2130]", "\u212A", true}, Case{"[ -~]", "\u212A", false}}) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.value);
        const QString pattern = QString::fromUtf8(c.pattern), value = QString::fromUtf8(c.value);
        EXPECT_EQ(db::likeMatch(pattern, value), c.match);
        const QByteArray utf8 = value.toUtf8();
        EXPECT_EQ(db::LikePattern(pattern).matchesUtf8(utf8.constData(), utf8.size()), c.match);
    }
}
