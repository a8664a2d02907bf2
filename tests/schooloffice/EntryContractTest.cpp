/*
 * Describes the position and session entry screens to the shared entry-screen test suites. Each
 * EntryScreen names the screen, its table, the box to fill, and the exact texts the screen must
 * show when adding, cancelling, failing an insert and deleting. Both screens run the plain and
 * guarded suites. Only the position screen, which names a use of its record and the text refusing
 * its deletion, runs the used-record suite.
 */
#include "core/Databases.h"
#include "schooloffice/SchoolofficeScreens.h"
#include "support/EntryScreen.h"

namespace {

void execute(const char* sql) { core::mainDb().execute(QLatin1String(sql)); }

// Gives a user the position Clerk, the same name the position screen's store inserts, so that
// deleting the stored record must be refused.
void giveAUserTheClerksPosition() {
    execute("INSERT INTO Users (UserID, UserName, UserFullName, UserPosition, Password) VALUES (9, 'c', 'C', 'Clerk', '')");
}

EntryScreen positionScreen() {
    return {.name = "frmPosition", .prepare = [] { schooloffice::registerScreens(); }, .table = "Position",
            .nameBox = "txtPositionName", .incomplete = "Fill up Position Name",
            .fillNew = [](EntryScreenTest& t) { t.type("txtPositionName", "Cashier"); }, .newName = "Cashier",
            .added = "New Position has been Added.", .failingInsert = "INSERT INTO Position", .cancelAsks = true,
            .store = [] { execute("INSERT INTO Position VALUES (2, 'Clerk')"); }, .storedName = "Clerk",
            .editCaption = "&Add", .nothingToDelete = "No Position to Delete.",
            .deleteQuestion = "Position Name: Clerk\rAre you sure you want to Delete this Position?",
            .deleted = "Position Deleted",
            .use = giveAUserTheClerksPosition,
            .refusedDelete = "This Position has been used in users and can not be deleted", .refusedTitle = "Can Not Delete"};
}

void fillNewSession(EntryScreenTest& t) {
    t.type("txtSessionName", "2024-25");
    t.type("txtActive", "n");   // not the active session: no question
}

// The stored session is row 1, named "Gone". It names no use, which is why it is left out of the
// used-record suite.
EntryScreen sessionScreen() {
    return {.name = "frmSession", .prepare = [] { schooloffice::registerScreens(); }, .table = "Session",
            .nameBox = "txtSessionName", .incomplete = "Fill up Session Name", .fillNew = fillNewSession,
            .newName = "2024-25", .added = "New Session has been Added.", .failingInsert = "INSERT INTO Session",
            .cancelAsks = true, .store = [] { execute("INSERT INTO Session VALUES (1, 'Gone', '2019-01-01', '2019-12-31', 'Y')"); },
            .storedName = "Gone", .editCaption = "&Add", .nothingToDelete = "No Session to Delete.",
            .deleteQuestion = "Session Name: Gone\rAre you sure you want to Delete this Session?", .deleted = "Session Deleted"};
}

// Built once and shared, so the plain and guarded suites run the very same two descriptors.
const auto bothScreens = ::testing::Values(positionScreen(), sessionScreen());
INSTANTIATE_TEST_SUITE_P(Schooloffice, EntryScreenTest, bothScreens, EntryScreenTest::testName);
INSTANTIATE_TEST_SUITE_P(Schooloffice, GuardedEntryScreenTest, bothScreens, EntryScreenTest::testName);
INSTANTIATE_TEST_SUITE_P(Schooloffice, UsedRecordScreenTest, ::testing::Values(positionScreen()), EntryScreenTest::testName);
// The office screens take Esc as no button.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EscapeEntryScreenTest);

}
