#include "CatalogueScreenFixture.h"
#include "support/Pictures.h"
#include "support/Tidy.h"

#include <QComboBox>
#include <QPointer>

namespace {
void insertMagazine(qint64 id, double serialNo, const QString& title, catalogue::Record more = {}) {
    more.insert("BookID", id);
    more.insert("AccessionNo", serialNo);
    more.insert("Title", title);
    if (!more.contains("SessionID"))
        more.insert("SessionID", 0);
    insertRow("Magazine", more);
}
QString magazineText(qint64 id, const QString& column) {
    return cell(QStringLiteral("SELECT \"%1\" FROM Magazine WHERE BookID = ?").arg(column), {id}).toString();
}
}

class frmMagazineTest : public CatalogueScreenTest {};

TEST_F(frmMagazineTest, AddProposesSerialNumbersAndSaveStoresTheEntry) {
    core::CurrentSessionID = 2;
    core::CurrentSessionName = "2026-27";
    open("frmMagazine");
    click("cmdAdd");
    EXPECT_EQ(edit("txtAccessionNo")->text(), "1");
    EXPECT_EQ(button("cmdClose")->text(), "&Cancel");
    edit("txtAccessionNo")->setText("12A");
    edit("txtTitle")->setText("Science Digest");
    edit("txtOT1")->setText("12");
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"New Magazine has been Added."});
    EXPECT_EQ(magazineText(1, "AccessionNo"), "12");
    EXPECT_EQ(magazineText(1, "Title"), "Science Digest");
    EXPECT_EQ(magazineText(1, "OT11"), "12");
    EXPECT_EQ(magazineText(1, "Status"), "Available");
    EXPECT_EQ(magazineText(1, "IssueID"), "0");
    EXPECT_EQ(magazineText(1, "RollNo"), "0");
    EXPECT_EQ(magazineText(1, "SessionID"), "2");
    EXPECT_EQ(button("cmdAdd")->text(), "&Add");

    click("cmdAdd");
    EXPECT_EQ(edit("txtAccessionNo")->text(), "13");
    edit("txtAccessionNo")->setText("A12");
    edit("txtTitle")->setText("Nature");
    click("cmdAdd");
    EXPECT_EQ(magazineText(2, "AccessionNo"), "0");
}

TEST_F(frmMagazineTest, SaveWithoutTitleKeepsTheEntry) {
    open("frmMagazine");
    click("cmdAdd");
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Fill up Title"});
    EXPECT_EQ(button("cmdAdd")->text(), "&Save");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM Magazine").toInt(), 0);
}

TEST_F(frmMagazineTest, CancelAsksAndReturnsToIdleOnYes) {
    open("frmMagazine");
    click("cmdAdd");
    edit("txtTitle")->setText("Nature");
    responder->answer(ui::No);
    key(edit("txtTitle"), Qt::Key_Escape);
    EXPECT_EQ(responder->texts(), QStringList{"Do you want to Cancel Transaction?"});
    EXPECT_EQ(responder->titles(), QStringList{""});
    EXPECT_EQ(edit("txtTitle")->text(), "Nature");
    EXPECT_EQ(button("cmdAdd")->text(), "&Save");

    responder->answer(ui::Yes);
    click("cmdClose");
    EXPECT_EQ(button("cmdAdd")->text(), "&Add");
    EXPECT_EQ(button("cmdClose")->text(), "&Close");
    EXPECT_TRUE(button("cmdDelete")->isEnabled());
    EXPECT_EQ(edit("txtTitle")->text(), "");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM Magazine").toInt(), 0);

    QPointer<QWidget> guard(screen);
    click("cmdClose");
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}

TEST_F(frmMagazineTest, DeleteIsNotBlockedByABookVoucherWithTheSameKey) {
    insertBook(1, "1", "Kim");
    insertRow("Voucher", {{"VoucherID", 1}, {"TransactionType", "Issue"}, {"BookID", 1}});
    insertMagazine(1, 5, "Nature", {{"Author", "Editors"}});
    open("frmMagazine");
    openListed("1");
    responder->answer(ui::Yes);
    click("cmdDelete");
    EXPECT_EQ(responder->texts(), (QStringList{"Title: Nature\rAuthor: Editors\r\rAre you sure you want to Delete this Magazine?",
                                               "Magazine deleted."}));
    EXPECT_EQ(cell("SELECT COUNT(*) FROM Magazine").toInt(), 0);
    EXPECT_EQ(button("cmdAdd")->text(), "&Add");
}

TEST_F(frmMagazineTest, ListFollowsTheFirstFieldAndRefusesOpeningDuringANewEntry) {
    insertMagazine(1, 3, "Nature", {{"Subject", "S-1"}});
    insertMagazine(2, 1, "Science Digest", {{"Subject", ""}});
    insertMagazine(3, 2, "Arts Monthly", {{"SessionID", 9}});
    insertMagazine(4, 4, "Arts Weekly", {{"Subject", QVariant()}});
    open("frmMagazine");
    EXPECT_EQ(listColumn(2), (QStringList{"Arts Weekly", "Nature", "Science Digest"}));
    mustFind<QComboBox>(screen, "cboSearch")->setCurrentIndex(1);
    click("cmdSearch");
    EXPECT_EQ(listColumn(1), (QStringList{"1", "3", "4"}));
    mustFind<QComboBox>(screen, "cboSearch1")->setCurrentText("Subject");
    click("cmdSearch");
    EXPECT_EQ(listColumn(1), (QStringList{"1", "3"}));  // a Null subject is never listed

    click("cmdAdd");
    openListed("1");
    EXPECT_EQ(responder->texts(), QStringList{"Save your transaction first"});
    EXPECT_EQ(button("cmdAdd")->text(), "&Save");
}

