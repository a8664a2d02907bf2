/*
 * Wraps every event dispatch in a catch-all: an exception escaping a handler is shown through the
 * standard error box, and the event counts as unhandled. The constructor also tells the stillness
 * code how to find a widget's native window.
 */
#include "platform/ui/GuardedApplication.h"

#include "platform/system/AppError.h"
#include "platform/system/Stillness.h"
#include "platform/ui/ErrorTrap.h"

#include <QWidget>
#include <QWindow>

#include <exception>

namespace ui {
namespace {

void reportEscaped(const AppError& error) {
    try {
        showStandardError(error);
    } catch (...) {
        // Nothing is left to report with; the program goes on regardless.
    }
}

}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Maps a widget to its top-level window's QWindow, or null before that window has a native
    // handle.
    sys::setWidgetWindowResolver([](QObject* widget) -> QObject* {
        QWidget* window = static_cast<QWidget*>(widget)->window();
        return window ? window->windowHandle() : nullptr;
    });
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportEscaped(err::caught());
    }
    return false;
}

}
