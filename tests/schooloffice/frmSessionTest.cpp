/*
 * Tests the session screen: adding sessions with a date range and an Active flag, editing them,
 * and searching them. A one-letter "Y" on save asks whether the session should be the active one,
 * and the answer decides whether the other sessions' flags are cleared. Saves and updates run
 * against a database that another desk or an injected failure may disturb, and each failure must
 * leave the stored rows as they were. `addSession` uses the same button to start an add and then
 * to save it.
 */
#include "OfficeScreenTest.h"

#include "core/Databases.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "schooloffice/SchoolofficeScreens.h"
#include "schooloffice/frmSession.h"
#include "support/SecondDesk.h"
#include "support/Pictures.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QTest>

namespace {

class frmSessionTest : public OfficeScreenTest {
protected:
    void SetUp() override {
        OfficeScreenTest::SetUp();
        screen = showClosingScreen<schooloffice::frmSession>();
    }
    void addSession(const QString& name, const QString& active) {
        click("cmdAdd");
        type("txtSessionName", name);
        type("txtActive", active);
        // The second click on the same button saves the new session.
        click("cmdAdd");
    }
    QString caption(const char* button) { return find<QPushButton>(button)->text(); }
};

TEST_F(frmSessionTest, NewSessionsAreNumberedAndTheActiveQuestionDecidesTheOtherFlags) {
    EXPECT_FALSE(find<QGroupBox>("fraSessionInformation")->isEnabled());
    // A new session's dates start at 1 April 2010.
    EXPECT_EQ(find<QDateEdit>("dtpStartDate")->date(), QDate(2010, 4, 1));
    responder->answer(ui::Yes);
    addSession("2024-25", "y");
    // The question comes before the save, and each box has its own style, checked below.
    ASSERT_EQ(responder->texts(), (QStringList{"Do you want to use this session as active session", "New Session has been Added."}));
    EXPECT_EQ(responder->boxes[0].style, ui::YesNo | ui::Question);
    EXPECT_EQ(responder->boxes[1].style, ui::Information);
    responder->clear();
    responder->answer(ui::Yes);
    addSession("2025-26", "Y");
    // Saying Yes for 2025-26 clears session 1's flag, so only one session stays active.
    EXPECT_EQ(rows("SELECT SessionID, SessionName, Active FROM Session ORDER BY SessionID"),
              (QStringList{"1|2024-25|N", "2|2025-26|Y"}));
    responder->answer(ui::No);
    addSession("2026-27", "y");
    // Saying No stores "Y" for the new session but leaves the others alone, which gives two active
    // sessions: N, Y, Y.
    EXPECT_EQ(value("SELECT group_concat(Active, '') FROM Session ORDER BY SessionID").toString(), "NYY");
    EXPECT_EQ(listColumn(0), (QStringList{"1", "2", "3"}));
    // The list shows dates as dd-MM-yyyy.
    EXPECT_EQ(listColumn(2), (QStringList{"01-04-2010", "01-04-2010", "01-04-2010"}));

    // Two letters: stored upper-cased, and no question.
    responder->clear();
    addSession("2027-28", "yn");
    EXPECT_EQ(responder->texts(), QStringList{"New Session has been Added."});
    // Only a lone "Y" asks the question; other text is just upper-cased and stored.
    EXPECT_EQ(value("SELECT Active FROM Session WHERE SessionID = 4").toString(), "YN");
    savePicture("frmSession");
}

TEST_F(frmSessionTest, ASessionSavedWhileAnotherDeskAddsOneTakesTheKeyAfterIt) {
    {
        // The other desk stores session 1 while the save waits, so the new session takes 2.
        DeskHoldingWrite other(core::mainDb().path(),
                               {"INSERT INTO Session VALUES (1, 'Other desk', '2019-01-01', '2019-12-31', 'N')"}, 300);
        addSession("2024-25", "yn");
    }
    EXPECT_EQ(responder->texts(), QStringList{"New Session has been Added."});
    EXPECT_EQ(rows("SELECT SessionID, SessionName FROM Session ORDER BY SessionID"),
              (QStringList{"1|Other desk", "2|2024-25"}));
}

TEST_F(frmSessionTest, AnUpdateStoresThePickedDaysAndAFailedOneStoresNothing) {
    db().execute("INSERT INTO Session VALUES (1, 'Old', '2019-01-01', '2019-12-31', 'Y')");
    db().execute("INSERT INTO Session VALUES (2, 'Other', '2020-01-01', '2020-12-31', 'Y')");
    find("txtSearch")->setText("Ol");   // the update lists every session afterwards
    openRow(0);
    // While a row is being edited, Close reads Cancel and Add is disabled.
    EXPECT_EQ(caption("cmdClose"), "&Cancel");
    EXPECT_FALSE(find<QPushButton>("cmdAdd")->isEnabled());
    EXPECT_EQ(find("txtSessionName")->text(), "Old");
    find<QDateEdit>("dtpStartDate")->setDate(QDate(2019, 4, 5));
    find<QDateEdit>("dtpEndDate")->setDate(QDate(2020, 3, 31));
    find("txtSessionName")->setText("O'Brien year");   // pasted: the filter never saw it
    find("txtActive")->setText("n");

    // The only UPDATE fails, so neither the new dates nor the new name may be stored.
    db::failStatementForTesting(1, "UPDATE Session");
    click("cmdUpdate");
    db::failStatementForTesting(0);
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->texts().first().startsWith("Error No. : 3146"));
    EXPECT_EQ(rows("SELECT * FROM Session ORDER BY SessionID"),
              (QStringList{"1|Old|2019-01-01|2019-12-31|Y", "2|Other|2020-01-01|2020-12-31|Y"}));
    // The failed update leaves the screen in edit mode.
    EXPECT_EQ(caption("cmdClose"), "&Cancel");

