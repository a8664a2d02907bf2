/*
 * Tests the book entry screen frmBook against a test database. The tests cover how it opens, how
 * it proposes accession numbers and barcodes, how it stores, updates, deletes and shows copies,
 * how it searches, and how it lays out its widgets. Each test stores rows with insertBook, opens
 * the screen, and drives it with click, type, key and openListed. It then checks the boxes, the
 * listed columns, the stored rows and the messages collected by responder. setOption writes one
 * column of the Options table so a test can change a setting before the screen opens.
 */
#include "CatalogueScreenFixture.h"

#include "platform/ui/Drawing.h"
#include "support/Pictures.h"
#include "support/Tidy.h"

#include <QLayout>
#include <QSignalSpy>

class frmBookTest : public CatalogueScreenTest {
protected:
    void setOption(const QString& column, const QVariant& value) {
        // Sets the named column in every Options row. The name is quoted into the SQL, and the
        // value is passed as a bound parameter.
        core::mainDb().execute(QStringLiteral("UPDATE Options SET \"%1\" = ?").arg(column), {value});
    }
};

TEST_F(frmBookTest, OpensIdleOnTheListOfTheSession) {
    insertBook(1, "2", "Kim");
    insertBook(2, "1", "Emma");
    // Book 3 belongs to session 5 and is left out. The other two are listed by accession number
    // rather than by key, on tab 1, with the ISBN label keeping its default caption.
    insertBook(3, "3", "Other session", {{"SessionID", 5}});
    open("frmBook");
    EXPECT_EQ(mustFind<QTabWidget>(screen, "SSTab1")->currentIndex(), 1);
    EXPECT_EQ(listColumn(1), (QStringList{"1", "2"}));
    EXPECT_EQ(label("lblISBN")->text(), "ISBN ");
}

TEST_F(frmBookTest, IsbnCaptionComesFromTheSettings) {
    setOption("OT4", "ISSN/ISBN");
    open("frmBook");
    EXPECT_EQ(label("lblISBN")->text(), "ISSN/ISBN");
}

TEST_F(frmBookTest, AddProposesTheNumberAndEnterProposesTheBarcodeOnce) {
    setOption("OT1", "BK");
    insertBook(1, "125", "Kim");
    open("frmBook");
    click("cmdAdd");
    // With prefix BK and highest accession number 125, the proposal is 126. The barcode picture
    // stays hidden until a barcode exists.
    EXPECT_EQ(edit("txtAccessionNo")->text(), "126");
    EXPECT_FALSE(label("picBarcodeImage")->isVisible());

    // Return in the accession box builds the barcode from the prefix and the number, BK126, moves
    // focus to the barcode box and draws the picture.
    key(edit("txtAccessionNo"), Qt::Key_Return);
    EXPECT_EQ(edit("txtBarcode")->text(), "BK126");
    EXPECT_TRUE(edit("txtBarcode")->hasFocus());
    EXPECT_TRUE(label("picBarcodeImage")->isVisible());
    EXPECT_FALSE(label("picBarcodeImage")->pixmap().isNull());

    edit("txtAccessionNo")->setText("127");
    // A second Return with 127 keeps the existing BK126.
    key(edit("txtAccessionNo"), Qt::Key_Return);
    EXPECT_EQ(edit("txtBarcode")->text(), "BK126");  // never overwritten

    edit("txtBarcode")->clear();
    // Clearing the barcode hides the picture again.
    EXPECT_FALSE(label("picBarcodeImage")->isVisible());
}

TEST_F(frmBookTest, SaveStoresANewAvailableCopyOfTheSession) {
    core::CurrentSessionID = 4;
    core::CurrentSessionName = "2026-27";
    // Book 9 belongs to session 1, not the current session 4. Its accession number 1 still leads
    // to the proposed 2, and the new key is 10, one past book 9's. Only the new copy is listed.
    insertBook(9, "1", "Old", {{"SessionID", 1}});
    open("frmBook");
    click("cmdAdd");
    edit("txtTitle")->setText("Kim");
    edit("txtAuthor")->setText("Kipling");
    edit("txtCost")->setText("250.5");
    edit("txtDate")->setText("5/3/26");
    click("cmdAdd");
    expectStored("Book", 10, {{"Title", "Kim"}, {"AccessionNo", "2"}, {"Date", "5/3/26"}, {"Status", "Available"},
                              {"IssueID", "0"}, {"IssueDate", ""}, {"SessionID", "4"}, {"SessionName", "2026-27"}});
    // Cost is read back as a number, so 250.5 is stored as a value, not as text.
    EXPECT_EQ(cell("SELECT Cost FROM Book WHERE BookID = 10").toDouble(), 250.5);
    EXPECT_EQ(listColumn(2), QStringList{"Kim"});
}

