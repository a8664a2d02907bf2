// The contract every list-and-entry screen keeps, instantiated by each test
// program over its own screens.

#include "support/EntryScreen.h"

#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"

TEST_P(EntryScreenTest, OpensIdleWithTheEntryLocked) {
    open();
    // Idle means Add and Close captions, a locked and empty name box, and no message box shown
    // while opening.
    EXPECT_EQ(button("cmdAdd")->text(), "&Add");
    EXPECT_EQ(button("cmdClose")->text(), "&Close");
    EXPECT_FALSE(box(GetParam().nameBox)->isEnabled());
    EXPECT_TRUE(box(GetParam().nameBox)->text().isEmpty());
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_P(EntryScreenTest, AddOpensAnEmptyEntry) {
    open();
    click("cmdAdd");
    EXPECT_EQ(button("cmdAdd")->text(), "&Save");
    EXPECT_EQ(button("cmdClose")->text(), "&Cancel");
    EXPECT_FALSE(button("cmdDelete")->isEnabled());
    EXPECT_TRUE(box(GetParam().nameBox)->isEnabled());
    EXPECT_TRUE(box(GetParam().nameBox)->text().isEmpty());
}

TEST_P(EntryScreenTest, AnIncompleteEntryIsRefusedAndKept) {
    open();
    const int before = stored();
    click("cmdAdd");
    // The second click on the same button is Save; on an untouched entry it shows the incomplete
    // message as an Information box with an empty title and stores nothing.
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{GetParam().incomplete});
    EXPECT_EQ(responder->last().style, ui::Information);
    EXPECT_EQ(responder->last().title, "");
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(button("cmdAdd")->text(), "&Save");
}

TEST_P(EntryScreenTest, SaveStoresTheEntryAndGoesBackToIdle) {
    open();
    const int before = stored();
    click("cmdAdd");
    GetParam().fillNew(*this);
    // After fillNew, the save adds exactly one row, returns the screen to idle with an empty box,
    // and lists the new name.
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{GetParam().added});
    EXPECT_EQ(responder->last().title, "");
    EXPECT_EQ(stored(), before + 1);
    EXPECT_EQ(button("cmdAdd")->text(), "&Add");
    EXPECT_EQ(button("cmdClose")->text(), "&Close");
    EXPECT_TRUE(button("cmdDelete")->isEnabled());
    EXPECT_TRUE(box(GetParam().nameBox)->text().isEmpty());
    EXPECT_GE(listed(GetParam().newName), 0);
}

TEST_P(EntryScreenTest, AFailedSaveStoresNothingAndKeepsTheEntry) {
    open();
    const int before = stored();
    click("cmdAdd");
    GetParam().fillNew(*this);
    // The failure of the failingInsert statement is armed only around the save click and switched
    // off with 0 right after, so nothing else in the test fails.
    db::failStatementForTesting(1, GetParam().failingInsert);
    click("cmdAdd");
    db::failStatementForTesting(0);
    // ASSERT stops the test unless exactly one box appeared, so last() below reads that single
    // error box.
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.startsWith("Error No. : ")) << responder->last().text.toStdString();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(button("cmdAdd")->text(), "&Save");
    EXPECT_EQ(box(GetParam().nameBox)->text(), GetParam().newName);
}

// Cancelling an entry either asks and goes back to idle, or closes the screen
// at once; neither stores anything.
TEST_P(EntryScreenTest, CancelStoresNothing) {
    open();
    const int before = stored();
    click("cmdAdd");
    GetParam().fillNew(*this);
    // Screens whose Cancel closes at once ask nothing and store nothing.
    if (!GetParam().cancelAsks) {
        click("cmdClose");
        EXPECT_FALSE(stillOpen());
        EXPECT_TRUE(responder->boxes.isEmpty());
        EXPECT_EQ(stored(), before);
        return;
    }
    // The queued answer serves the next question: No keeps the filled entry, and the later Yes
    // goes back to idle.
    responder->answer(ui::No);
    click("cmdClose");
    EXPECT_EQ(responder->texts(), QStringList{"Do you want to Cancel Transaction?"});
    EXPECT_EQ(responder->last().title, "");
    EXPECT_EQ(box(GetParam().nameBox)->text(), GetParam().newName);
    EXPECT_EQ(button("cmdAdd")->text(), "&Save");

    responder->answer(ui::Yes);
    click("cmdClose");
    EXPECT_EQ(button("cmdAdd")->text(), "&Add");
    EXPECT_EQ(button("cmdClose")->text(), "&Close");
    EXPECT_TRUE(button("cmdDelete")->isEnabled());
    EXPECT_TRUE(box(GetParam().nameBox)->text().isEmpty());
    EXPECT_FALSE(box(GetParam().nameBox)->isEnabled());
    EXPECT_EQ(stored(), before);

    // Once idle, the same button reads Close again and closes the screen.
    click("cmdClose");
    EXPECT_FALSE(stillOpen());
}

