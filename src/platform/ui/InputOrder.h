#pragma once

#include <functional>

class QObject;

namespace ui {

// Leaves `step` until the input being handled is done: a Tab sent by Enter,
// selecting a box's text as it gets the focus, a focus move back after a
// notice. It runs on the next turn of the event loop, or, when more input is
// already waiting (a scanner, a quick typist, a click and keys that arrive
// together), just before the next key or click is handled, so every key lands
// where it would land at an unhurried pace and nothing selected late is typed
// over; a key waiting behind a step that moves the focus goes to the control
// that has the focus after it. Nothing runs once `context` is gone.
void afterInput(QObject* context, std::function<void()> step);

}
