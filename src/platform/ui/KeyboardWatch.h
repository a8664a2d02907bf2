#pragma once

namespace ui {

// Whether the person works in one of the program's windows now. The window
// system says so at once; Qt tells a window that it is no longer in use a
// moment later, and a box shown in that moment would take the keyboard from
// the window the person went to.
bool programInUse();

// Listens to the window system from now on (the application object does).
void watchTheKeyboard();

}
