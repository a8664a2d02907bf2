/*
 * Runs one copy and paste contract against both the book and the magazine screen. Each
 * ClipboardScreen says how to store the copied entry at key 1, how to bring the screen back to
 * idle after copying, and which texts the paste and the save must leave. The tests drive the
 * screen through the fixture, check the message boxes the responder recorded, and read stored
 * columns back. They also show the clipboard belongs to one kind and refuses an entry deleted
 * since it was copied.
 */
#include "CatalogueScreenFixture.h"

#include <functional>
#include <utility>

namespace {

using Texts = CatalogueScreenTest::Columns;

// A catalogue screen's copy and paste: what one stored entry gives a pasted one.
struct ClipboardScreen {
    const char* name;
    catalogue::Kind kind;
    catalogue::Kind otherKind;
    QString table;
    std::function<void()> storeCopied;       // key 1, listed as "1"
    // Brings the screen back to where Paste can be clicked once the copied entry is shown.
    std::function<void(CatalogueScreenTest&)> backToIdle;
    QString proposedNo;                       // the number a paste proposes
    Texts pasted;                             // boxes and labels as the paste fills them
    Texts stored;                             // columns of the pasted entry once saved (key 2)
    Texts copiedKeeps;                        // columns of the copied entry afterwards
};

// Lets a failing test name its screen instead of printing the struct's bytes.
void PrintTo(const ClipboardScreen& screen, std::ostream* os) { *os << screen.name; }

class ClipboardScreenTest : public CatalogueScreenTest, public ::testing::WithParamInterface<ClipboardScreen> {
protected:
    // Reads a label's text where a label has that name, otherwise the edit box's.
    QString shown(const QString& name) {
        if (auto* label = screen->findChild<QLabel*>(name))
            return label->text();
        return edit(name)->text();
    }
};

TEST_P(ClipboardScreenTest, CopyAndPasteMakeANewAvailableEntry) {
    GetParam().storeCopied();
    open(GetParam().name);
    // With nothing shown and the clipboard empty, neither Copy nor Paste is offered yet.
    EXPECT_FALSE(button("cmdCopy")->isEnabled());
    EXPECT_FALSE(button("cmdPaste")->isEnabled());
    openListed("1");
    click("cmdCopy");
    EXPECT_EQ(responder->texts(), QStringList{"1 Record Copied...!"});
    // Copying writes nothing to Class.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM Class").toInt(), 0);

    GetParam().backToIdle(*this);
    EXPECT_TRUE(button("cmdPaste")->isEnabled());
    responder->clear();
    click("cmdPaste");
    EXPECT_EQ(responder->texts(), QStringList{"1 Record Pasted...!"});
    // The Add button reading "&Save" shows the pasted entry is waiting to be stored.
    EXPECT_EQ(button("cmdAdd")->text(), "&Save");
    EXPECT_EQ(edit("txtAccessionNo")->text(), GetParam().proposedNo);
    for (const auto& [name, text] : GetParam().pasted)
        EXPECT_EQ(shown(name), text) << name.toStdString();

    click("cmdAdd");
    // The save takes key 2, the next after the copied entry's 1.
    expectStored(GetParam().table, 2, GetParam().stored);
    expectStored(GetParam().table, 1, GetParam().copiedKeeps);
}

TEST_P(ClipboardScreenTest, AClipboardFromTheOtherScreenIsEmptyHere) {
    insertBook(1, "1", "Kim");
    // Both tables hold key 1, so only the clipboard's kind tells the screens apart.
    insertMagazine(1, 1, "Nature");
    catalogue::copyToClipboard(core::mainDb(), GetParam().otherKind, 1);
    open(GetParam().name);
    EXPECT_FALSE(button("cmdPaste")->isEnabled());
    // Paste is forced on to show the screen still refuses the other kind's entry when clicked.
    button("cmdPaste")->setEnabled(true);
    click("cmdPaste");
    EXPECT_EQ(responder->texts(), QStringList{"No Entry to Paste"});
    EXPECT_EQ(button("cmdAdd")->text(), "&Add");
}

TEST_P(ClipboardScreenTest, PasteOfAnEntryDeletedSinceIsRefusedAndChangesNothing) {
    GetParam().storeCopied();
    catalogue::copyToClipboard(core::mainDb(), GetParam().kind, 1);
    // The copied entry is removed before the screen opens, leaving the clipboard naming a missing
    // row.
    core::mainDb().execute(QStringLiteral("DELETE FROM ") + GetParam().table);
    open(GetParam().name);
    click("cmdPaste");
    EXPECT_EQ(responder->texts(), QStringList{"No Entry to Paste"});
    EXPECT_EQ(button("cmdAdd")->text(), "&Add");
    // The entry boxes stay disabled, as no entry was begun.
    EXPECT_FALSE(edit("txtTitle")->isEnabled());
}

void storeIssuedKim() {
    // An issued copy with a full loan and a barcode, so the book case can show a paste dropping
    // both while keeping the other details.
    insertBook(1, "41", "Kim", {{"Author", "Kipling"}, {"OT12", "Novels"}, {"OT13", "978"}, {"OT14", "BK41"}, {"OT15", "Fiction"},
                                {"Cost", 120}, {"Status", "Issue"}, {"IssueID", 3}, {"CardNo", 301}, {"Name", "Asha"},
                                {"RollNo", "7"}, {"IssueDate", "04-03-2026"}});
}

// The book screen ends showing a copy by saving it; each copy has its own barcode.
ClipboardScreen clipboardBookScreen() {
    // Proposes 42 after accession 41; the stored copy is Available with its loan and barcode
    // cleared, while the copied one stays issued.
    return {.name = "frmBook", .kind = catalogue::Kind::Book, .otherKind = catalogue::Kind::Magazine, .table = "Book",
            .storeCopied = storeIssuedKim, .backToIdle = [](CatalogueScreenTest& t) { t.click("cmdAdd"); },
            .proposedNo = "42",
            .pasted = {{"txtTitle", "Kim"}, {"txtTopic", "Novels"}, {"txtISBN", "978"}, {"txtCost", "120"}, {"txtBarcode", ""},
                       {"txtCategory", ""}, {"txtBookID", ""}, {"lblStatus", "Available"}},
            .stored = {{"Title", "Kim"}, {"Status", "Available"}, {"Name", ""}, {"IssueID", "0"}, {"OT14", ""}},
            .copiedKeeps = {{"Status", "Issue"}}};
}

// The last three details of a periodical stay with the copied entry.
ClipboardScreen clipboardMagazineScreen() {
    // Proposes 8 after serial 7; the paste leaves the txtOT1 and txtOT3 boxes and the stored OT12
    // empty, while the copied entry keeps "Cheque".
    return {.name = "frmMagazine", .kind = catalogue::Kind::Magazine, .otherKind = catalogue::Kind::Book,
            .table = "Magazine",
            .storeCopied = [] { insertMagazine(1, 7, "Nature", {{"Publisher", "NPG"}, {"Status", "Available"}, {"OT11", "12"},
                                                                {"OT12", "Cheque"}, {"OT13", "B-4"}, {"Cost", 3}}); },
            .backToIdle = [](CatalogueScreenTest& t) { t.cancelEntry(); }, .proposedNo = "8",
            .pasted = {{"txtTitle", "Nature"}, {"txtPublisher", "NPG"}, {"txtCost", "3"}, {"txtOT1", ""}, {"txtOT3", ""}},
            .stored = {{"Title", "Nature"}, {"Status", "Available"}, {"OT12", ""}}, .copiedKeeps = {{"OT12", "Cheque"}}};
}

// Each instance is named after its screen, frmBook or frmMagazine.
INSTANTIATE_TEST_SUITE_P(Catalogue, ClipboardScreenTest, ::testing::Values(clipboardBookScreen(), clipboardMagazineScreen()),
                         [](const auto& info) { return std::string(info.param.name); });

}
