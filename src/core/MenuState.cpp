/*
 * Keeps one callback in a function-local static: registering again replaces it, and SetMenusOpen
 * calls it only when one is set.
 */
#include "core/MenuState.h"

#include <utility>

namespace core {

namespace {
std::function<void()>& menusOpenHandler() {
    static std::function<void()> handler;
    return handler;
}
}

void setMenusOpenHandler(std::function<void()> handler) { menusOpenHandler() = std::move(handler); }

void SetMenusOpen() {
    if (const auto& handler = menusOpenHandler())
        handler();
}

}
