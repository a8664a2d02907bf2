#pragma once

#include <QEvent>
#include <functional>

class QFocusEvent;
class QLineEdit;
class QWidget;

// Small pieces the school-office screens share.
namespace schooloffice {

// Every text box of the form takes the resting colour (TextBackColor).
void resetTextBoxColors(QWidget* form);
// The form's boxes rest, this one takes the focus colour and has its text selected.
void highlightBox(QWidget* form, QLineEdit* box);

// Runs `handler` on each focus-in or focus-out of `widget`, before the widget
// sees it. A focus-out caused by leaving the window (or a popup) does not count:
// the user did not leave the box.
void onFocusIn(QWidget* widget, std::function<void()> handler);
void onLostFocus(QWidget* widget, std::function<void()> handler);

}
