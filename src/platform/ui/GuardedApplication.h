#pragma once

#include <QApplication>

namespace ui {

// The program's application object. An error that escapes the handling of
// any event (a slot, a timer, a paint, a key) is shown in the standard error
// box and the program goes on; the handler's own work is abandoned.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}
