#pragma once

#include "shell/MenuDrawing.h"

#include <QtGlobal>

class QAction;

namespace shell::menus {

// Messages the engine acts on, by their old numbers.
enum Message : int {
    WM_DRAWITEM = 43,
    WM_MEASUREITEM = 44,
    WM_INITMENUPOPUP = 279,
    WM_ENTERIDLE = 289,
    WM_ENTERMENULOOP = 529,
    WM_EXITMENULOOP = 530,
    WM_MDIACTIVATE = 546,
};

// Item state bits of a draw request.
namespace itemState {
inline constexpr int Selected = 1, Greyed = 2, Disabled = 4, Checked = 8;
}

// A measure or draw request for one item. Coordinates are those of the
// popup's item area; `dc` is where the item is drawn.
struct ItemRequest {
    int controlType = 1;   // 1: a menu
    qint64 itemId = 0;
    int state = 0;
    qint64 menu = 0;
    gdi::DeviceContext* dc = nullptr;
    gdi::Rect item;        // right and bottom lie just outside the item
    int width = 0;         // measure answers
    int height = 0;
};

// Reads, parses and measures every item of the popup and stores its records.
void PreparePopupMenu(qint64 popup);
// Answers a measure or draw request or resets the painting state; true when answered.
bool MeasureOrDrawItem(int message, ItemRequest* request = nullptr);

// The text of an item as the menu holds it: its caption with markup and,
// after a tab, its shortcut key.
QString menuItemText(const QAction* item);
// The identifier of an item (its own "menuItemId" property when it has one).
qint64 menuItemId(const QAction* item);

}
