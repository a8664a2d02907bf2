#pragma once

#include <functional>

class QWidget;

namespace core {

enum class FrameStyle {
    CloseBoxOnly,   // a title bar with a close box; no minimise or maximise button
    NoTitleBar,     // no title bar: the user can neither move nor close the window
};

// Gives the child window that holds `screen` its frame; call once the screen
// sits in its window (its first show). A top-level screen gets the same flags.
void setScreenFrame(QWidget* screen, FrameStyle style);

// The screen's first show gives its window the frame and its place (twips),
// then runs `then` (what else the screen does once it sits in its window);
// later shows leave it where the user moved it.
void frameWhenFirstShown(QWidget* screen, FrameStyle style, double topTwips, double leftTwips,
                         std::function<void()> then = {});

// Closes the screen's child window (or the screen itself when it has none).
void unloadScreen(QWidget* screen);

}
