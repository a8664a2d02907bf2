#pragma once

namespace ui {

// Shows the hourglass while it lives; restores the pointer however the work ends.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    // Restores the pointer early; the destructor then does nothing.
    void restore();

private:
    bool active_ = true;
};

}
