#pragma once

class QMdiSubWindow;
class QWidget;

namespace ui {

// The child window that holds `w`; null when it is in none.
QMdiSubWindow* subWindowOf(QWidget* w);
// The first control of `screen`'s tab order that can take the keyboard; null when none can.
QWidget* firstControl(QWidget* screen);

// Makes `sub` the active child window with the keyboard on its last control,
// or on its first one when that is gone or disabled.
void giveScreenTheKeyboard(QMdiSubWindow* sub);
// Moves the keyboard on from `focus` as Tab (Shift+Tab when not `forward`)
// does; a date picker is left, not stepped through.
void tabOn(QWidget* focus, bool forward = true);

// Keeps the keyboard within the child window in use: Tab past a screen's last
// control wraps to its first (Shift+Tab the other way), and a focused control
// that gets disabled hands the focus to the next control of the same screen,
// never to another child window. Installed once, for the whole application.
void keepFocusInScreens();

}
