/*
 * Runs the same three checks against each screen that edits the single row of its settings table:
 * the company screen and the options screen, each described by a OneRowScreen record. A test opens
 * the screen through the record's open function, changes entries through edit and saves through
 * update. It then reads back the table and the message boxes that the fixture's responder
 * collected. SetUp seeds both tables with the values that each record's stored list repeats, so
 * expectStoredAsBefore can tell an untouched row from a written one. PrintTo and the suite's name
 * generator label each instance by the record's name.
 */
#include "core/Databases.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "shell/frmCompany.h"
#include "shell/frmOptions.h"
#include "support/Find.h"
#include "support/ProgramFolderFixture.h"
#include "support/ShowScreen.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <utility>

namespace {

using Texts = QList<std::pair<QString, QString>>;

// A screen that shows and updates the one row of its table.
struct OneRowScreen {
    // Serves both as the instance's test name and as PrintTo's output, so it must keep to the
    // letters, digits and underscores that parameter names allow.
    const char* name;
    std::function<QWidget*()> open;
    std::function<void(QWidget*)> update;
    QString table;
    QString errorPrefix;                  // how its error box begins
    QString errorEnd = {};                // and ends
    // Success text of the save, which must not appear when nothing could be stored.
    QString updated;
    std::function<void(QWidget*)> edit;   // changes the entry, leaving `box` as `typed`
    // Object name of the QLineEdit that is checked after a failed write and typed into by the
    // Escape test.
    QString box;
    QString typed;
    Texts stored;                         // columns as stored before, and after a failed write
};

// Lets failure messages show the screen's name instead of the struct's raw bytes.
void PrintTo(const OneRowScreen& screen, std::ostream* os) { *os << screen.name; }

class OneRowScreenTest : public ProgramFolderTest, public ::testing::WithParamInterface<OneRowScreen> {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // These values must match the stored lists in companyScreen and optionsScreen, or
        // expectStoredAsBefore fails even when nothing was written.
        core::mainDb().execute("UPDATE Company SET CompanyName = 'Hill School Library', City = 'Shimla'");
        core::mainDb().execute("UPDATE Options SET OT1 = 'ACC-', OT5 = 'N'");
    }
    QLineEdit* box(QWidget* screen) { return mustFind<QLineEdit>(screen, GetParam().box); }
    void expectStoredAsBefore() {
        // No condition is given because the table is expected to hold one row; each stored pair is
        // compared by column name.
        const db::Recordset row(core::mainDb(), "SELECT * FROM " + GetParam().table);
        for (const auto& [column, text] : GetParam().stored)
            EXPECT_EQ(row.text(column), text) << column.toStdString();
    }
};

TEST_P(OneRowScreenTest, AFailedWriteStoresNothingAndClaimsNothing) {
    QWidget* screen = GetParam().open();
    GetParam().edit(screen);
    // The failure is armed only after edit, so only the screen's own save meets it, and it is
    // disarmed right after so the fixture's later reads run normally.
    db::failStatementForTesting(1, "UPDATE");
    GetParam().update(screen);
    db::failStatementForTesting(0);
    // Exactly one box means the error was shown and no success box followed it.
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.startsWith(GetParam().errorPrefix));
    EXPECT_TRUE(responder->last().text.endsWith(GetParam().errorEnd));
    expectStoredAsBefore();
    // The typed entry must survive the failed save, so the user can press Update again without
    // retyping.
    EXPECT_EQ(box(screen)->text(), GetParam().typed) << "the entry stays for another try";
}

TEST_P(OneRowScreenTest, WithoutARowTheScreenOpensEmptyAndStoresNothing) {
    // With the row gone, opening reports an error whose text is the prefix, 3021 and a line break.
    // The save then adds a second box but must not insert a row.
    core::mainDb().execute("DELETE FROM " + GetParam().table);
    QWidget* screen = GetParam().open();
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.startsWith(GetParam().errorPrefix + "3021\n"));
    GetParam().edit(screen);
    GetParam().update(screen);
    EXPECT_EQ(responder->boxes.size(), 2);
    EXPECT_FALSE(responder->texts().contains(GetParam().updated));
    EXPECT_EQ(core::mainDb().scalar("SELECT Count(*) FROM " + GetParam().table).toInt(), 0);
}

TEST_P(OneRowScreenTest, EscapeClosesWithoutSaving) {
    QWidget* screen = GetParam().open();
    box(screen)->setFocus();
    // Two characters are typed before Escape, so a save on close would change the stored row.
    QTest::keyClicks(box(screen), "ZZ");
    QTest::keyClick(box(screen), Qt::Key_Escape);
    EXPECT_FALSE(screen->isVisible());
    expectStoredAsBefore();
}

// Changes both company fields; txtCity is the record's box, and Delhi is its expected text.
void renameAndMove(QWidget* s) {
    mustFind<QLineEdit>(s, "txtCompanyName")->setText("New Library");
    mustFind<QLineEdit>(s, "txtCity")->setText("Delhi");
}

// Changes the barcode prefix and ticks the slip box, so a save would alter both OT1 and OT5 from
// the seeded ACC- and N.
void newPrefixWithSlips(QWidget* s) {
    mustFind<QLineEdit>(s, "txtBarcodePrefix")->setText("NEW-");
    mustFind<QCheckBox>(s, "chkPrintSlip")->setChecked(true);
}

// Expects an error box that begins with Error No. and a stored row that matches the values SetUp
// wrote.
OneRowScreen companyScreen() {
    return {.name = "frmCompany", .open = [] { return showClosingScreen<shell::frmCompany>(); },
            .update = [](QWidget* s) { static_cast<shell::frmCompany*>(s)->cmdUpdate_Click(); }, .table = "Company",
            .errorPrefix = "Error No. : ", .updated = "Company Updated", .edit = renameAndMove, .box = "txtCity",
            .typed = "Delhi", .stored = {{"CompanyName", "Hill School Library"}, {"City", "Shimla"}}};
}

// The options screen's error box has a different prefix and also a fixed ending, which the
// failed-write test checks with endsWith.
OneRowScreen optionsScreen() {
    return {.name = "frmOptions", .open = [] { return showClosingScreen<shell::frmOptions>(); },
            .update = [](QWidget* s) { static_cast<shell::frmOptions*>(s)->cmdUpdate_Click(); }, .table = "Options",
            .errorPrefix = "Information Message No. : ", .errorEnd = "Program vendor. ", .updated = "Options updated",
            .edit = newPrefixWithSlips, .box = "txtBarcodePrefix", .typed = "NEW-", .stored = {{"OT1", "ACC-"}, {"OT5", "N"}}};
}

// Each instance is named after its record, giving Shell/OneRowScreenTest.X/frmCompany and
// Shell/OneRowScreenTest.X/frmOptions.
INSTANTIATE_TEST_SUITE_P(Shell, OneRowScreenTest, ::testing::Values(companyScreen(), optionsScreen()),
                         [](const auto& info) { return std::string(info.param.name); });

}
