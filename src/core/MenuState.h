#pragma once

#include <functional>

namespace core {

// The main window lives in a later folder; it registers how its menus switch
// to the open state so that the login can ask for it.
void setMenusOpenHandler(std::function<void()> handler);
// Switches the main window's menus to the open state (does nothing when no
// main window registered a handler).
void SetMenusOpen();

}
