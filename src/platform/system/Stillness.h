#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class QObject;

namespace sys {

// How long another desk's wait goes on without a word before it shows its
// window, which ends keeping the person's input.
constexpr int SilentWaitMs = 1000;

// A handler that must wait (for another desk's lock, a fixed pause, long work,
// a restore or a start) keeps the program still while it waits: the windows
// repaint and the wait's own window (sys::InputThrough) works, and nothing
// else runs. What the person does meanwhile is kept while the wait shows
// nothing: it stays queued in the window system, in order, and goes where it
// was aimed once the handler has returned. Once a window comes up (the wait's
// own, a box, a progress, a screen), what was kept is taken from the window
// system and kept for the controls it was aimed at, which get it in order
// once the wait has ended by itself and the handler has returned; it is
// refused when the person leaves the wait, or when another window comes up
// before it is handed on. Keys, clicks, wheel turns and window closes that
// come while the window is up and are aimed at any window but the wait's own
// are refused until the wait ends, as a modal window refuses them: never
// handed on later, where they could land on a window that came up meanwhile. Timers
// and deferred deletes of the program's windows wait until the outermost
// waiting handler has returned to the event loop; queued calls of the
// program's own go through sys::whenStillOver.
class StillWait {
public:
    // `leave`: what Esc does during the wait (its Cancel); none refuses Esc
    // like any other key.
    explicit StillWait(std::function<void()> leave = {});
    ~StillWait();
    StillWait(const StillWait&) = delete;
    StillWait& operator=(const StillWait&) = delete;
};

// Whether a handler waits now.
bool stillWaiting();

// One turn of a wait: what is due is painted, the wait's own window takes
// its input. Returns at once.
void stillTurn();

// Turns for `milliseconds` of real time, or until `over` says so.
void stillPause(int milliseconds, const std::function<bool()>& over = {});

// A window comes up that the person could not see coming (a box, a screen):
// input a finished wait kept for afterwards was aimed at the windows as they
// were, and is refused. Windows shown call it themselves; a box a test
// answers without showing it calls it too.
void refuseKeptInput();

// Whether input a wait kept before its window came up waits to be handed to
// its windows.
bool keptInputWaiting();

// The person left the wait under way (its Cancel, Esc, its window's close):
// what they did before its window came up is refused with the rest.
void waitLeft();

// How many windows have come up (top-level windows but popups and tips, and
// screens in the workspace): a step put off for a while that would bring a
// window to the front looks whether another came up meanwhile, and leaves it
// in front.
quint64 windowsCameUp();

// Runs `step` now, or, while a handler waits, once the outermost waiting
// handler has returned to the event loop; nothing runs once `context` is gone.
// For the program's queued calls (an answer from another thread, a step left
// for the next turn of the loop).
void whenStillOver(QObject* context, std::function<void()> step);

// Queues `step` for the next turn of the event loop, as a queued call, and
// keeps it out of any wait: it runs once no handler waits.
void later(QObject* context, std::function<void()> step);

// How a control finds its window, for the widgets' layer to tell (a control
// of the wait's own window takes input).
void setWidgetWindowResolver(std::function<QObject*(QObject*)> resolve);

}
