#pragma once

namespace ui {

// Whether the person works in one of the program's windows now. The X server
// is asked at the moment of asking: Qt tells a window that it is no longer in
// use a moment later, and later still while a long work keeps the program
// from reading the server's news, and a box or a progress shown in that
// moment would take the keyboard from the window the person went to.
bool programInUse();
// Whether the person has gone to another program's window: the X server
// names a window of a client the window manager manages that is not ours. A
// window that is gone (a box just closed), the manager's own frame the
// keyboard reverts to, or none named is no window the person went to.
// Without X, Qt's word.
bool keyboardElsewhere();

}
