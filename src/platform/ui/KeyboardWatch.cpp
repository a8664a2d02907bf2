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
// Whether the window, or a window it lies in, is one of the program's.
bool isOurs(xcb_connection_t* c, xcb_window_t window) {
    // A window manager may give the keyboard to a window inside a frame of its
    // own, or the program to a native child; a few steps up cover both.
    for (int step = 0; step < 4 && window != XCB_WINDOW_NONE; ++step) {
        for (const QWindow* w : QGuiApplication::allWindows())
            if (w->handle() && xcb_window_t(w->winId()) == window)
                return true;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree)
            return false;
        const xcb_window_t parent = tree->parent == tree->root ? xcb_window_t(XCB_WINDOW_NONE) : tree->parent;
        std::free(tree);
        window = parent;
    }
    return false;
}

// The X server's answer, or none where the program does not run on X.
std::optional<bool> keyboardOnOurs() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return std::nullopt;
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!focus)
        return std::nullopt;
    const xcb_window_t window = focus->focus;
    std::free(focus);
    // None, or PointerRoot (no window manager: the keyboard follows the
    // pointer): the server names no window, and Qt's word stands.
    if (window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT)
        return std::nullopt;
    return isOurs(c, window);
}

bool isOurWindow(xcb_window_t window) {
    for (const QWindow* w : QGuiApplication::allWindows())
        if (w->handle() && xcb_window_t(w->winId()) == window)
            return true;
    return false;
}

// Whether the X server names a window in another program's window: a window
// the window manager manages as a client (it carries WM_STATE) and not ours.
// The manager's own frames (the keyboard reverts to one when the box in it is
// destroyed), the root, a window that is gone, or none are no such window.
std::optional<bool> inAnotherProgram() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return std::nullopt;
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!focus)
        return std::nullopt;
    xcb_window_t window = focus->focus;
    std::free(focus);
    if (window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT)
        return false;
    static const char name[] = "WM_STATE";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return std::nullopt;
    const xcb_atom_t wmState = atom->atom;
    std::free(atom);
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
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree)
            return false;
        window = tree->parent == tree->root ? xcb_window_t(XCB_WINDOW_NONE) : tree->parent;
        std::free(tree);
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
