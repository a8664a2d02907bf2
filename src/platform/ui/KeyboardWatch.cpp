#include "platform/ui/KeyboardWatch.h"

#include <QGuiApplication>
#include <QWindow>

#include <optional>

#ifdef TOMEVALE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace ui {
namespace {

#ifdef TOMEVALE_XCB
bool isOurWindow(xcb_window_t window) {
    for (const QWindow* w : QGuiApplication::allWindows())
        if (w->handle() && xcb_window_t(w->winId()) == window)
            return true;
    return false;
}

// The window the given one lies in, or none at the top (or when it is gone).
xcb_window_t parentOf(xcb_connection_t* c, xcb_window_t window) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (!tree)
        return XCB_WINDOW_NONE;
    const xcb_window_t parent = tree->parent == tree->root ? xcb_window_t(XCB_WINDOW_NONE) : tree->parent;
    std::free(tree);
    return parent;
}

// Where the X server says the keyboard is, or nothing where the program does
// not run on X.
struct KeyboardFocus {
    xcb_connection_t* connection;
    xcb_window_t window;
    // None, or PointerRoot (no window manager: the keyboard follows the pointer).
    bool namesNoWindow() const { return window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT; }
};

std::optional<KeyboardFocus> keyboardFocus() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return std::nullopt;
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!focus)
        return std::nullopt;
    const KeyboardFocus answer{c, focus->focus};
    std::free(focus);
    return answer;
}

// The X server's answer, or none where the program does not run on X.
std::optional<bool> keyboardOnOurs() {
    const std::optional<KeyboardFocus> focus = keyboardFocus();
    // Where the server names no window, Qt's word stands.
    if (!focus || focus->namesNoWindow())
        return std::nullopt;
    // A window manager may give the keyboard to a window inside a frame of its
    // own, or the program to a native child; a few steps up cover both.
    xcb_window_t window = focus->window;
    for (int step = 0; step < 4 && window != XCB_WINDOW_NONE; ++step) {
        if (isOurWindow(window))
            return true;
        window = parentOf(focus->connection, window);
    }
    return false;
}

// Whether the X server names a window in another program's window: a window
// the window manager manages as a client (it carries WM_STATE) and not ours.
// The manager's own frames (the keyboard reverts to one when the box in it is
// destroyed), the root, a window that is gone, or none are no such window.
std::optional<bool> inAnotherProgram() {
    const std::optional<KeyboardFocus> focus = keyboardFocus();
    if (!focus)
        return std::nullopt;
    if (focus->namesNoWindow())
        return false;
    xcb_connection_t* c = focus->connection;
    static const char name[] = "WM_STATE";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return std::nullopt;
    const xcb_atom_t wmState = atom->atom;
    std::free(atom);
    xcb_window_t window = focus->window;
    for (int step = 0; step < 8 && window != XCB_WINDOW_NONE; ++step) {
        if (isOurWindow(window))
            return false;
        xcb_get_property_reply_t* property =
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, wmState, XCB_ATOM_ANY, 0, 0), nullptr);
        if (!property)
            return false;
        const bool client = property->type != XCB_ATOM_NONE;
        std::free(property);
        if (client)
            return true;
        window = parentOf(c, window);
    }
    return false;
}
#endif

}

bool keyboardElsewhere() {
#ifdef TOMEVALE_XCB
    if (const std::optional<bool> elsewhere = inAnotherProgram())
        return *elsewhere;
#endif
    return QGuiApplication::applicationState() != Qt::ApplicationActive;
}

bool programInUse() {
#ifdef TOMEVALE_XCB
    if (const std::optional<bool> ours = keyboardOnOurs())
        return *ours;
#endif
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

}
