#pragma once

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

// What the drivers look for in the program they drive.
namespace driver {

inline QWidget* visibleScreen(const char* name) {
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

inline QMainWindow* mainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(w); main && main->isVisible())
            return main;
    return nullptr;
}

}
