#include "shell/clsMyMenu.h"

#include "platform/system/AppError.h"
#include "shell/MenuDrawing.h"

#include <limits>

namespace shell {
namespace {
[[noreturn]] void noRecord() { throw AppError(91, QStringLiteral("Object variable or With block variable not set")); }
[[noreturn]] void overflow() { throw AppError(err::Overflow, QStringLiteral("Overflow")); }
qint16 toInt16(qint64 value) {
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        overflow();
    return qint16(value);
}
}

// A text side bar owns the font it was built with.
void clsMyMenu::releaseSideBarFont(const Panel& p) {
    if ((p.flags & sidebar::Text) && p.sideBarItem)
        gdi::DeleteFontHandle(p.sideBarItem);
}

clsMyMenu::~clsMyMenu() {
    for (const Panel& p : panels_)
        releaseSideBarFont(p);
    MainMenuID = 0;
    OldWinProc = 0;
}

QString clsMyMenu::itemKey(qint64 id, qint64 menu) { return QStringLiteral("%1.%2").arg(id).arg(menu); }

int clsMyMenu::TotalIcons() const { return images_ ? int(images_->images.size()) : 0; }

clsMyMenu::Item& clsMyMenu::item() {
    if (currentItem_ < 1 || currentItem_ > items_.size())
        noRecord();
    return items_[currentItem_ - 1];
}
const clsMyMenu::Item& clsMyMenu::item() const { return const_cast<clsMyMenu*>(this)->item(); }

const clsMyMenu::Panel& clsMyMenu::panel() const {
    if (currentPanel_ < 1 || currentPanel_ > panels_.size())
        noRecord();
    return panels_[currentPanel_ - 1];
}

qint64 clsMyMenu::Icon() const { return item().icon; }
void clsMyMenu::setIcon(qint64 value) { item().icon = value; }
qint64 clsMyMenu::ItemHeight() const { return item().itemHeight; }
void clsMyMenu::setItemHeight(qint64 value) { item().itemHeight = toInt16(value); }
qint64 clsMyMenu::ItemWidth() const { return item().itemWidth; }
void clsMyMenu::setItemWidth(qint64 value) { item().itemWidth = value; }
qint64 clsMyMenu::HotKeyPos() const { return item().hotKeyPos; }
void clsMyMenu::setHotKeyPos(qint64 value) { item().hotKeyPos = toInt16(value); }
qint64 clsMyMenu::Status() const { return item().status; }
void clsMyMenu::setStatus(qint64 value) {
    if (value < 0 || value > 255)
        overflow();
    item().status = quint8(value);
}
QString clsMyMenu::Caption() const { return item().caption; }
void clsMyMenu::setCaption(const QString& value) { item().caption = value; }
QString clsMyMenu::OriginalCaption() const { return item().originalCaption; }
void clsMyMenu::setOriginalCaption(const QString& value) { item().originalCaption = value; }

bool clsMyMenu::SideBarIsText() const {
    return currentPanel_ >= 1 && currentPanel_ <= panels_.size() && (panels_[currentPanel_ - 1].flags & sidebar::Text);
}
qint64 clsMyMenu::SideBarItem() const { return panel().sideBarItem; }
qint64 clsMyMenu::SideBarWidth() const { return panel().sideBarWidth; }
qint64 clsMyMenu::PanelWidth() const { return panel().width; }
qint64 clsMyMenu::PanelHeight() const {
    return currentPanel_ >= 1 && currentPanel_ <= panels_.size() ? panels_[currentPanel_ - 1].height : 0;
}
qint64 clsMyMenu::HotKeyEdge() const { return panel().hotKeyEdge; }

bool clsMyMenu::GetSetMDIchildSysMenu(qint64 menu, bool set) {
    if (set) {
        haveChildMenus_ = true;
        childSystemMenus_.insert(menu);
        return false;
    }
    return haveChildMenus_ && childSystemMenus_.contains(menu);
}

void clsMyMenu::UpdatePanelID(const PanelInfo& data, const QString& text, bool partial) {
    if (currentPanel_ < 1 || currentPanel_ > panels_.size())
        return;
    Panel& p = panels_[currentPanel_ - 1];
    p.width = data[0];
    p.height = data[1];
    p.hotKeyEdge = data[2];
    p.iconColumn = data[3];
    if (partial)
        return;
    p.sideBarWidth = data[4];
    p.measures = data[5];
    p.backColour = data[6];
    p.foreValue = data[7];
    p.caption = text;
    p.flags = quint8(data[9]);
    p.sideBarItem = data[10];
}

void clsMyMenu::GetPanelInformation(PanelInfo& data, QString& text) const {
    data.fill(0);
    if (currentItem_ < 1 || currentItem_ > items_.size())
        return;
    const int at = panelIndex_.value(QString::number(items_[currentItem_ - 1].menu), 0);
    if (at < 1)
        return;
    const Panel& p = panels_[at - 1];
    // The system's margins around owner-drawn items add to the reported width.
    data = {p.width + 16, p.height, p.hotKeyEdge, p.iconColumn, p.sideBarWidth, p.measures,
            p.backColour, p.foreValue, 0, p.flags, p.sideBarItem};
    text = p.caption;
}

bool clsMyMenu::SetMenuID(qint64 id, qint64 subMenu, bool byPosition, bool alwaysCreate) {
    bool result;
    bool found = byPosition;
    if (byPosition) {
        currentItem_ = int(id);
    } else if (const auto it = itemIndex_.constFind(itemKey(id, subMenu)); it != itemIndex_.constEnd()) {
        currentItem_ = *it;
        found = true;
    }
    if (found) {
        result = !alwaysCreate;
    } else if (!alwaysCreate) {
        result = false;
    } else {
        Item fresh;
        fresh.menu = subMenu;
        fresh.id = id;
        items_.append(fresh);
        currentItem_ = int(items_.size());
        itemIndex_.insert(itemKey(id, subMenu), currentItem_);
        result = true;
        const QString panelKey = QString::number(subMenu);
        if (!panelIndex_.contains(panelKey)) {
            Panel p;
            p.menu = subMenu;
            panels_.append(p);
            panelIndex_.insert(panelKey, int(panels_.size()));
        }
    }
    if (const int at = panelIndex_.value(QString::number(subMenu), 0); at > 0)
        currentPanel_ = at;
    return result;
}

void clsMyMenu::GetIconData(IconData& data, qint64 iconIndex) const {
    data.fill(0);
    if (!images_)
        return;
    data[0] = iconIndex;
    data[1] = images_->type;
    const qint64 s = currentItem_ >= 1 && currentItem_ <= items_.size() ? items_[currentItem_ - 1].status : 0;
    data[2] = (s & status::Transparent) ? 1 : (s & status::Opaque) ? 2 : 0;
}

qint64 clsMyMenu::GetPanelID(int position) const {
    return position >= 1 && position <= panels_.size() ? panels_[position - 1].menu : 0;
}

void clsMyMenu::reindex() {
    itemIndex_.clear();
    for (int i = 0; i < items_.size(); ++i)
        itemIndex_.insert(itemKey(items_[i].id, items_[i].menu), i + 1);
    panelIndex_.clear();
    for (int i = 0; i < panels_.size(); ++i)
        panelIndex_.insert(QString::number(panels_[i].menu), i + 1);
}

void clsMyMenu::PurgeObsoleteMenus(qint64 subMenu) {
    items_.removeIf([&](const Item& i) { return i.menu == subMenu; });
    for (const Panel& p : panels_)
        if (p.menu == subMenu)
            releaseSideBarFont(p);
    panels_.removeIf([&](const Panel& p) { return p.menu == subMenu; });
    reindex();
    currentItem_ = qMin(currentItem_, int(items_.size()));
    currentPanel_ = qMin(currentPanel_, int(panels_.size()));
    childSystemMenus_.remove(subMenu);
}

}
