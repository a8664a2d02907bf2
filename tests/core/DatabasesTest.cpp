/*
 * Checks how the core database layer opens, closes and reopens the program's database files and
 * reports their failures, each test starting from the program folder that ProgramFolderTest
 * prepares. That fixture's `responder` records each message box the code would show, so tests
 * assert on the box count, text, title and style instead of showing windows. Several tests hold a
 * Database through shared_from_this so they can compare it with the handle in place after a reopen
 * or a refused open. Some tests change shared settings such as the busy timeout, the company
 * folder or closed handles.
 */
#include "core/Databases.h"
#include "core/Lookups.h"
#include "core/MakeDatabases.h"
#include "platform/db/Schema.h"
#include "platform/db/Recordset.h"
#include "platform/system/AppError.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/Settings.h"
#include "platform/ui/ErrorTrap.h"
#include "support/Errors.h"
#include "support/FrozenSchema.h"
#include "support/ProgramFolderFixture.h"
#include "support/SecondDesk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <gtest/gtest.h>

#include <limits>

class DatabasesTest : public ProgramFolderTest {
protected:
    // An unreadable or missing file gives an empty array, so before-and-after byte comparisons
    // only mean something while the file exists.
    static QByteArray readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(DatabasesTest, ReopeningLeavesTheEarlierHandleAndItsRecordsetUsable) {
    core::ExecuteSQL("INSERT INTO Voucher (VoucherID, TransactionType) VALUES (?, 'Issue')", {40000});
    // Holding the current main Database keeps it alive, so the test can check that reopening puts
    // a different object behind mainDb().
    auto earlier = core::mainDb().shared_from_this();
    auto rs = std::make_shared<db::Recordset>(*earlier, "SELECT * FROM Voucher WHERE VoucherID = ?", QVariantList{40000});
    core::OpenMainDatabase();
    EXPECT_NE(&core::mainDb(), earlier.get());
    // After this reset the test no longer holds the earlier Database. The edit below is expected
    // to be stored anyway, through the recordset opened on it.
    earlier.reset();
    ASSERT_FALSE(rs->EOF_());
    rs->Edit();
    rs->setField("Remarks", "kept");
    rs->Update();
    // The value is read back through core's lookup, not the recordset, to show the write landed in
    // the file itself.
    EXPECT_EQ(core::VoucherField(40000, "Remarks").toString(), "kept");
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(DatabasesTest, AClosedHandleGivesError91WhileARecordsetReadingThroughItKeepsItsConnection) {
    // The recordset is opened before any handle is closed. It still updates Options after all four
    // handles are gone.
    db::Recordset options(core::mainDb(), "SELECT * FROM Options");
    // Each entry pairs a handle with its accessor, so the loop can check that the accessor raises
    // 91 once that handle is closed.
    const struct {
        core::Handle handle;
        db::Database& (*accessor)();
    } handles[] = {{core::Handle::Main, core::mainDb},
                   {core::Handle::CompanyList, core::companyListDb},
                   {core::Handle::Company, core::companyDb},
                   {core::Handle::Barcode, core::barcodeDb}};
    for (const auto& h : handles) {
        core::closeHandle(h.handle);
        EXPECT_FALSE(core::isOpen(h.handle));
        EXPECT_EQ(errorNumberOf([&] { h.accessor(); }), 91);
    }
    // With the main handle closed, ExecuteSQL fails with the same 91.
    EXPECT_EQ(errorNumberOf([] { core::ExecuteSQL("DELETE FROM Options"); }), 91);

    options.Edit();
    options.setField("OT1", "LIB-");
    options.Update();
    // Main is reopened with the stored password only to read OT1 back and confirm the recordset's
    // update reached the file.
    core::setHandle(core::Handle::Main, db::Database::open(file("Vexmoor12.mdb"), core::mainDatabasePassword()));
    EXPECT_EQ(core::mainDb().scalar("SELECT OT1 FROM Options").toString(), "LIB-");
}

TEST_F(DatabasesTest, AWrongPasswordShowsOneErrorBoxAndKeepsTheHandle) {
    const auto before = core::mainDb().shared_from_this();
    // A wrong stored password makes the next open fail with 3031.
    sys::setSetting(core::MainPasswordKey, "wrongwrong");
    core::OpenMainDatabase();
    // The failed open leaves the earlier handle object in place rather than closing it.
    EXPECT_EQ(&core::mainDb(), before.get());
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_EQ(responder->last().text,
              "Error No. : 3031\nNot a valid password.\n\n"
              "If you continuously experience such errors then please contact your Program vendor.");
    EXPECT_EQ(responder->last().title, "Tomevale");
}

TEST_F(DatabasesTest, AFileThatIsNoDatabaseGivesAClearErrorAndStaysAsItWas) {
    QFile::remove(file("Vexmoor12.mdb"));
    QFile junk(file("Vexmoor12.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is a letter, not a database");
    junk.close();
    // Main is closed first, so after the failed open no main handle is open at all.
    core::closeHandle(core::Handle::Main);
    core::OpenMainDatabase();
    EXPECT_FALSE(core::isOpen(core::Handle::Main));
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.startsWith("Error No. : 3343\nUnrecognized database format"));
    QFile check(file("Vexmoor12.mdb"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // The bytes are unchanged: the failed open neither repaired nor overwrote the file.
    EXPECT_EQ(check.readAll(), QByteArray("this is a letter, not a database"));
}

TEST_F(DatabasesTest, ExecuteSqlRaisesAndChangesNothing) {
    // A statement on a missing table must raise AppError. FAIL() runs only if it returns.
    try {
        core::ExecuteSQL("UPDATE NoSuchTable SET x = 1");
        FAIL();
    } catch (const AppError&) {
    }
    const int before = core::mainDb().scalar("SELECT count(*) FROM Users").toInt();
    try {
        // The insert is expected to collide with a user the fixture's database already holds.
        core::ExecuteSQL("INSERT INTO Users (UserID, UserName) VALUES (?, ?)", {2, "ADMIN"});
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), err::DuplicateKey);
    }
    // An equal count shows the failed insert added no row.
    EXPECT_EQ(core::mainDb().scalar("SELECT count(*) FROM Users").toInt(), before);
}

TEST_F(DatabasesTest, BarcodeDatabaseReportsItsOwnFailure) {
    EXPECT_TRUE(core::OpenBarcodeDatabase());
    // With the BarDB folder removed the next open fails. Its box is titled with the bare number
    // 3024 and styled Exclamation, not the "Error No. :" text the main database uses.
    QDir(file("BarDB")).removeRecursively();
    EXPECT_FALSE(core::OpenBarcodeDatabase());
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_EQ(responder->last().title, "3024");
    EXPECT_EQ(responder->last().style, ui::Exclamation);
}

TEST_F(DatabasesTest, LookupsGiveEmptyTextForNoRowOrNullAndRefuseOtherColumns) {
    core::ExecuteSQL("INSERT INTO Group1 (GroupID, GroupName, MaxDays) VALUES (3, 'Staff', 14)");
    // Card 8 has a NULL name and a group, 99, with no Group1 row. Card 9 does not exist. Each of
    // these lookups yields empty text rather than an error.
    core::ExecuteSQL("INSERT INTO Card (CardID, CardNo, Name, GroupID) VALUES (7, 70, 'O''Brien', 3), (8, 80, NULL, 99)");
    core::ExecuteSQL("INSERT INTO Book (BookID, Title) VALUES (5, 'Kim')");
    EXPECT_EQ(core::CardField(7, "Name").toString(), "O'Brien");
    EXPECT_EQ(core::CardField(8, "Name").toString(), "");
    EXPECT_EQ(core::CardField(9, "Name").toString(), "");
    EXPECT_EQ(core::CardGroupField(7, "MaxDays").toInt(), 14);
    EXPECT_EQ(core::CardGroupField(8, "MaxDays").toString(), "") << "the card's group no longer exists";
    // "title" finds the Title column, so column names match regardless of case.
    EXPECT_EQ(core::BookField(5, "title").toString(), "Kim");
    // An unknown name, a piece of SQL and a bare number are all refused with NoSuchColumn.
    for (const char* column : {"Nope", "Title FROM Book; DROP TABLE Book --", "1"}) {
        SCOPED_TRACE(column);
        try {
            core::BookField(5, QString::fromLatin1(column));
            ADD_FAILURE() << "accepted";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), err::NoSuchColumn);
        }
    }
}

