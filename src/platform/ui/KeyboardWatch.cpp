#include "platform/ui/KeyboardWatch.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define TOMEVALE_XCB_EVENTS 1
#endif

namespace ui {
namespace {

// Where the X server puts the keyboard: on one of the program's windows or not.
class KeyboardWatch : public QAbstractNativeEventFilter {
public:
    bool known = false;
    bool ours = false;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
#ifdef TOMEVALE_XCB_EVENTS
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int kind = event->response_type & 0x7f;
        if (kind != XCB_FOCUS_IN && kind != XCB_FOCUS_OUT)
            return false;
        const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        // As Qt reads them: the pointer's passing says nothing of the keyboard,
        // and a window of the program's own taking it keeps it in the program.
        if (focus->detail == XCB_NOTIFY_DETAIL_POINTER ||
            (kind == XCB_FOCUS_OUT && focus->detail == XCB_NOTIFY_DETAIL_INFERIOR))
            return false;
        known = true;
        ours = kind == XCB_FOCUS_IN;
#else
        Q_UNUSED(type);
        Q_UNUSED(message);
#endif
        return false;
    }
};

KeyboardWatch*& watch() {
    static KeyboardWatch* w = nullptr;
    return w;
}

}

void watchTheKeyboard() {
    if (watch() || !QCoreApplication::instance())
        return;
    watch() = new KeyboardWatch;
    QCoreApplication::instance()->installNativeEventFilter(watch());
}

bool programInUse() {
    if (watch() && watch()->known)
        return watch()->ours;
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

}
