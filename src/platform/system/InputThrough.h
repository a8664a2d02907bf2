#pragma once

#include <QPointer>

class QObject;

namespace sys {

// While it lives, the person's keys and clicks on `window` (the window
// system's window of a wait's own window: its Cancel) reach it during the
// pauses of sys::delay; what goes to other windows is still kept for
// afterwards.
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
