// Working by keyboard in the whole program: a screen opened by its key takes
// the keyboard, and a box closed by Enter leaves the screen in use in front.
#include "app/AllScreens.h"
#include "core/Databases.h"
#include "core/Startup.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "support/Find.h"
#include "ProgramWindowFixture.h"
#include "support/ProgramFolderFixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Closes every real box that comes up by Enter, as a person would, keeping
// its text; `after` runs once each box is closed.
class EnterCloser {
public:
    explicit EnterCloser(std::function<void()> after = {}) {
        ui::setResponder({});
        QObject::connect(&timer_, &QTimer::timeout, [this, after] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown << box->text();
                QTest::keyClick(box, Qt::Key_Return);
                if (after)
                    after();
            }
        });
        timer_.start(10);
    }
    void stop() { timer_.stop(); }

    QStringList shown;

private:
    QTimer timer_;
};

class KeyboardTest : public LoggedInWorkspaceTest {
protected:
    // Whether the keyboard is on a control of the screen that a person can see
    // and use (not a box the screen keeps hidden).
    static bool hasKeyboard(QWidget* screen) {
        QWidget* focus = QApplication::focusWidget();
        return screen && focus && focus != screen && screen->isAncestorOf(focus) && focus->isVisible() && focus->isEnabled();
    }
};

TEST_F(KeyboardTest, AScreenOpenedByItsKeyIsInFrontWithTheKeyboardOnAControl) {
    const struct { Qt::Key key; const char* screen; } cases[] = {
        {Qt::Key_F3, "frmGroup"}, {Qt::Key_F2, "frmLibraryCard"}, {Qt::Key_F1, "frmBook"},
        {Qt::Key_F5, "frmBookIssue"}, {Qt::Key_F6, "frmBookReceipt"}, {Qt::Key_F7, "frmBooksList"},
        {Qt::Key_F8, "frmBookIssueRegister"}, {Qt::Key_F9, "frmBookReceiptRegister"}, {Qt::Key_F11, "frmLedger"},
        {Qt::Key_F3, "frmGroup"}, {Qt::Key_F2, "frmLibraryCard"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        QTest::keyClick(main, c.key);
        QApplication::processEvents();
        QWidget* screen = ui::openScreen(QLatin1String(c.screen));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(front(), screen);
        EXPECT_TRUE(hasKeyboard(screen)) << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "none");
    }
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join(" | ").toStdString();
}

// The library information screen opens with the keyboard in its first box, so
// what is typed at once lands there; Tab goes round its boxes and buttons only.
TEST_F(KeyboardTest, TheLibraryInformationScreenTakesWhatIsTypedAtOnce) {
    mustFind<QAction>(main, "mnuCompanyInfo")->trigger();
    QApplication::processEvents();
    QWidget* company = ui::openScreen("frmCompany");
    ASSERT_NE(company, nullptr);
    ASSERT_EQ(front(), company);
    auto* name = mustFind<QLineEdit>(company, "txtCompanyName");
    const QString before = name->text();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClicks(focus, " D'Souza Library");
    EXPECT_EQ(name->text(), before + " D'Souza Library");

    for (int tab = 0; tab < 14; ++tab) {   // twelve boxes and two buttons
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
    }
    EXPECT_EQ(QApplication::focusWidget(), name);
}

TEST_F(KeyboardTest, AfterASaveConfirmedByEnterTheScreenStaysInFront) {
    QTest::keyClick(main, Qt::Key_F3);
    QApplication::processEvents();
    QWidget* group = ui::openScreen("frmGroup");
    ASSERT_EQ(front(), group);
    mustFind<QPushButton>(group, "cmdAdd")->click();
    QTest::keyClicks(mustFind<QLineEdit>(group, "txtGroupName"), "Readers");

    // The real box this time, closed by Enter as a person would.
    EnterCloser closer;
    mustFind<QPushButton>(group, "cmdAdd")->click();   // Save
    // The main window comes back to the front, then the screen in use is chosen.
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    closer.stop();
    EXPECT_EQ(closer.shown, QStringList{"New Group has been Added."});
    EXPECT_EQ(front(), group);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(hasKeyboard(group)) << (focus ? qPrintable(focus->objectName() + " in " + focus->window()->objectName() + " / " +
                                                           (focus->parentWidget() ? focus->parentWidget()->objectName() : QString()))
                                              : "no focus");
}