TEST_F(DatabasesTest, AFileLockedByAnotherDeskGivesTheInUseMessageAndStoresNothing) {
    const QString path = file("Vexmoor12.mdb");
    // The program's own handles are released before the second desk opens the same file.
    core::ReleaseDatabases();
    // A 20 ms busy timeout makes each locked attempt fail quickly instead of waiting. It is set
    // back to 0 at the end.
    db::setBusyTimeoutForTesting(20);
    SecondDesk other(path);

    // The second desk's exclusive transaction locks the file, so opening it from this desk fails
    // with 3260.
    other.run("BEGIN EXCLUSIVE");
    core::OpenMainDatabase();
    EXPECT_FALSE(core::isOpen(core::Handle::Main));
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_EQ(responder->last().text,
              "Error No. : 3260\nThe database is in use by another desk. Please try again in a moment.\n\n"
              "If you continuously experience such errors then please contact your Program vendor.");
    other.run("ROLLBACK");

    core::OpenMainDatabase();
    ASSERT_TRUE(core::isOpen(core::Handle::Main));
    // Locked again after a successful open, both a lone statement and one inside a Transaction
    // fail with DatabaseInUse.
    other.run("BEGIN EXCLUSIVE");
    EXPECT_EQ(errorNumberOf([] { core::ExecuteSQL("INSERT INTO Voucher (VoucherID, TransactionType) VALUES (1, 'Issue')"); }),
              err::DatabaseInUse);
    EXPECT_EQ(errorNumberOf([] {
                  db::Transaction tx(core::mainDb());
                  core::ExecuteSQL("INSERT INTO Voucher (VoucherID, TransactionType) VALUES (2, 'Issue')");
                  tx.commit();
              }),
              err::DatabaseInUse);
    other.run("ROLLBACK");
    // Once the other desk rolls back, a count of 0 shows neither failed attempt stored a row.
    EXPECT_EQ(core::mainDb().scalar("SELECT count(*) FROM Voucher").toInt(), 0);

    // Tried again once the other desk is done, the same action succeeds.
    core::ExecuteSQL("INSERT INTO Voucher (VoucherID, TransactionType) VALUES (1, 'Issue')");
    EXPECT_EQ(core::mainDb().scalar("SELECT count(*) FROM Voucher").toInt(), 1);
    db::setBusyTimeoutForTesting(0);
}

