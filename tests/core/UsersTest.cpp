/*
 * Drives the user-accounts screen frmUsers through its button handlers and checks three things:
 * what the screen shows, which message boxes the fixture's responder records, and which rows end
 * up in the Users table. Each test starts from the fixture's program folder, which already holds
 * user 1, admin, as a super user. SetUp adds Clerk and Ann and gives the current user super-user
 * rights. Searching goes through cmdUpdate, whose caption swaps between &Search and &Update.
 * Adding takes two clicks of cmdAdd: one proposes a number and one saves. A SecondDesk runs SQL
 * against the same database file to test lock waits and clashes.
 */
#include "core/Accounts.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "core/PasswordHash.h"
#include "core/frmUsers.h"
#include "platform/system/Clock.h"
#include "platform/ui/OtherDeskWait.h"
#include "support/Find.h"
#include "support/Errors.h"
#include "support/ProgramFolderFixture.h"
#include "support/SecondDesk.h"
#include "support/ShowScreen.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using core::frmUsers;

namespace {

class UsersTest : public ProgramFolderTest {
protected:
    // Clerk and Ann take numbers 2 and 3 after admin's 1, so most tests expect three rows and a
    // proposed number of 4. Tests that need fewer rights lower CurrentUserPosition after this.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        core::addUser(core::mainDb(), {2, "Clerk", "Desk Clerk", "Operator"}, "Secret1");
        core::addUser(core::mainDb(), {3, "Ann", "Ann Head", "Librarian"}, "books");
        core::CurrentUserPosition = core::SuperUserPosition;
    }

    frmUsers* open() { return showClosingScreen<frmUsers>(); }
    QLineEdit* box(QWidget* screen, const char* name) { return mustFind<QLineEdit>(screen, name); }
    QPushButton* button(QWidget* screen, const char* name) { return mustFind<QPushButton>(screen, name); }
    QComboBox* position(QWidget* screen) { return mustFind<QComboBox>(screen, "cboPosition"); }

    // The answer must be queued before the click, because cmdUpdate in search mode asks for the
    // name through an input box that the responder answers.
    void search(frmUsers* screen, const QString& name) {
        responder->answerText(name);
        screen->cmdUpdate_Click();
    }
    // Fills every entry box in one go. Passing an empty text for a field clears it, which the
    // refusal tables rely on.
    void fill(QWidget* screen, const QString& user, const QString& name, const QString& pos, const QString& password,
              const QString& confirm) {
        box(screen, "txtUserName")->setText(user);
        box(screen, "txtName")->setText(name);
        position(screen)->setCurrentText(pos);
        box(screen, "txtPassword")->setText(password);
        box(screen, "txtConfirmPassword")->setText(confirm);
    }
    // The lookup ignores letter case: tests find "o'neil" after saving "O'Neil" and "Clerk" after
    // renaming it "clerk".
    std::optional<core::UserAccount> stored(const QString& name) { return core::findUser(core::mainDb(), name); }
    // Reads the raw Password column, so tests can check the password is never stored in plain
    // text.
    QString storedHash(qint64 id) {
        return core::mainDb().scalar("SELECT Password FROM Users WHERE UserID = ?", {id}).toString();
    }
    int userRows() { return int(core::mainDb().scalar("SELECT Count(*) FROM Users").toLongLong()); }
    bool passwordIs(qint64 id, const QString& password) {
        return core::verifyUserPassword(core::mainDb(), id, password);
    }
};