// Every entry screen, with all of them open: a save whose real box is closed by
// Enter hands the front to no other child window, not even for a moment (the
// home screen used to come up when the save disabled the control in use), and
// the order of the screens behind stays as it was.
TEST_F(KeyboardTest, ASaveConfirmedByEnterBringsNoOtherScreenForward) {
    core::mainDb().execute("INSERT INTO Group1 (GroupName, MaxBooks, MaxDays, FinePerDay, SessionID) VALUES ('Class Five', 3, 14, 2, 0)");
    core::mainDb().execute("INSERT INTO Card (CardNo, Name, GroupID, GroupName, SessionID) VALUES (1, 'Asha Rao', 1, 'Class Five', 0)");
    core::mainDb().execute("INSERT INTO Book (AccessionNo, Title, Status, SessionID) VALUES ('1', 'Kim', 'Available', 0)");
    for (Qt::Key key : {Qt::Key_F3, Qt::Key_F2, Qt::Key_F1, Qt::Key_F5, Qt::Key_F6})
        QTest::keyClick(main, key);
    QApplication::processEvents();

    auto type = [](QWidget* screen, const char* name, const QString& text, bool enter = false) {
        auto* box = mustFind<QLineEdit>(screen, name);
        box->setFocus();
        box->setText(text);
        if (enter) {
            QTest::keyClick(box, Qt::Key_Return);
            QApplication::processEvents();   // the Tab that follows Enter, before the next box is chosen
        }
    };
    // Each case fills a new record and leaves the keyboard where a person typing
    // it would have it when pressing Alt+S.
    const struct {
        Qt::Key key;
        const char* screen;
        std::function<void(QWidget*)> fill;
        const char* shown;
    } cases[] = {
        {Qt::Key_F3, "frmGroup", [&](QWidget* s) { type(s, "txtGroupName", "Staff"); }, "New Group has been Added."},
        {Qt::Key_F2, "frmLibraryCard",
         [&](QWidget* s) {
             mustFind<QLineEdit>(s, "txtGroupID")->setText("1");
             type(s, "txtGroupName", "Class Five");
             type(s, "txtName", "Ravi Kumar");
         },
         "New Card has been Added.\n"},
        {Qt::Key_F1, "frmBook", [&](QWidget* s) { type(s, "txtTitle", "Ivanhoe"); }, "New Book has been Added."},
        {Qt::Key_F5, "frmBookIssue",
         [&](QWidget* s) {
             type(s, "txtCardNo", "1");
             type(s, "txtAccessionNo", "1", true);
         },
         "Book has been issued successfully.\n"},
        {Qt::Key_F6, "frmBookReceipt",
         [&](QWidget* s) {
             type(s, "txtCardNo", "1", true);
             type(s, "txtAccessionNo", "1", true);
         },
         "Book has been received successfully\n"},
    };
    // The window system gives the main window back either while the box is
    // being closed or only later; the screens must come out the same.
    for (const bool atOnce : {false, true})
    for (const auto& c : cases) {
        SCOPED_TRACE(atOnce ? "main window active again at once" : "main window active again later");
        SCOPED_TRACE(c.screen);
        responder.reset();   // its successor answers the boxes of the look-ups again
        responder = std::make_unique<BoxResponder>();
        QTest::keyClick(main, c.key);
        QApplication::processEvents();
        QWidget* screen = ui::openScreen(QLatin1String(c.screen));
        ASSERT_EQ(front(), screen);
        auto* add = mustFind<QPushButton>(screen, "cmdAdd");
        add->click();
        c.fill(screen);
        ASSERT_TRUE(responder->boxes.isEmpty()) << responder->texts().join(" | ").toStdString();
        ASSERT_TRUE(hasKeyboard(screen));
        QList<QMdiSubWindow*> behind = area->subWindowList(QMdiArea::StackingOrder);

        QStringList activated;
        const auto watch = QObject::connect(area, &QMdiArea::subWindowActivated, [&](QMdiSubWindow* sub) {
            activated << (sub && sub->widget() ? sub->widget()->objectName() : QStringLiteral("none"));
        });
        EnterCloser closer([&] {
            if (atOnce)
                QApplication::setActiveWindow(main);
        });
        add->click();   // Save, as Alt+S presses it: the keyboard stays where it was
        EXPECT_TRUE(QTest::qWaitForWindowActive(main));   // at once offscreen; a real window system takes a moment
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        closer.stop();
        QObject::disconnect(watch);

        EXPECT_EQ(closer.shown, QStringList{QString::fromUtf8(c.shown)});
        EXPECT_EQ(add->text(), "&Add");
        EXPECT_EQ(front(), screen);
        EXPECT_TRUE(hasKeyboard(screen)) << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "none");
        EXPECT_TRUE(activated.isEmpty() || activated == QStringList{QLatin1String(c.screen)}) << qPrintable(activated.join(", "));
        EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder), behind);
    }
}

TEST_F(KeyboardTest, ALoneCarriageReturnBreaksTheLineOfAShownBox) {
    EnterCloser closer;
    ui::msgBox("Title: A\rAuthor: B\r\rAre you sure?");
    ui::msgBox("one\r\ntwo");
    ui::msgBox("Click <OK> to end");
    closer.stop();
    EXPECT_EQ(closer.shown, (QStringList{"Title: A\nAuthor: B\n\nAre you sure?", "one\ntwo", "Click <OK> to end"}));
}

}
