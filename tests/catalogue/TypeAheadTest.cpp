/*
 * Checks the suggestion list lvwTemp that the book screen shows beside a box while a new entry is
 * typed. The tests cover which distinct values it lists, how keys move focus between the box and
 * the list and take a value, F4's recall of the last bill and date, and the accession-number
 * duplicate warning. The fixture stores five books with varied authors, subjects, bills, dates and
 * OT11 values, then opens frmBook and clicks Add, so each test starts on a new entry. Tests type
 * or set text, press keys through key(), and read the rows through rowsOf and the messages through
 * responder.
 */
#include "CatalogueScreenFixture.h"
#include "support/Pictures.h"
#include "platform/ui/Drawing.h"

namespace {
QStringList rowsOf(QTreeView* list) { return shownTexts(list); }
}

class TypeAheadTest : public CatalogueScreenTest {
protected:
    void SetUp() override {
        CatalogueScreenTest::SetUp();
        // Authors include Kipling and kipling, which differ only in case, and one empty value.
        // Book 2 has a Null date, and book 5, stored last, carries bill B-3 and a date; later
        // tests depend on all of these.
        insertBook(1, "1", "Kim", {{"Author", "Kipling"}, {"Subject", "O'Brien studies"}, {"BillNo", "B-7"}, {"Date", "01-02-2026"}});
        insertBook(2, "2", "Kidnapped", {{"Author", "Stevenson"}, {"BillNo", "B-9"}, {"Date", QVariant()}});
        insertBook(3, "3", "Stalky", {{"Author", "kipling"}, {"OT11", "Shelf 2"}});
        insertBook(4, "4", "Emma", {{"Author", ""}, {"OT11", "Shelf 1"}});
        insertBook(5, "5", "Persuasion", {{"Author", "Austen"}, {"BillNo", "B-3"}, {"Date", "09-09-2025"}});
        open("frmBook");
        click("cmdAdd");
    }
    QTreeView* suggestions() { return mustFind<QTreeView>(screen, "lvwTemp"); }
};

TEST_F(TypeAheadTest, TypingListsDistinctSortedValuesWithoutEmpties) {
    EXPECT_FALSE(suggestions()->isVisible());
    type("txtAuthor", "ki");
    EXPECT_TRUE(suggestions()->isVisible());
    ASSERT_EQ(rowsOf(suggestions()).size(), 1);
    // Kipling and kipling both match "ki" but show as one row, so the test compares in lower case
    // and does not depend on which spelling is kept.
    EXPECT_EQ(rowsOf(suggestions()).first().toLower(), "kipling");
    edit("txtAuthor")->clear();
    // With the box cleared, all authors are listed. The four non-empty spellings collapse to three
    // rows (Austen, Kipling, Stevenson), and Emma's empty author is left out.
    EXPECT_EQ(rowsOf(suggestions()).size(), 3);
    EXPECT_EQ(rowsOf(suggestions()).first(), "Austen");
    EXPECT_EQ(rowsOf(suggestions()).last(), "Stevenson");
    // The width is compared with 3700 twips converted by twipsToPixels, so the check holds at any
    // screen resolution.
    EXPECT_EQ(suggestions()->columnWidth(0), ui::twipsToPixels(3700)) << "the visible column, after three fills";
    savePicture(screen, "frmBook-author-suggestions");
}

// A quote is only a character; the Like's pattern characters keep their meaning.
TEST_F(TypeAheadTest, QuotesAreMatchedAndWildcardsKeepTheirMeaning) {
    // Book 6's author starts with a bracket and holds a percent sign, so the patterns below can be
    // checked against text that contains pattern characters.
    insertBook(6, "900", "Anon", {{"Author", "[Anon] 100%"}});
    type("txtSubject", "O'B");
    EXPECT_EQ(rowsOf(suggestions()), QStringList{"O'Brien studies"});
    edit("txtAuthor")->setText("*son");
    EXPECT_EQ(rowsOf(suggestions()), QStringList{"Stevenson"});
    edit("txtAuthor")->setText("Aus?en");
    EXPECT_EQ(rowsOf(suggestions()), QStringList{"Austen"});
    // [[] matches a literal opening bracket, so only the author that begins with one is listed.
    edit("txtAuthor")->setText("[[]Anon] 100%");
    EXPECT_EQ(rowsOf(suggestions()), QStringList{"[Anon] 100%"});
    // [!ks] is a one-character class that excludes k and s. Matching works from the start of a
    // value, so Austen and [Anon] 100% pass, while Kipling, kipling and Stevenson drop out.
    edit("txtAuthor")->setText("[!ks]");
    EXPECT_EQ(rowsOf(suggestions()), (QStringList{"[Anon] 100%", "Austen"}));
    // No message means none of these patterns made the screen report anything.
    EXPECT_TRUE(responder->texts().isEmpty()) << responder->texts().join(" | ").toStdString();
}

