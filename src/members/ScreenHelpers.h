#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

namespace members {

// The colour of text boxes at rest and of a search box with the focus.
QColor textBackColor();
QColor focusBackColor();
void setBackColor(QLineEdit* box, const QColor& color);
// Every text box under `form` takes the resting colour.
void resetTextBoxColors(QWidget* form);

// Runs `handler` each time `control` receives an event of that type (it still
// gets the event afterwards).
void onEvent(QWidget* control, int eventType, std::function<void()> handler);
// Runs `handler` each time `control` gets the focus.
void onFocusIn(QWidget* control, std::function<void()> handler);

// Numbers in their plain shortest form: 2.5, 0, 10.
QString plainNumber(double value);

}

namespace members {
// The first time the screen shows, its window goes to the given offsets and
// takes the preferred size, as far as the main window's area allows.
void placeOnFirstShow(QWidget* screen, double topTwips, double leftTwips, QSize preferred);
}