TEST_F(frmBookTest, ShowingACopyClearsFirstAndNullsShowEmpty) {
    insertBook(1, "1", "Kim", {{"OT12", "Novels"}, {"Author", "Kipling"}});
    insertBook(2, "2", "Emma", {{"OT12", QVariant()}, {"Author", QVariant()}, {"Cost", QVariant()},
                                {"Status", "Issue"}, {"CardNo", 301}, {"Name", "Asha"}, {"IssueDate", "04-03-2026"}});
    open("frmBook");
    // Book 1 is shown first so that txtTopic holds Novels. Book 2's topic and author are Null, so
    // the empty boxes prove the screen clears before filling.
    openListed("1");
    EXPECT_EQ(edit("txtTopic")->text(), "Novels");
    openListed("2");
    EXPECT_EQ(button("cmdAdd")->text(), "&Update");
    EXPECT_EQ(button("cmdClose")->text(), "&Cancel");
    EXPECT_EQ(mustFind<QTabWidget>(screen, "SSTab1")->currentIndex(), 0);
    EXPECT_EQ(edit("txtTitle")->text(), "Emma");
    EXPECT_EQ(edit("txtTopic")->text(), "");
    EXPECT_EQ(edit("txtAuthor")->text(), "");
    EXPECT_EQ(label("lblStatus")->text(), "Issue");
    // An issued copy's status label reads Issue, and the name label joins the card number, the
    // name and the issue date.
    EXPECT_EQ(label("lblName")->text(), "Issued To Card No. 301, Name : Asha As On 04-03-2026");
    EXPECT_TRUE(button("cmdCopy")->isEnabled());
    EXPECT_FALSE(button("cmdPaste")->isEnabled());
    EXPECT_TRUE(responder->texts().isEmpty());
}

TEST_F(frmBookTest, UpdateKeepsALoanMadeMeanwhile) {
    insertBook(1, "1", "Kim", {{"Status", "Available"}});
    open("frmBook");
    openListed("1");
    // The loan is written straight to the table after the screen has read the row. The update then
    // changes only the title, keeping Status and IssueID from the table, and returns cmdAdd to
    // Add.
    core::mainDb().execute("UPDATE Book SET Status = 'Issue', IssueID = 5, CardNo = 301 WHERE BookID = 1");
    edit("txtTitle")->setText("Kim (illustrated)");
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Book has been Updated Successfully"});
    EXPECT_EQ(bookText(1, "Title"), "Kim (illustrated)");
    EXPECT_EQ(bookText(1, "Status"), "Issue");
    EXPECT_EQ(bookText(1, "IssueID"), "5");
    EXPECT_EQ(button("cmdAdd")->text(), "&Add");
}