TEST_F(TypeAheadTest, DownThenEnterTakesTheFirstValueAndMovesOn) {
    type("txtAuthor", "St");
    // Down moves focus from the box into the list. Return then takes the first row and passes
    // focus on to txtSubject.
    key(edit("txtAuthor"), Qt::Key_Down);
    EXPECT_TRUE(suggestions()->hasFocus());
    key(suggestions(), Qt::Key_Return);
    EXPECT_EQ(edit("txtAuthor")->text(), "Stevenson");
    EXPECT_TRUE(edit("txtSubject")->hasFocus());
}

TEST_F(TypeAheadTest, RightOrSpaceTakesAndStaysInTheBox) {
    // Right and Space each take the first row, hide the list and leave focus in the box; each pass
    // types A and goes down into the list again.
    for (const Qt::Key k : {Qt::Key_Right, Qt::Key_Space}) {
        type("txtAuthor", "A");
        key(edit("txtAuthor"), Qt::Key_Down);
        key(suggestions(), k);
        EXPECT_EQ(edit("txtAuthor")->text(), "Austen");
        EXPECT_TRUE(edit("txtAuthor")->hasFocus());
        EXPECT_FALSE(suggestions()->isVisible());
    }
}

TEST_F(TypeAheadTest, AnEmptyListRefusesTheTake) {
    // zz matches no author, so the list is empty yet still takes focus on Down. Return then gives
    // a critical message titled Tomevale and hands focus back to the box with the list hidden.
    type("txtAuthor", "zz");
    key(edit("txtAuthor"), Qt::Key_Down);
    EXPECT_TRUE(suggestions()->hasFocus());
    key(suggestions(), Qt::Key_Return);
    EXPECT_EQ(responder->texts(), QStringList{"No Item to Select...!"});
    EXPECT_EQ(responder->last().style, ui::Critical);
    EXPECT_EQ(responder->titles(), QStringList{"Tomevale"});
    EXPECT_TRUE(edit("txtAuthor")->hasFocus());
    EXPECT_FALSE(suggestions()->isVisible());
}

TEST_F(TypeAheadTest, BackspaceInTheListReturnsToTheBoxAndKeepsTheList) {
    type("txtAuthor", "k");
    key(edit("txtAuthor"), Qt::Key_Down);
    // Backspace in the list only returns focus to the box; the list stays shown.
    key(suggestions(), Qt::Key_Backspace);
    EXPECT_TRUE(edit("txtAuthor")->hasFocus());
    EXPECT_TRUE(suggestions()->isVisible());
}

TEST_F(TypeAheadTest, LocationListsOnTypingOrEnterButNotOnEntering) {
    // Giving focus to the location box alone shows nothing. Right lists the OT11 values in order,
    // Shelf 1 before Shelf 2. Typing x matches none, so the list stays shown but empty.
    edit("txtLocation")->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(suggestions()->isVisible());
    key(edit("txtLocation"), Qt::Key_Right);
    EXPECT_EQ(rowsOf(suggestions()), (QStringList{"Shelf 1", "Shelf 2"}));
    EXPECT_TRUE(edit("txtLocation")->hasFocus());
    type("txtLocation", "x");
    EXPECT_TRUE(rowsOf(suggestions()).isEmpty());
    EXPECT_TRUE(suggestions()->isVisible());
}

