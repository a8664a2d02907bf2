// A log-in that waits for another desk holding the whole file: the login
// screen's countdown does not run inside the wait (its box could not be
// answered there, and ending the program would close the connection whose
// statement waits); once the reads are done, the log-in stops it.
#include "WaitFixture.h"

#include "core/Databases.h"
#include "core/EndProgram.h"
#include "platform/ui/ScreenRegistry.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

class LoginWaitTest : public WaitTest {
protected:
    void TearDown() override {
        core::setEndProgramForTesting({});
        WaitTest::TearDown();
    }
};

TEST_F(LoginWaitTest, TheCountdownWaitsForTheLogInAndTheLogInIsDone) {
    int ended = 0;
    // The program's end, but for leaving the event loop: it lets the
    // databases go, as the program does before it exits.
    core::setEndProgramForTesting([&] {
        ++ended;
        core::ReleaseDatabases();
    });
    const qint64 logins = storedCount(schoolFile(), "SELECT COUNT(*) FROM Login");
    QWidget* opened = ui::showScreen(QStringLiteral("frmLogin"));
    ASSERT_NE(opened, nullptr);
    QPointer<QWidget> login = opened;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main, HungMs));
    mustFind<QLineEdit>(login, "txtUserName")->setText("admin");
    mustFind<QLineEdit>(login, "txtPassword")->setText(AdminPassword);
    // The countdown runs as it does, from half a second before its end.
    auto* bar = mustFind<QProgressBar>(login, "pb");
    bar->setValue(bar->maximum() - 5);
    const QPoint ok = centre(mustFind<QPushButton>(login, "cmdOK"));
    ASSERT_NO_FATAL_FAILURE(hold("BEGIN EXCLUSIVE"));
    drive(
        [&](Person& p) {
            p.click(ok);
            p.sync();
            // Long enough for the countdown to have ended three times over,
            // and for the wait to say so.
            p.pause(1500);
            p.sync();
            p.waitForWaitWindow();
            p.release();
            p.sync();
        },
        [&] { return !seen.empty() || login.isNull() || !login->isVisible(); });
    QTest::qWait(500);   // the countdown, were it still running, would end now
    EXPECT_EQ(boxTexts(), QStringList{}) << "a box came during or after the log-in";
    EXPECT_EQ(ended, 0) << "the program was ended";
    EXPECT_TRUE(login.isNull() || !login->isVisible()) << "the log-in did not go through";
    EXPECT_EQ(storedCount(schoolFile(), "SELECT COUNT(*) FROM Login"), logins + 1);
    expectQuietFile();
}

}
