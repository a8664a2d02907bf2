#pragma once

class QWidget;

namespace ui {

// Lets every wait for another desk's save (db::setOtherDeskWaiting) show a
// small window once it has lasted a second: that another desk is saving, how
// long this desk has waited and for how long it will, and a Cancel that
// leaves the wait (as do Esc, its close and Alt+F4; Return does not). It takes
// the keyboard when the person works in the program; the windows behind it
// refuse keys and clicks meanwhile. It closes once the program no longer waits.
void showOtherDeskWaits();

// The window while it is up (tests).
QWidget* otherDeskWaitWindow();

}
