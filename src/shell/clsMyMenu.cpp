/*
 * Keeps the menu engine's records for one window: item records and panel (popup) records. Each
 * kind is reached through a hash that gives a record number counted from 1. The field accessors
 * act on a current item and a current panel, which SetMenuID selects, so callers must select
 * before reading or writing. Records whose QAction or QMenu has been destroyed are seen through
 * QPointer as absent, and their slots are reused when the same address returns. PurgeObsoleteMenus
 * removes a popup's records and rebuilds both indexes.
 */
#include "shell/clsMyMenu.h"

#include "platform/system/AppError.h"

#include <limits>

namespace shell {
namespace {
[[noreturn]] void noRecord() { throw AppError(91, QStringLiteral("Object variable or With block variable not set")); }
[[noreturn]] void overflow() { throw AppError(err::Overflow, QStringLiteral("Overflow")); }
// Checks the range before narrowing: 40000 is above 32767 and throws Overflow instead of wrapping
// to -25536.
qint16 toInt16(int value) {
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        overflow();
    return qint16(value);
}
}

int clsMyMenu::TotalIcons() const { return images_ ? int(images_->images.size()) : 0; }

// Record numbers start at 1, so a selection of 0 or one past the end throws instead of reading out
// of range.
clsMyMenu::Item& clsMyMenu::item() {
    if (currentItem_ < 1 || currentItem_ > items_.size())
        noRecord();
    return items_[currentItem_ - 1];
}
// The const overload reuses the non-const bounds check; it only reads the record.
const clsMyMenu::Item& clsMyMenu::item() const { return const_cast<clsMyMenu*>(this)->item(); }

const clsMyMenu::Panel& clsMyMenu::panel() const {
    if (currentPanel_ < 1 || currentPanel_ > panels_.size())
        noRecord();
    return panels_[currentPanel_ - 1];
}

int clsMyMenu::Icon() const { return item().icon; }
void clsMyMenu::setIcon(int value) { item().icon = value; }
int clsMyMenu::ItemHeight() const { return item().itemHeight; }
void clsMyMenu::setItemHeight(int value) { item().itemHeight = toInt16(value); }
ItemWidths clsMyMenu::ItemWidth() const { return item().itemWidth; }
void clsMyMenu::setItemWidth(ItemWidths value) { item().itemWidth = value; }
int clsMyMenu::HotKeyPos() const { return item().hotKeyPos; }
void clsMyMenu::setHotKeyPos(int value) { item().hotKeyPos = toInt16(value); }
int clsMyMenu::Status() const { return item().status; }
// status is stored in a byte, so a value outside 0 to 255 throws instead of being truncated.
void clsMyMenu::setStatus(int value) {
    if (value < 0 || value > 255)
        overflow();
    item().status = quint8(value);
}
QString clsMyMenu::Caption() const { return item().caption; }
void clsMyMenu::setCaption(const QString& value) { item().caption = value; }
QString clsMyMenu::OriginalCaption() const { return item().originalCaption; }
void clsMyMenu::setOriginalCaption(const QString& value) { item().originalCaption = value; }

// Unlike HasSideBar, this returns false when no panel is selected instead of throwing; PanelHeight
// likewise returns 0.
bool clsMyMenu::SideBarIsText() const {
    return currentPanel_ >= 1 && currentPanel_ <= panels_.size() &&
           panels_[currentPanel_ - 1].info.sideBar.kind == SideBar::Kind::Text;
}
bool clsMyMenu::HasSideBar() const { return panel().info.sideBar.kind != SideBar::Kind::None; }
int clsMyMenu::SideBarWidth() const { return panel().info.sideBar.width; }
int clsMyMenu::PanelWidth() const { return panel().info.width; }
int clsMyMenu::PanelHeight() const {
    return currentPanel_ >= 1 && currentPanel_ <= panels_.size() ? panels_[currentPanel_ - 1].info.height : 0;
}
int clsMyMenu::HotKeyEdge() const { return panel().info.hotKeyEdge; }

bool clsMyMenu::GetSetMDIchildSysMenu(const QMenu* menu, bool set) {
    if (set) {
        childSystemMenus_.insert(menu);
        return false;
    }
    return childSystemMenus_.contains(menu);
}

// Does nothing when no panel is selected. With partial set, the stored side bar survives while the
// measures are replaced.
void clsMyMenu::UpdatePanelID(const PanelInfo& data, bool partial) {
    if (currentPanel_ < 1 || currentPanel_ > panels_.size())
        return;
    PanelInfo& p = panels_[currentPanel_ - 1].info;
    const SideBar kept = p.sideBar;
    p = data;
    if (partial)
        p.sideBar = kept;
}

// Finds the panel through the current item's popup rather than currentPanel_. An unknown or dead
// popup yields a default PanelInfo. The 16 is added only to the returned copy.
PanelInfo clsMyMenu::GetPanelInformation() const {
    if (currentItem_ < 1 || currentItem_ > items_.size())
        return {};
    const int at = panelOf(items_[currentItem_ - 1].menu);
    if (at < 1)
        return {};
    PanelInfo info = panels_[at - 1].info;
    // The margins around owner-drawn items add to the reported width.
    info.width += 16;
    return info;
}

// Returns 0 both for a menu never seen and for one whose QMenu is gone, because its QPointer has
// become null.
int clsMyMenu::panelOf(const QMenu* menu) const {
    const int at = panelIndex_.value(menu, 0);
    return at > 0 && panels_[at - 1].alive ? at : 0;
}

// Without alwaysCreate this only looks up: a live record becomes current and the result is true.
// With alwaysCreate, a live record gives false; otherwise a new or reset record becomes current
// and the result is true.
bool clsMyMenu::SetMenuID(const QAction* action, const QMenu* subMenu, bool alwaysCreate) {
    bool result;
    const auto key = qMakePair(action, subMenu);
    const int found = itemIndex_.value(key, 0);
    if (found > 0 && items_[found - 1].alive) {
        currentItem_ = found;
        result = !alwaysCreate;
    } else if (!alwaysCreate) {
        result = false;
    } else {
        Item fresh;
        fresh.menu = subMenu;
        fresh.item = action;
        fresh.alive = action;
        if (found > 0) {   // the item that had this address is gone: its record starts again
            items_[found - 1] = fresh;
            currentItem_ = found;
        } else {
            items_.append(fresh);
            currentItem_ = int(items_.size());
            itemIndex_.insert(key, currentItem_);
        }
        result = true;
        // A fresh item's popup gets a panel unless it already has a live one. A dead slot at the
        // same address is overwritten so that panelIndex_ stays correct.
        if (panelOf(subMenu) == 0) {
            Panel p;
            p.menu = subMenu;
            p.alive = subMenu;
            if (const int stale = panelIndex_.value(subMenu, 0); stale > 0) {
                panels_[stale - 1] = p;
            } else {
                panels_.append(p);
                panelIndex_.insert(subMenu, int(panels_.size()));
            }
        }
    }
    // Runs on every path, so even a failed look-up moves the current panel to subMenu's panel when
    // that panel is live.
    if (const int at = panelOf(subMenu); at > 0)
        currentPanel_ = at;
    return result;
}

// Stores any position unchecked; an invalid one makes the field accessors throw later. The panel
// follows only a valid position.
bool clsMyMenu::SetMenuID(int position) {
    currentItem_ = position;
    if (currentItem_ >= 1 && currentItem_ <= items_.size())
        if (const int at = panelOf(items_[currentItem_ - 1].menu); at > 0)
            currentPanel_ = at;
    return true;
}

IconData clsMyMenu::GetIconData(int iconIndex) const {
    IconData data;
    if (!images_)
        return data;
    if (iconIndex >= 1 && iconIndex <= images_->images.size())
        data.picture = images_->images[iconIndex - 1];
    data.icon = images_->icons;
    const int s = currentItem_ >= 1 && currentItem_ <= items_.size() ? items_[currentItem_ - 1].status : 0;
    // When both bits are set, Transparent wins. With no current item, the mode is 0.
    data.mode = (s & status::Transparent) ? 1 : (s & status::Opaque) ? 2 : 0;
    return data;
}

const QMenu* clsMyMenu::GetPanelID(int position) const {
    return position >= 1 && position <= panels_.size() ? panels_[position - 1].menu : nullptr;
}

// Removing records shifts every later record number, so both hashes are rebuilt from the lists.
void clsMyMenu::reindex() {
    itemIndex_.clear();
    for (int i = 0; i < items_.size(); ++i)
        itemIndex_.insert(qMakePair(items_[i].item, items_[i].menu), i + 1);
    panelIndex_.clear();
    for (int i = 0; i < panels_.size(); ++i)
        panelIndex_.insert(panels_[i].menu, i + 1);
}

void clsMyMenu::PurgeObsoleteMenus(const QMenu* subMenu) {
    items_.removeIf([&](const Item& i) { return i.menu == subMenu; });
    panels_.removeIf([&](const Panel& p) { return p.menu == subMenu; });
    reindex();
    // Clamped to the new counts, but since numbers have shifted, the selection can now name a
    // different record.
    currentItem_ = qMin(currentItem_, int(items_.size()));
    currentPanel_ = qMin(currentPanel_, int(panels_.size()));
    childSystemMenus_.remove(subMenu);
}

}