TEST_F(TypeAheadTest, EnterInAnEmptyBoxListsAllAndMovesOn) {
    // Book 6 is the only book with an Edition, so Return in the empty edition box lists just
    // Second and moves focus on to txtYear. If the check fails, the streamed text names the widget
    // that has focus.
    insertBook(6, "60", "Emma", {{"Edition", "Second"}});
    edit("txtEdition")->setFocus();
    key(edit("txtEdition"), Qt::Key_Return);
    EXPECT_EQ(rowsOf(suggestions()), QStringList{"Second"});
    EXPECT_TRUE(edit("txtYear")->hasFocus()) << QApplication::focusWidget()->objectName().toStdString();
}

TEST_F(TypeAheadTest, TheListServesTheBoxItWasFilledFor) {
    // The list was filled for txtAuthor. Taking a row after entering the list from txtBillNo still
    // writes into txtAuthor and leaves the bill box empty.
    type("txtAuthor", "Aus");
    edit("txtBillNo")->setFocus();
    key(edit("txtBillNo"), Qt::Key_Down);
    EXPECT_TRUE(suggestions()->hasFocus());
    key(suggestions(), Qt::Key_Space);
    EXPECT_EQ(edit("txtAuthor")->text(), "Austen");
    EXPECT_EQ(edit("txtBillNo")->text(), "");
}

TEST_F(TypeAheadTest, F4RepeatsTheBillOfTheCopyAddedLast) {
    // F4 in the date box copies the bill and date of the copy added last, here book 5 with B-3.
    // Pressed in txtAuthor, it leaves the cleared bill box empty.
    key(edit("txtDate"), Qt::Key_F4);
    EXPECT_EQ(edit("txtBillNo")->text(), "B-3");
    EXPECT_EQ(edit("txtDate")->text(), "09-09-2025");
    edit("txtBillNo")->clear();
    key(edit("txtAuthor"), Qt::Key_F4);
    EXPECT_EQ(edit("txtBillNo")->text(), "");
    // Removing books 3 to 5 leaves book 2 as the last copy, with bill B-9 and a Null date.
    core::mainDb().execute("DELETE FROM Book WHERE BookID > 2");
    key(edit("txtBillNo"), Qt::Key_F4);  // the last copy's date is Null: it reads as empty
    EXPECT_EQ(edit("txtBillNo")->text(), "B-9");
    EXPECT_EQ(edit("txtDate")->text(), "");
    EXPECT_TRUE(responder->texts().isEmpty());
}

TEST_F(TypeAheadTest, ClearingTheScreenHidesTheList) {
    type("txtAuthor", "k");
    EXPECT_TRUE(suggestions()->isVisible());
    // A title is set so that the click saves; the screen then clears for the next entry, and that
    // clear also hides the list left open for the author box.
    edit("txtTitle")->setText("Kim");
    click("cmdAdd");
    EXPECT_FALSE(suggestions()->isVisible());
}

// As text, and as the database compares text: letter case does not count.
TEST_F(TypeAheadTest, BookAccessionNumbersCompareAsTextWhileAdding) {
    // Book 6's accession number is B-7, while books 1 to 5 have 1 to 5.
    insertBook(6, "B-7", "Ivanhoe");
    struct Case { const char* typed; bool warned; };
    // "3" equals book 3's number. "03" and "77" match nothing, because the comparison is textual
    // and 03 is not 3. "b-7" and "B-7" both hit B-7, since case is ignored. A warning also keeps
    // focus in the accession box.
    for (const Case c : {Case{"3", true}, Case{"03", false}, Case{"77", false}, Case{"b-7", true}, Case{"B-7", true}}) {
        SCOPED_TRACE(c.typed);
        responder->clear();
        type("txtAccessionNo", c.typed);
        edit("txtTitle")->setFocus();  // leave the box
        QApplication::processEvents();
        EXPECT_EQ(responder->texts(), c.warned ? QStringList{"Accession No. already Exists"} : QStringList{});
        EXPECT_EQ(edit("txtAccessionNo")->hasFocus(), c.warned);
    }
}

TEST_F(TypeAheadTest, NoAccessionCheckWhileUpdating) {
    // openListed puts the screen in update mode for book 1, where typing an existing number (3)
    // and leaving the box gives no warning.
    openListed("1");
    type("txtAccessionNo", "3");
    edit("txtTitle")->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(responder->texts().isEmpty());
}