TEST_P(EntryScreenTest, DeleteAsksAndRemovesOnYesOnly) {
    GetParam().store();
    open();
    const int before = stored();
    // Delete with no record opened only reports nothingToDelete.
    click("cmdDelete");
    EXPECT_EQ(responder->texts(), QStringList{GetParam().nothingToDelete});

    openListed(GetParam().storedName);
    // Clearing the recorded boxes makes the next texts() comparison see only the delete's own
    // messages.
    responder->clear();
    responder->answer(ui::No);
    click("cmdDelete");
    EXPECT_EQ(responder->texts(), QStringList{GetParam().deleteQuestion});
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(box(GetParam().nameBox)->text(), GetParam().storedName);
    EXPECT_EQ(button("cmdAdd")->text(), GetParam().editCaption);

    responder->clear();
    responder->answer(ui::Yes);
    click("cmdDelete");
    // On Yes, the question and the deleted confirmation both appear, in that order, and the row
    // count drops by one.
    EXPECT_EQ(responder->texts(), (QStringList{GetParam().deleteQuestion, GetParam().deleted}));
    EXPECT_EQ(stored(), before - 1);
    EXPECT_EQ(button("cmdAdd")->text(), "&Add");
    EXPECT_EQ(button("cmdClose")->text(), "&Close");
    EXPECT_EQ(listed(GetParam().storedName), -1);
}

TEST_P(GuardedEntryScreenTest, OpeningARecordOverANewEntryIsRefused) {
    GetParam().store();
    open();
    click("cmdAdd");
    GetParam().fillNew(*this);
    openListed(GetParam().storedName);
    // Opening a stored record over a filled new entry is refused, and the new entry stays in the
    // box.
    EXPECT_EQ(responder->texts(), QStringList{"Save your transaction first"});
    EXPECT_EQ(responder->last().title, "Tomevale");
    EXPECT_EQ(box(GetParam().nameBox)->text(), GetParam().newName);
    EXPECT_EQ(button("cmdAdd")->text(), "&Save");
}

TEST_P(UsedRecordScreenTest, DeleteIsRefusedWhileTheRecordIsUsed) {
    GetParam().store();
    // use() makes the stored record used elsewhere, so the delete is refused with a Critical box,
    // and the record stays stored and shown.
    GetParam().use();
    open();
    const int before = stored();
    openListed(GetParam().storedName);
    click("cmdDelete");
    EXPECT_EQ(responder->texts(), QStringList{GetParam().refusedDelete});
    EXPECT_EQ(responder->last().style, ui::Critical);
    EXPECT_EQ(responder->last().title, GetParam().refusedTitle);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(box(GetParam().nameBox)->text(), GetParam().storedName);
    EXPECT_EQ(button("cmdAdd")->text(), GetParam().editCaption);
}

TEST_P(EscapeEntryScreenTest, EscIsTheCloseButton) {
    open();
    const int before = stored();
    click("cmdAdd");
    GetParam().fillNew(*this);
    // Esc from the name box acts as the Close or Cancel button: No keeps the entry, Yes returns to
    // idle with the screen open, and a further Esc from the list closes it.
    if (GetParam().cancelAsks) {
        responder->answer(ui::No);
        press(box(GetParam().nameBox), Qt::Key_Escape);
        EXPECT_EQ(responder->texts(), QStringList{"Do you want to Cancel Transaction?"});
        EXPECT_EQ(button("cmdAdd")->text(), "&Save");
        responder->answer(ui::Yes);
        press(box(GetParam().nameBox), Qt::Key_Escape);
        EXPECT_EQ(button("cmdAdd")->text(), "&Add");
        EXPECT_TRUE(box(GetParam().nameBox)->text().isEmpty());
        EXPECT_TRUE(stillOpen());
        press(list(), Qt::Key_Escape);
    } else {
        press(box(GetParam().nameBox), Qt::Key_Escape);
        EXPECT_TRUE(responder->boxes.isEmpty());
    }
    // Either way, the screen ends closed and nothing is stored.
    EXPECT_FALSE(stillOpen());
    EXPECT_EQ(stored(), before);
}

// Every instantiation names its tests through this, which also links these
// tests into the program.
std::string EntryScreenTest::testName(const ::testing::TestParamInfo<EntryScreen>& info) { return info.param.name; }
