#pragma once

class QWidget;

namespace ui {

// Lets every wait for another desk's save (db::setOtherDeskWaiting) show a
// small window once it has lasted a second: that another desk is saving, how
// long this desk has waited and for how long it will, and a Cancel that
// leaves the wait. Its keys and clicks reach it while the program waits; what
// the person types elsewhere is kept for afterwards. It closes once the
// program no longer waits.
void showOtherDeskWaits();

// The window while it is up (tests).
QWidget* otherDeskWaitWindow();

}
