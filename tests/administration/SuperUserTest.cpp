/*
 * Drives the super-user screen through its widgets and checks the Users table and the boxes the
 * responder records. The fixture registers the core and administration screens, gives the current
 * user super-user rights and sets the company task to 24. Most tests set the task to 0 or 22
 * instead, so that closing after a save only closes. Helpers open the screen, fill its four text
 * boxes, and click Add twice: the first click enters add mode and the second saves. The search
 * helper queues the typed answer and then clicks the update button, which acts as a search or an
 * update depending on what was found.
 */
#include "administration/AdministrationScreens.h"
#include "core/Accounts.h"
#include "core/CoreScreens.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/ui/ScreenRegistry.h"
#include "shell/MdiMain.h"
#include "shell/ShellScreens.h"
#include "support/Find.h"
#include "support/ProgramFolderFixture.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

class SuperUserTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        core::registerScreens();
        administration::registerScreens();
        // Every test starts with super-user rights; the rights case and the update test lower them
        // later to see the refusals.
        core::CurrentUserPosition = core::SuperUserPosition;
        core::CompanyTask = 24;
    }
    QWidget* open() {
        // Pending events run first, so a screen that an earlier step closed has finished closing
        // before the registry shows one again.
        QApplication::processEvents();
        return ui::showScreen("frmSuperUser");
    }
    QLineEdit* box(QWidget* s, const char* name) { return mustFind<QLineEdit>(s, name); }
    QPushButton* button(QWidget* s, const char* name) { return mustFind<QPushButton>(s, name); }
    void fill(QWidget* s, const QString& user, const QString& name, const QString& password, const QString& confirm) {
        box(s, "txtUserName")->setText(user);
        box(s, "txtName")->setText(name);
        box(s, "txtPassword")->setText(password);
        box(s, "txtConfirmPassword")->setText(confirm);
    }
    // Adds through the screen; the close that follows a save needs no main window
    // unless the task is 24, so tests that only add use another task.
    QWidget* add(const QString& user, const QString& password, const QString& confirm) {
        QWidget* s = open();
        button(s, "cmdAdd")->click();
        fill(s, user, "Head of School", password, confirm);
        button(s, "cmdAdd")->click();
        return s;
    }
    void search(QWidget* s, const QString& name) {
        // The answer is queued before the click, because the button's search asks for the name
        // through the responder.
        responder->answerText(name);
        button(s, "cmdUpdate")->click();
    }
    // The fresh database holds one account, the ADMIN that the clash cases name, so a count of 1
    // means nothing was added.
    qint64 users() { return core::mainDb().scalar("SELECT Count(*) FROM Users").toLongLong(); }
};

TEST_F(SuperUserTest, AddsSuperUsersNumberedLargestPlusOne) {
    core::CompanyTask = 0;
    // With the table empty the next number is 1.
    core::mainDb().execute("DELETE FROM Users");
    QWidget* s = open();
    // The details frame stays disabled until Add is pressed.
    EXPECT_FALSE(mustFind<QGroupBox>(s, "Frame1")->isEnabled());
    button(s, "cmdAdd")->click();
    EXPECT_EQ(box(s, "txtUserID")->text(), "1");
    EXPECT_EQ(button(s, "cmdAdd")->text(), "&Save");
    EXPECT_FALSE(button(s, "cmdUpdate")->isEnabled());
    fill(s, "head", "Head of School", "Secret9", "Secret9");
    button(s, "cmdAdd")->click();
    EXPECT_EQ(responder->texts(), QStringList{"New user has been added."});
    EXPECT_EQ(responder->last().title, "User's Information");
    QApplication::processEvents();
    // The save closes the screen, so once events have run it is no longer open.
    EXPECT_FALSE(ui::openScreen("frmSuperUser")) << "one use adds one user";
    const auto head = core::findUser(core::mainDb(), "head");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->userId, 1);
    EXPECT_EQ(head->position, "SUPER USER");
    // The name is given in capitals and still logs in, so the login lookup ignores letter case.
    EXPECT_TRUE(core::checkLogin(core::mainDb(), "HEAD", "Secret9"));

    // Every row now has 41, so the next add takes the largest plus one, 41 + 1 = 42.
    core::mainDb().execute("UPDATE Users SET UserID = 41");
    add("second", "pw", "pw");
    EXPECT_TRUE(core::findUser(core::mainDb(), qint64(42)));
}