// The name lookup ignores case, but the position check does not: "operator" may not open Clerk
// while "Operator" may. An Operator opens only Operator accounts, and a Librarian opens Ann by
// either case of her name.
TEST_F(UsersTest, SearchOpensOnlyWhatThePositionAllows) {
    struct Case { const char* current; const char* account; bool opens; };
    const Case cases[] = {
        {"SUPER USER", "admin", true}, {"SUPER USER", "clerk", true}, {"SUPER USER", "Ann", true},
        {"Operator", "Clerk", true},   {"Operator", "Ann", false},    {"Operator", "admin", false},
        {"operator", "Clerk", false},  {"Librarian", "ANN", true},
    };
    // Each case clears the responder and opens a fresh screen, so the box counts below start from
    // zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " / " + c.account);
        core::CurrentUserPosition = c.current;
        responder->clear();
        auto* screen = open();
        search(screen, c.account);
        if (c.opens) {
            EXPECT_EQ(responder->boxes.size(), 1) << "only the input box";
            EXPECT_EQ(box(screen, "txtUserName")->text().toLower(), QString(c.account).toLower());
            EXPECT_EQ(button(screen, "cmdUpdate")->text(), "&Update");
            EXPECT_FALSE(button(screen, "cmdAdd")->isEnabled());
            EXPECT_TRUE(mustFind<QGroupBox>(screen, "Frame1")->isEnabled());
            // A found account never puts its password back into the screen.
            EXPECT_TRUE(box(screen, "txtPassword")->text().isEmpty()) << "no password comes back to the screen";
        } else {
            // A refusal shows two boxes, the name prompt and then "No Rights", and the screen
            // stays in search mode.
            ASSERT_EQ(responder->boxes.size(), 2);
            EXPECT_EQ(responder->last().text, "No Rights");
            EXPECT_EQ(responder->last().title, "");
            EXPECT_EQ(responder->last().style, ui::OKOnly | ui::Critical);
            EXPECT_EQ(button(screen, "cmdUpdate")->text(), "&Search");
            EXPECT_TRUE(box(screen, "txtUserName")->text().isEmpty());
        }
        screen->close();
    }
}

TEST_F(UsersTest, SearchNotFoundNamesTheAnswer) {
    auto* screen = open();
    search(screen, "");
    // An empty answer still gives "not found" with a blank name, hence the two spaces. The
    // apostrophe in O'Hara checks that the name is quoted safely in the query.
    search(screen, "O'Hara");
    EXPECT_EQ(responder->texts(), (QStringList{"Enter User Name: ", "User Name:  not found!", "Enter User Name: ",
                                               "User Name: O'Hara not found!"}));
    EXPECT_EQ(responder->titles().last(), "User's Information");
}

TEST_F(UsersTest, AddProposesTheNextNumberAndStoresAHash) {
    // With the table empty, the proposed number is 1.
    core::mainDb().execute("DELETE FROM Users");
    auto* screen = open();
    screen->cmdAdd_Click();
    EXPECT_EQ(box(screen, "txtUserID")->text(), "1");
    EXPECT_EQ(button(screen, "cmdAdd")->text(), "&Save");
    EXPECT_FALSE(button(screen, "cmdUpdate")->isEnabled());
    EXPECT_FALSE(button(screen, "cmdDelete")->isEnabled());
    // For a super user, SUPER USER is the last entry in the position list.
    EXPECT_EQ(position(screen)->itemText(position(screen)->count() - 1), "SUPER USER");

    // Apostrophes and brackets in both the name and the password must survive the save.
    fill(screen, "O'Neil", "Kim O'Neil", "Librarian", "p'w[1]", "p'w[1]");
    screen->cmdAdd_Click();
    EXPECT_EQ(responder->texts(), QStringList{"New user has been added."});
    EXPECT_FALSE(screen->isVisible()) << "a saved account closes the screen";
    const auto account = stored("o'neil");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->userId, 1);
    EXPECT_EQ(account->fullName, "Kim O'Neil");
    EXPECT_EQ(account->position, "Librarian");
    EXPECT_NE(storedHash(1), "p'w[1]");
    EXPECT_TRUE(storedHash(1).startsWith("pbkdf2-sha256$"));
    EXPECT_TRUE(passwordIs(1, "p'w[1]"));
    // Passwords are checked with their exact case.
    EXPECT_FALSE(passwordIs(1, "P'W[1]"));
}

