// Every step that opens a library file may wait for another desk's save; the
// person who leaves that wait stops the step: one box says why, and nothing
// after the open runs (no further read that would wait again, no row).
#include "ProgramWindowFixture.h"

#include "administration/SchoolFiles.h"
#include "core/Databases.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "platform/db/Schema.h"
#include "platform/system/Clock.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/OtherDeskWait.h"
#include "support/SecondDesk.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

class OpenLeftInItsWaitTest : public LoggedInWorkspaceTest {
protected:
    void TearDown() override {
        sys::setDelayWatcherForTesting({});
        LoggedInWorkspaceTest::TearDown();
    }

    // Another desk holds `file` whole (no read gets in) while `step` runs; the
    // person leaves every wait that shows its window (Esc). With `doneAtLeave` the
    // other desk finishes just as the person leaves the first, so that a step
    // going on afterwards would go through. Returns the boxes shown.
    QStringList leaveTheWaitOf(const QString& file, const std::function<void()>& step, bool doneAtLeave = false) {
        responder->clear();
        SecondDesk other(file);
        other.run("BEGIN EXCLUSIVE");
        bool holding = true;
        int left = 0;
        sys::setDelayWatcherForTesting([&](int) {
            QWidget* window = ui::otherDeskWaitWindow();
            if (!window || !window->isVisible())
                return;
            QTest::keyClick(window, Qt::Key_Escape);
            // A step that waited again and again would never end otherwise.
            if (holding && (doneAtLeave || ++left > 5)) {
                other.run("ROLLBACK");
                holding = false;
            }
        });
        step();
        QApplication::processEvents();
        sys::setDelayWatcherForTesting({});
        if (holding)
            other.run("ROLLBACK");
        return responder->texts();
    }

    static QString mainFile() { return core::mainDb().path(); }
    static QString schoolListFile() { return sys::programFile(schema::fileName(schema::DbFile::CompanyList)); }
    int loginRows() { return int(core::mainDb().scalar("SELECT Count(*) FROM Login").toLongLong()); }
};

// `count` boxes, each saying the person left a wait.
bool saysLeft(const QStringList& boxes, int count = 1) {
    return boxes.size() == count && std::all_of(boxes.begin(), boxes.end(), [](const QString& box) {
               return box.contains("You stopped waiting for the other desk's save");
           });
}

TEST_F(OpenLeftInItsWaitTest, EveryStepThatOpensAFileStopsWhereThePersonLeftItsWait) {
    struct Case {
        const char* name;
        bool schoolList;   // the step opens the list of schools, else the library's file
        std::function<void()> step;
        // A screen that fills its list as it comes to the front does so in a
        // step of its own, which waits and is left too.
        int waits = 1;
    };
    const auto screen = [](const char* name) { return [name] { ui::showScreen(QString::fromLatin1(name)); }; };
    const Case cases[] = {
        {"frmLogin", false, screen("frmLogin")},
        {"frmUsers", false, screen("frmUsers")},
        {"frmSuperUser", false, screen("frmSuperUser")},
        {"frmUserLog", false, screen("frmUserLog")},
        {"frmVoucherNumbering", false, screen("frmVoucherNumbering")},
        {"frmSession", false, screen("frmSession")},
        {"frmPosition", false, screen("frmPosition")},
        {"frmSessionTransfer", false, screen("frmSessionTransfer")},
        {"frmSearch", false, screen("frmSearch")},
        {"frmBookChecking", false, screen("frmBookChecking")},
        {"frmSMSTemplate", false, screen("frmSMSTemplate")},
        {"frmOptions", false, screen("frmOptions")},
        {"frmCompany", false, screen("frmCompany")},
        {"frmBookIssueRegister", false, screen("frmBookIssueRegister"), 2},
        {"frmBookReceiptRegister", false, screen("frmBookReceiptRegister"), 2},
        {"frmLedger", false, screen("frmLedger")},
        {"frmBooksList", false, screen("frmBooksList")},
        {"frmBookIssue", false, screen("frmBookIssue")},
        {"frmBookReceipt", false, screen("frmBookReceipt")},
        {"frmGroup", false, screen("frmGroup")},
        {"frmLibraryCard", false, screen("frmLibraryCard")},
        {"frmPendingBooks", false, screen("frmPendingBooks"), 2},
        {"frmBook", false, screen("frmBook")},
        {"frmMagazine", false, screen("frmMagazine")},
        {"a session's first date", false, [] { core::SessionFirstDate(nullptr); }},
        {"the file given back after work on its folder", false,
         [] { administration::SchoolDatabaseRelease release(QFileInfo(core::mainDb().path()).path()); }},
        {"frmSelectCompany", true, screen("frmSelectCompany")},
        {"frmChangeDatabasePath", true, screen("frmChangeDatabasePath")},
        {"frmDeleteCompany", true, screen("frmDeleteCompany")},
        {"frmCreateCompany", true, screen("frmCreateCompany")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList boxes = leaveTheWaitOf(c.schoolList ? schoolListFile() : mainFile(), c.step);
        EXPECT_TRUE(saysLeft(boxes, c.waits)) << boxes.join(" | ").toStdString();
        // The program's own handle is back for the next case.
        if (!core::isOpen(core::Handle::Main))
            core::OpenMainDatabase();
        for (QMdiSubWindow* sub : area->subWindowList())
            sub->close();
        QApplication::processEvents();
    }
}

// The log-in's OK, left in its wait while the other desk finishes at once:
// no one is logged in, nothing is written, and the window stays as it was.
TEST_F(OpenLeftInItsWaitTest, ALogInLeftInItsWaitLogsNoOneIn) {
    QWidget* login = ui::showScreen("frmLogin");
    ASSERT_NE(login, nullptr);
    mustFind<QLineEdit>(login, "txtUserName")->setText("admin");
    mustFind<QLineEdit>(login, "txtPassword")->setText(AdminPassword);
    auto* bar = mustFind<QProgressBar>(login, "pb");
    bar->setValue(300);
    const QString number = mustFind<QLineEdit>(login, "txtLogInNumber")->text();
    const int rows = loginRows();
    const auto loginNo = core::CurrentLoginNo;
    const QStringList boxes = leaveTheWaitOf(mainFile(), [&] { mustFind<QPushButton>(login, "cmdOK")->click(); }, true);
    EXPECT_TRUE(saysLeft(boxes)) << boxes.join(" | ").toStdString();
    EXPECT_EQ(loginRows(), rows);
    EXPECT_EQ(core::CurrentLoginNo, loginNo);
    ASSERT_TRUE(login->isVisible());
    EXPECT_EQ(mustFind<QLineEdit>(login, "txtLogInNumber")->text(), number);
    EXPECT_GE(bar->value(), 300) << "the time-out bar was set back, as a log-in does";
    EXPECT_TRUE(login->findChild<QTimer*>("Timer1")->isActive());
    EXPECT_TRUE(login->findChild<QTimer*>("Timer2")->isActive());

    // The same OK once the other desk is done logs in.
    responder->clear();
    mustFind<QPushButton>(login, "cmdOK")->click();
    QApplication::processEvents();
    EXPECT_EQ(responder->texts(), QStringList{});
    EXPECT_EQ(loginRows(), rows + 1);
}

}
