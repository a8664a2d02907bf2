/*
 * Tests the Null repair behind frmRemoveNull's cmdRemoveNull button and the separate repair
 * functions it offers, against the program's main database. Each test seeds rows holding Nulls
 * through SQL, runs a repair by a click or a direct call, and reads the result back with typeof
 * and concatenation queries, so an empty text, an integer zero and a real zero are told apart. The
 * fixture's responder records each message box, and the tests compare its texts, style and title.
 * A statement refused through failStatementForTesting shows the repair stopping with both tables
 * as they were.
 */
#include "support/Find.h"
#include "support/Pictures.h"
#include "support/ProgramFolderFixture.h"
#include "support/QueryRows.h"
#include "support/ShowScreen.h"

#include "core/Databases.h"
#include "platform/db/Database.h"
#include "utilities/NullRepair.h"
#include "utilities/frmRemoveNull.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace utilities;

namespace {

class NullRepairTest : public ProgramFolderTest {
protected:
    db::Database& db() { return core::mainDb(); }
    QVariant value(const QString& sql) { return db().scalar(sql); }
    // Rows come ordered by rowid and joined by line feeds, so two snapshots compare row for row
    // and section() can pick out one row.
    QString snapshot(const QString& table) {
        return queryRows(db(), QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table)).join(QLatin1Char('\n'));
    }
    // Each call opens a fresh screen and keeps it in screen, so later clicks can reach the same
    // screen again.
    void press() {
        screen = showClosingScreen<frmRemoveNull>();
        QTest::mouseClick(mustFind<QPushButton>(screen, QStringLiteral("cmdRemoveNull")), Qt::LeftButton);
    }
    frmRemoveNull* screen = nullptr;
};

TEST_F(NullRepairTest, FillsEachKindOfEmptyFieldByItsTypeAndLeavesFullRowsAlone) {
    // A copy with Nulls of every kind, one without, and a card with a Null date and memo.
    db().execute("INSERT INTO Book (BookID, AccessionNo, Title, Cost, CardID, SessionID, IssueDate, Status) "
                 "VALUES (1, NULL, 'With gaps', NULL, NULL, NULL, NULL, 'Available')");
    // Name and RollNo are set to Null by a separate update, so they are Null whatever the insert
    // leaves in them.
    db().execute("UPDATE Book SET Name = NULL, RollNo = NULL WHERE BookID = 1");
    // Every listed column gets a value, so the repair has nothing to fill on this row and it must
    // come out exactly as it went in.
    db().execute("INSERT INTO Book (BookID, AccessionNo, Title, Author, Subject, Publisher, Edition, Year, Pages, "
                 "Vol, OT11, OT12, OT13, OT14, OT15, OT16, OT17, OT18, Source, BillNo, Date, Cost, Class, BookNo, "
                 "WithdrawlNo, Remarks, Status, IssueID, Name, RollNo, CardID, CardNo, IssueDate, SessionID, "
                 "SessionName) VALUES (2, 'A2', 'Full', 'a', 's', 'p', 'e', 'y', 'pg', 'v', '1', '2', '3', '4', "
                 "'5', '6', '7', '8', 'src', 'b', '05-03-2026', 12.5, 'c', 'bn', 'w', 'r', 'Available', 0, '', "
                 "'', 0, 0, '', 3, 'S')");
    db().execute("INSERT INTO Card (CardID, CardNo, Name, Remarks, SessionID, OD1) VALUES (7, NULL, 'Asha', NULL, "
                 "NULL, NULL)");
    // The second line of the snapshot is kept, to be compared after the press.
    const QString fullBefore = snapshot("Book").section('\n', 1, 1);

    press();

    // A single box is expected, with the fixed title, OK only and the text "OK".
    EXPECT_EQ(responder->texts(), QStringList{"OK"});
    EXPECT_EQ(responder->last().style, ui::OKOnly);
    EXPECT_EQ(responder->last().title, QStringLiteral("Tomevale"));
    struct Case { const char* sql; QVariant want; };
    // Concatenating typeof with the value shows both the stored type and the value: text columns
    // become empty text, Cost becomes real 0.0, the ID and number columns become integer 0, and
    // OD1 becomes 1899-12-30.
    for (const Case& c : {Case{"SELECT typeof(AccessionNo) || ':' || AccessionNo FROM Book WHERE BookID=1", "text:"},
                          Case{"SELECT typeof(Cost) || ':' || Cost FROM Book WHERE BookID=1", "real:0.0"},
                          Case{"SELECT typeof(CardID) || ':' || CardID FROM Book WHERE BookID=1", "integer:0"},
                          Case{"SELECT typeof(SessionID) || ':' || SessionID FROM Book WHERE BookID=1", "integer:0"},
                          Case{"SELECT typeof(Author) || ':' || Author FROM Book WHERE BookID=1", "text:"},
                          Case{"SELECT typeof(CardNo) || ':' || CardNo FROM Card WHERE CardID=7", "integer:0"},
                          Case{"SELECT typeof(SessionID) || ':' || SessionID FROM Card WHERE CardID=7", "integer:0"},
                          Case{"SELECT typeof(Remarks) || ':' || Remarks FROM Card WHERE CardID=7", "text:"},
                          Case{"SELECT OD1 FROM Card WHERE CardID=7", "1899-12-30"}}) {
        // The trace names the query whose value differs.
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(value(c.sql).toString(), c.want.toString());
    }
    EXPECT_EQ(snapshot("Book").section('\n', 1, 1), fullBefore);
    EXPECT_EQ(value("SELECT Title FROM Book WHERE BookID=1").toString(), "With gaps");
}

