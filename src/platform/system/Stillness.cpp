#include "platform/system/Stillness.h"

#include "platform/system/InputThrough.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace sys {
namespace {

// The waits under way, innermost last, each with what Esc does (none: nothing).
std::vector<std::function<void()>>& frames() {
    static std::vector<std::function<void()>> stack;
    return stack;
}

// The wait's own windows: those its code names (a wait's window with its
// Cancel), and a modal box shown while it waits (an error of the wait's own).
std::vector<QPointer<QObject>>& ownWindows() {
    static std::vector<QPointer<QObject>> windows;
    return windows;
}
std::vector<QPointer<QObject>>& boxesShownInWait() {
    static std::vector<QPointer<QObject>> windows;
    return windows;
}

// What the waits do with the person's input. A wait that shows no window
// (most of another desk's commits, a short pause) leaves it queued in the
// window system, where it keeps its order and goes where it was aimed once the
// handler has returned. Once a window comes up (the wait's own, a box, a
// progress, a screen; the other desk's wait shows its own after a second),
// what was kept is refused, and so is all input from then on until the wait
// ends, as a modal window refuses input for the windows behind it.
struct InputRule {
    // The outermost wait under way refuses input.
    bool refusing = false;
    // A window is coming up during a wait: what was queued before it is kept
    // for the control it was aimed at, not refused.
    bool keeping = false;
    // Kept input is being handed to its controls.
    bool handing = false;
    // How often the person left a wait.
    quint64 leaves = 0;
    // A silent wait may have left input queued in the window system, which
    // goes where it was aimed once the handler has returned.
    bool kept = false;
    // Kept input is being refused outside a wait, as a window comes up.
    bool refusingKept = false;
    // Windows that came up so far.
    quint64 windowsUp = 0;
};
InputRule& rule() {
    static InputRule r;
    return r;
}

// Input that came before a wait's window, in order, each with the window it
// was aimed at. It goes there once the handler that waited has returned,
// unless the person left the wait or another window came up meanwhile: the
// window hands a key to its control with the keyboard then, as it does a key
// typed then (a Return or a Tab among the keys moves on as typed), and a
// click to the control under it.
struct KeptEvent {
    QPointer<QObject> target;
    std::unique_ptr<QEvent> event;
};
std::deque<KeptEvent>& keptEvents() {
    static std::deque<KeptEvent> events;
    return events;
}

// Keys, clicks, drags of the mouse and wheel turns; a drop's data, a touch's
// or a tablet's do not outlast their moment.
void keep(QObject* watched, const QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: case QEvent::MouseMove: case QEvent::Wheel:
        keptEvents().push_back({watched, std::unique_ptr<QEvent>(event->clone())});
        break;
    default:
        break;
    }
}

std::function<QObject*(QObject*)>& widgetWindow() {
    static std::function<QObject*(QObject*)> resolve;
    return resolve;
}

// The window system's window that `object` belongs to (a control's
// top-level window; a timer's owner's), if any.
QObject* windowOf(QObject* object) {
    for (QObject* o = object; o; o = o->parent()) {
        if (o->isWindowType())
            return o;
        if (o->isWidgetType())
            return widgetWindow() ? widgetWindow()(o) : nullptr;
    }
    return nullptr;
}

bool holds(const std::vector<QPointer<QObject>>& windows, QObject* object) {
    QObject* window = windowOf(object);
    return window && std::any_of(windows.begin(), windows.end(), [window](const QPointer<QObject>& w) { return w == window; });
}
bool isNamedOwn(QObject* object) { return holds(ownWindows(), object); }
bool anyOwnWindow() {
    return std::any_of(ownWindows().begin(), ownWindows().end(), [](const QPointer<QObject>& w) { return !w.isNull(); });
}
bool isOwn(QObject* object) { return isNamedOwn(object) || holds(boxesShownInWait(), object); }

// A window the person sees come up: a top-level window or a screen in the
// workspace, not a popup list or a tip that belongs to the control under it.
bool comesUp(QObject* object) {
    if (object->isWindowType()) {
        const auto* window = static_cast<QWindow*>(object);
        const Qt::WindowType type = window->type();
        return window->isTopLevel() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop &&
               type != Qt::ForeignWindow;
    }
    return object->inherits("QMdiSubWindow");
}

