/*
 * Checks the main window's handlers for commands that no menu shows, and its toolbar dispatcher,
 * against a registry in which eleven screen names build plain widgets and count each build in
 * made. Each test switches the menus between their before-login and after-login states with
 * SetMenusClosed and SetMenusOpen. It then calls handlers through member pointers or by toolbar
 * key, and reads the build counts, the registry's open screens and the boxes gathered by
 * responder. SetUp registers the core and shell screens before the counting factories, and the
 * tests rely on the counting ones being the ones the handlers reach.
 */
#include "core/CoreScreens.h"
#include "core/Databases.h"
#include "platform/ui/ScreenRegistry.h"
#include "shell/MdiMain.h"
#include "shell/ShellScreens.h"
#include "support/Find.h"
#include "support/ProgramFolderFixture.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QPointer>

namespace {

// The main window's commands that no menu shows, over stand-in screens that
// count how often they were made.
class HiddenCommandsTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        core::registerScreens();
        shell::registerScreens();
        for (const char* name : {"frmCreateCompany", "frmChangeDatabasePath", "frmDeleteCompany", "frmBackup", "frmRestore",
                                 "frmVoucherNumbering", "frmAbout", "frmUserLog", "frmSession", "frmPosition",
                                 "frmSessionTransfer"})
            ui::registerScreen(name, [this, name] {
                // Keyed by screen name, so a count above one means a handler built a second copy
                // instead of raising the open one.
                ++made[name];
                auto* w = new QWidget;
                w->setObjectName(name);
                return w;
            });
        main = new shell::MdiMain;
        main->resize(1000, 700);
        main->show();
    }
    void TearDown() override {
        // main is a QPointer, so if the window is already gone data() is null and the delete does
        // nothing.
        delete main.data();
        ProgramFolderTest::TearDown();
    }
    QHash<QString, int> made;
    QPointer<shell::MdiMain> main;
};

TEST_F(HiddenCommandsTest, EachHandlerOpensItsScreenOnceLoggedIn) {
    using Handler = void (shell::MdiMain::*)();
    // Each handler is paired with the one screen name it must build, and is called through its
    // member pointer.
    struct Case { Handler handler; const char* screen; };
    const Case cases[] = {
        {&shell::MdiMain::OpenNewSchoolScreen, "frmCreateCompany"},
        {&shell::MdiMain::OpenDataPathScreen, "frmChangeDatabasePath"},
        {&shell::MdiMain::OpenDeleteSchoolScreen, "frmDeleteCompany"},
        {&shell::MdiMain::OpenBackupScreen, "frmBackup"},
        {&shell::MdiMain::OpenRestoreScreen, "frmRestore"},
        {&shell::MdiMain::OpenNumberingScreen, "frmVoucherNumbering"},
        {&shell::MdiMain::OpenAboutBox, "frmAbout"},
        {&shell::MdiMain::OpenUserLogScreen, "frmUserLog"},
        {&shell::MdiMain::OpenSessionScreen, "frmSession"},
        {&shell::MdiMain::OpenPositionScreen, "frmPosition"},
        {&shell::MdiMain::OpenSessionTransferScreen, "frmSessionTransfer"},
    };
    // In the closed state every handler must return without building anything, so made stays empty
    // after all eleven calls.
    shell::SetMenusClosed();
    for (const Case& c : cases)
        (main->*c.handler)();
    EXPECT_TRUE(made.isEmpty()) << "nothing opens before login";

    shell::SetMenusOpen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        (main->*c.handler)();
        (main->*c.handler)();
        // The first call builds the screen and the second must only raise it, so each name counts
        // exactly 1 and stays open.
        EXPECT_EQ(made.value(c.screen), 1) << "an open screen only comes to the front";
        EXPECT_TRUE(ui::openScreen(c.screen));
    }
    // No handler may raise a box, before or after login.
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(HiddenCommandsTest, TheToolbarDispatcherMatchesExactly) {
    shell::SetMenusOpen();
    main->ToolbarButtonClick("backup");
    // Lower case and a trailing space both miss, so keys match exactly, case and spaces included.
    main->ToolbarButtonClick("Backup ");
    EXPECT_FALSE(ui::openScreen("frmBackup"));
    main->ToolbarButtonClick("Backup");
    EXPECT_TRUE(ui::openScreen("frmBackup"));
    main->ToolbarButtonClick("Restore");
    EXPECT_TRUE(ui::openScreen("frmRestore"));
    EXPECT_TRUE(responder->boxes.isEmpty());

    // Each of these keys ends in one box whose text starts with error number 91; responder is
    // cleared first so each key is judged on its own box.
    for (const char* key : {"Student", "Fees Monthly Summary", "Route Plan"}) {
        SCOPED_TRACE(key);
        responder->clear();
        main->ToolbarButtonClick(key);
        ASSERT_EQ(responder->boxes.size(), 1);
        EXPECT_TRUE(responder->last().text.startsWith("Error No. : 91\n"));
    }
    // After those errors the dispatcher still runs: User opens the users screen.
    main->ToolbarButtonClick("User");
    EXPECT_TRUE(ui::openScreen("frmUsers")) << "the program runs on";
}

TEST_F(HiddenCommandsTest, ClosingTheSchoolLeavesOnlyOpenAndExit) {
    shell::SetMenusOpen();
    // CloseSchool returns the menus to the before-login state and closes the main database, so the
    // Backup key afterwards opens nothing.
    main->CloseSchool();
    EXPECT_TRUE(mustFind<QAction>(main, "mnuOpen")->isEnabled());
    EXPECT_TRUE(mustFind<QAction>(main, "mnuExit")->isEnabled());
    EXPECT_FALSE(mustFind<QAction>(main, "mnuBook")->isEnabled());
    EXPECT_FALSE(core::isOpen(core::Handle::Main));
    main->ToolbarButtonClick("Backup");
    EXPECT_FALSE(ui::openScreen("frmBackup"));
}

}
