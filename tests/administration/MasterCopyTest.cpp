/*
 * Checks CopyMasters, which replaces the master tables of one school's database with rows read
 * from another's. The fixture makes two schools as byte copies of the generated database. It gives
 * the source its own accounts, items, options, numbering and a user, and gives the target a Unit
 * row the source lacks. One test reads back what a successful copy wrote. Two break the copy
 * partway and compare a dump of every master table before and after. The last covers an unpicked,
 * missing or identical source.
 */
#include "administration/MasterCopy.h"
#include "core/Accounts.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/db/Database.h"
#include "support/ProgramFolderFixture.h"
#include "support/QueryRows.h"

#include <QDir>
#include <QFile>

using administration::CopyOutcome;
using administration::CopyMasters;

namespace {

// Two school databases made from the generated one: a source with masters of
// its own and a new school still holding the template's rows.
class MasterCopyTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        source = makeSchool("Data 1");
        target = makeSchool("Data 2");
        auto db = open(source);
        // The opening balance of 1500.5 must read 0 in the target, while its DC side is kept.
        db->execute("INSERT INTO Account (AccountID, AccountName, City, OPBal, DC) VALUES (7, 'Cash', NULL, 1500.5, 'D')");
        // A NULL opening balance also arrives as 0, and the NULL DC stays NULL.
        db->execute("INSERT INTO Account (AccountID, AccountName, City, OPBal) VALUES (9, 'Bank', 'Pune', NULL)");
        db->execute("INSERT INTO Items (ItemId, ItemName, OPStock, OPStockValue, MRP) VALUES (3, 'Chalk', 40, 80, 2.5)");
        db->execute("UPDATE Options SET BillFooter1 = 'Thank you', OT1 = 'LIB-'");
        // A second Options row, so the copy is seen to carry every row, in rowid order, and not
        // only the first.
        db->execute("INSERT INTO Options (ClosingStockValuation, BillFooter4, OT2) VALUES ('Average', 'Bye', 'Hindi')");
        db->execute("UPDATE VoucherNumbering SET NumberingMethod = 'Daily'");
        // Stored with a password, so the copied row can be shown to still verify at login.
        core::addUser(*db, {2, "clerk", "Desk Clerk", "Librarian"}, "clerkpw");
        // The new school has rows of its own that the copy replaces, and a Unit
        // row although the source has none.
        open(target)->execute("INSERT INTO Unit (UnitID, UnitName) VALUES (1, 'Box')");
    }
    QString makeSchool(const QString& name) {
        const QString folder = file(name);
        QDir().mkpath(folder);
        QFile::copy(file("Vexmoor12.mdb"), folder + "/Vexmoor12.mdb");
        return folder;
    }
    db::DatabasePtr open(const QString& folder) {
        return db::Database::open(folder + "/Vexmoor12.mdb", core::mainDatabasePassword());
    }
    // Every row of every master table, as text.
    QStringList dump(const QString& folder) {
        auto db = open(folder);
        QStringList out;
        // Rows are read in rowid order, so two dumps of unchanged tables compare equal and any
        // added, removed or altered row shows up.
        for (const auto& t : administration::masterTables())
            for (const QString& row : queryRows(*db, QString("SELECT * FROM %1 ORDER BY rowid").arg(t.table)))
                out << QString(t.table) + ": " + row;
        return out;
    }
    QString source, target;
};

