#pragma once

#include <QString>
#include <functional>

class QMdiArea;
class QWidget;

namespace ui {

enum class Instance { Shared, NewEachTime };
// Most screens are child windows of the main window; a few are windows of their own.
enum class Placement { Child, TopLevel };
using ScreenFactory = std::function<QWidget*()>;

// Every screen is reached by name through here, so a command can name a screen
// that a later part of the program supplies.
void registerScreen(const QString& name, ScreenFactory factory, Instance instance = Instance::Shared,
                    Placement placement = Placement::Child);
bool isRegistered(const QString& name);

// Shows the screen as a child window of the main window: a shared screen that is
// open only comes to the front. Returns the screen, or nullptr when no such screen
// is registered (nothing happens then). Errors of the screen's construction propagate.
QWidget* showScreen(const QString& name);
// The shared instance, created without being shown when it is not open (a
// screen handing a value to another one that was closed meanwhile); nullptr
// when no such screen is registered.
QWidget* loadScreen(const QString& name);
// Opens another window of the screen beside any open one, also of a shared
// screen (which stays the one the shared openers bring to the front). Returns
// the new screen, or nullptr when no such screen is registered.
QWidget* showNewScreen(const QString& name);
// The open shared instance, or nullptr.
QWidget* openScreen(const QString& name);
// Closes a shared screen when it is open.
void closeScreen(const QString& name);

// The MDI area child windows go into; without one, screens are top-level windows.
void setMdiArea(QMdiArea* area);
QMdiArea* mdiArea();

// Forgets every open instance (tests).
void resetOpenScreensForTesting();

}
