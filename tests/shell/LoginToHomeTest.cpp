/*
 * Walks the real login path: with the core and shell screens registered, building the main window
 * opens frmLogin, and logIn fills its user and password boxes and clicks OK. The test then reads
 * the menu state, the user's position and the home screen. responder is never cleared between
 * attempts, so its counts include every earlier one.
 */
#include "core/CoreScreens.h"
#include "core/Globals.h"
#include "platform/ui/ScreenRegistry.h"
#include "shell/MdiMain.h"
#include "shell/ShellScreens.h"
#include "support/Find.h"
#include "support/ProgramFolderFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

// The door as a newcomer meets it: the main window, its login screen, the
// generated first account, and the home screen behind it.
class LoginToHomeTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        core::registerScreens();
        shell::registerScreens();
        main = new shell::MdiMain;
        main->resize(1200, 800);
        main->show();
    }
    void TearDown() override {
        delete main.data();
        ProgramFolderTest::TearDown();
    }
    void logIn(const QString& user, const QString& password) {
        // openScreen returns the login screen the main window already shows.
        QWidget* login = ui::openScreen("frmLogin");
        ASSERT_TRUE(login);
        mustFind<QLineEdit>(login, "txtUserName")->setText(user);
        mustFind<QLineEdit>(login, "txtPassword")->setText(password);
        mustFind<QPushButton>(login, "cmdOK")->click();
    }
    QPointer<shell::MdiMain> main;
};

TEST_F(LoginToHomeTest, TheFirstAccountOpensTheMenusAndTheHomeScreen) {
    ASSERT_TRUE(ui::openScreen("frmLogin")) << "the main window shows the login screen";
    EXPECT_FALSE(mustFind<QAction>(main, "mnuBook")->isEnabled());

    logIn("admin", "wrong");
    EXPECT_EQ(responder->texts(), QStringList{"Access Denied."});
    EXPECT_FALSE(mustFind<QAction>(main, "mnuBook")->isEnabled());

    logIn("Admin", AdminPassword);
    // Still one box, the Access Denied of the wrong attempt, so the successful login adds none.
    EXPECT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(mustFind<QAction>(main, "mnuBook")->isEnabled());
    EXPECT_FALSE(mustFind<QAction>(main, "mnuOpen")->isEnabled());
    EXPECT_EQ(core::CurrentUserPosition, "SUPER USER");
    QWidget* home = ui::openScreen("frmHome");
    ASSERT_TRUE(home);
    EXPECT_TRUE(mustFind<QToolButton>(home, "Command1")->isVisible());
    // The login screen remains a child of the main window but is hidden.
    EXPECT_FALSE(mustFind<QWidget>(main, "frmLogin")->isVisible());
}

}
