#include "shell/MenuItems.h"

#include "platform/system/AppError.h"
#include "platform/ui/Fonts.h"
#include "shell/MenuHandles.h"
#include "shell/MenuMarkup.h"
#include "shell/OwnerDrawnMenu.h"
#include "shell/modMenus.h"

#include <QAction>
#include <QMenu>

namespace shell::menus {
namespace {

const char* const kOwnerDrawn = "ownerDrawn";

struct Measured {
    int width = 0, height = 0;
};

Measured measure(const QFont& font, const QString& text) {
    const QRect r = ui::textExtent(font, text, Qt::TextSingleLine | Qt::TextShowMnemonic);
    return {r.width(), r.height()};
}

clsMyMenu& recordOf(const QString& key) {
    clsMyMenu* object = windowObject(key);
    if (!object)
        throw AppError(5, QStringLiteral("Invalid procedure call or argument"));
    return *object;
}

// Totals of one popup while its items are read.
struct PopupScan {
    PanelInfo a{};
    bool icons = false, tabs = false;
    QString sideBarMarkup;
    qint64 sideBarItem = 0, lastId = 0;
    bool anyItem = false;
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
    parent.setStatus(parent.Status() | parsed.iconMode * 4 | (separator ? status::Separator : 0));
    if (parsed.icon)
        scan.icons = true;

    const Measured caption = measure(gdi::MenuFont(titled ? 1 : 0), parsed.caption);
    scan.a[0] = qMax<qint64>(scan.a[0], caption.width);
    int height;
    if (separator)
        height = titled ? caption.height + 6 : 5;
    else
        height = qMax(caption.height, 10) + 6;
    parent.setItemHeight(height);
    scan.a[1] += height;

    if (!parsed.shortcut.isEmpty()) {
        parent.setHotKeyPos(parsed.caption.size() + 1);
        const Measured shortcut = measure(gdi::MenuFont(0), parsed.shortcut);
        scan.a[9] = qMax<qint64>(scan.a[9], shortcut.width);
        parent.setItemWidth(MakeLong(caption.width, shortcut.width));
    } else {
        parent.setHotKeyPos(0);
        parent.setItemWidth(MakeLong(caption.width, 0));
    }
}

void scanItem(clsMyMenu& parent, QAction* action, qint64 popup, PopupScan& scan) {
    const qint64 id = menuItemId(action);
    if (id == -1 || id == 4096 || id == -4096)
        return;   // left to the system
    // A hidden item is not in the menu at all; only the side-bar item is hidden
    // on purpose, as it is never shown as an item.
    if (!action->isVisible() && !isSideBarMarkup(menuItemText(action)))
        return;
    scan.anyItem = true;
    scan.lastId = id;
    const bool created = parent.SetMenuID(id, popup, false, true);
    QString text = menuItemText(action).remove(QChar(0));
    if (text.isEmpty() && !created)
        text = parent.OriginalCaption();
    if (isSideBarMarkup(text))
        scan.sideBarMarkup = text;
    if (!created && text == parent.OriginalCaption()) {
        scan.a[1] += parent.ItemHeight();
        scan.a[0] = qMax<qint64>(scan.a[0], LoWord(parent.ItemWidth()));
        scan.a[9] = qMax<qint64>(scan.a[9], HiWord(parent.ItemWidth()));
        scan.a[4] = parent.SideBarWidth();
        scan.icons = scan.icons || parent.Icon() != 0;
        scan.tabs = scan.tabs || text.contains(QLatin1Char('\t'));
    } else {
        if (!scan.sideBarMarkup.isEmpty() && scan.sideBarItem == 0)
            scan.sideBarItem = id;
        parent.setOriginalCaption(text);
        parent.setStatus(0);
        scan.tabs = scan.tabs || text.contains(QLatin1Char('\t'));
        if (isSideBarMarkup(text)) {
            parent.setStatus(status::SideBarMarkup);
            parent.setItemHeight(0);
            parent.setItemWidth(0);
            parent.setIcon(0);
        } else {
            measureItem(parent, text, action->isSeparator(), scan);
        }
    }
    action->setProperty(kOwnerDrawn, true);
}

}

qint64 menuItemId(const QAction* item) {
    const QVariant own = item->property("menuItemId");
    return own.isValid() ? own.toLongLong() : handleOf(item);
}

QString menuItemText(const QAction* item) {
    QString text = storedCaption(item);
    if (!item->shortcut().isEmpty())
        text += QLatin1Char('\t') + item->shortcut().toString(QKeySequence::NativeText);
    return text;
}

void PreparePopupMenu(qint64 popup) {
    clsMyMenu& window = recordOf(CurrentMenuWindow);
    if (window.GetSetMDIchildSysMenu(popup, false))
        return;   // a child window's own system menu stays as the system draws it
    if (PreparedPopups && PreparedPopups->contains(popup))
        return;
    auto* menu = qobject_cast<QMenu*>(objectOf(popup));
    if (!menu)
        throw AppError(5, QStringLiteral("Invalid procedure call or argument"));
    clsMyMenu& parent = parentRecord();
    const QString parentKey = QString::number(window.ParentForm);
    CurrentPopupMenu = popup;
    QImage scratch(1, 1, QImage::Format_RGB32);
    gdi::DeviceContext dc(&scratch);
    gdi::SetDrawingTarget(&dc);
    DetectWindowsVersion(nullptr);

    // Slot 9 holds the widest shortcut while the items are read.
    PopupScan scan;
    for (QAction* action : menu->actions())
        scanItem(parent, action, popup, scan);

    if (scan.anyItem) {
        PanelInfo& a = scan.a;
        const qint64 widestShortcut = a[9];
        a[9] = 0;
        if (scan.sideBarItem == 0 && parent.PanelHeight() != a[1] && parent.SideBarItem() != 0)
            scan.sideBarItem = scan.lastId;   // the bar must be rebuilt for the new height
        a[3] = scan.icons ? 23 : 5;
        a[2] = a[0] + 12;
        a[0] = a[2] + widestShortcut + a[3] - (scan.tabs ? ShortcutWidthCorrection : 0);
        if (scan.sideBarItem == 0)
            a[0] += a[4];
        QString caption;
        if (scan.sideBarItem != 0) {
            parent.SetMenuID(scan.sideBarItem, popup, false, false);
            caption = scan.sideBarMarkup;
            BuildSideBar(parentKey, caption, a, &dc);
        }
        parent.UpdatePanelID(a, caption, scan.sideBarItem == 0);
    }
    if (PreparedPopups)
        PreparedPopups->insert(popup);
    gdi::SelectMenuFont(false, &dc);
    gdi::SetDrawingTarget(nullptr);
}

}
