#pragma once

#include "app/AllScreens.h"
#include "core/Startup.h"
#include "platform/ui/ScreenRegistry.h"
#include "support/Find.h"
#include "support/ProgramFolderFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSize>
#include <gtest/gtest.h>

// The whole program in a temporary program folder: every screen registered by
// its own part and the main window made by the start-up path.
class ProgramWindowTest : public ProgramFolderTest {
protected:
    void openMainWindow(QSize size) {
        static bool registered = false;
        if (!registered) {
            registerAllScreens();
            registered = true;
        }
        main = qobject_cast<QMainWindow*>(core::createMainWindow());
        ASSERT_NE(main, nullptr);
        main->resize(size);
        main->show();
    }

    // The administrator logs in through the real login screen.
    void logInAsAdmin() {
        QApplication::setActiveWindow(main);
        QWidget* login = ui::openScreen("frmLogin");
        ASSERT_NE(login, nullptr);
        mustFind<QLineEdit>(login, "txtUserName")->setText("admin");
        mustFind<QLineEdit>(login, "txtPassword")->setText(AdminPassword);
        mustFind<QPushButton>(login, "cmdOK")->click();
        QApplication::processEvents();
    }

    QMainWindow* main = nullptr;
};

// Logged in as the administrator, with the workspace the screens open in.
class LoggedInWorkspaceTest : public ProgramWindowTest {
protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(openMainWindow({1200, 800}));
        ASSERT_NO_FATAL_FAILURE(logInAsAdmin());
        ASSERT_TRUE(responder->boxes.isEmpty()) << responder->texts().join(" | ").toStdString();
        area = main->findChild<QMdiArea*>();
        ASSERT_NE(area, nullptr);
    }

    // The screen in front.
    QWidget* front() const { return area->activeSubWindow() ? area->activeSubWindow()->widget() : nullptr; }

    QMdiArea* area = nullptr;
};