// Input a turn left queued is taken only once the window system's source is
// woken: nothing new may come from the server meanwhile.
void wakeWindowSystem() {
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

// Takes what the window system holds while the program refuses input.
// Timers keep to the wait's turns: the wait's own window closes in one once
// the wait is over.
void refuseQueuedInput() {
    if (!QCoreApplication::instance())
        return;
    wakeWindowSystem();
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
}

bool isPersonsInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: case QEvent::Wheel: case QEvent::ContextMenu: case QEvent::InputMethod:
    case QEvent::TouchBegin: case QEvent::TouchUpdate: case QEvent::TouchEnd: case QEvent::TouchCancel:
    case QEvent::TabletPress: case QEvent::TabletMove: case QEvent::TabletRelease:
    case QEvent::DragEnter: case QEvent::DragMove: case QEvent::Drop: case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

struct Deferred {
    QPointer<QObject> context;
    bool hasContext = false;
    std::function<void()> step;
};

// Watches every event of the program's thread while a handler waits.
class Stillness : public QObject {
public:
    Stillness() : QObject(QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        // The main loop going idle is the first moment no handler is on the
        // stack: what waited for the wait to end goes on from there.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &Stillness::flush);
    }

    void defer(QObject* context, std::function<void()> step) {
        deferred_.push_back({context, context != nullptr, std::move(step)});
    }

    void flush() {
        if (!frames().empty() || QThread::currentThread()->loopLevel() > 1)
            return;
        // The input a wait kept now goes where it was aimed.
        rule().kept = false;
        handKeptInput();
        for (const QPointer<QObject>& object : std::exchange(deletes_, {}))
            if (object)
                object->deleteLater();
        for (Deferred& d : std::exchange(deferred_, {}))
            if (!d.hasContext || d.context)
                later(d.context, std::move(d.step));
    }

    // A button pressed before a window came up and let go while it showed
    // (the release refused) is not pressed afterwards: a control would stay
    // held down.
    static void dropPressesNeverReleased() {
        auto& kept = keptEvents();
        Qt::MouseButtons released;
        for (auto it = kept.rbegin(); it != kept.rend();) {
            const QEvent::Type type = it->event->type();
            if (type == QEvent::MouseButtonRelease) {
                released |= static_cast<QMouseEvent*>(it->event.get())->button();
            } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
                const Qt::MouseButton button = static_cast<QMouseEvent*>(it->event.get())->button();
                if (!(released & button)) {
                    it = decltype(it)(kept.erase(std::next(it).base()));
                    continue;
                }
                released &= ~Qt::MouseButtons(button);
            }
            ++it;
        }
    }

    // Hands what a wait kept to the controls it was aimed at, in order, once
    // no handler waits; a control gone takes nothing. What a handler run by
    // it keeps in turn comes after what is left.
    void handKeptInput() {
        InputRule& r = rule();
        if (r.handing)
            return;
        r.handing = true;
        dropPressesNeverReleased();
        while (!keptEvents().empty() && frames().empty()) {
            KeptEvent kept = std::move(keptEvents().front());
            keptEvents().pop_front();
            if (kept.target)
                QCoreApplication::sendEvent(kept.target, kept.event.get());
        }
        r.handing = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show && comesUp(watched)) {
            ++rule().windowsUp;
            if (!frames().empty()) {
                const bool wasKeeping = !rule().refusing;
                rule().refusing = true;
                if (watched->isWindowType() && static_cast<QWindow*>(watched)->modality() != Qt::NonModal)
                    boxesShownInWait().emplace_back(watched);
                // Before the window blocks the others, what came before it is
                // taken from the window system and kept for its controls; an
                // Esc among it still leaves the wait.
                if (wasKeeping) {
                    rule().keeping = true;
                    refuseQueuedInput();
                    rule().keeping = false;
                }
            } else {
                refuseKeptInput();
            }
            return false;
        }
        const bool waiting = !frames().empty();
        const bool personsInput =
            isPersonsInput(type) || (type == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons());
        if (!waiting && !rule().refusingKept) {
            // What a wait kept comes before anything newer.
            if (personsInput && event->spontaneous() && !keptEvents().empty() &&
                QThread::currentThread()->loopLevel() <= 1) {
                const quint64 leaves = rule().leaves;
                handKeptInput();
                // A wait it ran was left: what came after is refused with it.
                return rule().leaves != leaves;
            }
            return false;
        }
        if (personsInput) {
            if (!event->spontaneous())
                return false;
            // Esc leaves the wait as its Cancel does, wherever it is pressed
            // but in a box the wait itself opened.
            if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
                (isNamedOwn(watched) || !isOwn(watched)) && leaveInnermost())
                return true;
            if (isOwn(watched))
                return false;
            if (waiting && rule().keeping)
                keep(watched, event);
            return true;
        }
        if (!waiting && type != QEvent::ShortcutOverride && type != QEvent::Close)
            return false;
        switch (type) {
        case QEvent::ShortcutOverride:
            // Claimed, so that no shortcut of a window behind the wait acts;
            // the key itself is then refused.
            if (isOwn(watched))
                return false;
            event->accept();
            return true;
        case QEvent::Close:
            // The window manager's close of a window behind the wait.
            return event->spontaneous() && !isOwn(watched);
        case QEvent::FocusIn: case QEvent::FocusOut: case QEvent::FocusAboutToChange:
            // A wait's window taking the keyboard must not run a screen's
            // leave-the-box handler in the middle of the handler that waits.
            return watched->isWidgetType() && !isOwn(watched);
        case QEvent::Timer:
            // Not lost: a timer not stopped comes again after its interval.
            return !isOwn(watched) && !drivesAnimations(watched) && !isWindowSystems(watched);
        case QEvent::DeferredDelete:
            if (isOwn(watched))
                return false;
            deletes_.emplace_back(watched);
            return true;
        default:
            return false;
        }
    }

