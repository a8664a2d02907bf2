#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/system/AppError.h"
#include "platform/system/FreeRoom.h"
#include "platform/system/WorkingFiles.h"
#include "support/FrozenSchema.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <limits>
#include <sys/inotify.h>
#include <unistd.h>

using schema::DbFile;

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int versionOf(const QString& path) {
    const db::DatabasePtr database = db::Database::open(path);
    return schema::storedVersion(*database);
}

class SchemaVersionTest : public ::testing::TestWithParam<DbFile> {
protected:
    QString path(const QString& name) { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

// Every kind of file made by version 1 (or before versions were kept) comes up
// to today's layout exactly, with a copy of it as it was kept beside it.
TEST_P(SchemaVersionTest, AVersionOneFileUpgradesToTodaysLayout) {
    for (const int stored : {0, 1}) {
        SCOPED_TRACE(stored);
        const QString file = path(QStringLiteral("v%1.mdb").arg(stored));
        makeVersion1Database(file, GetParam(), stored);
        {
            const db::DatabasePtr database = db::Database::open(file);
            EXPECT_EQ(schema::upgradeSchema(*database, GetParam()), stored);
            EXPECT_EQ(schema::storedVersion(*database), schema::currentVersion());
            EXPECT_TRUE(schema::hasExactSchema(*database, GetParam()));
            // A second open finds nothing to do.
            EXPECT_EQ(schema::upgradeSchema(*database, GetParam()), schema::currentVersion());
        }
        const QString copy = schema::upgradeCopyName(file, stored);
        if (stored < schema::currentVersion()) {
            ASSERT_TRUE(QFileInfo::exists(copy));
            EXPECT_EQ(versionOf(copy), stored);
        } else {
            EXPECT_FALSE(QFileInfo::exists(copy));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, SchemaVersionTest,
                         ::testing::Values(DbFile::Main, DbFile::CompanyList, DbFile::Barcode, DbFile::Package, DbFile::Sms));

// The files made in a folder while it lives, as the kernel tells them.
class FilesMade {
public:
    explicit FilesMade(const QString& folder) {
        QDir().mkpath(folder);
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        EXPECT_GE(fd_, 0);
        EXPECT_GE(::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_CREATE), 0);
    }
    ~FilesMade() { ::close(fd_); }
    FilesMade(const FilesMade&) = delete;
    FilesMade& operator=(const FilesMade&) = delete;
    // The files whose names begin with `prefix` made since the last call: what
    // follows each name's random part (the working files' "<kind>-<random>").
    QStringList take(const QString& prefix) {
        QStringList made;
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                const QString name = event->len ? QFile::decodeName(event->name) : QString();
                if (name.startsWith(prefix) && !name.endsWith(QLatin1String(".lock")))
                    made << name.mid(name.indexOf(QLatin1Char('.')));
                at += sizeof(inotify_event) + event->len;
            }
        }
        return made;
    }

private:
    int fd_ = -1;
};

class SchemaVersions : public ::testing::Test {
protected:
    QString path(const QString& name) { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(SchemaVersions, ANewFileIsOfTheCurrentVersion) {
    const db::DatabasePtr database = db::Database::create(path("new.mdb"));
    schema::createSchema(*database, DbFile::Main);
    database->setPassword("pass");
    EXPECT_EQ(schema::storedVersion(*database), schema::currentVersion());
    EXPECT_TRUE(schema::hasExactSchema(*database, DbFile::Main));
    EXPECT_TRUE(schema::isIntact(*database));
}

// A stamp no version of the program writes (above this one, or below 0) is
// refused, never taken as a place in the upgrade's steps.
TEST_F(SchemaVersions, AStampOutsideTheKnownLayoutsIsRefusedAndLeftAsItIs) {
    struct Case { int stamp; qint64 number; const char* says; };
    const Case cases[] = {
        {schema::currentVersion() + 1, err::NewerDatabase, "newer version of the program"},
        {std::numeric_limits<int>::max(), err::NewerDatabase, "newer version of the program"},
        {-1, err::NotADatabase, "not a database of this program"},
        {std::numeric_limits<int>::min(), err::NotADatabase, "not a database of this program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        const QString name = QStringLiteral("stamp%1.mdb").arg(c.stamp);
        const QString file = path(name);
        makeVersion1Database(file, DbFile::Main, c.stamp);
        const QByteArray before = bytesOf(file);
        {
            const db::DatabasePtr database = db::Database::open(file);
            try {
                schema::upgradeSchema(*database, DbFile::Main);
                ADD_FAILURE() << "a file of an unknown layout was taken";
            } catch (const AppError& e) {
                EXPECT_EQ(e.number(), c.number);
                EXPECT_TRUE(e.description().contains(c.says)) << e.what();
            }
        }
        EXPECT_EQ(bytesOf(file), before);
        EXPECT_EQ(QDir(dir_.path()).entryList({"stamp*"}, QDir::Files), QStringList{name});
        QFile::remove(file);
    }
}

// The upgrade is one transaction: a step that fails leaves the file at its version, its rows kept.
TEST_F(SchemaVersions, AFailedUpgradeLeavesTheFileAsItWas) {
    const QString file = path("old.mdb");
    makeVersion1Database(file, DbFile::Main, 0);
    const db::DatabasePtr database = db::Database::open(file);
    database->execute("INSERT INTO Book (BookID, AccessionNo, Title) VALUES (1, '12', 'Kept')");
    database->execute("DROP INDEX idx_Book_Title");   // an index the upgrade would add back
    db::failStatementForTesting(1, "user_version =");   // the last statement of the upgrade
    EXPECT_THROW(schema::upgradeSchema(*database, DbFile::Main), AppError);
    db::failStatementForTesting(0);
    EXPECT_EQ(schema::storedVersion(*database), 0);
    EXPECT_EQ(database->scalar("SELECT count(*) FROM sqlite_master WHERE name = 'idx_Book_Title'").toInt(), 0);
    EXPECT_EQ(database->scalar("SELECT Title FROM Book").toString(), "Kept");
    EXPECT_EQ(schema::upgradeSchema(*database, DbFile::Main), 0);
    EXPECT_EQ(database->scalar("SELECT count(*) FROM sqlite_master WHERE name = 'idx_Book_Title'").toInt(), 1);
    EXPECT_TRUE(schema::hasExactSchema(*database, DbFile::Main));
}

// A file of the version before the books list's totals index (a backup made
// then, say) gains the index when it is opened, and is then the program's own.
TEST_F(SchemaVersions, AVersionTwoFileGainsTheTotalsIndex) {
    const QString file = path("v2.mdb");
    {
        const db::DatabasePtr database = db::Database::create(file);
        schema::createSchema(*database, DbFile::Main);
        database->setPassword("pass");
        database->execute("DROP INDEX idx_Book_Title_Cost_SessionID");
        database->execute("PRAGMA user_version = 2");
        EXPECT_FALSE(schema::hasExactSchema(*database, DbFile::Main));
    }
    const db::DatabasePtr database = db::Database::open(file, "pass");
    EXPECT_EQ(schema::upgradeSchema(*database, DbFile::Main), 2);
    EXPECT_EQ(database->scalar("SELECT count(*) FROM sqlite_master WHERE name = 'idx_Book_Title_Cost_SessionID'").toInt(), 1);
    EXPECT_TRUE(schema::hasExactSchema(*database, DbFile::Main));
}

// A file of version 3 trades the narrow index of the accession order for the
// one that also holds the session and the title, and is then the program's own.
TEST_F(SchemaVersions, AVersionThreeFileWidensTheAccessionOrderIndex) {
    const QString file = path("v3.mdb");
    {
        const db::DatabasePtr database = db::Database::create(file);
        schema::createSchema(*database, DbFile::Main);
        database->setPassword("pass");
        database->execute("DROP INDEX idx_Book_AccessionValue_BookID_SessionID_Title");
        database->execute("CREATE INDEX \"idx_Book_AccessionValue_BookID\" ON \"Book\" (\"AccessionValue\", \"BookID\")");
        database->execute("PRAGMA user_version = 3");
        EXPECT_FALSE(schema::hasExactSchema(*database, DbFile::Main));
    }
    const db::DatabasePtr database = db::Database::open(file, "pass");
    EXPECT_EQ(schema::upgradeSchema(*database, DbFile::Main), 3);
    EXPECT_EQ(database->scalar("SELECT group_concat(name) FROM sqlite_master WHERE instr(name, 'idx_Book_AccessionValue') = 1")
                  .toString(),
              "idx_Book_AccessionValue_BookID_SessionID_Title");
    EXPECT_TRUE(schema::hasExactSchema(*database, DbFile::Main));
}

// A file of version 5 gains the word indexes, filled from the rows it holds,
// and is then the program's own; the triggers keep them from then on.
TEST_F(SchemaVersions, AVersionFiveFileGainsItsWordIndexesFilledFromItsRows) {
    const QString file = path("v5.mdb");
    {
        const db::DatabasePtr database = db::Database::create(file);
        schema::createSchema(*database, DbFile::Main);
        database->setPassword("pass");
        for (const char* table : {"Book", "Card", "Voucher"}) {
            for (const char* event : {"insert", "delete", "update"})
                database->execute(QStringLiteral("DROP TRIGGER trg_%1_words_%2").arg(table, event));
            database->execute(QStringLiteral("DROP TABLE words_%1").arg(table));
        }
        database->execute("INSERT INTO Book (BookID, Title, Author) VALUES (1, 'The Monsoon Garden', 'R. Shah'), "
                          "(2, 'Garden Birds', 'Mehta')");
        database->execute("INSERT INTO Card (CardID, Name, RollNo) VALUES (1, 'Zubin Irani', 'X-17')");
        database->execute("INSERT INTO Voucher (VoucherID, Name, Title) VALUES (1, 'Zubin Irani', 'Garden Birds')");
        database->execute("PRAGMA user_version = 5");
        EXPECT_FALSE(schema::hasExactSchema(*database, DbFile::Main));
    }
    const db::DatabasePtr database = db::Database::open(file, "pass");
    EXPECT_EQ(schema::upgradeSchema(*database, DbFile::Main), 5);
    EXPECT_TRUE(schema::hasExactSchema(*database, DbFile::Main));
    const auto found = [&](const QString& table, const QString& match) {
        return database->scalar(QStringLiteral("SELECT group_concat(rowid) FROM words_%1 WHERE words_%1 MATCH ?").arg(table),
                                {match})
            .toString();
    };
    EXPECT_EQ(found("Book", "Title : \"ard\""), "1,2");
    EXPECT_EQ(found("Book", "Author : \"sha\""), "1");
    EXPECT_EQ(found("Card", "RollNo : \"x-1\""), "1");
    EXPECT_EQ(found("Voucher", "Name : \"ran\""), "1");
    database->execute("UPDATE Book SET Title = 'Birds' WHERE BookID = 1");
    EXPECT_EQ(found("Book", "Title : \"ard\""), "2");
    for (const char* table : {"Book", "Card", "Voucher"})
        database->execute(QStringLiteral("INSERT INTO words_%1(words_%1) VALUES ('integrity-check')").arg(table));
}

// A file is known as the program's by its layout text alone, nothing of it
// run, as the version of its stamp or a later one made it: version 1 as it
// was frozen, versions 2 and 3 as the upgrade's own tests make them.
TEST_F(SchemaVersions, EachEarlierLayoutIsKnownByItsTextAlone) {
    const auto current = [this](const QString& name, const QStringList& changes) {
        const QString file = path(name);
        const db::DatabasePtr database = db::Database::create(file);
        schema::createSchema(*database, DbFile::Main);
        database->setPassword("pass");
        for (const QString& sql : changes)
            database->execute(sql);
        return file;
    };
    const QString v1 = path("v1.mdb");
    makeVersion1Database(v1, DbFile::Main, 0, "pass");
    const QString v1Trigger = path("v1t.mdb");
    makeVersion1Database(v1Trigger, DbFile::Main, 1, "pass");
    db::Database::open(v1Trigger, "pass")->execute("CREATE TRIGGER t AFTER UPDATE ON Book BEGIN DELETE FROM Card; END");
    // An index of another expression under one of the layout's own names.
    const QString v1Index = path("v1i.mdb");
    makeVersion1Database(v1Index, DbFile::Main, 0, "pass");
    {
        const db::DatabasePtr database = db::Database::open(v1Index, "pass");
        database->execute("DROP INDEX idx_Book_VALAccessionNo_BookID");
        database->execute("CREATE INDEX \"idx_Book_VALAccessionNo_BookID\" ON \"Book\" (VAL(Title), \"BookID\")");
    }
    QStringList v5Changes;
    for (const QString table : {"Book", "Card", "Voucher"})
        v5Changes << "DROP TRIGGER trg_" + table + "_words_insert" << "DROP TRIGGER trg_" + table + "_words_delete"
                  << "DROP TRIGGER trg_" + table + "_words_update" << "DROP TABLE words_" + table;
    const QStringList v4Changes = v5Changes + QStringList{"DROP INDEX idx_Voucher_SessionID_TransactionType_Name_Date",
                                                          "DROP INDEX idx_Voucher_SessionID_TransactionType_AccessionNo_Date"};
    const QStringList v3Changes = v4Changes + QStringList{
        "DROP INDEX idx_Book_AccessionValue_BookID_SessionID_Title",
        "CREATE INDEX \"idx_Book_AccessionValue_BookID\" ON \"Book\" (\"AccessionValue\", \"BookID\")"};
    const QString v2 = current("v2.mdb", QStringList{"DROP INDEX idx_Book_Title_Cost_SessionID"} + v3Changes);
    const QString v3 = current("v3.mdb", v3Changes);
    const QString v4 = current("v4.mdb", v4Changes);
    const QString v5 = current("v5.mdb", v5Changes);
    const QString v6 = current("v6.mdb", {});
    struct Case { QString file; int from; bool ours; };
    const Case cases[] = {
        {v1, 0, true}, {v1, 1, true}, {v1, 2, false}, {v1Trigger, 1, false}, {v1Index, 0, false},
        {v2, 2, true}, {v2, 4, false}, {v3, 1, true}, {v3, 3, true}, {v3, 4, false},
        {v3, 5, false}, {v4, 4, true}, {v5, 5, true}, {v5, 6, false}, {v6, 0, true}, {v6, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 from %2").arg(QFileInfo(c.file).fileName()).arg(c.from).toStdString());
        const db::DatabasePtr database = db::Database::open(c.file, "pass");
        EXPECT_EQ(schema::hasLayoutOfVersions(*database, DbFile::Main, c.from), c.ours);
    }
}

// Anything a file holds beyond what the program makes, or made otherwise, is seen.
TEST_F(SchemaVersions, TheExactSchemaSeesEveryAddedOrChangedObject) {
    const char* changes[] = {
        "CREATE TRIGGER t AFTER INSERT ON Voucher BEGIN DELETE FROM Card; END",
        "CREATE VIEW v AS SELECT * FROM Card",
        "CREATE TABLE Extra (x)",
        "CREATE INDEX extra ON Book (Remarks)",
        "DROP INDEX idx_Book_Title",
        "ALTER TABLE Card ADD COLUMN Extra TEXT",
    };
    int n = 0;
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        const db::DatabasePtr database = db::Database::create(path(QStringLiteral("f%1.mdb").arg(++n)));
        schema::createSchema(*database, DbFile::Main);
        database->setPassword("pass");
        ASSERT_TRUE(schema::hasExactSchema(*database, DbFile::Main));
        database->execute(change);
        EXPECT_FALSE(schema::hasExactSchema(*database, DbFile::Main));
    }
}

// Objects under a name like SQLite's statistics tables, and tables whose own
// text differs from ours in anything but where an upgrade put a column, are
// the file's own: each would change what every desk's saves do.
TEST_F(SchemaVersions, NoHiddenOrRedefinedObjectPasses) {
    // The statements that make the change: a table is made anew under its own
    // name, so that its text is the one given.
    const QList<QStringList> changes = {
        {"PRAGMA writable_schema = ON",
         "INSERT INTO sqlite_master VALUES ('trigger', 'sqlite_stat9', 'Voucher', 0, "
         "'CREATE TRIGGER sqlite_stat9 AFTER INSERT ON Voucher BEGIN DELETE FROM Card; DELETE FROM Book; END')",
         "PRAGMA writable_schema = OFF"},
        {"PRAGMA writable_schema = ON",
         "INSERT INTO sqlite_master VALUES ('view', 'sqlite_stat4x', 'sqlite_stat4x', 0, "
         "'CREATE VIEW sqlite_stat4x AS SELECT 1')",
         "PRAGMA writable_schema = OFF"},
        {"CREATE TABLE Card2 AS SELECT * FROM Card WHERE 0", "DROP TABLE Card2"},   // no change: the check passes
    };
    int n = 0;
    const auto fresh = [&] {
        const db::DatabasePtr database = db::Database::create(path(QStringLiteral("h%1.mdb").arg(++n)));
        schema::createSchema(*database, DbFile::Main);
        database->setPassword("pass");
        return database;
    };
    for (int i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(changes[i].join("; ").toStdString());
        const db::DatabasePtr database = fresh();
        for (const QString& sql : changes[i])
            database->execute(sql);
        EXPECT_EQ(schema::hasExactSchema(*database, DbFile::Main), i == 2);
    }
    // SQLite's own statistics are no part of a layout.
    {
        const db::DatabasePtr database = fresh();
        database->execute("INSERT INTO Book (BookID, AccessionNo, Title) VALUES (1, '1', 'Gitanjali')");
        database->execute("ANALYZE");
        ASSERT_GT(database->scalar("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_stat1'").toInt(), 0);
        EXPECT_TRUE(schema::hasExactSchema(*database, DbFile::Main));
    }

    // Each redefinition of Voucher (or Card) as the file's text holds it.
    const auto redefined = [&](const std::function<QString(QString)>& edit, const QString& table) {
        const db::DatabasePtr database = fresh();
        const QString sql = database->scalar("SELECT sql FROM sqlite_master WHERE name = ?", {table}).toString();
        const QString changed = edit(sql);
        EXPECT_NE(changed, sql) << "the edit found its place";
        database->execute("PRAGMA writable_schema = ON");
        database->execute("UPDATE sqlite_master SET sql = ? WHERE type = 'table' AND name = ?", {changed, table});
        database->execute("PRAGMA writable_schema = OFF");
        return schema::hasExactSchema(*database, DbFile::Main);
    };
    struct Case {
        const char* what;
        const char* table;
        std::function<QString(QString)> edit;
    };
    const Case cases[] = {
        {"a CHECK constraint", "Voucher",
         [](QString sql) { return sql.insert(sql.lastIndexOf(')'), ", CHECK (0)"); }},
        {"a changed collation", "Card",
         [](QString sql) { return sql.replace("\"Name\" TEXT COLLATE NOCASE", "\"Name\" TEXT COLLATE BINARY"); }},
        {"a key that replaces", "Card",
         [](QString sql) { return sql.replace("PRIMARY KEY", "PRIMARY KEY ON CONFLICT REPLACE"); }},
        {"a STRICT table", "Voucher", [](QString sql) { return sql + " STRICT"; }},
        // SQLite splits words only at its own blanks and takes every character
        // beyond ASCII as part of a name: these are one type name to it.
        {"a collation behind no-break spaces", "Card",
         [](QString sql) {
             return sql.replace("\"Name\" TEXT COLLATE NOCASE", QString::fromUtf8("\"Name\" TEXT\u00a0COLLATE\u00a0NOCASE"));
         }},
        {"a key behind no-break spaces", "Card",
         [](QString sql) {
             return sql.replace("\"CardID\" INTEGER PRIMARY KEY",
                                QString::fromUtf8("\"CardID\" INTEGER\u00a0PRIMARY\u00a0KEY"));
         }},
        // Only ASCII letters change case for SQLite: a long s is no S.
        {"a collation spelt with a long s", "Card",
         [](QString sql) {
             return sql.replace("\"Remarks\" TEXT COLLATE NOCASE", QString::fromUtf8("\"Remarks\" TEXT COLLATE NOCA\u017fE"));
         }},
        {"a changed default", "Book",
         [](QString sql) { return sql.replace("\"IssueID\" INTEGER DEFAULT 0", "\"IssueID\" INTEGER DEFAULT 7"); }},
        {"columns in another order", "Book",
         [](QString sql) {
             return sql.replace("\"Author\" TEXT COLLATE NOCASE, \"Subject\" TEXT COLLATE NOCASE",
                                "\"Subject\" TEXT COLLATE NOCASE, \"Author\" TEXT COLLATE NOCASE");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(redefined(c.edit, c.table));
    }
    // Only the place of a column an upgrade adds may differ.
    EXPECT_TRUE(redefined(
        [](QString sql) {
            sql.remove(", \"AccessionValue\" REAL");
            return sql.replace("\"BookID\" INTEGER PRIMARY KEY,", "\"BookID\" INTEGER PRIMARY KEY, \"AccessionValue\" REAL,");
        },
        "Book"));
}

// A file of no layout of the program is compared with every layout each
// version made, with and without the repairs: the first comparison of a run
// reads them all back from one schema made once (a database made for each
// would cost a dozen times as much), and a comparison after it makes none.
TEST_F(SchemaVersions, EveryEarlierLayoutIsReadBackFromOneSchema) {
    const db::DatabasePtr foreign = db::Database::create(path("foreign.mdb"));
    foreign->execute("CREATE TABLE Users (UserID INTEGER)");
    schema::forgetMadeLayoutsForTesting();
    FilesMade made(sys::workingFolder());
    EXPECT_FALSE(schema::hasLayoutOfVersions(*foreign, DbFile::Main, 0));
    EXPECT_EQ(made.take(QStringLiteral("layout-")), QStringList{QStringLiteral(".mdb")});
    EXPECT_FALSE(schema::hasLayoutOfVersions(*foreign, DbFile::Main, 0));
    EXPECT_FALSE(schema::hasExactSchema(*foreign, DbFile::Main));
    EXPECT_EQ(made.take(QStringLiteral("layout-")), QStringList());
}

// The layout the check compares with is made in the data folder's working
// folder, never in the system's temporary folder, and goes afterwards.
TEST_F(SchemaVersions, TheLayoutCheckMakesItsScratchFileInTheWorkingFolder) {
    const db::DatabasePtr database = db::Database::create(path("w.mdb"));
    schema::createSchema(*database, DbFile::Main);
    database->setPassword("pass");
    const QString notAFolder = path("temp-is-a-file");
    QFile(notAFolder).open(QIODevice::WriteOnly);
    const QByteArray temp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(notAFolder));
    schema::forgetMadeLayoutsForTesting();
    bool exact = false;
    EXPECT_NO_THROW(exact = schema::hasExactSchema(*database, DbFile::Main));
    if (temp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", temp);
    EXPECT_TRUE(exact);
    EXPECT_TRUE(QDir(sys::workingFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(sys::workingFolder()).entryList(QDir::Files | QDir::Hidden).join(" ").toStdString();
}

// The null repair's own changes leave a file the program's.
TEST_F(SchemaVersions, TheExactSchemaTakesTheNullRepairsChanges) {
    const QList<QStringList> changes = {schema::transaction3Statements(), schema::bardanaTypeStatements()};
    for (int mask = 1; mask < 4; ++mask) {
        SCOPED_TRACE(mask);
        const db::DatabasePtr database = db::Database::create(path(QStringLiteral("r%1.mdb").arg(mask)));
        schema::createSchema(*database, DbFile::Main);
        database->setPassword("pass");
        for (int i = 0; i < 2; ++i)
            if (mask & (1 << i))
                for (const QString& sql : changes[i])
                    database->execute(sql);
        EXPECT_TRUE(schema::hasExactSchema(*database, DbFile::Main));
        database->execute("CREATE TABLE Transaction4 AS SELECT * FROM \"Transaction\"");
        EXPECT_FALSE(schema::hasExactSchema(*database, DbFile::Main));
    }
}

// An upgrade first makes sure the disk has room for it, and one that fails
// takes its copy away: the next start must not find the disk fuller.
TEST_F(SchemaVersions, AnUpgradeNeedsItsRoomAndLeavesNoCopyWhenItFails) {
    const QString file = path("old.mdb");
    makeVersion1Database(file, DbFile::Main, 0);
    const QString copy = schema::upgradeCopyName(file, 0);
    EXPECT_TRUE(copy.endsWith("old.mdb.v1.bak")) << copy.toStdString();
    const qint64 size = QFileInfo(file).size();
    const QByteArray before = bytesOf(file);

    // Less room than the copy and the change need: said plainly, nothing written.
    const qint64 needed = schema::upgradeRoom(size, true);
    EXPECT_GT(needed, size) << "the copy and the change";
    sys::setFreeRoomForTesting([&](const QString&) { return needed - 1; });
    try {
        const db::DatabasePtr database = db::Database::open(file);
        schema::upgradeSchema(*database, DbFile::Main);
        FAIL() << "upgraded without room";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), err::DiskFull);
        EXPECT_TRUE(e.description().startsWith("Disk full: upgrading")) << e.what();
        EXPECT_TRUE(e.description().contains(sys::roomText(needed))) << e.what();
    }
    sys::setFreeRoomForTesting({});
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_FALSE(QFileInfo::exists(copy));

    // Room for the copy, none for the change (the file may not grow): the
    // failed upgrade removes its copy.
    {
        const db::DatabasePtr database = db::Database::open(file);
        database->execute("INSERT INTO Book (BookID, AccessionNo, Title) VALUES (1, '12', 'Kept')");
        const int pages = database->scalar("PRAGMA page_count").toInt();
        database->execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
        try {
            schema::upgradeSchema(*database, DbFile::Main);
            ADD_FAILURE() << "upgraded past a full file";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), err::DiskFull) << e.what();
            EXPECT_TRUE(e.description().startsWith("Disk full: ")) << e.what();
        }
        EXPECT_EQ(schema::storedVersion(*database), 0);
        EXPECT_FALSE(QFileInfo::exists(copy));
    }
    // A copy left by an earlier attempt (here: stale bytes) blocks nothing.
    {
        QFile stale(copy);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("an earlier attempt");
    }
    {
        const db::DatabasePtr database = db::Database::open(file);
        EXPECT_EQ(schema::upgradeSchema(*database, DbFile::Main), 0);
        EXPECT_EQ(database->scalar("SELECT Title FROM Book").toString(), "Kept");
    }
    EXPECT_EQ(versionOf(copy), 0);
}

// A file left in WAL by another program opens in the rollback journal: WAL's
// shared memory does not work for desks sharing a folder over the network.
TEST_F(SchemaVersions, AFileInWalOpensInTheRollbackJournal) {
    const QString file = path("wal.mdb");
    makeVersion1Database(file, DbFile::Package, 1);
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", name);
        c.setDatabaseName(file);
        ASSERT_TRUE(c.open());
        QSqlQuery q(c);
        ASSERT_TRUE(q.exec("PRAGMA journal_mode = WAL") && q.next());
        ASSERT_EQ(q.value(0).toString(), "wal");
        q = QSqlQuery();
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    ASSERT_EQ(bytesOf(file).at(18), 2) << "the file is in WAL";
    {
        const db::DatabasePtr database = db::Database::open(file);
        EXPECT_EQ(database->scalar("PRAGMA journal_mode").toString(), "delete");
    }
    EXPECT_EQ(bytesOf(file).at(18), 1);
}

}

namespace {
// A school file whose word tables hold rows enough for several statements of
// the fill, under keys with gaps and below zero.
db::DatabasePtr schoolWithRows(const QString& file, int books) {
    db::DatabasePtr database = db::Database::create(file);
    schema::createSchema(*database, DbFile::Main);
    database->setPassword("pass");
    db::Transaction tx(*database);
    const char* words[] = {"Monsoon", "Garden", "Birds", "History", "of", "the", "Deccan", "Zebra", "Quokka", "River"};
    for (int i = 0; i < books; ++i) {
        const qint64 key = i % 7 == 0 ? -1000 - i : 3 * i + 1;
        database->execute("INSERT INTO Book (BookID, Title, Author) VALUES (?, ?, ?)",
                          {key, QStringLiteral("%1 %2 %3").arg(words[i % 10], words[(i / 10) % 10]).arg(i),
                           QString(words[(i * 7) % 10])});
    }
    for (int i = 0; i < books / 2; ++i)
        database->execute("INSERT INTO Card (CardID, Name, RollNo) VALUES (?, ?, ?)",
                          {i + 1, QStringLiteral("%1 %2").arg(words[i % 10]).arg(i), QStringLiteral("R-%1").arg(i)});
    database->execute("INSERT INTO Voucher (VoucherID, Name, Title) SELECT CardID, Name, RollNo FROM Card");
    tx.commit();
    return database;
}

QString matching(db::Database& database, const QString& table, const QString& match) {
    return database.scalar(QStringLiteral("SELECT group_concat(rowid) FROM (SELECT rowid FROM words_%1 WHERE words_%1 "
                                          "MATCH ? ORDER BY rowid)").arg(table), {match})
        .toString();
}
}

// The fill goes by ranges of keys, a statement each, and tells how far it
// is after each: it ends holding exactly what SQLite's own rebuild gives.
TEST_F(SchemaVersions, TheWordIndexFillGoesByRangesAndTellsItsShare) {
    const db::DatabasePtr database = schoolWithRows(path("fill.mdb"), 9500);
    QStringList before;
    for (const char* match : {"Title : \"zeb\"", "Author : \"ird\"", "Title : \"99\""})
        before << matching(*database, "Book", match);
    QMap<QString, QList<qint64>> told;
    QMap<QString, qint64> totals;
    database->execute("INSERT INTO words_Book(words_Book) VALUES ('delete-all')");
    schema::rebuildWordIndexes(*database, [&](const schema::WordIndex& index, qint64 done, qint64 total) {
        told[index.table] << done;
        totals[index.table] = total;
    });
    EXPECT_EQ(totals.value("Book"), 9500);
    EXPECT_EQ(totals.value("Card"), 4750);
    EXPECT_EQ(totals.value("Voucher"), 4750);
    for (const QString table : {"Book", "Card", "Voucher"}) {
        SCOPED_TRACE(table.toStdString());
        const QList<qint64> shares = told.value(table);
        ASSERT_GE(shares.size(), 3) << "one statement for the whole table";
        EXPECT_EQ(shares.first(), 0);
        EXPECT_EQ(shares.last(), totals.value(table));
        EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
        database->execute(QStringLiteral("INSERT INTO words_%1(words_%1, rank) VALUES ('integrity-check', 1)").arg(table));
    }
    EXPECT_GE(told.value("Book").size(), 4);
    QStringList after;
    for (const char* match : {"Title : \"zeb\"", "Author : \"ird\"", "Title : \"99\""})
        after << matching(*database, "Book", match);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(schema::wordIndexesMatchTheirRows(*database));
    // An upgrade's fill, deep in its steps, tells the watch that lives.
    qint64 watched = 0;
    {
        const schema::IndexFillWatch watch([&](const schema::WordIndex&, qint64, qint64) { ++watched; });
        schema::rebuildWordIndexes(*database);
    }
    EXPECT_GE(watched, 9);
}

// What an outside tool may do to a word index is seen by the start's quick
// look and made good, the rows untouched; a whole index is left as it is.
TEST_F(SchemaVersions, ADamagedWordIndexIsSeenAndMadeAfresh) {
    struct Case {
        const char* name;
        QStringList damage;
    };
    const Case cases[] = {
        {"the index dropped", {"DROP TABLE words_Book"}},
        {"the index and its triggers dropped",
         {"DROP TRIGGER trg_Card_words_insert", "DROP TRIGGER trg_Card_words_delete", "DROP TRIGGER trg_Card_words_update",
          "DROP TABLE words_Card"}},
        {"the index emptied", {"INSERT INTO words_Book(words_Book) VALUES ('delete-all')"}},
        {"the update trigger removed", {"DROP TRIGGER trg_Book_words_update", "UPDATE Book SET Title = 'Zebra crossing' "
                                                                              "WHERE BookID BETWEEN 1 AND 60"}},
        {"an insert trigger of its own", {"DROP TRIGGER trg_Voucher_words_insert",
                                          "CREATE TRIGGER trg_Voucher_words_insert AFTER INSERT ON Voucher BEGIN "
                                          "SELECT 1; END"}},
    };
    // One school, copied for each damage.
    const QString whole = path("whole.mdb");
    schoolWithRows(whole, 5000);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("damaged%1.mdb").arg(n++));
        ASSERT_TRUE(QFile::copy(whole, file));
        const db::DatabasePtr database = db::Database::open(file, "pass");
        EXPECT_TRUE(schema::wordIndexesLookWhole(*database));
        EXPECT_FALSE(schema::repairWordIndexes(*database)) << "a whole index is left byte for byte";
        for (const QString& sql : c.damage)
            database->execute(sql);
        const QString zebrasNow = database->scalar("SELECT group_concat(BookID) FROM (SELECT BookID FROM Book WHERE "
                                                   "instr(lower(Title), 'zebra') > 0 ORDER BY BookID)").toString();
        const qint64 rows = database->scalar("SELECT count(*) FROM Book").toLongLong();
        EXPECT_FALSE(schema::wordIndexesLookWhole(*database));
        qint64 lastDone = -1;
        EXPECT_TRUE(schema::repairWordIndexes(*database, [&](const schema::WordIndex&, qint64 done, qint64) { lastDone = done; }));
        EXPECT_GT(lastDone, 0);
        EXPECT_TRUE(schema::wordIndexesLookWhole(*database));
        EXPECT_TRUE(schema::wordIndexesMatchTheirRows(*database));
        EXPECT_TRUE(schema::hasExactSchema(*database, DbFile::Main));
        EXPECT_EQ(database->scalar("SELECT count(*) FROM Book").toLongLong(), rows);
        EXPECT_EQ(matching(*database, "Book", "Title : \"zeb\""), zebrasNow);
        // The triggers keep it again.
        database->execute("UPDATE Book SET Title = 'Quagga' WHERE BookID = 4");
        database->execute("INSERT INTO Voucher (VoucherID, Name) VALUES (99999, 'Quagga reader')");
        EXPECT_EQ(matching(*database, "Book", "Title : \"uag\""), "4");
        EXPECT_EQ(matching(*database, "Voucher", "Name : \"uag\""), "99999");
    }
}

// The check of a file on its own connection finds a sound file sound, a word
// index that misses its rows, and a damaged page, wherever the file lies
// (its name is passed to SQLite as a URI: '?', '#' and '%' are its own
// signs there). Its share goes through the walk of the pages, the rows and
// the word indexes in that order, only rising within each, never past its
// whole (the restore screen's test sees each part rise).
TEST_F(SchemaVersions, TheFileCheckFindsEachFaultWhereverTheFileLiesAndTellsItsShare) {
    struct Case {
        const char* folder;
        std::function<void(const QString&)> change;
        bool intact;
        bool wordsMatch;
        int readDelayMicroseconds = 0;   // a slow disk: each part spans several ticks
    };
    const auto running = [](const QString& sql) {
        return [sql](const QString& file) { db::Database::open(file, "pass")->execute(sql); };
    };
    const auto damagingBook = [](const QString& file) {
        qint64 root = 0;
        int pageSize = 0;
        {
            const db::DatabasePtr database = db::Database::open(file, "pass");
            root = database->scalar("SELECT rootpage FROM sqlite_master WHERE name = 'Book'").toLongLong();
            pageSize = database->scalar("PRAGMA page_size").toInt();
        }
        QFile f(file);
        ASSERT_TRUE(root > 1 && f.open(QIODevice::ReadWrite) && f.seek((root - 1) * pageSize));
        f.write(QByteArray(pageSize, '\xff'));
    };
    // A row changed while its index's trigger was away: the index keeps its
    // shape and misses the change, which only FTS5's check sees.
    const auto staleVoucherIndex = [](const QString& file) {
        const db::DatabasePtr database = db::Database::open(file, "pass");
        const QString trigger =
            database->scalar("SELECT sql FROM sqlite_master WHERE name = 'trg_Voucher_words_update'").toString();
        ASSERT_FALSE(trigger.isEmpty());
        database->execute("DROP TRIGGER trg_Voucher_words_update");
        database->execute("UPDATE Voucher SET Name = 'Okapi reader' WHERE VoucherID = 1");
        database->execute(trigger);
    };
    const Case cases[] = {
        {"plain", {}, true, true, 400},
        {"a school? #3 at 100% ünd more", {}, true, true},
        {"emptied index", running("INSERT INTO words_Card(words_Card) VALUES ('delete-all')"), true, false},
        {"stale voucher index", staleVoucherIndex, true, false},
        {"damaged #page?", damagingBook, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        ASSERT_TRUE(QDir(dir_.path()).mkpath(c.folder));
        const QString file = path(QString::fromUtf8(c.folder) + "/school.mdb");
        schoolWithRows(file, 4000);
        if (c.change)
            c.change(file);
        QList<db::CheckReads::Share> told;
        db::setCheckReadDelayForTesting(c.readDelayMicroseconds);
        const schema::FileCheck found =
            schema::checkFileTicking(file, true, [&](const db::CheckReads::Share& share) { told << share; });
        db::setCheckReadDelayForTesting(0);
        EXPECT_EQ(found.intact, c.intact);
        EXPECT_EQ(found.wordIndexesMatch, c.wordsMatch);
        if (c.readDelayMicroseconds == 0)
            continue;
        QList<db::CheckReads::Part> parts;
        for (qsizetype i = 0; i < told.size(); ++i) {
            const db::CheckReads::Share& share = told[i];
            EXPECT_LE(share.done, share.total);
            if (parts.isEmpty() || parts.last() != share.part)
                parts << share.part;
            else
                EXPECT_GE(share.done, told[i - 1].done) << "tick " << i;
        }
        // A part shorter than a tick may pass unseen; none comes back.
        EXPECT_TRUE(std::is_sorted(parts.begin(), parts.end(), std::less_equal<>()));
        EXPECT_TRUE(parts.contains(db::CheckReads::Part::Rows));
    }
}

// A table with rows whose index is empty because no value has three
// characters is no damage: nothing is made afresh at every start for it.
TEST_F(SchemaVersions, AnIndexOfShortValuesIsWhole) {
    const db::DatabasePtr database = db::Database::create(path("short.mdb"));
    schema::createSchema(*database, DbFile::Main);
    database->execute("INSERT INTO Book (BookID, Title) VALUES (1, 'ab'), (2, NULL)");
    EXPECT_TRUE(schema::wordIndexesLookWhole(*database));
}

// A save never fails for a word index an outside tool damaged: it goes
// through without the index, which is marked so that the next start makes it
// afresh, holding the saved row.
TEST_F(SchemaVersions, ASaveGoesPastADamagedIndexWhichTheNextStartMakesAfresh) {
    const QString file = path("saves.mdb");
    const db::DatabasePtr database = schoolWithRows(file, 3000);
    for (const char* damage : {"INSERT INTO words_Book(words_Book) VALUES ('delete-all')", "DROP TABLE words_Book",
                               "UPDATE words_Book_config SET v = 99 WHERE k = 'version'",
                               "DELETE FROM words_Book_data WHERE id > 10"}) {
        SCOPED_TRACE(damage);
        database->execute(damage);
        {
            db::Transaction tx(*database);
            database->execute("UPDATE Book SET Title = 'Okapi tales' WHERE BookID = 4");
            database->execute("INSERT INTO Book (BookID, Title) VALUES (99999, 'Okapi tales again')");
            tx.commit();
        }
        EXPECT_EQ(database->scalar("SELECT group_concat(BookID) FROM Book WHERE substr(Title, 1, 5) = 'Okapi'").toString(), "4,99999");
        if (!schema::wordIndexTrusted(*database, "Book")) {
            // Met damaged: another desk (a file this run never met) trusts it no more.
            const QString elsewhere = path("elsewhere.mdb");
            QFile::remove(elsewhere);
            ASSERT_TRUE(QFile::copy(file, elsewhere));
            EXPECT_FALSE(schema::wordIndexesMarkedWhole(*db::Database::open(elsewhere, "pass")).contains("Book"));
        }
        EXPECT_FALSE(schema::wordIndexesLookWhole(*database));
        EXPECT_TRUE(schema::repairWordIndexes(*database));
        EXPECT_TRUE(schema::wordIndexesLookWhole(*database));
        EXPECT_TRUE(schema::wordIndexesMatchTheirRows(*database));
        EXPECT_EQ(matching(*database, "Book", "Title : \"oka\""), "4,99999");
        database->execute("DELETE FROM Book WHERE BookID = 99999");
    }
}
