/*
 * Drives the login screen against the program's database and checks four things: the number it
 * offers, the Login row it writes, the shared current-user values it sets and the message boxes it
 * raises. The fixture counts calls to the menus-open, end-program and home-screen hooks, so each
 * test can see whether a login took effect. It also adds a clerk account beside the admin one.
 * Tests tick the screen's timers by hand to step the countdown label, the progress bar and the
 * time limit that ends the program.
 */
#include "core/Accounts.h"
#include "core/Databases.h"
#include "core/EndProgram.h"
#include "core/Globals.h"
#include "core/MenuState.h"
#include "core/PasswordHash.h"
#include "core/frmLogin.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ScreenRegistry.h"
#include "support/Find.h"
#include "support/ProgramFolderFixture.h"
#include "support/SecondDesk.h"
#include "support/ShowScreen.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using core::frmLogin;

namespace {

class LoginTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The hooks only count calls. A successful login shows up as menusOpened and homeShown
        // rising by one, and a timeout shows up as programEnded rising by one.
        core::setMenusOpenHandler([this] { ++menusOpened; });
        core::setEndProgramForTesting([this] { ++programEnded; });
        ui::registerScreen("frmHome", [this] { ++homeShown; return new QWidget; });
        // User 2 gets position Operator and password Secret1, which later tests type as the
        // clerk's credentials.
        core::addUser(core::mainDb(), {2, "Clerk", "Desk Clerk", "Operator"}, "Secret1");
    }
    void TearDown() override {
        // The hooks capture this fixture, so they are cleared before teardown to keep later code
        // from calling into a destroyed object.
        core::setMenusOpenHandler({});
        core::setEndProgramForTesting({});
        ProgramFolderTest::TearDown();
    }

    frmLogin* open() { return showClosingScreen<frmLogin>(); }
    void type(frmLogin* screen, const QString& user, const QString& password) {
        mustFind<QLineEdit>(screen, "txtUserName")->setText(user);
        mustFind<QLineEdit>(screen, "txtPassword")->setText(password);
    }
    int loginRows() { return int(core::mainDb().scalar("SELECT Count(*) FROM Login").toLongLong()); }

    int menusOpened = 0;
    int programEnded = 0;
    int homeShown = 0;
};

