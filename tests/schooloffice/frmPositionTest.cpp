/*
 * Tests the screen that stores a named position together with its 4×5 grid of rights checkboxes.
 * Each grid row is saved as one UserProfile row holding the position, an area name and five Y/N
 * flags, and the tests read the grid back as four Y/N strings. The fixture opens the screen with
 * only "Librarian" stored. `profile` writes rights rows directly, and `rowOf` forces the list to
 * reload before finding a name in it.
 */
#include "OfficeScreenTest.h"

#include "core/Accounts.h"
#include "core/Databases.h"
#include "schooloffice/frmPosition.h"
#include "support/SecondDesk.h"

#include <QCheckBox>
#include <QGroupBox>

namespace {

// The grid's row and flag names make up the checkbox names, e.g. row 3 with flag 2 is
// "chkAVDelete".
const char* const kRows[] = {"Sales", "Purchase", "User", "AV"};
const char* const kFlags[] = {"Add", "Modify", "Delete", "View", "Print"};

class frmPositionTest : public OfficeScreenTest {
protected:
    void SetUp() override {
        OfficeScreenTest::SetUp();
        screen = showClosingScreen<schooloffice::frmPosition>();
    }
    QCheckBox* box(int row, int flag) {
        return find<QCheckBox>(QStringLiteral("chk%1%2").arg(kRows[row], kFlags[flag]).toLatin1().constData());
    }
    // The matrix as four strings of Y and N.
    QStringList ticks() {
        QStringList out;
        for (int r = 0; r < 4; ++r) {
            QString row;
            for (int f = 0; f < 5; ++f)
                row += box(r, f)->isChecked() ? 'Y' : 'N';
            out << row;
        }
        return out;
    }
    void profile(const QString& position, const QString& entry, const QString& flags) {
        QVariantList params{position, entry};
        for (QChar c : flags)
            params << QString(c);
        // The position, the area name and one value per letter in `flags` give the seven columns.
        db().execute("INSERT INTO UserProfile VALUES (?, ?, ?, ?, ?, ?, ?)", params);
    }
    // Lists the rows stored since the screen opened, then gives the row of that name.
    int rowOf(const QString& name) {
        // Setting and then clearing the search makes the list reload, so rows stored after the
        // screen opened show up.
        find("txtSearch")->setText("*");
        find("txtSearch")->clear();
        return int(listColumn(1).indexOf(name));
    }
};

// The saved rows use the area names Fees, Student, User and Fees Plan in grid order, whatever the
// checkbox names.
TEST_F(frmPositionTest, ASavedPositionHasFourProfileRowsInMatrixOrder) {
    EXPECT_EQ(listColumn(1), QStringList{"Librarian"});
    click("cmdAdd");
    EXPECT_TRUE(find<QGroupBox>("fraRights")->isEnabled());
    type("txtPositionName", "Clerk");
    // Ticks at (0,0), (1,4) and (3,2) become Fees Add, Student Print and Fees Plan Delete in the
    // stored rows.
    box(0, 0)->setChecked(true);
    box(1, 4)->setChecked(true);
    box(3, 2)->setChecked(true);
    click("cmdAdd");
    EXPECT_EQ(rows("SELECT * FROM Position ORDER BY PositionID"), (QStringList{"1|Librarian", "2|Clerk"}));
    EXPECT_EQ(rows("SELECT * FROM UserProfile ORDER BY rowid"),
              (QStringList{"Clerk|Fees|Y|N|N|N|N", "Clerk|Student|N|N|N|N|Y", "Clerk|User|N|N|N|N|N",
                           "Clerk|Fees Plan|N|N|Y|N|N"}));
    // After a save the grid is cleared and the rights frame is disabled until the next Add.
    EXPECT_EQ(ticks(), (QStringList{"NNNNN", "NNNNN", "NNNNN", "NNNNN"}));
    EXPECT_FALSE(find<QGroupBox>("fraRights")->isEnabled());
    savePicture("frmPosition");

    // The user accounts screen offers it.
    EXPECT_TRUE(core::positionChoices(core::mainDb(), "SUPER USER").contains("Clerk"));
}

TEST_F(frmPositionTest, APositionSavedWhileAnotherDeskAddsOneTakesTheKeyAfterIt) {
    click("cmdAdd");
    type("txtPositionName", "Clerk");
    {
        // The other desk stores position 2 while the save waits, so the save must pick its number
        // after the wait: Clerk gets 3.
        DeskHoldingWrite other(core::mainDb().path(), {"INSERT INTO Position VALUES (2, 'Other desk')"}, 300);
        click("cmdAdd");
    }
    EXPECT_EQ(responder->texts(), QStringList{"New Position has been Added."});
    EXPECT_EQ(rows("SELECT * FROM Position ORDER BY PositionID"), (QStringList{"1|Librarian", "2|Other desk", "3|Clerk"}));
    EXPECT_EQ(value("SELECT count(*) FROM UserProfile WHERE Position = 'Clerk'").toInt(), 4);
}

TEST_F(frmPositionTest, AnOlderAreaNameShowsInItsRowAndAnUpdateRewritesIt) {
    db().execute("INSERT INTO Position VALUES (2, 'Cashier')");
    // These rows use older area names: "Sales", "Purchase" and "Account Vouchers" still load into
    // grid rows 0, 1 and 3.
    profile("Cashier", "Sales", "YYNNY");
    profile("Cashier", "Purchase", "NNNNN");
    profile("Cashier", "User", "YNYNY");
    profile("Cashier", "Account Vouchers", "NYNYN");
    openRow(rowOf("Cashier"));
    EXPECT_EQ(ticks(), (QStringList{"YYNNY", "NNNNN", "YNYNY", "NYNYN"}));
    // An opened position's name cannot be edited, because the rights rows are found by that name.
    EXPECT_TRUE(find("txtPositionName")->isReadOnly());
    box(1, 1)->setChecked(true);
    click("cmdUpdate");
    EXPECT_EQ(responder->texts(), QStringList{"Position Updated"});
    // An update deletes and rewrites all four rows under the current area names, including the
    // ticked Student Modify.
    EXPECT_EQ(rows("SELECT * FROM UserProfile ORDER BY rowid"),
              (QStringList{"Cashier|Fees|Y|Y|N|N|Y", "Cashier|Student|N|Y|N|N|N", "Cashier|User|Y|N|Y|N|Y",
                           "Cashier|Fees Plan|N|Y|N|Y|N"}));
    EXPECT_EQ(rows("SELECT * FROM Position ORDER BY PositionID"), (QStringList{"1|Librarian", "2|Cashier"}));
}

TEST_F(frmPositionTest, AFailedRewriteKeepsThePositionAndItsRights) {
    db().execute("INSERT INTO Position VALUES (2, 'Cashier')");
    profile("Cashier", "Fees", "YYYYY");
    const QStringList before = rows("SELECT * FROM UserProfile ORDER BY rowid");
    openRow(rowOf("Cashier"));
    box(0, 0)->setChecked(false);
    // The third rights insert fails after the old rows were removed, so the old rows must come
    // back.
    db::failStatementForTesting(3, "INSERT INTO UserProfile");
    click("cmdUpdate");
    db::failStatementForTesting(0);
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->texts().first().startsWith("Error No. : 3146"));
    EXPECT_TRUE(responder->texts().first().endsWith("Program vendor. "));
    // The rights and the position are as they were before the update.
    EXPECT_EQ(rows("SELECT * FROM UserProfile ORDER BY rowid"), before);
    EXPECT_EQ(rows("SELECT * FROM Position ORDER BY PositionID"), (QStringList{"1|Librarian", "2|Cashier"}));
}