TEST_F(frmMagazineTest, ShowingAnEntryReplacesEveryBox) {
    insertMagazine(1, 3, "Nature", {{"OT12", "Cheque"}, {"Cost", 4}});
    insertMagazine(2, 4, "Arts", {{"OT12", QVariant()}, {"Cost", QVariant()}});
    open("frmMagazine");
    openListed("1");
    EXPECT_EQ(edit("txtOT2")->text(), "Cheque");
    EXPECT_EQ(edit("txtCost")->text(), "4");
    openListed("2");
    EXPECT_EQ(edit("txtTitle")->text(), "Arts");
    EXPECT_EQ(edit("txtOT2")->text(), "");
    EXPECT_EQ(edit("txtCost")->text(), "");
    EXPECT_EQ(button("cmdAdd")->text(), "&Update");
    edit("txtTitle")->setText("Arts Today");
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Magazine has been Updated Successfully"});
    EXPECT_EQ(magazineText(2, "Title"), "Arts Today");
}

TEST_F(frmMagazineTest, PasteCopiesTheStoredEntryButNotItsLastThreeDetails) {
    insertMagazine(1, 7, "Nature", {{"Publisher", "NPG"}, {"Status", "Available"}, {"OT11", "12"},
                                    {"OT12", "Cheque"}, {"OT13", "B-4"}, {"Cost", 3}});
    open("frmMagazine");
    openListed("1");
    click("cmdCopy");
    EXPECT_EQ(responder->texts(), QStringList{"1 Record Copied...!"});
    responder->answer(ui::Yes);
    click("cmdClose");
    EXPECT_TRUE(button("cmdPaste")->isEnabled());
    responder->clear();
    click("cmdPaste");
    EXPECT_EQ(responder->texts(), QStringList{"1 Record Pasted...!"});
    EXPECT_EQ(edit("txtAccessionNo")->text(), "8");
    EXPECT_EQ(edit("txtPublisher")->text(), "NPG");
    EXPECT_EQ(edit("txtCost")->text(), "3");
    EXPECT_EQ(edit("txtOT1")->text(), "");
    EXPECT_EQ(edit("txtOT3")->text(), "");
    click("cmdAdd");
    EXPECT_EQ(magazineText(2, "Title"), "Nature");
    EXPECT_EQ(magazineText(2, "Status"), "Available");
    EXPECT_EQ(magazineText(2, "OT12"), "");
}

TEST_F(frmMagazineTest, AClipboardFromTheBookScreenIsEmptyHere) {
    insertBook(1, "1", "Kim");
    insertMagazine(1, 1, "Nature");
    catalogue::copyToClipboard(core::mainDb(), catalogue::Kind::Book, 1);
    open("frmMagazine");
    EXPECT_FALSE(button("cmdPaste")->isEnabled());
    button("cmdPaste")->setEnabled(true);
    click("cmdPaste");
    EXPECT_EQ(responder->texts(), QStringList{"No Entry to Paste"});
    EXPECT_EQ(button("cmdAdd")->text(), "&Add");
}

TEST_F(frmMagazineTest, SerialNumbersCompareAsNumbersWhileAdding) {
    insertMagazine(1, 10, "Nature");
    open("frmMagazine");
    click("cmdAdd");
    type("txtAccessionNo", "010");
    edit("txtTitle")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(responder->texts(), QStringList{"Accession No. already Exists"});
    EXPECT_EQ(responder->titles(), QStringList{"Tomevale"});
    EXPECT_TRUE(edit("txtAccessionNo")->hasFocus());
}

TEST_F(frmMagazineTest, SuggestionsKeepEmptyValuesAsABlankFirstRow) {
    insertMagazine(1, 1, "Nature", {{"Subject", ""}});
    insertMagazine(2, 2, "Arts", {{"Subject", "SUB-7 of 2025"}});
    open("frmMagazine");
    click("cmdAdd");
    type("txtSubject", "x");
    edit("txtSubject")->clear();
    auto* list = mustFind<QTreeWidget>(screen, "lvwTemp");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "");
    edit("txtSubject")->setText("S");
    key(edit("txtSubject"), Qt::Key_Down);
    list->setCurrentItem(list->topLevelItem(0));
    edit("txtSubject")->clear();
    key(edit("txtSubject"), Qt::Key_Down);
    key(list, Qt::Key_Right);
    EXPECT_EQ(edit("txtSubject")->text(), "");
    EXPECT_FALSE(list->isVisible());
}

TEST_F(frmMagazineTest, KeyFiltersDifferBoxByBox) {
    open("frmMagazine");
    click("cmdAdd");
    type("txtCost", "1,2-3.5/");
    type("txtBookNo", "1,2-3.5/");
    type("txtSubject", "No. 4 [O'Brien] #2");
    type("txtTitle", "O'Brien [#]");
    EXPECT_EQ(edit("txtCost")->text(), "123.5");
    EXPECT_EQ(edit("txtBookNo")->text(), "1,2-3.5");
    EXPECT_EQ(edit("txtSubject")->text(), "No. 4 [O'Brien] #2");
    EXPECT_EQ(edit("txtTitle")->text(), "O'Brien [#]");
}

TEST_F(frmMagazineTest, RendersTidily) {
    insertMagazine(1, 1, "Nature", {{"Publisher", "NPG"}});
    open("frmMagazine");
    click("cmdAdd");
    type("txtPublisher", "N");
    savePicture(screen, "frmMagazine-details");
    expectTidy(screen);
}