TEST_F(frmBookTest, SaveUpdateAndDeleteChangeTheirOneListedRowInPlace) {
    // Accession numbers out of step with the keys, and one that is no number:
    // the list keeps its numeric order for rows it places itself.
    insertBook(1, "10", "Kim");
    insertBook(2, "2", "Emma");
    insertBook(3, "A-7", "Dune");
    open("frmBook");
    // A-7 comes first, and 2 comes before 10, so the list orders the numbers by value.
    ASSERT_EQ(listColumn(1), (QStringList{"A-7", "2", "10"}));
    // The spy counts model resets. Each action below must change only its own row, so none should
    // fire.
    QSignalSpy refills(list()->model(), &QAbstractItemModel::modelReset);

    click("cmdAdd");
    edit("txtAccessionNo")->setText("5");
    edit("txtTitle")->setText("Persuasion");
    click("cmdAdd");
    // The new number 5 is placed between 2 and 10, and the titles follow the same order.
    EXPECT_EQ(listColumn(1), (QStringList{"A-7", "2", "5", "10"}));
    EXPECT_EQ(listColumn(2), (QStringList{"Dune", "Emma", "Persuasion", "Kim"}));

    openListed("2");
    edit("txtAccessionNo")->setText("12");
    edit("txtTitle")->setText("Emma (abridged)");
    click("cmdAdd");
    // Changing book 2's number to 12 moves its row to the end.
    EXPECT_EQ(listColumn(1), (QStringList{"A-7", "5", "10", "12"}));
    EXPECT_EQ(listColumn(2).last(), "Emma (abridged)");

    openListed("1");
    responder->answer(ui::Yes);
    click("cmdDelete");
    EXPECT_EQ(listColumn(1), (QStringList{"A-7", "5", "12"}));
    EXPECT_EQ(refills.count(), 0) << "no action refilled the whole list";

    // The same rows a fresh search shows.
    click("cmdSearch");
    EXPECT_EQ(listColumn(1), (QStringList{"A-7", "5", "12"}));
}

TEST_F(frmBookTest, SearchWithQuotesAndInnerWordsListsMatches) {
    insertBook(1, "1", "O'Brien's Tales");
    insertBook(2, "2", "Tales of O'Brien");
    insertBook(3, "3", "Kim");
    insertBook(4, "4", "*O'Brien [notes]");
    open("frmBook");
    type("txtSearch", "O'B");
    EXPECT_EQ(listCount(), 4);  // typing alone does not search
    click("cmdSearch");
    // A plain search matches from the start of the title, so only O'Brien's Tales is found.
    EXPECT_EQ(listColumn(2), QStringList{"O'Brien's Tales"});
    edit("txtSearch")->setText("*O'Brien");   // "*" finds the rest anywhere
    click("cmdSearch");
    // The leading star also finds the title that itself begins with a literal star.
    EXPECT_EQ(listColumn(2), (QStringList{"O'Brien's Tales", "Tales of O'Brien", "*O'Brien [notes]"}));
    edit("txtSearch")->setText("[*]O'B");   // a star in brackets is only a star
    click("cmdSearch");
    EXPECT_EQ(listColumn(2), QStringList{"*O'Brien [notes]"});
    EXPECT_TRUE(responder->texts().isEmpty());
}

TEST_F(frmBookTest, ListAndSearchBoxKeys) {
    insertBook(1, "1", "Kim");
    open("frmBook");
    // Backspace in the list sends focus to the search box, Down there returns to the list, and
    // Space on the list shows the current row.
    key(list(), Qt::Key_Backspace);
    EXPECT_TRUE(edit("txtSearch")->hasFocus());
    key(edit("txtSearch"), Qt::Key_Down);
    EXPECT_TRUE(list()->hasFocus());
    key(list(), Qt::Key_Space);
    EXPECT_EQ(edit("txtTitle")->text(), "Kim");
}

// Titles and names are stored as typed, apostrophes, brackets and "#" included.
TEST_F(frmBookTest, TypedTextIsStoredAsTyped) {
    open("frmBook");
    click("cmdAdd");
    type("txtTitle", "Charlotte's Web [Vol #2]");
    type("txtAuthor", "E. B. White's");
    type("txtSubject", "O'Br[i]#en");
    type("txtRemarks", "Priya D'Souza's gift");
    // The cost box drops the letter and the dash, so 12.5 is stored as a number.
    type("txtCost", "12a.5-");
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"New Book has been Added."});
    EXPECT_EQ(bookText(1, "Title"), "Charlotte's Web [Vol #2]");
    EXPECT_EQ(bookText(1, "Author"), "E. B. White's");
    EXPECT_EQ(bookText(1, "Subject"), "O'Br[i]#en");
    EXPECT_EQ(bookText(1, "Remarks"), "Priya D'Souza's gift");
    EXPECT_EQ(cell("SELECT Cost FROM Book WHERE BookID = 1").toDouble(), 12.5);
    EXPECT_EQ(listColumn(2), QStringList{"Charlotte's Web [Vol #2]"});
}