private:
    static bool drivesAnimations(QObject* object) {
        return object->inherits("QUnifiedTimer") || object->inherits("QAnimationDriver");
    }
    // A timer of no object of the program's (it has none without a parent):
    // the window system's own, such as the one that tells the program it is
    // no longer in use once the person has gone to another program's window.
    static bool isWindowSystems(QObject* object) { return !object->parent() && object->inherits("QTimer"); }
    static bool leaveInnermost() {
        for (auto it = frames().rbegin(); it != frames().rend(); ++it)
            if (*it) {
                (*it)();
                waitLeft();
                return true;
            }
        return false;
    }

    std::vector<QPointer<QObject>> deletes_;
    std::vector<Deferred> deferred_;
};

Stillness* stillness() {
    static QPointer<Stillness> watcher;
    if (!watcher && QCoreApplication::instance())
        watcher = new Stillness;
    return watcher;
}

}

StillWait::StillWait(std::function<void()> leave) {
    if (frames().empty()) {
        // Installed again, it sees every event before the program's other
        // filters, which may act on a key.
        if (Stillness* s = stillness())
            QCoreApplication::instance()->installEventFilter(s);
        rule().refusing = anyOwnWindow();
    }
    frames().push_back(std::move(leave));
}

StillWait::~StillWait() {
    // What the person did while the window showed and the last turn did not
    // take is refused too, not handed on once the handler returns.
    if (frames().size() == 1 && rule().refusing)
        refuseQueuedInput();
    frames().pop_back();
    if (!frames().empty())
        return;
    boxesShownInWait().clear();
    if (rule().refusing)
        rule().kept = false;
    rule().refusing = false;
    // Once the handler that waited has returned to the event loop.
    if (Stillness* s = stillness())
        QMetaObject::invokeMethod(s, &Stillness::flush, Qt::QueuedConnection);
}

bool stillWaiting() { return !frames().empty(); }

void stillTurn() {
    if (!QCoreApplication::instance())
        return;
    const StillWait still;
    // What is pending, not what comes meanwhile: the filter keeps it still.
    // However many short waits a handler makes, what it keeps is refused only
    // once a window comes up: the other desk's wait shows its own after a
    // second of one wait, and a long work its progress.
    InputRule& r = rule();
    if (!r.refusing)
        r.kept = true;
    QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeSocketNotifiers;
    if (!r.refusing)
        flags |= QEventLoop::ExcludeUserInputEvents;
    else if (r.kept)
        wakeWindowSystem();
    QCoreApplication::processEvents(flags, 20);
}

void stillPause(int milliseconds, const std::function<bool()>& over) {
    const StillWait still;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        stillTurn();
        if (over && over())
            return;
        const qint64 left = milliseconds - waited.elapsed();
        if (left <= 0)
            return;
        QThread::msleep(ulong(std::min<qint64>(left, 10)));
    }
}

quint64 windowsCameUp() { return rule().windowsUp; }

bool keptInputWaiting() { return !keptEvents().empty(); }

void waitLeft() {
    InputRule& r = rule();
    ++r.leaves;
    // What comes after the Esc that left is refused too.
    r.keeping = false;
    keptEvents().clear();
}

void refuseKeptInput() {
    InputRule& r = rule();
    if (!frames().empty() || r.refusingKept)
        return;
    keptEvents().clear();
    if (!r.kept)
        return;
    r.kept = false;
    // No wait: what else is due runs as it would in the box's own loop.
    r.refusingKept = true;
    refuseQueuedInput();
    r.refusingKept = false;
}

void whenStillOver(QObject* context, std::function<void()> step) {
    if (!stillWaiting()) {
        step();
        return;
    }
    if (Stillness* s = stillness())
        s->defer(context, std::move(step));
}

void later(QObject* context, std::function<void()> step) {
    QObject* target = context ? context : static_cast<QObject*>(stillness());
    if (!target)
        return;
    const bool hasContext = context != nullptr;
    QMetaObject::invokeMethod(
        target,
        [guard = QPointer<QObject>(context), hasContext, step = std::move(step)]() mutable {
            if (hasContext && !guard)
                return;
            whenStillOver(guard, std::move(step));
        },
        Qt::QueuedConnection);
}

void setWidgetWindowResolver(std::function<QObject*(QObject*)> resolve) { widgetWindow() = std::move(resolve); }

InputThrough::InputThrough(QObject* window) : window_(window) {
    ownWindows().emplace_back(window);
    if (!frames().empty())
        rule().refusing = true;
}

InputThrough::~InputThrough() {
    auto& windows = ownWindows();
    for (auto it = windows.begin(); it != windows.end();)
        it = !*it || *it == window_ ? windows.erase(it) : it + 1;
}

}
