/*
 * Tests clsMyMenu, which keeps item records keyed by a QAction and its popup QMenu, together with
 * one panel record for each popup. SetMenuID chooses the current item record, either by key or by
 * position, and creates it when asked. Caption, Status, the side bar, the panel and the icon data
 * then read or write that current record. Menus builds popups with numbered actions so the tests
 * can name items by position. PurgeObsoleteMenus forgets a popup's records, and
 * GetSetMDIchildSysMenu keeps track of child system menus.
 */
#include "platform/system/AppError.h"
#include "shell/clsMyMenu.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

#include <memory>

namespace {

using shell::clsMyMenu;
using shell::PanelInfo;
using shell::SideBar;

// Two popups with a few items, as the records are keyed by.
struct Menus {
    QMenu first, second;
    // Appends actions labelled with their 1-based position until the menu has n of them, then
    // returns the nth. For example, item(first, 8) after item(first, 7) adds a single action
    // labelled 8.
    QAction* item(QMenu& menu, int n) {
        while (menu.actions().size() < n)
            menu.addAction(QString::number(menu.actions().size() + 1));
        return menu.actions().at(n - 1);
    }
};

TEST(clsMyMenu, SetMenuIdFindsOrCreatesItemAndPanelRecords) {
    Menus m;
    QAction* seven = m.item(m.first, 7);
    QAction* eight = m.item(m.first, 8);
    clsMyMenu menu;
    // Creating returns true and adds one item record, plus a panel record for the popup that had
    // none.
    EXPECT_TRUE(menu.SetMenuID(seven, &m.first, true));
    EXPECT_EQ(menu.MenuIDcount(), 1);
    EXPECT_EQ(menu.PanelIDcount(), 1);
    EXPECT_FALSE(menu.SetMenuID(seven, &m.first, true));   // exists already
    menu.setCaption(QStringLiteral("seven"));
    // Looking up without creating returns true for a known item. For an unknown item it returns
    // false and keeps the previous record current, as the caption check shows.
    EXPECT_TRUE(menu.SetMenuID(seven, &m.first, false));
    EXPECT_FALSE(menu.SetMenuID(eight, &m.first, false));
    EXPECT_EQ(menu.Caption(), QStringLiteral("seven"));   // item 7 stays current

    // A new popup gets its own panel record. GetPanelID counts from 1 and gives null past the last
    // record.
    EXPECT_TRUE(menu.SetMenuID(eight, &m.second, true));
    EXPECT_EQ(menu.PanelIDcount(), 2);
    EXPECT_EQ(menu.GetPanelID(2), &m.second);
    EXPECT_EQ(menu.GetPanelID(3), nullptr);
    // Position 1 is the first record created, which is item 7's, so its caption comes back.
    EXPECT_TRUE(menu.SetMenuID(1));                        // by position
    EXPECT_EQ(menu.Caption(), QStringLiteral("seven"));
}

// A record never outlives its item: another item that takes its place in
// memory starts afresh.
TEST(clsMyMenu, RecordsOfItemsThatAreGoneAreNotFound) {
    QMenu popup;
    clsMyMenu menu;
    auto item = std::make_unique<QAction>(QStringLiteral("Old"));
    menu.SetMenuID(item.get(), &popup, true);
    menu.setCaption(QStringLiteral("Old"));
    // Only the address is kept. After reset the same address no longer matches, yet the count
    // stays at one, so the record is still held and simply not found.
    const QAction* gone = item.get();
    item.reset();
    EXPECT_FALSE(menu.SetMenuID(gone, &popup, false));
    EXPECT_EQ(menu.MenuIDcount(), 1);
}

TEST(clsMyMenu, FieldsRefuseValuesThatDoNotFitAndNeedAnItem) {
    Menus m;
    clsMyMenu menu;
    // With no current item, even reading a field throws AppError.
    EXPECT_THROW(menu.Caption(), AppError);
    menu.SetMenuID(m.item(m.first, 1), &m.first, true);
    // Status takes 255 but refuses 256. Item height and hot key position refuse 40000 and -40000.
    EXPECT_THROW(menu.setStatus(256), AppError);
    EXPECT_THROW(menu.setItemHeight(40000), AppError);
    EXPECT_THROW(menu.setHotKeyPos(-40000), AppError);
    menu.setStatus(255);
    EXPECT_EQ(menu.Status(), 255);
}

TEST(clsMyMenu, PanelInformationRoundTrip) {
    Menus m;
    clsMyMenu menu;
    menu.SetMenuID(m.item(m.first, 1), &m.first, true);
    PanelInfo full{150, 200, 92, 23, {}};
    full.sideBar.kind = SideBar::Kind::Text;
    full.sideBar.width = 32;
    full.sideBar.caption = QStringLiteral("Company");
    full.sideBar.textSize = QSize(32, 16);
    full.sideBar.gradient = true;
    menu.UpdatePanelID(full, false);
    // The partial update passes true, so it replaces only the four sizes; its side bar caption
    // must not replace Company.
    PanelInfo partial{170, 210, 95, 5, {}};
    partial.sideBar.caption = QStringLiteral("ignored");
    menu.UpdatePanelID(partial, true);

    const PanelInfo read = menu.GetPanelInformation();
    // The partial update set 170 and 186 is read back, so 16 is added on top of the stored width.
    EXPECT_EQ(read.width, 186);   // the reported width carries the margins around the items
    EXPECT_EQ(read.height, 210);
    EXPECT_EQ(read.hotKeyEdge, 95);
    EXPECT_EQ(read.iconColumn, 5);
    EXPECT_EQ(read.sideBar.width, 32);   // side bar untouched by a partial update
    EXPECT_EQ(read.sideBar.textSize, QSize(32, 16));
    EXPECT_TRUE(read.sideBar.gradient);
    EXPECT_EQ(read.sideBar.caption, QStringLiteral("Company"));
    EXPECT_TRUE(menu.SideBarIsText());
}

TEST(clsMyMenu, IconDataFollowsTheImageListAndTheItemStatus) {
    Menus m;
    clsMyMenu menu;
    menu.SetMenuID(m.item(m.first, 1), &m.first, true);
    menu.setStatus(12);
    shell::IconData data = menu.GetIconData(5);
    // Without an image list the picture is null and the mode is 0, whatever the status.
    EXPECT_TRUE(data.picture.isNull());   // no image list
    EXPECT_EQ(data.mode, 0);

    shell::ImageList images;
    for (int n = 0; n < 8; ++n) {
        images.images << QImage(16, 16, QImage::Format_RGB32);
        // Each image gets its own grey, so comparing pictures shows which index was returned.
        images.images.back().fill(QColor(n, n, n));
    }
    menu.SetImageViewer(&images);
    EXPECT_EQ(menu.TotalIcons(), 8);
    data = menu.GetIconData(5);
    // Index 5 returns images[4], so icon numbers count from 1. With status 12 the mode is 1; with
    // status 8 it becomes 2.
    EXPECT_EQ(data.picture, images.images[4]);
    EXPECT_FALSE(data.icon);
    EXPECT_EQ(data.mode, 1);
    menu.setStatus(8);
    EXPECT_EQ(menu.GetIconData(5).mode, 2);
}

TEST(clsMyMenu, ChildSystemMenusAreKeptOnce) {
    QMenu system;
    clsMyMenu menu;
    // Passing false only asks. Passing true records the menu but still returns false, even the
    // second time, and only a later question returns true. One purge is then enough to forget it.
    EXPECT_FALSE(menu.GetSetMDIchildSysMenu(&system, false));
    EXPECT_FALSE(menu.GetSetMDIchildSysMenu(&system, true));
    EXPECT_FALSE(menu.GetSetMDIchildSysMenu(&system, true));
    EXPECT_TRUE(menu.GetSetMDIchildSysMenu(&system, false));
    menu.PurgeObsoleteMenus(&system);
    EXPECT_FALSE(menu.GetSetMDIchildSysMenu(&system, false));
}

TEST(clsMyMenu, PurgeForgetsOneMenuAndItsSideBar) {
    Menus m;
    clsMyMenu menu;
    // Each popup gets an item, a caption equal to its number and a text side bar 20 + n wide, that
    // is 21 and 22.
    for (auto [popup, n] : {std::pair{&m.first, 1}, std::pair{&m.second, 2}}) {
        menu.SetMenuID(m.item(*popup, n), popup, true);
        menu.setCaption(QString::number(n));
        PanelInfo a;
        a.sideBar.kind = SideBar::Kind::Text;
        a.sideBar.width = 20 + n;
        menu.UpdatePanelID(a, false);
    }
    // A third item under the first popup makes it current, so the purge is not acting on the
    // record that is current.
    menu.SetMenuID(m.item(m.first, 3), &m.first, true);
    menu.PurgeObsoleteMenus(&m.first);
    EXPECT_EQ(menu.MenuIDcount(), 1);
    EXPECT_EQ(menu.PanelIDcount(), 1);
    // Purging the first popup removes its two item records and its panel record, so the second
    // popup moves to panel position 1.
    EXPECT_EQ(menu.GetPanelID(1), &m.second);
    // The second item is still found under its original action and popup, with its caption 2 and
    // side bar width 22 intact.
    ASSERT_TRUE(menu.SetMenuID(m.item(m.second, 2), &m.second, false));   // still under its old key
    EXPECT_EQ(menu.Caption(), QStringLiteral("2"));
    EXPECT_EQ(menu.SideBarWidth(), 22);
    EXPECT_FALSE(menu.SetMenuID(m.item(m.first, 1), &m.first, false));
}

}
