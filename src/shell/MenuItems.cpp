/*
 * Reads each visible item of a popup, and a hidden side-bar item, into the engine's item records,
 * and totals the popup's panel from them. SetMenuID selects or creates an item's record, and every
 * record setter after it acts on that record, so the order of calls matters. An item whose text is
 * unchanged adds its stored sizes to the PopupScan totals; any other item is parsed and measured
 * again. storePanel turns the totals into the panel.
 */
#include "shell/MenuItems.h"

#include "platform/ui/Fonts.h"
#include "shell/MenuMarkup.h"
#include "shell/OwnerDrawnMenu.h"
#include "shell/modMenus.h"

#include <QAction>
#include <QMenu>

namespace shell::menus {
namespace {

// The style in OwnerDrawnMenu.cpp checks a property of this same name before it hands an item to
// the engine.
const char* const kOwnerDrawn = "ownerDrawn";

QSize measure(const QFont& font, const QString& text) {
    return ui::textExtent(font, text, Qt::TextSingleLine | Qt::TextShowMnemonic).size();
}

// Totals of one popup while its items are read.
struct PopupScan {
    PanelInfo panel;
    int widestShortcut = 0;
    bool icons = false, tabs = false;
    QString sideBarMarkup;
    const QAction* sideBarItem = nullptr;
    const QAction* lastItem = nullptr;
};

// A new or changed item: parse its text, measure it and store its record.
void measureItem(clsMyMenu& parent, const QString& text, bool separatorType, PopupScan& scan) {
    ItemCaption parsed = ParseItemCaption(text, parent.TotalIcons());
    const bool separator = isSeparatorCaption(parsed.caption) || separatorType;
    if (separator)
        parsed.icon = 0;
    if (separator && !parsed.caption.isEmpty()) {
        parsed.caption = parsed.caption.mid(1) + QStringLiteral("  ") + parsed.shortcut;
        parsed.shortcut.clear();
    }
    parent.setCaption((parsed.caption + QLatin1Char(' ') + parsed.shortcut).trimmed());
    // "-" leaves no title: it is drawn and measured as a plain line.
    const bool titled = separator && !parent.Caption().isEmpty();
    parent.setIcon(parsed.icon);
    // scanItem has just cleared the status, so the image mode goes in as 0, 4 or 8, with the
    // separator flag beside it.
    parent.setStatus(parent.Status() | parsed.iconMode * 4 | (separator ? status::Separator : 0));
    if (parsed.icon)
        scan.icons = true;

    const QSize caption = measure(drawing::MenuFont(titled ? 1 : 0), parsed.caption);
    scan.panel.width = qMax(scan.panel.width, caption.width());
    // A plain separator is 5 pixels high and a titled one is its title's height plus 6. A command
    // is at least 16, for example 19 for a 13-pixel line.
    int height;
    if (separator)
        height = titled ? caption.height() + 6 : 5;
    else
        height = qMax(caption.height(), 10) + 6;
    parent.setItemHeight(height);
    scan.panel.height += height;

    if (!parsed.shortcut.isEmpty()) {
        // One past the caption's length is where the joining space falls in the stored caption,
        // for example 5 for "Open". The drawing code splits the shortcut off there.
        parent.setHotKeyPos(int(parsed.caption.size()) + 1);
        const int shortcut = measure(drawing::MenuFont(0), parsed.shortcut).width();
        scan.widestShortcut = qMax(scan.widestShortcut, shortcut);
        // Both widths are kept so that an unchanged item can give back its share of the totals
        // without being measured again.
        parent.setItemWidth({caption.width(), shortcut});
    } else {
        parent.setHotKeyPos(0);
        parent.setItemWidth({caption.width(), 0});
    }
}

void scanItem(clsMyMenu& parent, QAction* action, const QMenu* popup, PopupScan& scan) {
    // A hidden item is not in the menu at all; only the side-bar item is hidden
    // on purpose, as it is never shown as an item.
    if (!action->isVisible() && !isSideBarMarkup(menuItemText(action)))
        return;
    scan.lastItem = action;
    const bool created = parent.SetMenuID(action, popup, true);
    QString text = menuItemText(action).remove(QChar(0));
    if (text.isEmpty() && !created)
        text = parent.OriginalCaption();
    if (isSideBarMarkup(text))
        scan.sideBarMarkup = text;
    // The caption is unchanged, so the stored height, widths, side-bar width, icon and tab feed
    // the totals as they stand.
    if (!created && text == parent.OriginalCaption()) {
        scan.panel.height += parent.ItemHeight();
        scan.panel.width = qMax(scan.panel.width, parent.ItemWidth().caption);
        scan.widestShortcut = qMax(scan.widestShortcut, parent.ItemWidth().shortcut);
        scan.panel.sideBar.width = parent.SideBarWidth();
        scan.icons = scan.icons || parent.Icon() != 0;
        scan.tabs = scan.tabs || text.contains(QLatin1Char('\t'));
    } else {
        // The first item changed at or after the markup marks the side bar for rebuilding.
        if (!scan.sideBarMarkup.isEmpty() && !scan.sideBarItem)
            scan.sideBarItem = action;
        parent.setOriginalCaption(text);
        parent.setStatus(0);
        scan.tabs = scan.tabs || text.contains(QLatin1Char('\t'));
        // The side-bar item gets no size and no icon, so it takes no room among the items.
        if (isSideBarMarkup(text)) {
            parent.setStatus(status::SideBarMarkup);
            parent.setItemHeight(0);
            parent.setItemWidth({});
            parent.setIcon(0);
        } else {
            measureItem(parent, text, action->isSeparator(), scan);
        }
    }
    action->setProperty(kOwnerDrawn, true);
}

// The popup's panel from the totals: the columns, the width, and the side bar
// rebuilt when an item at or after its markup changed or the height did.
void storePanel(clsMyMenu& parent, QWidget* parentWindow, const QMenu* popup, PopupScan& scan) {
    PanelInfo& panel = scan.panel;
    // A changed total height also rebuilds an existing side bar, from the last item read.
    if (!scan.sideBarItem && parent.PanelHeight() != panel.height && parent.HasSideBar())
        scan.sideBarItem = scan.lastItem;
    panel.iconColumn = scan.icons ? 23 : 5;
    panel.hotKeyEdge = panel.width + 12;
    // For example, with a widest caption of 100, a widest shortcut of 40 and icons, the shortcut
    // edge is 112 and the width is 175, less the correction when any text has a tab.
    panel.width = panel.hotKeyEdge + scan.widestShortcut + panel.iconColumn - (scan.tabs ? ShortcutWidthCorrection : 0);
    // Without a rebuild, the side-bar width taken from the records is added to the panel width.
    if (!scan.sideBarItem) {
        panel.width += panel.sideBar.width;
        parent.UpdatePanelID(panel, true);
        return;
    }
    parent.SetMenuID(scan.sideBarItem, popup, false);
    QString markup = scan.sideBarMarkup;
    BuildSideBar(parentWindow, markup, panel);
    parent.UpdatePanelID(panel, false);
}

}

QString menuItemText(const QAction* item) {
    QString text = storedCaption(item);
    if (!item->shortcut().isEmpty())
        text += QLatin1Char('\t') + item->shortcut().toString(QKeySequence::NativeText);
    return text;
}

void PreparePopupMenu(QWidget* window, QMenu* popup) {
    clsMyMenu* object = windowObject(window);
    if (!object || !popup || object->GetSetMDIchildSysMenu(popup, false))
        return;   // a child window's own system menu stays as the platform draws it
    // The set exists only within a menu loop; outside one, each call reads the popup again.
    if (PreparedPopups && PreparedPopups->contains(popup))
        return;
    clsMyMenu& parent = parentRecord(window);
    DetectWindowsVersion();
    PopupScan scan;
    for (QAction* action : popup->actions())
        scanItem(parent, action, popup, scan);
    if (scan.lastItem)
        storePanel(parent, object->ParentForm, popup, scan);
    if (PreparedPopups)
        PreparedPopups->insert(popup);
}

}
