// Working by keyboard in the whole program: a screen opened by its key takes
// the keyboard, and a box closed by Enter leaves the screen in use in front.
#include "app/AllScreens.h"
#include "core/Startup.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "support/Find.h"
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

namespace {

class KeyboardTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        static bool registered = false;
        if (!registered) {
            registerAllScreens();
            registered = true;
        }
        main = qobject_cast<QMainWindow*>(core::createMainWindow());
        ASSERT_NE(main, nullptr);
        main->resize(1200, 800);
        main->show();
        QApplication::setActiveWindow(main);
        QWidget* login = ui::openScreen("frmLogin");
        ASSERT_NE(login, nullptr);
        mustFind<QLineEdit>(login, "txtUserName")->setText("admin");
        mustFind<QLineEdit>(login, "txtPassword")->setText(AdminPassword);
        mustFind<QPushButton>(login, "cmdOK")->click();
        QApplication::processEvents();
        ASSERT_TRUE(responder->boxes.isEmpty()) << responder->texts().join(" | ").toStdString();
        area = main->findChild<QMdiArea*>();
        ASSERT_NE(area, nullptr);
    }

    // The screen in front, and whether the keyboard is on one of its controls.
    QWidget* front() const { return area->activeSubWindow() ? area->activeSubWindow()->widget() : nullptr; }
    static bool hasKeyboard(QWidget* screen) {
        QWidget* focus = QApplication::focusWidget();
        return screen && focus && focus != screen && screen->isAncestorOf(focus);
    }

    QMainWindow* main = nullptr;
    QMdiArea* area = nullptr;
};

TEST_F(KeyboardTest, AScreenOpenedByItsKeyIsInFrontWithTheKeyboardOnAControl) {
    const struct { Qt::Key key; const char* screen; } cases[] = {
        {Qt::Key_F3, "frmGroup"}, {Qt::Key_F2, "frmLibraryCard"}, {Qt::Key_F1, "frmBook"},
        {Qt::Key_F5, "frmBookIssue"}, {Qt::Key_F6, "frmBookReceipt"}, {Qt::Key_F3, "frmGroup"},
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

TEST_F(KeyboardTest, AfterASaveConfirmedByEnterTheScreenStaysInFront) {
    QTest::keyClick(main, Qt::Key_F3);
    QApplication::processEvents();
    QWidget* group = ui::openScreen("frmGroup");
    ASSERT_EQ(front(), group);
    mustFind<QPushButton>(group, "cmdAdd")->click();
    QTest::keyClicks(mustFind<QLineEdit>(group, "txtGroupName"), "Readers");

    // The real box this time, closed by Enter as a person would.
    ui::setResponder({});
    QString shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    closer.start(10);
    mustFind<QPushButton>(group, "cmdAdd")->click();   // Save
    // The main window comes back to the front, then the screen in use is chosen.
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    closer.stop();
    EXPECT_EQ(shown, "New Group has been Added.");
    EXPECT_EQ(front(), group);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(hasKeyboard(group)) << (focus ? qPrintable(focus->objectName() + " in " + focus->window()->objectName() + " / " +
                                                           (focus->parentWidget() ? focus->parentWidget()->objectName() : QString()))
                                              : "no focus");
}

TEST_F(KeyboardTest, ALoneCarriageReturnBreaksTheLineOfAShownBox) {
    ui::setResponder({});
    QStringList shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown << box->text();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    closer.start(10);
    ui::msgBox("Title: A\rAuthor: B\r\rAre you sure?");
    ui::msgBox("one\r\ntwo");
    ui::msgBox("Click <OK> to end");
    closer.stop();
    EXPECT_EQ(shown, (QStringList{"Title: A\nAuthor: B\n\nAre you sure?", "one\ntwo", "Click <OK> to end"}));
}

}