    responder->clear();
    responder->answer(ui::Yes);   // not asked: the flag is "N"
    click("cmdUpdate");
    EXPECT_EQ(responder->texts(), QStringList{"Session Updated"});
    // The picked dates are stored as yyyy-MM-dd, and the quote in the name is stored as typed.
    EXPECT_EQ(rows("SELECT * FROM Session ORDER BY SessionID"),
              (QStringList{"1|O'Brien year|2019-04-05|2020-03-31|N", "2|Other|2020-01-01|2020-12-31|Y"}));
    // After the update the search is cleared and every session is listed again.
    EXPECT_TRUE(find("txtSearch")->text().isEmpty());
    EXPECT_EQ(listColumn(2), (QStringList{"05-04-2019", "01-01-2020"}));
    EXPECT_EQ(caption("cmdClose"), "&Close");
}

TEST_F(frmSessionTest, AFailedActiveSaveLeavesTheOtherFlagsAsTheyWere) {
    db().execute("INSERT INTO Session VALUES (1, 'Old', '2019-01-01', '2019-12-31', 'Y')");
    responder->answer(ui::Yes);
    // The new session's insert fails after Yes was answered; the old session must still be active.
    db::failStatementForTesting(1, "INSERT INTO Session");
    addSession("New", "Y");
    db::failStatementForTesting(0);
    EXPECT_EQ(responder->texts().last().left(16), "Error No. : 3146");
    EXPECT_FALSE(responder->texts().contains("New Session has been Added."));
    EXPECT_EQ(rows("SELECT SessionID, Active FROM Session"), QStringList{"1|Y"});
    // The button still reads Save, so the add can be tried again.
    EXPECT_EQ(caption("cmdAdd"), "&Save");
}