// A press on empty tables still answers OK, and a press once nothing is Null changes no row.
TEST_F(NullRepairTest, ASecondPressWritesNothingAndEmptyTablesSayOkAtOnce) {
    press();
    EXPECT_EQ(responder->texts(), QStringList{"OK"});
    savePicture(screen, "frmRemoveNull");

    // A Null Title and a Null Name give the next press something to fill.
    db().execute("INSERT INTO Book (BookID, Title) VALUES (1, NULL)");
    db().execute("INSERT INTO Card (CardID, Name) VALUES (1, NULL)");
    responder->clear();
    // This clicks the same screen again instead of opening a new one.
    QTest::mouseClick(mustFind<QPushButton>(screen, "cmdRemoveNull"), Qt::LeftButton);
    const QString book = snapshot("Book"), card = snapshot("Card");
    EXPECT_FALSE(book.contains("<null>"));
    EXPECT_FALSE(card.contains("<null>"));
    // total_changes() counts the rows changed on this connection, so an unchanged count after the
    // next click means it wrote no row.
    const int changesBefore = value("SELECT total_changes()").toInt();
    QTest::mouseClick(mustFind<QPushButton>(screen, "cmdRemoveNull"), Qt::LeftButton);
    EXPECT_EQ(value("SELECT total_changes()").toInt(), changesBefore);
    EXPECT_EQ(snapshot("Book"), book);
    EXPECT_EQ(responder->texts(), (QStringList{"OK", "OK"}));
    // Text1 stays hidden and empty through all three presses.
    EXPECT_FALSE(mustFind<QLineEdit>(screen, "Text1")->isVisible());
    EXPECT_TRUE(mustFind<QLineEdit>(screen, "Text1")->text().isEmpty());
}

// One refused update makes the repair stop and report once, and nothing is written to either
// table.
TEST_F(NullRepairTest, ARefusedWriteIsReportedOnceAndLeavesBothTablesUnchanged) {
    db().execute("INSERT INTO Book (BookID, Title, Author) VALUES (1, NULL, NULL)");
    db().execute("INSERT INTO Card (CardID, CardNo, Name, GroupName) VALUES (1, NULL, NULL, NULL)");
    const QString bookBefore = snapshot("Book");
    const QString cardBefore = snapshot("Card");
    // The third update of the card pass fails: two columns are already filled in its transaction.
    db::failStatementForTesting(3, "UPDATE \"Card\"");
    press();
    // Setting the count back to zero keeps the injected failure from reaching later statements.
    db::failStatementForTesting(0);

    // Exactly one box: the failure is not reported a second time.
    ASSERT_EQ(responder->boxes.size(), 1);
    const QString text = responder->texts().first();
    EXPECT_TRUE(text.contains("table Card")) << text.toStdString();
    EXPECT_TRUE(text.contains("column GroupName")) << text.toStdString();
    EXPECT_TRUE(text.contains("ODBC--call failed.")) << text.toStdString();
    // The message names the table, the column and the engine's text, and says that both tables
    // stayed unchanged.
    EXPECT_TRUE(text.contains("Tables Book and Card were left unchanged and the repair stopped.")) << text.toStdString();
    EXPECT_EQ(snapshot("Card"), cardBefore);
    EXPECT_EQ(snapshot("Book"), bookBefore);   // one repair: the books wait for the cards
    // The next press, with nothing refused, repairs both.
    responder->clear();
    // With the failure switched off, a fresh press fills both tables and answers OK.
    press();
    EXPECT_EQ(responder->texts(), QStringList{"OK"});
    EXPECT_FALSE(snapshot("Book").contains("<null>"));
    EXPECT_FALSE(snapshot("Card").contains("<null>"));
}

