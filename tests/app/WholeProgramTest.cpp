// The program as a person meets it: every screen registered by its own part,
// the main window made by the start-up path, the login, then the menu.
#include "app/AllScreens.h"
#include "core/Globals.h"
#include "core/Startup.h"
#include "platform/ui/ScreenRegistry.h"
#include "support/Find.h"
#include "ProgramWindowFixture.h"
#include "support/ProgramFolderFixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class WholeProgramTest : public ProgramWindowTest {
protected:
    // ProgramWindowTest::SetUp runs first so the fixture exists; ASSERT_NO_FATAL_FAILURE is needed
    // because a fatal failure inside openMainWindow only returns from that helper, and the test
    // would otherwise go on without a main window.
    void SetUp() override {
        ProgramWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(openMainWindow({1200, 800}));
    }

    // ui::openScreen gives the open screen of that name or nullptr, so logIn's assertion catches a
    // main window that never showed the login.
    QWidget* login() { return ui::openScreen("frmLogin"); }

    // The ASSERT here only returns from logIn, not from the calling test; the typed text goes
    // through QTest so the boxes receive real key events.
    void logIn(const QString& user, const QString& password) {
        QWidget* screen = login();
        ASSERT_NE(screen, nullptr) << "the main window shows the login screen";
        QTest::keyClicks(mustFind<QLineEdit>(screen, "txtUserName"), user);
        QTest::keyClicks(mustFind<QLineEdit>(screen, "txtPassword"), password);
        mustFind<QPushButton>(screen, "cmdOK")->click();
        // Lets the work queued by the OK click run, so boxes and menu states are settled before
        // the test inspects them.
        QApplication::processEvents();
    }

    QAction* item(const char* name) { return mustFind<QAction>(main, name); }

};

// Screens whose menu item a person can use once logged in, with the screen it opens.
const struct { const char* item; const char* screen; } kBuiltScreens[] = {
    {"mnuCompanyInfo", "frmCompany"}, {"mnuUser", "frmUsers"}, {"mnuBook", "frmBook"},
    {"mnuLibraryCard", "frmLibraryCard"}, {"mnuGroup", "frmGroup"}, {"mnuBookIssue", "frmBookIssue"},
    {"mnuBookReceipt", "frmBookReceipt"}, {"mnuPeriodicalsEntry", "frmMagazine"}, {"mnuOptions", "frmOptions"},
    {"mnuRemoveNull", "frmRemoveNull"}, {"mnuCalendar", "frmCalendar"}, {"mnuConversion", "frmConversions"},
};

}

// With a wrong password the responder must have recorded at least one box, the last one being the
// refusal, and mnuBook stays disabled.
TEST_F(WholeProgramTest, AWrongPasswordIsRefusedAndTheMenusStayClosed) {
    logIn("admin", "not the password");
    ASSERT_FALSE(responder->boxes.isEmpty());
    EXPECT_EQ(responder->last().text, "Access Denied.");
    EXPECT_FALSE(item("mnuBook")->isEnabled());
}

TEST_F(WholeProgramTest, AfterLoginEveryBuiltScreenOpensFromTheMenuWithoutAnError) {
    logIn("ADMIN", AdminPassword);
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join(" | ").toStdString();
    EXPECT_NE(ui::openScreen("frmHome"), nullptr) << "the home screen follows the login";
    EXPECT_FALSE(item("mnuOpen")->isEnabled());

    // Each entry must be registered, enabled after login, and open its screen without raising a
    // box.
    for (const auto& built : kBuiltScreens) {
        SCOPED_TRACE(built.item);
        ASSERT_TRUE(ui::isRegistered(built.screen)) << built.screen;
        QAction* action = item(built.item);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        QApplication::processEvents();
        EXPECT_NE(ui::openScreen(built.screen), nullptr);
        EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join(" | ").toStdString();
        // Cleared each round so a box is blamed on the item that raised it.
        responder->clear();
    }
}