TEST_F(LoginTest, ShowsNextLoginNumberAndWritesTheRowAsShown) {
    auto* screen = open();
    EXPECT_EQ(mustFind<QLineEdit>(screen, "txtLogInNumber")->text(), "1");
    EXPECT_EQ(mustFind<QLineEdit>(screen, "txtDate")->text(), "March 05, 2026");
    // The date is shown with the month name and the time in 12-hour form, the same text the row
    // stores below.
    EXPECT_EQ(mustFind<QLineEdit>(screen, "txtTime")->text(), "10:00:00 AM");

    // Moving the clock and ticking Timer1 updates the shown time. A stored LoginTime of 02:07:09
    // PM shows that the row takes the time displayed at OK.
    setNow(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
    screen->Timer1_Timer();
    type(screen, "admin", AdminPassword);
    screen->cmdOK_Click();

    db::Recordset row(core::mainDb(), "SELECT * FROM Login");
    ASSERT_EQ(row.RecordCount(), 1);
    EXPECT_EQ(row.integer("LoginNo"), 1);
    EXPECT_EQ(row.integer("UserID"), 1);
    EXPECT_EQ(row.text("LoginTime"), "02:07:09 PM");
    EXPECT_EQ(row.text("Date"), "March 05, 2026");
    EXPECT_TRUE(row.isNull("LogOut"));
}

TEST_F(LoginTest, NumberFollowsTheLargestAndSetsTheSharedValues) {
    // With seven rows up to 40000, the next number is the maximum plus one (40001), not the row
    // count plus one (8).
    for (int n : {1, 2, 3, 4, 5, 6, 40000})
        core::mainDb().execute("INSERT INTO Login (LoginNo, UserID) VALUES (?, 1)", {n});
    core::CurrentSessionID = 9;
    core::CurrentSessionName = "2025-26";
    auto* screen = open();
    EXPECT_EQ(mustFind<QLineEdit>(screen, "txtLogInNumber")->text(), "40001");

    type(screen, "Clerk", "Secret1");
    screen->cmdOK_Click();
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    EXPECT_EQ(core::mainDb().scalar("SELECT Max(LoginNo) FROM Login").toLongLong(), 40001);
    EXPECT_EQ(core::CurrentLoginNo, 40001);
    EXPECT_EQ(core::CurrentUserID, 2);
    EXPECT_EQ(core::CurrentUserPosition, "Operator");
    // Session values set beforehand are reset to zero and empty by a successful login.
    EXPECT_EQ(core::CurrentSessionID, 0);
    EXPECT_TRUE(core::CurrentSessionName.isEmpty());
    EXPECT_EQ(menusOpened, 1);
    EXPECT_EQ(homeShown, 1);
}

TEST_F(LoginTest, NamesIgnoreCasePasswordsDoNot) {
    core::addUser(core::mainDb(), {3, "O'Brien", "Pat O'Brien", "Operator"}, "it's [me]");
    core::mainDb().execute("INSERT INTO Users (UserID, UserName, UserPosition) VALUES (4, 'nopass', 'Operator')");
    struct Case { const char* user; const char* password; bool accepted; };
    // Names match in any case but otherwise exactly, so a trailing space fails, while passwords
    // must match case too. User 4 has no stored password and cannot log in with an empty one.
    // Quotes and brackets are matched literally, and a name built from quotes and OR matches
    // nobody.
    const Case cases[] = {
        {"ADMIN", AdminPassword, true},      {"clerk", "Secret1", true},
        {"Clerk", "secret1", false},         {"Clerk", "", false},
        {"", "", false},                     {"nobody", "Secret1", false},
        {"o'brien", "it's [me]", true},      {"x' OR '1'='1", "", false},
        {"nopass", "", false},               {"Clerk ", "Secret1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        responder->clear();
        const int before = loginRows();
        auto* screen = open();
        type(screen, c.user, c.password);
        screen->cmdOK_Click();
        EXPECT_EQ(loginRows(), before + (c.accepted ? 1 : 0));
        if (c.accepted) {
            EXPECT_TRUE(responder->boxes.isEmpty());
        } else {
            ASSERT_EQ(responder->boxes.size(), 1);
            EXPECT_EQ(responder->last().text, "Access Denied.");
            EXPECT_EQ(responder->last().title, "Login");
            EXPECT_EQ(responder->last().style, ui::OKOnly | ui::Critical);
            EXPECT_EQ(mustFind<QLineEdit>(screen, "txtPassword")->text(), c.password) << "typed text stays";
            // A refused screen stays open with Timer2 still running, so the time limit keeps
            // counting. Each refused screen is closed before the next case opens a new one.
            EXPECT_TRUE(mustFind<QTimer>(screen, "Timer2")->isActive());
            screen->close();
        }
    }
    // Three cases are accepted, and each one opens the menus once.
    EXPECT_EQ(menusOpened, 3);
}

TEST_F(LoginTest, WrongAttemptsChangeNothingUntilTheRightOne) {
    auto* screen = open();
    // Ten refusals on one screen each raise one box and change nothing stored or shared. The
    // correct attempt afterwards still succeeds.
    for (int i = 0; i < 10; ++i) {
        type(screen, "Clerk", "wrong");
        screen->cmdOK_Click();
    }
    EXPECT_EQ(responder->texts(), QStringList(10, "Access Denied."));
    EXPECT_EQ(loginRows(), 0);
    EXPECT_EQ(menusOpened, 0);
    EXPECT_EQ(core::CurrentUserID, 0);
    type(screen, "Clerk", "Secret1");
    screen->cmdOK_Click();
    EXPECT_EQ(loginRows(), 1);
    EXPECT_EQ(menusOpened, 1);
}

TEST_F(LoginTest, AFailedLoginRowLeavesNothingLoggedIn) {
    auto* screen = open();
    type(screen, "admin", AdminPassword);
    // A failure is armed for the Login insert and disarmed right after the click, so only this
    // attempt is affected.
    db::failStatementForTesting(1, "INSERT INTO Login");
    screen->cmdOK_Click();
    db::failStatementForTesting(0);

    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.startsWith("Error No. : ")) << responder->last().text.toStdString();
    EXPECT_EQ(loginRows(), 0);
    EXPECT_EQ(menusOpened, 0);
    EXPECT_EQ(homeShown, 0);
    // The shared user values stay empty, so they are set only after the Login row is written. The
    // screen stays open for another try.
    EXPECT_EQ(core::CurrentUserID, 0);
    EXPECT_TRUE(core::CurrentUserPosition.isEmpty());
    EXPECT_TRUE(screen->isVisible());
}

TEST_F(LoginTest, NobodyLoggingInEndsTheProgramAtTheBarsEnd) {
    auto* screen = open();
    auto* frame = mustFind<QGroupBox>(screen, "Frame2");
    EXPECT_EQ(frame->title(), "Program will terminate in 60 seconds.");
    // Each Timer3 tick takes one second off the countdown shown in Frame2.
    screen->Timer3_Timer();
    EXPECT_EQ(frame->title(), "Program will terminate in 59 seconds.");
    screen->Timer3_Timer();
    EXPECT_EQ(frame->title(), "Program will terminate in 58 seconds.");

    // Timer2 drives the progress bar. The first 577 ticks pass quietly, and the 578th raises the
    // time-up box and ends the program through the hook.
    for (int i = 0; i < 577; ++i)
        screen->Timer2_Timer();
    EXPECT_TRUE(responder->boxes.isEmpty());
    EXPECT_EQ(programEnded, 0);
    screen->Timer2_Timer();
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_EQ(responder->last().text, "Your time is up!\nClick <OK> to end the program.");
    EXPECT_EQ(responder->last().title, "Login");
    EXPECT_EQ(responder->last().style, ui::OKOnly | ui::Critical);
    EXPECT_EQ(programEnded, 1);
    EXPECT_EQ(loginRows(), 0);
}

TEST_F(LoginTest, ChoosingACompanyRestartsTheCountdownButNotTheBar) {
    auto* screen = open();
    for (int i = 0; i < 300; ++i)
        screen->Timer2_Timer();
    for (int i = 0; i < 30; ++i)
        screen->Timer3_Timer();
    auto* company = mustFind<QComboBox>(screen, "cboCompany");
    EXPECT_FALSE(company->isVisible());
    // F11 in the user name box shows the hidden company list, and a second F11 hides it again.
    QTest::keyClick(mustFind<QLineEdit>(screen, "txtUserName"), Qt::Key_F11);
    EXPECT_TRUE(company->isVisible());

    setNow(QDateTime(QDate(2026, 3, 6), QTime(9, 0)));
    // Activating a company refreshes the shown date from the clock and restarts the countdown at
    // 60. The bar keeps its place: the 300 earlier ticks plus 278 here reach the same 578 that
    // ends the program.
    company->setCurrentIndex(2);
    emit company->activated(2);
    EXPECT_EQ(mustFind<QLineEdit>(screen, "txtDate")->text(), "March 06, 2026");
    screen->Timer3_Timer();
    EXPECT_EQ(mustFind<QGroupBox>(screen, "Frame2")->title(), "Program will terminate in 59 seconds.");

    for (int i = 0; i < 277; ++i)
        screen->Timer2_Timer();
    EXPECT_EQ(programEnded, 0);
    screen->Timer2_Timer();
    EXPECT_EQ(programEnded, 1);
    QTest::keyClick(mustFind<QLineEdit>(screen, "txtUserName"), Qt::Key_F11);
    EXPECT_FALSE(company->isVisible());
}

TEST_F(LoginTest, EnterMovesOnWithoutPressingOk) {
    auto* screen = open();
    auto* user = mustFind<QLineEdit>(screen, "txtUserName");
    auto* password = mustFind<QLineEdit>(screen, "txtPassword");
    user->setFocus();
    QTest::keyClicks(user, "admin");
    // Return moves focus from user name to password, and then to OK without pressing it, so
    // nothing is written and no box appears.
    QTest::keyClick(user, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(password->hasFocus());
    QTest::keyClicks(password, AdminPassword);
    QTest::keyClick(password, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(mustFind<QPushButton>(screen, "cmdOK")->hasFocus());
    EXPECT_EQ(loginRows(), 0);
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(LoginTest, CancelWritesNothingAndTheNextScreenStartsAfresh) {
    auto* screen = open();
    for (int i = 0; i < 100; ++i)
        screen->Timer2_Timer();
    QTest::keyClick(mustFind<QLineEdit>(screen, "txtUserName"), Qt::Key_Escape);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(loginRows(), 0);
    EXPECT_EQ(menusOpened, 0);

    auto* again = open();
    // A new screen starts its bar at 2 again and recomputes the number, so nothing carries over
    // from the cancelled screen.
    EXPECT_EQ(mustFind<QProgressBar>(again, "pb")->value(), 2);
    EXPECT_EQ(mustFind<QLineEdit>(again, "txtLogInNumber")->text(), "1");
}

}

// The number shown at opening is not reserved. When another writer stores LoginNo 1 first, OK
// takes the next number, 2, so both desks end up with distinct numbers.
TEST_F(LoginTest, TwoDesksShowingTheSameNumberBothLogInWithDifferentNumbers) {
    auto* screen = open();
    EXPECT_EQ(mustFind<QLineEdit>(screen, "txtLogInNumber")->text(), "1");
    // The other desk's login screen showed 1 too, and its user logged in first.
    SecondDesk other(file("Vexmoor12.mdb"));
    other.run("INSERT INTO Login (LoginNo, UserID, LoginTime, Date) VALUES (1, 2, '09:00:00 AM', 'March 05, 2026')");

    type(screen, "admin", AdminPassword);
    screen->cmdOK_Click();
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join(" | ").toStdString();
    EXPECT_EQ(core::CurrentLoginNo, 2);
    db::Recordset rows(core::mainDb(), "SELECT LoginNo, UserID FROM Login ORDER BY LoginNo");
    ASSERT_EQ(rows.RecordCount(), 2);
    rows.MoveLast();
    EXPECT_EQ(rows.integer("LoginNo"), 2);
    EXPECT_EQ(rows.integer("UserID"), 1);
}

TEST_F(LoginTest, StoredPasswordRecordsOfAnotherKindNeverMatch) {
    const QString real = core::hashPassword("pw");
    // A stored record has four $-separated fields (scheme, round count, salt and hash), so
    // parts[2] is the salt and parts[3] the hash.
    const QStringList parts = real.split('$');
    const struct {
        const char* label;
        QString stored;
    } cases[] = {
        {"no rounds, no hash", "pbkdf2-sha256$0$$"},
        {"no rounds, real salt and hash", "pbkdf2-sha256$0$" + parts[2] + "$" + parts[3]},
        {"one round", "pbkdf2-sha256$1$" + parts[2] + "$" + parts[3]},
        {"a count that would stall the login", "pbkdf2-sha256$2000000000$" + parts[2] + "$" + parts[3]},
        {"a negative count", "pbkdf2-sha256$-60000$" + parts[2] + "$" + parts[3]},
        {"an empty hash", "pbkdf2-sha256$60000$" + parts[2] + "$"},
        {"an empty salt", "pbkdf2-sha256$60000$$" + parts[3]},
        {"another scheme", "md5$60000$" + parts[2] + "$" + parts[3]},
        {"empty", ""},
    };
    EXPECT_TRUE(core::verifyPassword("pw", real));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each malformed or foreign record must refuse both the right password and an empty one,
        // so a degenerate record never accepts any password.
        EXPECT_FALSE(core::verifyPassword("pw", c.stored));
        EXPECT_FALSE(core::verifyPassword("", c.stored));
    }
    // A user whose stored record has zero rounds and no salt or hash is also refused on the screen
    // when the password is left empty.
    core::mainDb().execute("UPDATE Users SET Password = 'pbkdf2-sha256$0$$' WHERE UserID = 2");
    auto* screen = open();
    type(screen, "Clerk", "");
    screen->cmdOK_Click();
    EXPECT_EQ(responder->texts(), QStringList{"Access Denied."});
    EXPECT_EQ(loginRows(), 0);
}