// Worked values: Address '1' becomes empty, while City '11', Address2 ' 1', DLNo1 '1' and OT1 'x'
// are kept; the Null State and DLNo2 become empty text and never stay Null.
TEST_F(NullRepairTest, AccountDetailsLoseOnlyAPlaceholderOneInTheAddressColumns) {
    db().execute("INSERT INTO Account (AccountID, AccountName, Address, City, Address2, State, DLNo1, DLNo2, OT1) "
                 "VALUES (5, 'A', '1', '11', ' 1', NULL, '1', NULL, 'x')");
    RepairAccountDetails(db());
    struct Case { const char* column; const char* want; };
    for (const Case& c : {Case{"Address", ""}, Case{"City", "11"}, Case{"Address2", " 1"}, Case{"State", ""},
                          Case{"DLNo1", "1"}, Case{"DLNo2", ""}, Case{"OT1", "x"}}) {
        SCOPED_TRACE(c.column);
        const QVariant v = value(QStringLiteral("SELECT %1 FROM Account WHERE AccountID = 5").arg(c.column));
        EXPECT_FALSE(v.isNull());
        EXPECT_EQ(v.toString(), c.want);
    }
}

// Even though TaxPercentage has a numeric-looking name, it is filled with empty text, and
// FormIssuableID is filled with integer 0.
TEST_F(NullRepairTest, TypeTablesGiveNumberColumnsZeroAndTheRestEmptyText) {
    for (const char* table : {"PurchaseType", "SaleType"}) {
        SCOPED_TRACE(table);
        // %1 appears twice, so the key column is named PurchaseTypeID or SaleTypeID.
        db().execute(QStringLiteral("INSERT INTO %1 (%1ID, TaxPercentage, FormIssuableID, OT1) VALUES (1, NULL, NULL, 'k')")
                         .arg(table));
        if (QString(table) == "PurchaseType")
            RemovePurchaseTypeNulls(db());
        else
            RemoveSaleTypeNulls(db());
        EXPECT_EQ(value(QStringLiteral("SELECT typeof(TaxPercentage) || ':' || TaxPercentage FROM %1").arg(table)).toString(), "text:");
        EXPECT_EQ(value(QStringLiteral("SELECT typeof(FormIssuableID) || ':' || FormIssuableID FROM %1").arg(table)).toString(), "integer:0");
        EXPECT_EQ(value(QStringLiteral("SELECT OT1 FROM %1").arg(table)).toString(), "k");
    }
}

TEST_F(NullRepairTest, TheOtherFieldPassesAndNamedRepairsFillTheirColumns) {
    db().execute("INSERT INTO Voucher (VoucherID, Date, SrNo, Name) VALUES (1, NULL, NULL, NULL)");
    // Transaction is quoted because it is an SQL keyword.
    db().execute("INSERT INTO \"Transaction\" (OT1, OT10) VALUES (NULL, 'kept')");
    db().execute("INSERT INTO Items (ItemId, MfdBy, OT13, SalePrice) VALUES (1, NULL, NULL, NULL)");
    db().execute("INSERT INTO Account (AccountID, OPBal, PartyType) VALUES (1, NULL, NULL)");
    RemoveVoucherNulls(db());
    RemoveTransactionNulls(db());
    RemoveItemsNulls(db());
    RemoveAccountNulls(db());
    // A Null part would make the whole concatenation Null, so one matching string proves every
    // part was filled: Date 1899-12-30, SrNo 0 and Name as text.
    EXPECT_EQ(value("SELECT Date || '/' || SrNo || '/' || typeof(Name) FROM Voucher").toString(), "1899-12-30/0/text");
    EXPECT_EQ(value("SELECT typeof(OT1) || '/' || OT10 FROM \"Transaction\"").toString(), "text/kept");
    // SalePrice is still Null after these four repairs, while MfdBy and OT13 become text.
    EXPECT_EQ(value("SELECT typeof(MfdBy) || typeof(OT13) || '/' || typeof(SalePrice) FROM Items").toString(),
              "texttext/null");
    EXPECT_EQ(value("SELECT OPBal || '/' || typeof(PartyType) FROM Account").toString(), "0.0/text");
}