// A school's database made by an earlier version opens upgraded (the old file
// kept beside it); one of a stamp no version of this one knows (newer, or
// below 0) is refused and left as it is.
TEST_F(DatabasesTest, AnOlderSchoolDatabaseOpensUpgradedAnUnknownOneIsRefused) {
    QDir().mkpath(file("old"));
    const QString old = file("old/Vexmoor12.mdb");
    // This builds a main-layout file stamped layout 0 in its own folder, with one book added to
    // show that data survives the upgrade.
    makeVersion1Database(old, schema::DbFile::Main, 0, core::mainDatabasePassword());
    db::Database::open(old, core::mainDatabasePassword())
        ->execute("INSERT INTO Book (BookID, AccessionNo, Title) VALUES (1, '7', 'Kept')");

    // Pointing CompanyFolder at that folder makes OpenCompanyDatabase open, and so upgrade, that
    // file.
    core::CompanyFolder = file("old");
    core::OpenCompanyDatabase();
    ASSERT_TRUE(core::isOpen(core::Handle::Company));
    EXPECT_TRUE(responder->boxes.isEmpty());
    EXPECT_EQ(schema::storedVersion(core::companyDb()), schema::currentVersion());
    EXPECT_TRUE(schema::hasExactSchema(core::companyDb(), schema::DbFile::Main));
    EXPECT_EQ(core::companyDb().scalar("SELECT Title FROM Book").toString(), "Kept");
    // upgradeCopyName(old, 0) names the layout-0 file kept beside the upgraded one.
    EXPECT_TRUE(QFileInfo::exists(schema::upgradeCopyName(old, 0)));

    // The stamps are one above the current layout, -1, and the lowest int. Each must be refused
    // with its own wording.
    struct Case { const char* folder; int stamp; const char* says; };
    const Case cases[] = {
        {"newer", schema::currentVersion() + 1, "newer version of the program"},
        {"below", -1, "not a database of this program"},
        {"lowest", std::numeric_limits<int>::min(), "not a database of this program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        responder->clear();
        QDir().mkpath(file(c.folder));
        const QString unknown = file(c.folder) + "/Vexmoor12.mdb";
        makeVersion1Database(unknown, schema::DbFile::Main, c.stamp, core::mainDatabasePassword());
        // The open company handle is held so the test can show that a refusal leaves it in place.
        const auto kept = core::companyDb().shared_from_this();
        const QByteArray before = readFile(unknown);
        core::CompanyFolder = file(c.folder);
        core::OpenCompanyDatabase();
        EXPECT_EQ(&core::companyDb(), kept.get());
        ASSERT_EQ(responder->boxes.size(), 1);
        EXPECT_TRUE(responder->last().text.contains(c.says)) << responder->last().text.toStdString();
        EXPECT_EQ(readFile(unknown), before);
        // Only the original file remains, so a refused file gets no upgrade copy.
        EXPECT_EQ(QDir(file(c.folder)).entryList(QDir::Files), QStringList{"Vexmoor12.mdb"});
    }
}

// The generator never overwrites a file it finds; it brings an older one up to date.
TEST_F(DatabasesTest, MakingTheDatabasesAgainUpgradesAnOlderFile) {
    core::closeHandle(core::Handle::Main);
    // All connections are closed so SMS.mdb can be removed and recreated at layout 0.
    db::closeAllConnections();
    QFile::remove(file("SMS.mdb"));
    makeVersion1Database(file("SMS.mdb"), schema::DbFile::Sms, 0, core::mainDatabasePassword());
    db::Database::open(file("SMS.mdb"), core::mainDatabasePassword())->execute("INSERT INTO Printing1 (m1) VALUES ('kept')");
    // With every file present, makeDatabases creates none and upgrades only SMS.mdb. That upgrade
    // is reported as its path followed by " (layout 0 to ".
    const core::MadeDatabases made = core::makeDatabases(folder());
    EXPECT_TRUE(made.created.isEmpty());
    ASSERT_EQ(made.upgraded.size(), 1);
    EXPECT_TRUE(made.upgraded.first().startsWith(file("SMS.mdb") + " (layout 0 to ")) << made.upgraded.first().toStdString();
    auto sms = db::Database::open(file("SMS.mdb"), core::mainDatabasePassword());
    EXPECT_EQ(schema::storedVersion(*sms), schema::currentVersion());
    EXPECT_EQ(sms->scalar("SELECT count(*) FROM Printing1").toInt(), 1);
    EXPECT_TRUE(QFileInfo::exists(schema::upgradeCopyName(file("SMS.mdb"), 0)));
    // A second run finds nothing left to upgrade.
    EXPECT_TRUE(core::makeDatabases(folder()).upgraded.isEmpty());

    // A stamp below 0 is refused, the file left as it is.
    sms.reset();
    // The test's handle and every connection are closed before the file is replaced with one
    // stamped -1.
    db::closeAllConnections();
    QFile::remove(file("SMS.mdb"));
    makeVersion1Database(file("SMS.mdb"), schema::DbFile::Sms, -1, core::mainDatabasePassword());
    const QByteArray before = readFile(file("SMS.mdb"));
    try {
        core::makeDatabases(folder());
        ADD_FAILURE() << "a file of no known layout was taken";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), err::NotADatabase) << e.what();
    }
    // After the NotADatabase error, the file keeps its exact bytes.
    EXPECT_EQ(readFile(file("SMS.mdb")), before);
}

