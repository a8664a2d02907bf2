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
// Whether the window, or a window it lies in, is one of the program's; none
// when the window is gone.
std::optional<bool> isOurs(xcb_connection_t* c, xcb_window_t window) {
    // A window manager may give the keyboard to a window inside a frame of its
    // own, or the program to a native child; a few steps up cover both.
    for (int step = 0; step < 4 && window != XCB_WINDOW_NONE; ++step) {
        for (const QWindow* w : QGuiApplication::allWindows())
            if (w->handle() && xcb_window_t(w->winId()) == window)
                return true;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree)
            return step == 0 ? std::nullopt : std::optional<bool>(false);
        const xcb_window_t parent = tree->parent == tree->root ? xcb_window_t(XCB_WINDOW_NONE) : tree->parent;
        std::free(tree);
        window = parent;
    }
    return false;
}

struct XAnswer {
    bool onX = false;    // the X server was asked
    std::optional<bool> ours;   // none: no window named, or one that is gone
};

XAnswer askX() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return {};
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!focus)
        return {};
    const xcb_window_t window = focus->focus;
    std::free(focus);
    // None, or PointerRoot (no window manager: the keyboard follows the
    // pointer): the server names no window.
    if (window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT)
        return {true, std::nullopt};
    return {true, isOurs(c, window)};
}

// The X server's answer, or none where the program does not run on X or the
// server names no window that is there; Qt's word then stands.
std::optional<bool> keyboardOnOurs() { return askX().ours; }
#endif

}

bool programInUse() {
#ifdef TOMEVALE_XCB
    if (const std::optional<bool> ours = keyboardOnOurs())
        return *ours;
#endif
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool keyboardElsewhere() {
#ifdef TOMEVALE_XCB
    const XAnswer x = askX();
    if (x.onX)
        return x.ours.has_value() && !*x.ours;
#endif
    return QGuiApplication::applicationState() != Qt::ApplicationActive;
}

}
