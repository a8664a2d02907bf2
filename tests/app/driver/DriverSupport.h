#pragma once

#include "app/ProgramMain.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>

// What the drivers share: finding the program's windows, and starting it.
namespace driver {

inline QWidget* visibleScreen(const char* name) {
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

// The driver's three arguments, before the program's; none, with its usage
// said, when they are missing.
inline QStringList ownArguments(int argc, char* argv[], const char* usage) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return {};
    }
    return {QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])};
}

// Logs in on the login screen as a person does: the user and the password
// typed, then OK.
inline void logIn(QWidget* login, const QString& user, const QString& password) {
    login->findChild<QLineEdit*>(QStringLiteral("txtUserName"))->setText(user);
    login->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(password);
    login->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
}

inline QMainWindow* mainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(w); main && main->isVisible())
            return main;
    return nullptr;
}

// Runs the real program with the arguments after the driver's first three
// (it sees its own name first), every box answered Yes and printed, and
// `started` once its event loop runs. Should the program never reach its
// end, the driver says so instead of hanging.
inline int runDriven(int argc, char* argv[], const std::function<void()>& started) {
    int programArgc = argc - 3;
    char** programArgv = argv + 3;
    programArgv[0] = argv[0];
    // Boxes of the start itself (a library moved in) are answered too.
    ui::setResponder([](const ui::BoxRecord& box) {
        std::fprintf(stderr, "box: %s\n", qPrintable(box.text));
        return ui::BoxAnswer{ui::Yes, {}};
    });
    return runProgram(programArgc, programArgv, [started] {
        QTimer::singleShot(120000, [] {
            std::fprintf(stderr, "the program did not end\n");
            std::_Exit(3);
        });
        started();
    });
}

}