TEST_F(UsersTest, SaveRefusalsKeepTheEntry) {
    core::CurrentUserPosition = "Operator";
    auto* screen = open();
    screen->cmdAdd_Click();
    // An Operator still gets the next free number, 3 + 1 = 4, but the position list leaves out
    // SUPER USER.
    EXPECT_EQ(box(screen, "txtUserID")->text(), "4");
    EXPECT_EQ(position(screen)->findText("SUPER USER"), -1);

    struct Case { const char* user; const char* pos; const char* password; const char* confirm; const char* says; };
    // The checks run in this order: required fields, then password match, then rights, then name
    // clash. Each refusal keeps Save mode and the three rows.
    const Case cases[] = {
        {"", "Operator", "x", "x", "Fill up all the required fields."},
        {"Bob", "", "x", "x", "Fill up all the required fields."},
        {"Bob", "Operator", "", "", "Fill up all the required fields."},
        {"Bob", "Operator", "Abc", "abc", "Passwords don't match."},
        {"Bob", "SUPER USER", "x", "x", "No Rights"},
        {"CLERK", "Operator", "x", "x", "User Name: CLERK already exists."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        responder->clear();
        fill(screen, c.user, "Bob Smith", c.pos, c.password, c.confirm);
        screen->cmdAdd_Click();
        EXPECT_EQ(responder->texts(), QStringList{c.says});
        EXPECT_EQ(button(screen, "cmdAdd")->text(), "&Save");
        EXPECT_EQ(userRows(), 3);
    }
    // The trailing space makes this a different position from the super-user one, so it passes the
    // rights check.
    fill(screen, "Bob", "Bob Smith", "SUPER USER ", "x", "x");
    screen->cmdAdd_Click();
    EXPECT_TRUE(stored("Bob")) << "any other typed position is stored as typed";
}

// A save that waits for another desk's may be left: the account is not
// stored, the screen keeps what was typed, and the same Save goes through once
// the other desk is done.
TEST_F(UsersTest, ASaveLeftWhileAnotherDeskSavesKeepsTheEntry) {
    auto* screen = open();
    screen->cmdAdd_Click();
    fill(screen, "Bob", "Bob Smith", "Operator", "pw", "pw");
    SecondDesk other(core::mainDb().path());
    // The second desk holds the write lock until its ROLLBACK below.
    other.run("BEGIN IMMEDIATE");
    QString said;
    // The watcher is called while the save waits. The first time the wait window exists, it
    // records the label and presses Cancel; the non-empty check on said keeps it from acting
    // twice.
    sys::setDelayWatcherForTesting([&](int) {
        QWidget* window = ui::otherDeskWaitWindow();
        if (!window || !said.isEmpty())
            return;
        said = window->findChild<QLabel*>("lblOtherDeskWait")->text();
        window->findChild<QPushButton*>("cmdCancel")->click();
    });
    screen->cmdAdd_Click();
    // Clears the watcher so later waits are not cancelled.
    sys::setDelayWatcherForTesting({});
    EXPECT_TRUE(said.startsWith("Another desk is saving to the library's data")) << said.toStdString();
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.contains("You stopped waiting for the other desk's save")) << responder->last().text.toStdString();
    EXPECT_EQ(userRows(), 3);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(box(screen, "txtUserName")->text(), "Bob");
    EXPECT_EQ(box(screen, "txtName")->text(), "Bob Smith");
    EXPECT_EQ(box(screen, "txtPassword")->text(), "pw");
    EXPECT_EQ(button(screen, "cmdAdd")->text(), "&Save");

    // Releasing the lock lets the very same Save, with the kept entry, go through.
    other.run("ROLLBACK");
    responder->clear();
    screen->cmdAdd_Click();
    EXPECT_EQ(responder->texts(), QStringList{"New user has been added."});
    EXPECT_TRUE(stored("Bob"));
}

TEST_F(UsersTest, UpdateKeepsTheHashWhenThePasswordBoxesStayEmpty) {
    auto* screen = open();
    search(screen, "clerk");
    const QString before = storedHash(2);
    // Empty password boxes mean "keep the old hash". Changing only the letter case of the name is
    // not a clash with the account itself.
    fill(screen, "clerk", "Front Desk", "Librarian", "", "");
    screen->cmdUpdate_Click();
    EXPECT_EQ(responder->texts().last(), "User updated");
    EXPECT_EQ(button(screen, "cmdUpdate")->text(), "&Search");
    EXPECT_TRUE(box(screen, "txtUserName")->text().isEmpty());
    const auto account = stored("Clerk");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->userName, "clerk") << "a change of letter case alone is no clash with itself";
    EXPECT_EQ(account->fullName, "Front Desk");
    EXPECT_EQ(account->position, "Librarian");
    EXPECT_EQ(storedHash(2), before);
    EXPECT_TRUE(passwordIs(2, "Secret1"));

    search(screen, "clerk");
    // Filling both boxes replaces the hash, so only the new password verifies afterwards.
    fill(screen, "clerk", "Front Desk", "Librarian", "New one", "New one");
    screen->cmdUpdate_Click();
    EXPECT_TRUE(passwordIs(2, "New one"));
    EXPECT_FALSE(passwordIs(2, "Secret1"));
}

