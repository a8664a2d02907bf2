// Windows as in a desktop program: closing a window brings back the one in use
// before it, a report window closes whole, a screen opened while another is
// maximised opens maximised, and the window list names every window by its caption.
#include "app/AllScreens.h"
#include "core/Globals.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/PrintTableWriter.h"
#include "ProgramWindowFixture.h"
#include "support/Find.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

void settleWindows() {
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class WindowsTest : public LoggedInWorkspaceTest {
protected:
    QMdiSubWindow* frameOf(QWidget* screen) const { return qobject_cast<QMdiSubWindow*>(screen->parentWidget()); }

    // Frames on the workspace that show no screen: what a screen closing
    // only itself used to leave behind.
    int emptyFrames() const {
        int empty = 0;
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub->isVisible() && (!sub->widget() || sub->widget()->isHidden()))
                ++empty;
        return empty;
    }

    // The window list as the Library menu shows it, names only.
    QStringList windowList() const {
        auto* menu = mustFind<QMenu>(main, QStringLiteral("mnuCompany"));
        emit menu->aboutToShow();
        QStringList names;
        static const QRegularExpression entry(QStringLiteral("^&\\d+ (.*)$"));
        for (QAction* a : menu->actions()) {
            const auto match = entry.match(a->text());
            if (a->objectName().isEmpty() && a->isVisible() && match.hasMatch())
                names << match.captured(1).remove(QLatin1Char('\t'));
        }
        emit menu->aboutToHide();
        return names;
    }
};

}

// The librarian prints from the card screen; closing the report window, by its
// Close button or by Esc, takes the whole window away and the card screen, not
// the home screen, is in front again. The same after a screen opened from the menu.
TEST_F(WindowsTest, ClosingAWindowBringsBackTheOneInUseBeforeIt) {
    QTest::keyClick(main, Qt::Key_F2);
    settleWindows();
    QWidget* card = ui::openScreen(QStringLiteral("frmLibraryCard"));
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(front(), card);
    const qsizetype framesBefore = area->subWindowList().size();

    const struct {
        const char* how;
        std::function<void(QWidget*)> close;
    } closings[] = {
        {"Close button", [](QWidget* report) { mustFind<QPushButton>(report, QStringLiteral("cmdClose"))->click(); }},
        {"Esc", [](QWidget* report) {
             QWidget* focus = QApplication::focusWidget();
             QTest::keyClick(focus && report->isAncestorOf(focus) ? focus : report, Qt::Key_Escape);
         }},
    };
    for (const auto& closing : closings) {
        SCOPED_TRACE(closing.how);
        printing::RunReportFile(QStringLiteral("Library Cards List.rpt"));
        settleWindows();
        QPointer<QWidget> report = front();
        ASSERT_TRUE(report && report != card);
        EXPECT_EQ(report->windowTitle(), QStringLiteral("Library Cards List"));
        closing.close(report);
        settleWindows();
        EXPECT_TRUE(report.isNull());
        EXPECT_EQ(emptyFrames(), 0);
        EXPECT_EQ(area->subWindowList().size(), framesBefore);
        EXPECT_FALSE(windowList().contains(QStringLiteral("Library Cards List")));
        EXPECT_EQ(front(), card);
    }

    // A screen of the menu closed by its own Close button hands the front back too.
    mustFind<QAction>(main, QStringLiteral("mnuCalendar"))->trigger();
    settleWindows();
    QWidget* calendar = ui::openScreen(QStringLiteral("frmCalendar"));
    ASSERT_EQ(front(), calendar);
    mustFind<QPushButton>(calendar, QStringLiteral("cmdClose"))->click();
    settleWindows();
    EXPECT_EQ(front(), card);
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join(" | ").toStdString();
}

// Esc typed on a screen is that screen's: a report window open behind it stays.
TEST_F(WindowsTest, EscOnAScreenLeavesAReportWindowBehindItAlone) {
    printing::RunReportFile(QStringLiteral("Library Cards List.rpt"));
    settleWindows();
    QPointer<QWidget> report = front();
    ASSERT_TRUE(report);
    QTest::keyClick(main, Qt::Key_F3);
    settleWindows();
    QWidget* group = ui::openScreen(QStringLiteral("frmGroup"));
    ASSERT_EQ(front(), group);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && group->isAncestorOf(focus));
    QTest::keyClick(focus, Qt::Key_Escape);
    settleWindows();
    EXPECT_FALSE(report.isNull());
    EXPECT_EQ(ui::openScreen(QStringLiteral("frmGroup")), nullptr) << "Esc closed the group screen";
    EXPECT_EQ(front(), report.data());
}

