/*
 * Runs the shared entry-screen contract suites (plain entry, escape, guarded and used-record)
 * against both the group screen and the library card screen. Each EntryScreen value describes one
 * screen to those suites: how to prepare the database, how to fill a new entry, the message each
 * step must show, how to store an existing record, and how to mark it as used so that its deletion
 * is refused. The card screen's preparation also adds a group, because a new card cannot be saved
 * without picking one.
 */
#include "core/Databases.h"
#include "members/CardRecord.h"
#include "members/GroupRecord.h"
#include "members/MembersScreens.h"
#include "support/EntryScreen.h"
#include "support/Find.h"

#include <QTreeWidget>

using namespace members;

namespace {

// Its name starts with the prefix that fillNewCard types, so the suggestion list has an entry to
// pick.
void addStudents() { addGroup(core::mainDb(), {0, "Students", 1, 2, 7, "", 0, QString()}); }

// Types a group name and picks the suggestion, then types the name.
void fillNewCard(EntryScreenTest& t) {
    t.type("txtGroupName", "Stu");
    // Down moves focus from the box into the suggestion list, so the Space that follows acts on
    // the list and takes its selected entry.
    t.press(t.box("txtGroupName"), Qt::Key_Down);
    t.press(mustFind<QTreeWidget>(t.screen, "lvwTemp"), Qt::Key_Space);
    t.type("txtName", "Asha");
}

// The existing card for the edit and delete steps; its card number and name are the ones
// deleteQuestion quotes.
void storeRavi() {
    Card card;
    card.cardNo = 2;
    card.name = "Ravi";
    card.groupId = 1;
    card.groupName = "Students";
    addCard(core::mainDb(), card);
}

// A card of the first group.
void useFirstGroup() {
    Card card;
    card.groupId = 1;
    // Only groupId is set, and that alone is enough for group 1 to count as used.
    addCard(core::mainDb(), card);
}

// Unlike the card screen, Cancel here asks before discarding (cancelAsks), and a card pointing at
// group 1 is what makes the stored group's deletion refused.
EntryScreen groupScreen() {
    return {.name = "frmGroup", .prepare = [] { registerScreens(); }, .table = "Group1", .nameBox = "txtGroupName",
            .incomplete = "Fill up Group Name", .fillNew = [](EntryScreenTest& t) { t.type("txtGroupName", "Staff"); },
            .newName = "Staff", .added = "New Group has been Added.", .failingInsert = "INSERT INTO Group1",
            .cancelAsks = true, .store = [] { addGroup(core::mainDb(), {0, "Alumni", 0, 1, 14, "", 0, QString()}); },
            .storedName = "Alumni", .editCaption = "&Update", .nothingToDelete = "No Group to delete.",
            .deleteQuestion = "GroupName: Alumni\n\n\nAre you sure you want to Delete this Group?", .deleted = "Group deleted.",
            .use = useFirstGroup, .refusedDelete = "This Group has been used in Library Card and can not be deleted",
            .refusedTitle = "Tomevale"};
}

// The added message ends in a newline because the new-member SMS reply is appended after it; a
// Voucher row with CardID 1 is what marks the stored card as used.
EntryScreen cardScreen() {
    // An untouched entry has a proposed card number but no group.
    return {.name = "frmLibraryCard", .prepare = [] { registerScreens(); addStudents(); }, .table = "Card",
            .nameBox = "txtName", .incomplete = "Fill up Group Name", .fillNew = fillNewCard, .newName = "Asha",
            .added = "New Card has been Added.\n", .failingInsert = "INSERT INTO Card", .cancelAsks = false,
            .store = storeRavi, .storedName = "Ravi", .editCaption = "&Update", .nothingToDelete = "No Card to delete.",
            .deleteQuestion = "Card No: 2\nName: Ravi\n\nAre you sure you want to Delete this Card?", .deleted = "Card deleted.",
            .use = [] { core::mainDb().execute("INSERT INTO Voucher (VoucherID, TransactionType, CardID) VALUES (1, 'Receipt', 1)"); },
            .refusedDelete = "This Card has been used in Transactions and can not be deleted", .refusedTitle = "Tomevale"};
}

// Both descriptions are built once and shared by all four suites; testName is the parameter-name
// generator, so each case is reported under its screen.
const auto bothScreens = ::testing::Values(groupScreen(), cardScreen());
INSTANTIATE_TEST_SUITE_P(Members, EntryScreenTest, bothScreens, EntryScreenTest::testName);
INSTANTIATE_TEST_SUITE_P(Members, EscapeEntryScreenTest, bothScreens, EntryScreenTest::testName);
INSTANTIATE_TEST_SUITE_P(Members, GuardedEntryScreenTest, bothScreens, EntryScreenTest::testName);
INSTANTIATE_TEST_SUITE_P(Members, UsedRecordScreenTest, bothScreens, EntryScreenTest::testName);

}
