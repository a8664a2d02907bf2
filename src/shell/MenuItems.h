#pragma once

#include "shell/MenuDrawing.h"

#include <QSize>

#include <optional>

class QAction;
class QMenu;
class QPainter;
class QWidget;

namespace shell {
class clsMyMenu;
struct PanelInfo;
}

namespace shell::menus {

// Reads, parses and measures every item of a popup of the installed window
// and stores its records, once per menu loop.
void PreparePopupMenu(QWidget* window, QMenu* popup);

// Where a popup's columns begin: past the side bar and its 3-pixel gap, past
// the icon column and its 5-pixel gap.
struct MenuColumns {
    int BarOffset = 0;
    int IconOffset = 0;
    int TextOffset = 0;
};
MenuColumns columnsOf(const PanelInfo& panel);

// How an item is to look.
struct ItemLook {
    bool selected = false;
    bool disabled = false;
    bool checked = false;
};

// The size an item of a prepared popup takes, or nothing when the engine has
// no record of it.
std::optional<QSize> MeasureItem(clsMyMenu& parent, const QAction* item, const QMenu* menu);
// Paints an item into `rect` (in the coordinates of the popup's item area);
// false when the engine has no record of it.
bool DrawItem(QPainter& p, clsMyMenu& parent, const QAction* item, const QMenu* menu, const drawing::Rect& rect,
              const ItemLook& look);
// Paints the popup's side bar, when it has one, at the left of its item area.
void DrawSideBar(QPainter& p, const PanelInfo& panel);

// The text of an item as the menu holds it: its caption with markup and,
// after a tab, its shortcut key.
QString menuItemText(const QAction* item);

}
