#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <functional>

class QDateEdit;
namespace ui {
class DateBox;
}
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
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

// The captions of the Add button as it moves through a new or opened record.
inline const QString AddCaption = QStringLiteral("&Add");
inline const QString SaveCaption = QStringLiteral("&Save");
inline const QString UpdateCaption = QStringLiteral("&Update");

// A date picker showing "dd-MM-yyyy" with a calendar to pick from.
ui::DateBox* datePicker(const QString& name, const QString& tip, QWidget* parent);

// The member screens' large heading.
QLabel* newHeading(const QString& text, QWidget* parent);

// An information box, and a Yes/No question, under the screens' own caption,
// which is empty, so they show no title.
void notice(const QString& text);
bool askYesNo(const QString& question);

// The search box takes the focus colour (every other box the resting one) and
// selects its text.
void highlightSearchBox(QWidget* form, QLineEdit* box);
// Empties every text box of the form but the two search boxes.
void clearFormKeepingSearch(QWidget* form, QLineEdit* search, QLineEdit* search1);
// The list row a double click (or Enter) opens: none while a new record waits
// to be saved (the user is told) or when no row is current.
QTreeWidgetItem* rowToOpen(const QPushButton* cmdAdd, const QTreeWidget* list);

// The first time the screen shows, its window takes the preferred size, as far
// as the main window's area allows (its place comes from ui::placeScreen).
void fitOnFirstShow(QWidget* screen, QSize preferred);
}
