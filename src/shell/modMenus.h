#pragma once

#include "shell/clsMyMenu.h"

#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class QMenu;
class QWidget;

// The owner-drawn menu engine: menus of an installed window are drawn by the
// program itself, with icons, titled separators, a shortcut column and a side
// bar, as the markup in the item captions asks.
namespace shell::menus {

// One object per installed window; a window's object goes with the window.
inline std::optional<std::map<const QWidget*, std::unique_ptr<clsMyMenu>>> MenuWindows;
// The popups prepared in the current menu loop; none outside a loop.
inline std::optional<QSet<const QMenu*>> PreparedPopups;
inline int ShortcutWidthCorrection = 0;

// The object of a window, or nullptr.
clsMyMenu* windowObject(const QWidget* window);
// The object that holds the menu data of the window: its own, or its frame's
// for a child window; error 5 when either is not installed.
clsMyMenu& parentRecord(const QWidget* window);

// Gives the window owner-drawn menus; a second call for the same window changes nothing.
void InstallOwnerDrawnMenus(QWidget* window, const ImageList* images);
// Has the engine follow the window's activation as a child window, once.
void SetSubclass(QWidget* window);
// An installed child window was activated: its menus use its frame's data
// from now on, and its own system menu is left alone.
void MdiChildActivated(QWidget* child);

// Builds the side bar of a popup into the panel (its width so far and its
// height are known); `markup` receives the bar's caption. A picture bar's
// control is looked up on `parentWindow`, or on its active child window.
void BuildSideBar(QWidget* parentWindow, QString& markup, PanelInfo& panel);

// Adjusts for the operating system's version text ("platform.major.minor");
// this platform's own version matches none of them.
int DetectWindowsVersion(const QString& version = {});

// Leaves the engine as at start-up (tests).
void resetMenusForTesting();

}