TEST_F(MasterCopyTest, CopiesTheListedColumnsOfEveryTable) {
    // Besides returning Copied, the call leaves the source in CompanyPath and the target in
    // CompanyFolder, with the company handle open.
    EXPECT_EQ(CopyMasters(source, target), CopyOutcome::Copied);
    EXPECT_TRUE(responder->boxes.isEmpty());
    EXPECT_EQ(core::CompanyPath, source);
    EXPECT_EQ(core::CompanyFolder, target);
    ASSERT_TRUE(core::isOpen(core::Handle::Company));

    auto db = open(target);
    auto rows = [&](const QString& sql) { return queryRows(*db, sql); };
    EXPECT_EQ(rows("SELECT AccountID, AccountName, City, OPBal, DC FROM Account ORDER BY AccountID"),
              (QStringList{"7|Cash|<null>|0|D", "9|Bank|Pune|0|<null>"}));
    EXPECT_EQ(rows("SELECT ItemId, OPStock, OPStockValue, MRP FROM Items"), QStringList{"3|0|0|2.5"});
    // OT1 and OT2 arrive NULL although the source set OT1 and OT2, so they lie outside the copied
    // columns; the footers come through.
    EXPECT_EQ(rows("SELECT ClosingStockValuation, BillFooter1, BillFooter4, OT1, OT2 FROM Options ORDER BY rowid"),
              (QStringList{"<null>|Thank you|<null>|<null>|<null>", "Average|<null>|Bye|<null>|<null>"}));
    EXPECT_EQ(rows("SELECT VoucherType, NumberingMethod FROM VoucherNumbering"), QStringList{"RegnNo|Daily"});
    // The target's own Unit row is gone although the source has none, so each table is emptied
    // before its rows go in.
    EXPECT_TRUE(rows("SELECT * FROM Unit").isEmpty());
    const QString users = "SELECT UserID, UserName, UserPosition, Password FROM Users ORDER BY UserID";
    const QStringList copied = rows(users);
    db = open(source);
    EXPECT_EQ(copied, rows(users));
    db = open(target);
    EXPECT_TRUE(core::checkLogin(*db, "clerk", "clerkpw")) << "accounts keep their hashes";
    EXPECT_TRUE(core::checkLogin(*db, "admin", AdminPassword));
    EXPECT_EQ(db->scalar("SELECT Count(*) FROM Users").toInt(), 2);
}

TEST_F(MasterCopyTest, AFailureAtTheTenthTableChangesNoTable) {
    const QStringList before = dump(target);
    const QStringList sourceBefore = dump(source);
    // The second statement naming VoucherNumbering fails. The outcome must be Failed with both
    // dumps unchanged, so the tables already written are undone along with it.
    db::failStatementForTesting(2, "VoucherNumbering");   // its delete passes, its first row fails
    EXPECT_EQ(CopyMasters(source, target), CopyOutcome::Failed);
    db::failStatementForTesting(0);
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.startsWith("Error No. : 3146"));
    EXPECT_TRUE(responder->last().text.endsWith("Program vendor. "));
    EXPECT_EQ(dump(target), before);
    EXPECT_EQ(dump(source), sourceBefore);
}

TEST_F(MasterCopyTest, AMissingSourceColumnRollsEveryTableBack) {
    // With PayeeName gone, reading that table's listed columns from the source fails, and the
    // target must still match its earlier dump.
    open(source)->execute("ALTER TABLE Payee DROP COLUMN PayeeName");
    const QStringList before = dump(target);
    EXPECT_EQ(CopyMasters(source, target), CopyOutcome::Failed);
    EXPECT_TRUE(responder->last().text.startsWith("Error No. : 3061"));
    EXPECT_EQ(dump(target), before);
}

TEST_F(MasterCopyTest, RefusesWhatCannotBeCopied) {
    const QByteArray sourceBytes = [&] { QFile f(source + "/Vexmoor12.mdb"); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // A company handle already open on the source, to see whether a failed open replaces it.
    core::setHandle(core::Handle::Company, open(source));   // a handle left from an earlier school

    // An empty source is refused at once with a single OK-only box.
    EXPECT_EQ(CopyMasters("", target), CopyOutcome::NotSelected);
    EXPECT_EQ(responder->texts(), QStringList{"Source Company Not Selected"});
    EXPECT_EQ(responder->last().style, ui::OKOnly);
    EXPECT_EQ(responder->last().title, "Tomevale");

    responder->clear();
    EXPECT_EQ(CopyMasters(source, file("Data 9")), CopyOutcome::Failed);   // no database there
    EXPECT_TRUE(responder->last().text.startsWith("Error No. : 3024"));
    // Opening the missing database failed, so the earlier handle is left in place.
    EXPECT_EQ(core::companyDb().path(), source + "/Vexmoor12.mdb") << "the old handle was not replaced";

    // Copying a school onto itself fails. The source file's bytes are then compared with those
    // read at the start, showing that none of the three calls wrote to it.
    EXPECT_EQ(CopyMasters(target, target), CopyOutcome::Failed);
    const QByteArray after = [&] { QFile f(source + "/Vexmoor12.mdb"); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_EQ(after, sourceBytes);
}

}