TEST_F(frmSessionTest, NullsShowEmptyAndTheSearchBindsItsText) {
    db().execute("INSERT INTO Session VALUES (1, NULL, NULL, NULL, NULL)");
    db().execute("INSERT INTO Session VALUES (2, 'O''Neil', '2021-04-01', NULL, 'N')");
    db().execute("INSERT INTO Session VALUES (3, 'Other', '2022-04-01', '2023-03-31', 'Y')");
    find("txtSearch")->setText("O");
    find<QPushButton>("cmdRefresh")->click();
    // NULL name and date columns show as empty cells.
    EXPECT_EQ(listColumn(1), (QStringList{"", "O'Neil", "Other"}));
    EXPECT_EQ(listColumn(3), (QStringList{"", "", "31-03-2023"}));
    struct Case { const char* search; QStringList want; };
    // Traced on these names: "O'" finds O'Neil, "o" finds both because case is ignored, "?" stands
    // for one letter so "O?h" finds Other, and "*e" finds both; the empty name never matches.
    for (const Case& c : {Case{"O'", {"O'Neil"}}, Case{"o", {"O'Neil", "Other"}}, Case{"O?h", {"Other"}},
                          Case{"*e", {"O'Neil", "Other"}}, Case{"x", {}}, Case{"[!o]", {}}}) {
        SCOPED_TRACE(c.search);
        find("txtSearch")->setText(c.search);
        EXPECT_EQ(listColumn(1), c.want);
    }
    // No search, quote included, raised an error box.
    EXPECT_TRUE(responder->boxes.isEmpty());
    find("txtSearch")->setText("Other");
    openRow(0);
    EXPECT_EQ(find("txtActive")->text(), "Y");
}

TEST_F(frmSessionTest, AnExistingNameIsRefusedWhenTheBoxIsLeft) {
    db().execute("INSERT INTO Session VALUES (1, 'Taken', '2019-01-01', '2019-12-31', 'Y')");
    find("txtSearch")->setText("T");
    click("cmdAdd");
    type("txtSessionName", "Taken");
    find("txtActive")->setFocus();
    // Leaving the name box with a stored name raises the box at once, before any save.
    EXPECT_EQ(responder->texts(), QStringList{"Master Already Exists"});
    EXPECT_EQ(responder->last().title, "Can Not Create Session");
    EXPECT_TRUE(find("txtSessionName")->hasFocus());
}

TEST_F(frmSessionTest, UpdateWithNoSessionShownIsRefused) {
    click("cmdUpdate");
    EXPECT_EQ(responder->texts(), QStringList{"No Session to update"});
}

TEST(SchoolofficeScreens, AreShownThroughTheRegistry) {
    // Needs no fixture: it checks only that both screens are registered by name.
    schooloffice::registerScreens();
    EXPECT_TRUE(ui::isRegistered("frmSession"));
    EXPECT_TRUE(ui::isRegistered("frmPosition"));
}

}

// The session's dates show February, which lacks the days typed.
TEST_F(frmSessionTest, TypedDatesAreStoredAsTypedOrRefusedByName) {
    // Opening this row shows February dates, so 29 typed into February 2019 cannot be a real day.
    db().execute("INSERT INTO Session VALUES (1, 'Old', '2019-02-10', '2020-02-10', 'N')");
    find("txtSearch")->setText("Ol");
    openRow(0);
    auto* start = find<QDateEdit>("dtpStartDate");
    auto* end = find<QDateEdit>("dtpEndDate");
    start->setFocus();
    // The date is typed key by key, so the check runs on the typed text rather than on a date set
    // in code.
    QTest::keyClicks(start, "29-02-2019");
    end->setFocus();
    QApplication::processEvents();
    responder->clear();
    click("cmdUpdate");
    // The update is refused with a message naming the typed text, and the row keeps its old dates.
    EXPECT_EQ(responder->texts(), QStringList{"29-02-2019 is not a valid date."});
    EXPECT_EQ(rows("SELECT * FROM Session"), QStringList{"1|Old|2019-02-10|2020-02-10|N"});
    ::savePicture(find<QDateEdit>("dtpStartDate")->window(), "session-date-refused");

    start->setFocus();
    QTest::keyClicks(start, "31-01-2019");
    end->setFocus();
    // Valid typed dates are stored exactly as typed.
    QTest::keyClicks(end, "31-03-2020");
    responder->clear();
    click("cmdUpdate");
    EXPECT_EQ(responder->texts(), QStringList{"Session Updated"});
    EXPECT_EQ(rows("SELECT * FROM Session"), QStringList{"1|Old|2019-01-31|2020-03-31|N"});
}