TEST_F(SuperUserTest, RefusesClashesMismatchesAndMissingRights) {
    core::CompanyTask = 0;
    struct Case { const char* user; const char* password; const char* confirm; const char* position; const char* box; };
    // Each case is one refusal: a name that already exists, a confirmation differing only in
    // letter case, an empty password, and a current user without super-user rights. In each case
    // the screen stays in add mode and the table keeps its single row.
    const Case cases[] = {
        {"ADMIN", "pw", "pw", "SUPER USER", "User Name: ADMIN already exists."},
        {"newone", "Secret", "secret", "SUPER USER", "Passwords don't match."},
        {"newone", "", "", "SUPER USER", "Fill up all the required fields."},
        {"newone", "pw", "pw", "Librarian", "No Rights"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        core::CurrentUserPosition = c.position;
        responder->clear();
        QWidget* s = add(c.user, c.password, c.confirm);
        EXPECT_EQ(responder->texts(), QStringList{c.box});
        EXPECT_EQ(button(s, "cmdAdd")->text(), "&Save") << "still adding";
        EXPECT_EQ(users(), 1);
        // Closing lets the next case open a fresh screen.
        button(s, "cmdClose")->click();
    }
}

TEST_F(SuperUserTest, SearchesWithTheTypedTextAsAValue) {
    core::CompanyTask = 0;
    core::addUser(core::mainDb(), {5, "O'Brien", "Pat O'Brien", "Librarian"}, "green");
    QWidget* s = open();
    // A name holding quotes and an OR clause is looked up as plain text, so it finds no user and
    // the button stays a search button.
    search(s, "x' OR '1'='1");
    EXPECT_EQ(responder->last().text, "User Name: x' OR '1'='1 not found!");
    EXPECT_EQ(button(s, "cmdUpdate")->text(), "&Search");
    search(s, "");
    EXPECT_EQ(responder->last().text, "User Name:  not found!");
    // A lowercase search finds O'Brien: letter case is ignored and the apostrophe is matched as
    // part of the name.
    search(s, "o'brien");
    EXPECT_EQ(box(s, "txtUserName")->text(), "O'Brien");
    EXPECT_EQ(box(s, "txtPosition")->text(), "Librarian");
    EXPECT_TRUE(box(s, "txtPassword")->text().isEmpty()) << "the stored password never comes back";
    EXPECT_EQ(button(s, "cmdUpdate")->text(), "&Update");
    EXPECT_FALSE(button(s, "cmdAdd")->isEnabled());
}

TEST_F(SuperUserTest, UpdateKeepsTheHashWhenThePasswordBoxesAreEmpty) {
    core::CompanyTask = 0;
    core::addUser(core::mainDb(), {5, "ann", "Ann", "Librarian"}, "books");
    // The stored hash is read first, to show later that empty password boxes leave it unchanged.
    const QString hash = core::mainDb().scalar("SELECT Password FROM Users WHERE UserID = 5").toString();
    QWidget* s = open();
    search(s, "ann");
    box(s, "txtName")->setText("Ann Head");
    box(s, "txtUserName")->setText("Ann");   // only the letter case of its own name
    button(s, "cmdUpdate")->click();
    EXPECT_EQ(responder->last().text, "User updated");
    const auto ann = core::findUser(core::mainDb(), qint64(5));
    EXPECT_EQ(ann->userName, "Ann");
    EXPECT_EQ(ann->fullName, "Ann Head");
    EXPECT_EQ(ann->position, "Librarian");
    EXPECT_EQ(core::mainDb().scalar("SELECT Password FROM Users WHERE UserID = 5").toString(), hash);
    EXPECT_TRUE(core::checkLogin(core::mainDb(), "ann", "books"));

    // Another account's name is a clash; a different confirmation is refused.
    search(s, "ann");
    // Renaming to ADMIN is refused and the clashing text is selected. A new password with a
    // different confirmation is then refused, and the stored name stays Ann.
    box(s, "txtUserName")->setText("ADMIN");
    button(s, "cmdUpdate")->click();
    EXPECT_EQ(responder->last().text, "User Name: ADMIN already exists!");
    EXPECT_EQ(box(s, "txtUserName")->selectedText(), "ADMIN");
    box(s, "txtPassword")->setText("new");
    button(s, "cmdUpdate")->click();
    EXPECT_EQ(responder->last().text, "Paswwords don't match");
    EXPECT_EQ(responder->last().title, "Tomevale");
    EXPECT_EQ(core::findUser(core::mainDb(), qint64(5))->userName, "Ann");

    // Even with matching new passwords, a user who is not a super user gets No Rights, and the old
    // password still logs in.
    core::CurrentUserPosition = "Librarian";
    box(s, "txtUserName")->setText("Ann");
    box(s, "txtConfirmPassword")->setText("new");
    button(s, "cmdUpdate")->click();
    EXPECT_EQ(responder->last().text, "No Rights");
    EXPECT_TRUE(core::checkLogin(core::mainDb(), "ann", "books"));
}

TEST_F(SuperUserTest, DeletesTheFoundAccountByItsNumber) {
    core::CompanyTask = 0;
    core::addUser(core::mainDb(), {5, "ann", "Ann", "Librarian"}, "a long password");
    QWidget* s = open();
    button(s, "cmdDelete")->click();
    EXPECT_EQ(responder->last().text, "No user to delete.");
    search(s, "ann");
    // Delete goes by the found account's number, so ann is deleted while admin, the name now in
    // the box, stays.
    box(s, "txtUserName")->setText("admin");   // the box's text picks nothing
    responder->answer(ui::Yes);
    button(s, "cmdDelete")->click();
    // The question is the box before last, because the deletion's confirmation follows it. It
    // shows eight asterisks for a 15-character password, so the mask does not follow the
    // password's length.
    const ui::BoxRecord question = responder->boxes[responder->boxes.size() - 2];
    EXPECT_EQ(question.text, "User Name: ann\rPassword: ********\rAre you sure you want to Delete this user?");
    EXPECT_EQ(question.style, ui::YesNo | ui::Question);
    EXPECT_EQ(responder->last().text, "User deleted.");
    EXPECT_FALSE(core::findUser(core::mainDb(), qint64(5)));
    EXPECT_TRUE(core::findUser(core::mainDb(), "admin"));
}

// With the fixture's task 24, closing logs out: the main database closes, the login screen opens
// and the main window's menus go back to their logged-out state.
TEST_F(SuperUserTest, ClosingAfterANewSchoolLogsOut) {
    shell::registerScreens();
    // Held in a QPointer so the final delete does nothing if the window has already been
    // destroyed.
    QPointer<shell::MdiMain> main = new shell::MdiMain;
    main->show();
    shell::SetMenusOpen();
    QWidget* s = open();
    button(s, "cmdClose")->click();
    QApplication::processEvents();
    EXPECT_FALSE(core::isOpen(core::Handle::Main)) << "the main database is closed";
    EXPECT_TRUE(ui::openScreen("frmLogin"));
    EXPECT_FALSE(ui::openScreen("frmSuperUser"));
    EXPECT_TRUE(mustFind<QAction>(main, "mnuOpen")->isEnabled());
    EXPECT_FALSE(mustFind<QAction>(main, "mnuBook")->isEnabled());
    delete main.data();
}

// With task 22, closing leaves the database open, opens no login screen and keeps none of the row
// that Add started.
TEST_F(SuperUserTest, ClosingForAnyOtherTaskOnlyCloses) {
    core::CompanyTask = 22;
    QWidget* s = open();
    button(s, "cmdAdd")->click();
    button(s, "cmdClose")->click();
    QApplication::processEvents();
    EXPECT_TRUE(core::isOpen(core::Handle::Main));
    EXPECT_FALSE(ui::openScreen("frmLogin"));
    EXPECT_FALSE(ui::openScreen("frmSuperUser"));
    EXPECT_EQ(users(), 1) << "the started row is discarded";
}

}
