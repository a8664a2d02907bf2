#pragma once

#include <QApplication>
#include <QWidget>

// Builds a screen as a window of its own, shows it (offscreen) and makes it the
// active window, so keys reach it; closing it deletes it.
template <typename Screen>
Screen* showClosingScreen() {
    auto* screen = new Screen;
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->show();
    QApplication::setActiveWindow(screen);
    return screen;
}