TEST_F(frmPositionTest, AnotherPositionNeverInheritsTicksAndOddProfilesOpenCleanly) {
    db().execute("INSERT INTO Position VALUES (2, 'A'), (3, 'B')");
    for (const char* entry : {"Fees", "Student", "User", "Fees Plan"})
        profile("A", entry, "YYYYY");
    // Only a capital "Y" ticks a box, so "YyXNY" reads as YNNNY, and missing areas show as
    // untouched rows.
    profile("B", "Fees", "YyXNY");   // no Student, User or Fees Plan rows
    openRow(rowOf("A"));
    // Opening a position first clears the grid, so A's full grid does not carry over into B or
    // Librarian.
    EXPECT_EQ(ticks(), QStringList(4, "YYYYY"));
    openRow(rowOf("B"));
    EXPECT_EQ(ticks(), (QStringList{"YNNNY", "NNNNN", "NNNNN", "NNNNN"}));
    openRow(rowOf("Librarian"));
    EXPECT_EQ(ticks(), QStringList(4, "NNNNN"));
    // Odd or missing rights rows open with no message box.
    EXPECT_TRUE(responder->boxes.isEmpty());
    EXPECT_EQ(find("txtPositionName")->text(), "Librarian");
}

TEST_F(frmPositionTest, ListKeysOpenAndEnterEndsOnTheFirstMatrixBox) {
    db().execute("INSERT INTO Position VALUES (2, 'Clerk')");
    auto* list = find<QTreeWidget>("LV1");
    type("txtSearch", "Cl");
    EXPECT_EQ(listColumn(1), QStringList{"Clerk"});
    // Down in the search box moves the focus to the list.
    QTest::keyClick(find("txtSearch"), Qt::Key_Down);
    EXPECT_TRUE(list->hasFocus());
    // Return opens the current row and puts the focus on the first grid box.
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(find("txtPositionName")->text(), "Clerk");
    EXPECT_TRUE(box(0, 0)->hasFocus());

    list->setFocus();
    // Backspace in the list sends the focus back to the search box.
    QTest::keyClick(list, Qt::Key_Backspace);
    EXPECT_TRUE(find("txtSearch")->hasFocus());
    find("txtSearch")->clear();
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(0));
    // Space also opens the current row.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(find("txtPositionName")->text(), "Librarian");
}

}