// A desk whose database was replaced under it (a restore at another desk) says
// so once, in plain words, and never writes into the replaced file.
TEST_F(DatabasesTest, ADeskWhoseDatabaseWasReplacedSaysSoOnce) {
    const QString main = file("Vexmoor12.mdb");
    ASSERT_TRUE(QFile::copy(main, file("restored.mdb")));
    // Renaming a copy over the main file replaces it on disk while the program still has the
    // earlier file open.
    ASSERT_EQ(std::rename(QFile::encodeName(file("restored.mdb")).constData(), QFile::encodeName(main).constData()), 0);
    // Three failing tries through errorTrap must produce one box, so the message is given only
    // once.
    for (int attempt = 0; attempt < 3; ++attempt)
        ui::errorTrap([] { core::ExecuteSQL("INSERT INTO Voucher (VoucherID, TransactionType) VALUES (?, 'Issue')", {41000}); });
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.startsWith("The library's data were restored at another desk"))
        << responder->last().text.toStdString();
    EXPECT_TRUE(responder->last().text.contains("start it again"));
    // A fresh open of the replacing file shows voucher 41000 never reached it.
    EXPECT_EQ(db::Database::open(main, core::mainDatabasePassword())->scalar("SELECT count(*) FROM Voucher WHERE VoucherID = 41000").toInt(), 0);
}
