/*
 * Feeds the shared entry-screen test suites with a description of the book and magazine screens.
 * Each EntryScreen gives the screen and table names, the box holding the entry's name, the message
 * expected at each step, and callbacks that register the screens, fill a new entry, store a record
 * and use it. EntryScreenTest and EscapeEntryScreenTest run on both descriptions,
 * GuardedEntryScreenTest only on the magazine one, and UsedRecordScreenTest only on the book one.
 */
#include "CatalogueTestRows.h"
#include "catalogue/CatalogueScreens.h"
#include "support/EntryScreen.h"

namespace {

// What the entry-screen contract needs to know of each catalogue screen.
EntryScreen bookScreen() {
    // The book description sets cancelAsks to false and alone fills use, refusedDelete and
    // refusedTitle. The use callback stores a Receipt voucher whose BookID is 1, the key that
    // store gave the stored book, so deleting that book is expected to be refused with the
    // refusedDelete text.
    return {.name = "frmBook", .prepare = [] { catalogue::registerScreens(); }, .table = "Book", .nameBox = "txtTitle",
            .incomplete = "Fill up Title", .fillNew = [](EntryScreenTest& t) { t.type("txtTitle", "Persuasion"); },
            .newName = "Persuasion", .added = "New Book has been Added.", .failingInsert = "INSERT INTO Book",
            .cancelAsks = false, .store = [] { insertBook(1, "1", "Kim", {{"Author", "Kipling"}}); }, .storedName = "Kim",
            .editCaption = "&Update", .nothingToDelete = "No Book to delete.",
            .deleteQuestion = "Title: Kim\rAuthor: Kipling\r\rAre you sure you want to Delete this Book?", .deleted = "Book deleted.",
            .use = [] { insertRow("Voucher", {{"VoucherID", 1}, {"TransactionType", "Receipt"}, {"BookID", 1}}); },
            .refusedDelete = "This book has  been used in transactions and can not be deleted", .refusedTitle = "Tomevale"};
}

EntryScreen magazineScreen() {
    // The magazine description sets cancelAsks to true and leaves use and the refusal fields
    // unset; UsedRecordScreenTest below is given only the book description.
    return {.name = "frmMagazine", .prepare = [] { catalogue::registerScreens(); }, .table = "Magazine",
            .nameBox = "txtTitle", .incomplete = "Fill up Title",
            .fillNew = [](EntryScreenTest& t) { t.type("txtTitle", "Science Digest"); }, .newName = "Science Digest",
            .added = "New Magazine has been Added.", .failingInsert = "INSERT INTO Magazine", .cancelAsks = true,
            .store = [] { insertMagazine(1, 5, "Nature", {{"Author", "Editors"}}); }, .storedName = "Nature",
            .editCaption = "&Update", .nothingToDelete = "No Magazine to delete.",
            .deleteQuestion = "Title: Nature\rAuthor: Editors\r\rAre you sure you want to Delete this Magazine?",
            .deleted = "Magazine deleted."};
}

// Both descriptions are built once here and shared by the two suites that cover both screens;
// testName supplies each instance's name.
const auto bothScreens = ::testing::Values(bookScreen(), magazineScreen());
INSTANTIATE_TEST_SUITE_P(Catalogue, EntryScreenTest, bothScreens, EntryScreenTest::testName);
INSTANTIATE_TEST_SUITE_P(Catalogue, EscapeEntryScreenTest, bothScreens, EntryScreenTest::testName);
// Only the magazine description, the one whose cancelAsks is true, is given to this suite.
INSTANTIATE_TEST_SUITE_P(Catalogue, GuardedEntryScreenTest, ::testing::Values(magazineScreen()), EntryScreenTest::testName);
INSTANTIATE_TEST_SUITE_P(Catalogue, UsedRecordScreenTest, ::testing::Values(bookScreen()), EntryScreenTest::testName);

}