// A screen opened while another is maximised opens maximised, as in any
// multiple-document program, and the buttons in the menu bar are those of the
// screen in front: their close button closes it, and the one behind comes back
// maximised with its own buttons there.
TEST_F(WindowsTest, AScreenOpenedWhileAnotherIsMaximisedOpensMaximised) {
    QWidget* viewer = ui::showScreen(QStringLiteral("frmReport"));
    ASSERT_NE(viewer, nullptr);
    QMdiSubWindow* viewerFrame = frameOf(viewer);
    ASSERT_NE(viewerFrame, nullptr);
    viewerFrame->showMaximized();
    settleWindows();
    ASSERT_TRUE(viewerFrame->isMaximized());

    QPointer<QWidget> last;
    for (const char* itemName : {"mnuOptions", "mnuCalendar", "mnuBookIssue"}) {
        SCOPED_TRACE(itemName);
        mustFind<QAction>(main, QLatin1String(itemName))->trigger();
        settleWindows();
        last = front();
        ASSERT_TRUE(last && last != viewer);
        EXPECT_TRUE(frameOf(last)->isMaximized());
        EXPECT_EQ(frameOf(last)->geometry(), area->viewport()->rect());
    }

    QWidget* buttons = main->menuBar()->cornerWidget(Qt::TopRightCorner);
    ASSERT_TRUE(buttons && buttons->isVisible());
    const QPoint closeButton(buttons->width() - buttons->height() / 2, buttons->height() / 2);
    QTest::mouseClick(buttons, Qt::LeftButton, Qt::NoModifier, closeButton);
    settleWindows();
    EXPECT_TRUE(last.isNull()) << "the close button of the menu bar closed the screen in front";
    QWidget* calendar = ui::openScreen(QStringLiteral("frmCalendar"));
    ASSERT_EQ(front(), calendar);
    EXPECT_TRUE(frameOf(calendar)->isMaximized());
    buttons = main->menuBar()->cornerWidget(Qt::TopRightCorner);
    ASSERT_TRUE(buttons && buttons->isVisible());
    QTest::mouseClick(buttons, Qt::LeftButton, Qt::NoModifier, closeButton);
    settleWindows();
    EXPECT_EQ(ui::openScreen(QStringLiteral("frmCalendar")), nullptr);

    // Restored from its system menu, the report viewer goes back to its own size.
    QMdiSubWindow* frame = viewerFrame;
    area->setActiveSubWindow(frame);
    settleWindows();
    ASSERT_TRUE(frame->isMaximized());
    QAction* restore = nullptr;
    for (QAction* a : frame->systemMenu()->actions())
        if (a->text() == QStringLiteral("&Restore"))
            restore = a;
    ASSERT_NE(restore, nullptr);
    EXPECT_TRUE(restore->isEnabled());
    restore->trigger();
    settleWindows();
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_LT(frame->height(), area->viewport()->height());
}

// Every screen that opens as a child window is listed by its caption, never
// by an object name and never blank.
TEST_F(WindowsTest, TheWindowListNamesEveryWindowByItsCaption) {
    const char* const screens[] = {
        "frmHome", "frmCompany", "frmUsers", "frmBook", "frmMagazine", "frmLibraryCard", "frmGroup", "frmBookIssue",
        "frmBookReceipt", "frmBooksList", "frmBookIssueRegister", "frmBookReceiptRegister", "frmLedger",
        "frmSMSTemplate", "frmRemoveNull", "frmOptions", "frmCalendar", "frmConversions", "frmPendingBooks",
        "frmCRViewer", "frmReport", "frmSession", "frmPosition", "frmSessionTransfer", "frmSearch", "frmBackup",
        "frmRestore", "frmVoucherNumbering", "frmUserLog", "frmAbout", "frmChangeDatabasePath", "frmCreateCompany",
        "frmDeleteCompany", "frmSuperUser"};
    for (const char* name : screens) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(ui::isRegistered(QLatin1String(name)));
        ui::showScreen(QLatin1String(name));
        settleWindows();
    }
    responder->clear();
    const QStringList listed = windowList();
    EXPECT_GE(listed.size(), 30);
    for (const QString& entry : listed) {
        EXPECT_FALSE(entry.trimmed().isEmpty()) << listed.join(" | ").toStdString();
        EXPECT_FALSE(entry.startsWith(QStringLiteral("frm"))) << entry.toStdString();
    }
    for (const char* caption : {"Pending Books", "Session Transfer", "Session", "Position", "Student Search"})
        EXPECT_TRUE(listed.contains(QLatin1String(caption))) << caption;
}

// Alt+C closes the super-user screen; the login screen that follows gets no
// "c" in its user name box, also while the key is held and repeats.
TEST_F(WindowsTest, AltCClosesTheSuperUserScreenAndTypesNothingIntoTheLogin) {
    ui::closeScreen(QStringLiteral("frmLogin"));
    settleWindows();
    core::CompanyTask = 24;
    QWidget* superUser = ui::showScreen(QStringLiteral("frmSuperUser"));
    ASSERT_NE(superUser, nullptr);
    settleWindows();
    auto* name = mustFind<QLineEdit>(superUser, QStringLiteral("txtUserName"));
    name->setFocus();
    // The mnemonic shows the button pressed a moment before it clicks: wait for the click itself.
    QSignalSpy closed(mustFind<QPushButton>(superUser, QStringLiteral("cmdClose")), &QPushButton::clicked);
    QTest::keyClick(name, Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(closed.count() > 0 || closed.wait(10000));
    settleWindows();
    core::CompanyTask = 0;
    EXPECT_EQ(ui::openScreen(QStringLiteral("frmSuperUser")), nullptr);
    QWidget* login = ui::openScreen(QStringLiteral("frmLogin"));
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(front(), login);
    auto* loginName = mustFind<QLineEdit>(login, QStringLiteral("txtUserName"));
    EXPECT_EQ(loginName->text(), QString());
    // The key still held repeats into the login screen, which has no Alt+C of its own.
    loginName->setFocus();
    for (int repeat = 0; repeat < 3; ++repeat)
        QTest::keyClick(loginName, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(loginName->text(), QString());
    QTest::keyClicks(loginName, QStringLiteral("admin"));
    EXPECT_EQ(loginName->text(), QStringLiteral("admin"));
}
