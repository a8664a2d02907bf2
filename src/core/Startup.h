#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace core {

// The start routine: opens the main database, upgrades the company list and
// shows the splash screen, whose timer then opens the main window. False when
// the program must end at once (it has said why: a restore under way on
// another desk, a lock file the folder cannot hold, or a library left by an
// earlier version that could not be brought into the data folder).
bool Main();
void UpdateDatabaseSchema();
void UpgradePathTable();

// The splash screen asks this to make the main window (set by the shell).
void setMainWindowFactory(std::function<QWidget*()> factory);
QWidget* createMainWindow();

}
