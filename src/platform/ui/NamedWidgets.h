#pragma once

#include <QString>
#include <QStyle>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Controls made under the names the handlers and tests find them by.
namespace ui {

QLineEdit* namedBox(const QString& name, QWidget* parent);
QLabel* namedLabel(const QString& name, const QString& text, QWidget* parent);
// Never a default button: Enter on a focused button presses that button (KeyHelper).
QPushButton* namedButton(const QString& name, const QString& caption, QWidget* parent);
// The same with one of the style's standard icons.
QPushButton* namedButton(const QString& name, const QString& caption, QStyle::StandardPixmap icon, QWidget* parent);

}