TEST_F(frmBookTest, OpenedOnARecordShowsItInTheUsualBoxColours) {
    open("frmBook");
    // The usual base colour is read from a screen opened idle. The screen is then closed and
    // reopened directly on book 7, and its boxes must keep that colour.
    const QColor usual = edit("txtTitle")->palette().color(QPalette::Base);
    screen->close();
    QApplication::processEvents();
    insertBook(7, "1", "Kim", {{"SessionID", 3}});
    open("frmBook", 1, 7);
    EXPECT_EQ(edit("txtTitle")->text(), "Kim");
    EXPECT_EQ(button("cmdAdd")->text(), "&Update");
    for (const char* name : {"txtTitle", "txtAuthor", "txtRemarks"})
        EXPECT_EQ(edit(name)->palette().color(QPalette::Base), usual) << name;
}

TEST_F(frmBookTest, OpenedOnRecordZeroStaysIdle) {
    // A record id of 0 opens no record and shows no message.
    open("frmBook", 1, 0);
    EXPECT_EQ(button("cmdAdd")->text(), "&Add");
    EXPECT_TRUE(responder->texts().isEmpty());
}

TEST_F(frmBookTest, RendersTidily) {
    setOption("OT1", "BK");
    insertBook(1, "125", "Kim", {{"Author", "Rudyard Kipling"}, {"OT14", "BK125"}, {"Status", "Available"}});
    open("frmBook");
    // Pictures are saved for both the list and the details tab, and each is checked by expectTidy.
    savePicture(screen, "frmBook-list");
    expectTidy(screen);
    openListed("1");
    savePicture(screen, "frmBook-details");
    expectTidy(screen);
}

TEST_F(frmBookTest, DoubledAmpersandCaptionReadsWithOne) {
    open("frmBook");
    // The label text keeps a doubled ampersand, which Qt shows as one, and its buddy is the
    // txtWithdrawlNo box.
    EXPECT_EQ(label("lblWithdrawlNo")->text(), "Withdrawl No && Date");
    EXPECT_EQ(label("lblWithdrawlNo")->buddy(), edit("txtWithdrawlNo"));
}

TEST_F(frmBookTest, OnlyTheSearchBoxTurnsWhiteOnFocusUntilTheNextClear) {
    open("frmBook");
    const QColor info = edit("txtTitle")->palette().color(QPalette::Base);
    // Shift gives the search box focus without typing anything. The box turns white while the
    // title box keeps its other colour, and Add's clear restores that colour.
    key(edit("txtSearch"), Qt::Key_Shift);
    EXPECT_EQ(edit("txtSearch")->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_NE(info, QColor(Qt::white));
    click("cmdAdd");
    EXPECT_EQ(edit("txtSearch")->palette().color(QPalette::Base), info);
}

TEST_F(frmBookTest, BarcodePictureFitsTheFixedWindowBesideTheAuthor) {
    open("frmBook");
    click("cmdAdd");
    // The form's minimum height is taken before a barcode exists. It must not grow when the
    // picture appears and must fit within 9615 twips. The picture must not overlap the boxes
    // around it.
    const int before = screen->layout()->minimumSize().height();
    edit("txtBarcode")->setText("BK-1234567890");
    QApplication::processEvents();
    QLabel* picture = label("picBarcodeImage");
    ASSERT_TRUE(picture->isVisible());
    // The child window does not grow, so the form must hold the picture in its own size.
    EXPECT_EQ(screen->layout()->minimumSize().height(), before);
    EXPECT_LE(before, ui::twipsToPixels(9615));
    for (const QString name : {"lblPublisher", "txtPublisher", "txtAuthor", "txtTitle", "txtSubject"})
        EXPECT_FALSE(picture->geometry().intersects(mustFind<QWidget>(screen, name)->geometry())) << name.toStdString();

    const int width = screen->layout()->minimumSize().width();
    // A 50-character barcode gives the widest picture; the form's minimum width stays the same,
    // and the picture stays within the publisher box's right edge.
    edit("txtBarcode")->setText(QString(50, QChar('W')));
    QApplication::processEvents();
    EXPECT_EQ(screen->layout()->minimumSize().width(), width) << "the longest barcode does not widen the form";
    EXPECT_LE(picture->geometry().right(), edit("txtPublisher")->geometry().right());
}
