/*
 * Tests the rules that turn Options values into what the options screen shows and stores, and then
 * the screen itself. The first tests call languageShown, fontShown, printSlipShown and fontToStore
 * directly. OptionsTest writes a row with store, opens frmOptions through showClosingScreen, and
 * reads back either the boxes or the table. store also fills three gateway columns with fixed
 * text, so the update test can show that saving leaves them unchanged.
 */
#include "core/Databases.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "shell/OptionsRules.h"
#include "shell/frmOptions.h"
#include "support/Find.h"
#include "support/ProgramFolderFixture.h"
#include "support/ShowScreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using shell::frmOptions;

namespace {

TEST(OptionsRules, ShownValues) {
    struct Case { QVariant language; const char* shown; };
    // A null, an empty value and none in any case are all shown as None. Other languages are shown
    // exactly as stored, case included, so hindi stays lowercase.
    for (const Case& c : {Case{QVariant(), "None"}, Case{"", "None"}, Case{"none", "None"}, Case{"NONE", "None"},
                          Case{"Hindi", "Hindi"}, Case{"hindi", "hindi"}, Case{"Tamil", "Tamil"}}) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(shell::languageShown(c.language), c.shown);
    }
    // Only an exact N or a null stands for the language's default font. A lowercase n and real
    // font names pass through unchanged, and the lowercase hindi language gets no default at all.
    EXPECT_EQ(shell::fontShown("N", "Hindi"), "Shivaji01");
    EXPECT_EQ(shell::fontShown(QVariant(), "Punjabi"), "LMP_Amrik");
    EXPECT_EQ(shell::fontShown("", "hindi"), "");
    EXPECT_EQ(shell::fontShown("n", "Hindi"), "n");
    EXPECT_EQ(shell::fontShown("Mangal", "Hindi"), "Mangal");
    // Only an exact Y ticks the slip box; y, Yes, N and null all leave it clear.
    EXPECT_TRUE(shell::printSlipShown("Y"));
    for (const QVariant& other : {QVariant("y"), QVariant("Yes"), QVariant("N"), QVariant()})
        EXPECT_FALSE(shell::printSlipShown(other));
}

// Holds the language chosen, the font typed, and the font expected to be stored.
struct FontCase {
    const char* language;
    const char* font;
    const char* stored;
};

void PrintTo(const FontCase& c, std::ostream* os) { *os << c.language << "/" << c.font; }

class StoredFont : public ::testing::TestWithParam<FontCase> {};

TEST_P(StoredFont, FollowsTheLanguage) {
    EXPECT_EQ(shell::fontToStore(GetParam().language, GetParam().font), GetParam().stored);
}

// Hindi replaces an empty font and Punjabi's default with Shivaji01, and Punjabi does the reverse
// with LMP_Amrik. A real font such as Mangal or Raavi is kept. None and the lowercase hindi keep
// whatever was typed, including an empty entry.
INSTANTIATE_TEST_SUITE_P(OptionsRules, StoredFont,
                         ::testing::Values(FontCase{"Hindi", "LMP_Amrik", "Shivaji01"}, FontCase{"Hindi", "Mangal", "Mangal"},
                                           FontCase{"Hindi", "", "Shivaji01"}, FontCase{"Punjabi", "Shivaji01", "LMP_Amrik"},
                                           FontCase{"Punjabi", "", "LMP_Amrik"}, FontCase{"Punjabi", "Raavi", "Raavi"},
                                           FontCase{"None", "", ""}, FontCase{"None", "LMP_Amrik", "LMP_Amrik"},
                                           FontCase{"hindi", "", ""}));

class OptionsTest : public ProgramFolderTest {
protected:
    frmOptions* open() { return showClosingScreen<frmOptions>(); }
    // The five screen columns are bound as parameters, so nulls and quotes reach the table as
    // given. OM1, OT9 and OT10 get fixed gateway values that the update test later expects
    // unchanged.
    void store(const QVariant& ot1, const QVariant& ot2, const QVariant& ot3, const QVariant& ot4, const QVariant& ot5) {
        core::mainDb().execute("UPDATE Options SET OT1 = ?, OT2 = ?, OT3 = ?, OT4 = ?, OT5 = ?, OM1 = 'http://sms', "
                                    "OT9 = 'user=x', OT10 = 'pw=y'",
                                    {ot1, ot2, ot3, ot4, ot5});
    }
    // Opens a new recordset on each call, so it sees whatever the screen has just written to the
    // first row.
    QString stored(const char* column) {
        return db::Recordset(core::mainDb(), "SELECT * FROM Options").text(column);
    }
    QString text(QWidget* screen, const char* name) { return mustFind<QLineEdit>(screen, name)->text(); }
    QComboBox* language(QWidget* screen) { return mustFind<QComboBox>(screen, "cboAlternateLanguage"); }
};