TEST_F(UsersTest, UpdateRefusalsChangeNothing) {
    core::CurrentUserPosition = "Operator";
    // Dan, as number 4, gives the rename to "DAN" a name to clash with.
    core::addUser(core::mainDb(), {4, "Dan", "Dan Op", "Operator"}, "dan");
    auto* screen = open();
    search(screen, "Clerk");
    const QString hash = storedHash(2);

    struct Case { const char* user; const char* name; const char* pos; const char* password; const char* confirm;
                  const char* says; const char* title; };
    // The cases cover a missing full name, a mismatch (including empty against non-empty), a name
    // clash and a rights refusal. Each message comes with its own exact title.
    const Case cases[] = {
        {"Clerk", "", "Operator", "", "", "Fill up all the required fields.", "User's Information"},
        {"Clerk", "Desk", "Operator", "a", "A", "Paswwords don't match", "Tomevale"},
        {"Clerk", "Desk", "Operator", "", "a", "Paswwords don't match", "Tomevale"},
        {"DAN", "Desk", "Operator", "", "", "User Name: DAN already exists!", "User's Information"},
        {"Clerk", "Desk", "SUPER USER", "", "", "No Rights", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        responder->clear();
        fill(screen, c.user, c.name, c.pos, c.password, c.confirm);
        screen->cmdUpdate_Click();
        ASSERT_EQ(responder->boxes.size(), 1);
        EXPECT_EQ(responder->last().text, c.says);
        EXPECT_EQ(responder->last().title, c.title);
        EXPECT_EQ(button(screen, "cmdUpdate")->text(), "&Update");
        const auto account = stored("Clerk");
        ASSERT_TRUE(account);
        EXPECT_EQ(account->fullName, "Desk Clerk");
        EXPECT_EQ(account->position, "Operator");
        // No refusal touches the stored row or its hash.
        EXPECT_EQ(storedHash(2), hash);
        if (QString(c.user) == "DAN") {
            // On a name clash the typed name is left selected so it can be retyped.
            EXPECT_EQ(box(screen, "txtUserName")->selectedText(), "DAN");
        }
    }
}

TEST_F(UsersTest, DeleteActsOnTheOpenedAccountOnly) {
    auto* screen = open();
    screen->cmdDelete_Click();
    EXPECT_EQ(responder->texts(), QStringList{"No user to delete."});

    responder->clear();
    search(screen, "Clerk");
    // Editing the name box after the search does not change the target: the confirmation and the
    // deletion both act on Clerk, the opened account.
    box(screen, "txtUserName")->setText("Ann");
    responder->answer(ui::No);
    screen->cmdDelete_Click();
    EXPECT_EQ(responder->last().text, "User Name: Clerk\nPassword: ********\nAre you sure you want to Delete this user?");
    EXPECT_EQ(responder->last().style, ui::YesNo | ui::Question);
    EXPECT_EQ(responder->last().title, "User's Information");
    // Answering No keeps all three rows.
    EXPECT_EQ(userRows(), 3);

    responder->answer(ui::Yes);
    screen->cmdDelete_Click();
    EXPECT_EQ(responder->texts().last(), "User Deleted.");
    EXPECT_FALSE(stored("Clerk"));
    EXPECT_TRUE(stored("Ann"));
    EXPECT_EQ(button(screen, "cmdUpdate")->text(), "&Search");
    EXPECT_TRUE(button(screen, "cmdAdd")->isEnabled());
    // After deleting, the screen goes back to search mode with Frame1 disabled and Add enabled
    // again.
    EXPECT_FALSE(mustFind<QGroupBox>(screen, "Frame1")->isEnabled());
}

TEST_F(UsersTest, DeleteChecksTheRightsOfTheStoredAccount) {
    core::CurrentUserPosition = "Operator";
    auto* screen = open();
    search(screen, "Clerk");
    // The stored position changes after the search. Delete checks the row as it is now, not the
    // position seen when the account was opened.
    core::mainDb().execute("UPDATE Users SET UserPosition = 'SUPER USER' WHERE UserID = 2");
    screen->cmdDelete_Click();
    EXPECT_EQ(responder->texts().last(), "No Rights");
    EXPECT_TRUE(stored("Clerk"));
}

TEST_F(UsersTest, UpdateActsOnlyOnAnAccountStillWithinTheRights) {
    core::CurrentUserPosition = "Operator";
    auto* screen = open();
    search(screen, "Clerk");
    // Update also rechecks rights against the row as it is now.
    core::mainDb().execute("UPDATE Users SET UserPosition = 'SUPER USER' WHERE UserID = 2");
    box(screen, "txtName")->setText("Changed");
    screen->cmdUpdate_Click();
    EXPECT_EQ(responder->texts().last(), "No Rights");
    EXPECT_EQ(stored("Clerk")->fullName, "Desk Clerk");

    // Once the row is gone, Update reports it as not found instead of adding it again.
    core::mainDb().execute("DELETE FROM Users WHERE UserID = 2");
    screen->cmdUpdate_Click();
    EXPECT_EQ(responder->texts().last(), "User Name: Clerk not found!");
    EXPECT_EQ(userRows(), 2);
}

TEST_F(UsersTest, EscapeDropsANewAccount) {
    auto* screen = open();
    screen->cmdAdd_Click();
    fill(screen, "Eve", "Eve", "Librarian", "x", "x");
    box(screen, "txtName")->setFocus();
    // Escape closes the screen without saving the new account.
    QTest::keyClick(box(screen, "txtName"), Qt::Key_Escape);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(userRows(), 3);
}

}

