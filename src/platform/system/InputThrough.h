#pragma once

#include <QPointer>

class QObject;

namespace sys {

// While it lives, `window` (the window system's window of a wait's own
// window: its Cancel) is the wait's own: its keys, clicks, close and timers
// work while a handler waits (sys::StillWait); what goes to other windows is
// refused.
class InputThrough {
public:
    explicit InputThrough(QObject* window);
    ~InputThrough();
    InputThrough(const InputThrough&) = delete;
    InputThrough& operator=(const InputThrough&) = delete;

private:
    QPointer<QObject> window_;
};

}
