/*
 * Tests the screen that shows and edits the single row of the Company table. The fixture writes
 * known values into that row before each test; the tests then read the boxes, save through the
 * update handler and read the row back through a recordset. They cover NULL columns, the
 * empty-name check, what a save writes and which keys and lengths each box takes.
 */
#include "core/Databases.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "shell/frmCompany.h"
#include "support/Find.h"
#include "support/ProgramFolderFixture.h"
#include "support/ShowScreen.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using shell::frmCompany;

namespace {

class CompanyTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // SessionID and SessionName have no box here; the update test checks that a save leaves
        // them alone.
        core::mainDb().execute("UPDATE Company SET CompanyName = 'Hill School Library', DealsIn = 'Hill School', "
                                    "City = 'Shimla', Phone = '0177-22', TINNO = 'Open 9 to 4', SessionID = 3, "
                                    "SessionName = '2025-26'");
    }
    frmCompany* open() { return showClosingScreen<frmCompany>(); }
    QLineEdit* box(QWidget* screen, const char* name) { return mustFind<QLineEdit>(screen, name); }
    db::Recordset row() { return db::Recordset(core::mainDb(), "SELECT * FROM Company"); }
    void type(QLineEdit* edit, const QString& keys) {
        edit->setFocus();
        QTest::keyClicks(edit, keys);
    }
};

TEST_F(CompanyTest, ShowsTheRowAndANullColumnStopsNothing) {
    // A NULL column shows as an empty box and raises no message.
    core::mainDb().execute("UPDATE Company SET Address = NULL");
    auto* screen = open();
    EXPECT_EQ(box(screen, "txtCompanyName")->text(), "Hill School Library");
    EXPECT_EQ(box(screen, "txtAddress")->text(), "");
    EXPECT_EQ(box(screen, "txtCity")->text(), "Shimla");
    EXPECT_EQ(box(screen, "txtTinNo")->text(), "Open 9 to 4");
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(CompanyTest, AnEmptyNameIsRefused) {
    auto* screen = open();
    box(screen, "txtCompanyName")->clear();
    box(screen, "txtCity")->setText("Delhi");
    // The handler is called directly; it refuses to save, so City keeps its stored "Shimla".
    screen->cmdUpdate_Click();
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_EQ(responder->last().text, "Fill up Company Name");
    EXPECT_EQ(responder->last().title, "Library Information");
    EXPECT_EQ(responder->last().style, ui::OKOnly | ui::Information);
    EXPECT_TRUE(box(screen, "txtCompanyName")->hasFocus());
    EXPECT_EQ(row().text("City"), "Shimla");
}

TEST_F(CompanyTest, UpdateStoresEveryBoxAndShowsWhatWasStored) {
    auto* screen = open();
    // Every box but the name is cleared, to show that an empty box is stored as an empty text, not
    // as NULL.
    for (QLineEdit* edit : screen->findChildren<QLineEdit*>())
        if (edit->objectName() != "txtCompanyName")
            edit->clear();
    box(screen, "txtCompanyName")->setText(" ");
    // The address holds a quote, a hash and brackets, which must be stored as plain text.
    box(screen, "txtAddress")->setText("12 Mall Road, O'Neil's Corner #4 [rear]");
    screen->cmdUpdate_Click();
    EXPECT_EQ(responder->texts(), QStringList{"Company Updated"});
    EXPECT_EQ(responder->last().title, "Library Information");
    const db::Recordset stored = row();
    // A single space passes the empty-name check.
    EXPECT_EQ(stored.text("CompanyName"), " ") << "a name of blanks counts as filled";
    EXPECT_EQ(stored.text("Address"), "12 Mall Road, O'Neil's Corner #4 [rear]");
    for (const char* column : {"DealsIn", "City", "Phone", "TINNO"}) {
        EXPECT_FALSE(stored.isNull(column)) << column;
        EXPECT_EQ(stored.text(column), "") << column;
    }
    EXPECT_EQ(stored.integer("SessionID"), 3);
    EXPECT_EQ(stored.text("SessionName"), "2025-26");
    EXPECT_EQ(box(screen, "txtAddress")->text(), "12 Mall Road, O'Neil's Corner #4 [rear]");
    screen->close();
    // Opening the screen again raises no new message box.
    open();
    EXPECT_EQ(responder->boxes.size(), 1);
}

TEST_F(CompanyTest, KeyFiltersAndLengthLimits) {
    auto* screen = open();
    auto* name = box(screen, "txtCompanyName");
    name->clear();
    // The name box accepts any character.
    type(name, "St. Mary's [#1]");
    EXPECT_EQ(name->text(), "St. Mary's [#1]");
    auto* phone = box(screen, "txtPhone");
    phone->clear();
    type(phone, "0177-2, 3.5 ext A");
    // The phone box keeps only digits, "-", "," and ".", so spaces and letters are dropped.
    EXPECT_EQ(phone->text(), "0177-2,3.5");
    auto* city = box(screen, "txtCity");
    city->clear();
    type(city, QString(60, 'x'));
    // City stops at 50 characters, while the box named txtTinNo takes all 60.
    EXPECT_EQ(city->text().size(), 50);
    auto* remarks = box(screen, "txtTinNo");
    remarks->clear();
    type(remarks, QString(60, 'y'));
    EXPECT_EQ(remarks->text().size(), 60);
}

}
