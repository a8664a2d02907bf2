#pragma once

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Input as it reaches a busy program from a barcode scanner or a quick typist:
// keys and clicks in one burst, through the window as the keyboard's and the
// mouse's do (a key goes to whatever has the focus when it arrives), with
// nothing run between them (Qt Test's own clicks and keys let the event loop
// run after each). takeTurn() lets the loop run once, as it does between two
// bursts.
inline void keysAhead(QWidget* anyOfTheWindow, const QString& keys) {
    QWindow* window = anyOfTheWindow->window()->windowHandle();
    for (const QChar c : keys) {
        const bool enter = c == QLatin1Char('\r');
        const int key = enter ? int(Qt::Key_Return) : int(QTest::asciiToKey(c.toLatin1()));
        qt_handleKeyEvent(window, QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        qt_handleKeyEvent(window, QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    }
}

// A click (two for a double-click) at `at` in `control`, its middle by default.
inline void clickAhead(QWidget* control, QPoint at = {}, int clicks = 1) {
    // Clicks of separate calls lie far enough apart never to make a double-click.
    static int timestamp = 0;
    timestamp += 10000;
    QWidget* top = control->window();
    QWindow* window = top->windowHandle();
    const QPointF local = control->mapTo(top, at.isNull() ? control->rect().center() : at);
    const QPointF global = window->mapToGlobal(local);
    for (int i = 0; i < clicks; ++i) {
        qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                            Qt::NoModifier, ++timestamp);
        qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                            Qt::NoModifier, ++timestamp);
    }
}

inline void takeTurn() { QApplication::processEvents(); }