// The number shown at Add is only a proposal and is taken at save time.
TEST_F(UsersTest, ANewAccountTakesItsNumberWhenSavedAndTellsANameClashFromANumberClash) {
    auto* screen = open();
    screen->cmdAdd_Click();
    EXPECT_EQ(box(screen, "txtUserID")->text(), "4");
    // Another desk adds an account meanwhile, taking the number shown here.
    SecondDesk other(file("Vexmoor12.mdb"));
    // The other desk takes number 4, so Kim's save moves on to 5 and Eve keeps 4.
    other.run("INSERT INTO Users (UserID, UserName, UserFullName, UserPosition) VALUES (4, 'Eve', 'Eve Desk', 'Operator')");
    fill(screen, "Kim", "Kim Lee", "Librarian", "pw", "pw");
    screen->cmdAdd_Click();
    EXPECT_EQ(responder->texts(), QStringList{"New user has been added."});
    ASSERT_TRUE(stored("Kim"));
    EXPECT_EQ(stored("Kim")->userId, 5);
    EXPECT_EQ(stored("Eve")->userId, 4);

    responder->clear();
    // A saved account closes the screen, so a new one is opened.
    screen = open();
    screen->cmdAdd_Click();
    // The other desk takes both the next number, 6, and the name "max" in another case. The save
    // reports the name clash, not the number clash, and adds no row.
    other.run("INSERT INTO Users (UserID, UserName, UserFullName, UserPosition) VALUES (6, 'Max', 'Max Desk', 'Operator')");
    fill(screen, "max", "Max Two", "Librarian", "pw", "pw");
    screen->cmdAdd_Click();
    EXPECT_EQ(responder->texts(), QStringList{"User Name: max already exists."});
    EXPECT_EQ(button(screen, "cmdAdd")->text(), "&Save") << "the entry stays to be corrected";
    EXPECT_EQ(userRows(), 6);
}

// The last super user can be neither deleted nor moved to another position, through the screen or
// through the core calls.
TEST_F(UsersTest, TheLastSuperUserIsNeverDeletedNorMovedToAnotherPosition) {
    auto* screen = open();
    search(screen, "admin");
    screen->cmdDelete_Click();
    EXPECT_EQ(responder->texts().last(), core::LastSuperUserDeleted);
    position(screen)->setCurrentText("Operator");
    screen->cmdUpdate_Click();
    EXPECT_EQ(responder->texts().last(), core::LastSuperUserMoved);
    EXPECT_EQ(stored("admin")->position, core::SuperUserPosition);
    // The core functions themselves refuse with LastSuperUser, not just the screen.
    EXPECT_EQ(errorNumberOf([] { core::deleteUser(core::mainDb(), 1); }), core::LastSuperUser);
    EXPECT_EQ(errorNumberOf([] { core::updateUser(core::mainDb(), {1, "admin", "Administrator", "Operator"}, {}); }),
              core::LastSuperUser);

    // With a second super user either of them may go.
    const qint64 boss = core::addUser(core::mainDb(), {0, "Boss", "Head", core::SuperUserPosition}, "b");
    // Passing 0 lets addUser pick Boss's number, which it returns. Now admin may be deleted, which
    // leaves Boss as the last super user and makes him undeletable.
    responder->answer(ui::Yes);
    screen->cmdDelete_Click();
    EXPECT_EQ(responder->texts().last(), "User Deleted.");
    EXPECT_FALSE(stored("admin"));
    EXPECT_EQ(errorNumberOf([&] { core::deleteUser(core::mainDb(), boss); }), core::LastSuperUser);
    EXPECT_TRUE(stored("Boss"));
}