TEST_F(OptionsTest, LoadShowsTheRowByItsRules) {
    // The lowercase hindi language and the N font give an empty font box, and a y slip flag leaves
    // the box clear.
    store("ACC-", "hindi", "N", "ISBN No.", "y");
    auto* screen = open();
    EXPECT_EQ(text(screen, "txtBarcodePrefix"), "ACC-");
    EXPECT_EQ(text(screen, "txtISBNLabel"), "ISBN No.");
    EXPECT_EQ(language(screen)->currentText(), "hindi");
    EXPECT_EQ(text(screen, "txtFontName"), "") << "a language out of the list has no default font";
    EXPECT_FALSE(mustFind<QCheckBox>(screen, "chkPrintSlip")->isChecked());
    screen->close();

    // The second row uses a null prefix, an uppercase NONE and Y, which show as None and a ticked
    // box. No message box may appear during either load.
    store(QVariant(), "NONE", QVariant(), "", "Y");
    screen = open();
    EXPECT_EQ(language(screen)->currentText(), "None");
    EXPECT_TRUE(mustFind<QCheckBox>(screen, "chkPrintSlip")->isChecked());
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(OptionsTest, UpdateWritesTheFiveColumnsAndLeavesTheGatewayAlone) {
    store("ACC-", "Hindi", "N", "ISBN", "y");
    auto* screen = open();
    // N with Hindi is shown as Hindi's default font.
    EXPECT_EQ(text(screen, "txtFontName"), "Shivaji01");
    // LMP_Amrik is Punjabi's default, so fontToStore turns it back into Shivaji01 while the
    // language stays Hindi.
    mustFind<QLineEdit>(screen, "txtFontName")->setText("LMP_Amrik");
    mustFind<QLineEdit>(screen, "txtBarcodePrefix")->clear();
    // The apostrophe checks that the label is stored exactly as typed.
    mustFind<QLineEdit>(screen, "txtISBNLabel")->setText("Call's No.");
    screen->cmdUpdate_Click();

    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_EQ(responder->last().text, "Options updated");
    EXPECT_EQ(responder->last().title, "");
    EXPECT_EQ(responder->last().style, ui::OKOnly | ui::Information);
    // The cleared prefix is stored as empty text. OT5 turns from y to N because the slip box was
    // loaded clear and saved as it stood.
    EXPECT_EQ(stored("OT1"), "");
    EXPECT_EQ(stored("OT2"), "Hindi");
    EXPECT_EQ(stored("OT3"), "Shivaji01");
    EXPECT_EQ(stored("OT4"), "Call's No.");
    EXPECT_EQ(stored("OT5"), "N");
    EXPECT_EQ(stored("OM1"), "http://sms");
    EXPECT_EQ(stored("OT9"), "user=x");
    EXPECT_EQ(stored("OT10"), "pw=y");
    // The save writes the converted font but leaves the box as typed; only reopening the screen
    // shows the stored Shivaji01.
    EXPECT_EQ(text(screen, "txtFontName"), "LMP_Amrik") << "the box keeps what was typed";
    screen->close();
    EXPECT_EQ(text(open(), "txtFontName"), "Shivaji01");
}

TEST_F(OptionsTest, OnlyTheFirstRowIsShownAndChanged) {
    // A second row with TWO and Punjabi follows; the screen shows and saves only the first.
    store("ONE", "None", "", "", "N");
    core::mainDb().execute("INSERT INTO Options (OT1, OT2) VALUES ('TWO', 'Punjabi')");
    auto* screen = open();
    EXPECT_EQ(text(screen, "txtBarcodePrefix"), "ONE");
    language(screen)->setEditText("Punjabi");
    screen->cmdUpdate_Click();
    // Changing the language to Punjabi turns the first row's empty font into LMP_Amrik, and
    // exactly one row gets it.
    EXPECT_EQ(core::mainDb().scalar("SELECT Count(*) FROM Options WHERE OT3 = 'LMP_Amrik'").toInt(), 1);
    // The inserted row never had OT3 set, so finding it still with Punjabi, a null OT3 and TWO
    // shows that the save left it alone.
    EXPECT_EQ(core::mainDb().scalar("SELECT OT1 FROM Options WHERE OT2 = 'Punjabi' AND OT3 IS NULL").toString(), "TWO");
}

TEST_F(OptionsTest, WithoutARowNoLanguageIsShown) {
    core::mainDb().execute("DELETE FROM Options");
    // With no row, the language combo is left without any text rather than showing None.
    EXPECT_EQ(language(open())->currentText(), "");
}

}