// SetOptionsOT1 keeps a value already in OT1 and, when Options has no row, adds none.
TEST_F(NullRepairTest, OptionsKeepTheirBarcodePrefixAndAnEmptyTableIsLeftAlone) {
    db().execute("UPDATE Options SET OT1 = 'LIB-'");
    SetOptionsOT1(db());
    EXPECT_EQ(value("SELECT OT1 FROM Options").toString(), "LIB-");
    db().execute("DELETE FROM Options");
    SetOptionsOT1(db());
    EXPECT_EQ(value("SELECT count(*) FROM Options").toInt(), 0);
}

// The two interest accounts, 990 and 991, are added together or not at all.
TEST_F(NullRepairTest, InterestAccountsAreAddedBothOrNone) {
    auto* form = showClosingScreen<frmRemoveNull>();
    // Neither exists: both rows with their fixed values.
    form->AddInterestAccounts();
    EXPECT_EQ(responder->texts(), QStringList{"2 Records Added Successfully"});
    // Each row's fields are joined with ':' and group_concat joins the rows with ',', so this one
    // string checks the IDs, groups, party type, DC, Tag, the text Address and CreditLimit 0.0 of
    // both rows.
    EXPECT_EQ(value("SELECT group_concat(AccountID || ':' || AccountsGroupID || ':' || AccountsGroupName || ':' || "
                    "PartyType || DC || Tag || ':' || typeof(Address) || ':' || CreditLimit) FROM Account")
                  .toString(),
              "990:27:Income (Indirect):N.A.DY:text:0.0,991:25:Expenses (Indirect/Admn.):N.A.DY:text:0.0");
    // 990 exists: nothing added.
    responder->clear();
    // With 990 present the call adds nothing and reports that the database is up to date.
    form->AddInterestAccounts();
    EXPECT_EQ(responder->texts(), QStringList{"DAtabase is already up to date"});
    EXPECT_EQ(value("SELECT count(*) FROM Account").toInt(), 2);
    // Only 991 exists: the duplicate key shows in the standard box and neither row stays.
    db().execute("DELETE FROM Account WHERE AccountID = 990");
    responder->clear();
    // With only 991 present, inserting it again breaks its key; the error box appears and 990 is
    // not kept either.
    form->AddInterestAccounts();
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->texts().first().startsWith("Error No. : 3022")) << responder->texts().first().toStdString();
    EXPECT_EQ(value("SELECT group_concat(AccountID) FROM Account").toString(), "991");
}

// Each schema change succeeds on the first call and fails on the second because its result already
// exists.
TEST_F(NullRepairTest, SchemaChangesSucceedOnceThenShowTheEnginesError) {
    auto* form = showClosingScreen<frmRemoveNull>();
    db().execute("INSERT INTO \"Transaction\" (OT1) VALUES ('t')");
    // Both member functions are taken as pointers, so one loop body runs each change twice.
    for (auto change : {&frmRemoveNull::CreateTransaction3, &frmRemoveNull::AddBardanaTypeColumns}) {
        responder->clear();
        (form->*change)();
        EXPECT_EQ(responder->texts(), QStringList{"Database Updated Successfully...!"});
        EXPECT_EQ(responder->last().style, ui::OKOnly);
        responder->clear();
        (form->*change)();
        ASSERT_EQ(responder->boxes.size(), 1);
        // The error box carries the error number and the engine's message, split by a carriage
        // return; the number must be positive and the message not empty.
        const QStringList parts = responder->texts().first().split('\r');
        ASSERT_EQ(parts.size(), 2);
        EXPECT_GT(parts[0].toLongLong(), 0);
        EXPECT_FALSE(parts[1].isEmpty());
        EXPECT_EQ(responder->last().style, ui::OKOnly | ui::Information);
    }
    // Transaction3 holds the row that was put into Transaction before the change.
    EXPECT_EQ(value("SELECT OT1 FROM Transaction3").toString(), "t");
    // After AddBardanaTypeColumns, Bardana has exactly these three columns, in this order.
    EXPECT_EQ(db().columnNames("Bardana"), (QStringList{"BardanaID", "BardanaTypeID", "BardanaTypeName"}));
}

}
