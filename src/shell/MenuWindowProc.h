#pragma once

#include "shell/MenuItems.h"

namespace shell::menus {

// The engine's hook in front of an installed window: the window's menu events
// arrive here as the old messages. Returns true when the engine answered the
// message itself; otherwise it goes on to the window as usual.
bool MenuWindowProc(qint64 window, int message, qint64 first = 0, qint64 second = 0, ItemRequest* request = nullptr);

// Puts the hook in front of the window named by CurrentMenuWindow, once.
void SetSubclass(bool& install);

}
