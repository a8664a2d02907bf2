#include "platform/system/AppError.h"
#include "shell/MenuDrawing.h"
#include "shell/clsMyMenu.h"

#include <gtest/gtest.h>

namespace {

using shell::clsMyMenu;
using shell::PanelInfo;

TEST(clsMyMenu, SetMenuIdFindsOrCreatesItemAndPanelRecords) {
    clsMyMenu menu;
    EXPECT_TRUE(menu.SetMenuID(7, 100, false, true));
    EXPECT_EQ(menu.MenuIDcount(), 1);
    EXPECT_EQ(menu.PanelIDcount(), 1);
    EXPECT_FALSE(menu.SetMenuID(7, 100, false, true));   // exists already
    menu.setCaption(QStringLiteral("seven"));
    EXPECT_TRUE(menu.SetMenuID(7, 100, false, false));
    EXPECT_FALSE(menu.SetMenuID(8, 100, false, false));
    EXPECT_EQ(menu.Caption(), QStringLiteral("seven"));   // item 7 stays current

    EXPECT_TRUE(menu.SetMenuID(8, 200, false, true));
    EXPECT_EQ(menu.PanelIDcount(), 2);
    EXPECT_EQ(menu.GetPanelID(2), 200);
    EXPECT_EQ(menu.GetPanelID(3), 0);
    EXPECT_TRUE(menu.SetMenuID(1, 0, true, false));        // by position
    EXPECT_EQ(menu.Caption(), QStringLiteral("seven"));
}

TEST(clsMyMenu, FieldsRefuseValuesThatDoNotFitAndNeedAnItem) {
    clsMyMenu menu;
    EXPECT_THROW(menu.Caption(), AppError);
    menu.SetMenuID(1, 10, false, true);
    EXPECT_THROW(menu.setStatus(256), AppError);
    EXPECT_THROW(menu.setItemHeight(40000), AppError);
    EXPECT_THROW(menu.setHotKeyPos(-40000), AppError);
    menu.setStatus(255);
    EXPECT_EQ(menu.Status(), 255);
}

TEST(clsMyMenu, PanelInformationRoundTrip) {
    clsMyMenu menu;
    menu.SetMenuID(1, 100, false, true);
    PanelInfo full{150, 200, 92, 23, 32, 0x00100020, 255, 16777215, 99, 4 | 32, 0};
    menu.UpdatePanelID(full, QStringLiteral("Company"), false);
    PanelInfo partial{170, 210, 95, 5, 0, 0, 0, 0, 0, 0, 0};
    menu.UpdatePanelID(partial, QStringLiteral("ignored"), true);

    PanelInfo read{};
    QString caption;
    menu.GetPanelInformation(read, caption);
    EXPECT_EQ(read[0], 186);   // the reported width carries the system's margins
    EXPECT_EQ(read[1], 210);
    EXPECT_EQ(read[2], 95);
    EXPECT_EQ(read[3], 5);
    EXPECT_EQ(read[4], 32);    // side bar untouched by a partial update
    EXPECT_EQ(read[5], 0x00100020);
    EXPECT_EQ(read[8], 0);     // the working slot is never stored
    EXPECT_EQ(read[9], 36);
    EXPECT_EQ(caption, QStringLiteral("Company"));
    EXPECT_TRUE(menu.SideBarIsText());
}

TEST(clsMyMenu, IconDataFollowsTheImageListAndTheItemStatus) {
    clsMyMenu menu;
    menu.SetMenuID(1, 100, false, true);
    menu.setStatus(12);
    shell::IconData data{};
    menu.GetIconData(data, 5);
    EXPECT_EQ(data, (shell::IconData{0, 0, 0}));   // no image list

    shell::ImageList images;
    images.images.resize(8);
    menu.SetImageViewer(&images);
    EXPECT_EQ(menu.TotalIcons(), 8);
    menu.GetIconData(data, 5);
    EXPECT_EQ(data, (shell::IconData{5, 1, 1}));
    menu.setStatus(8);
    menu.GetIconData(data, 5);
    EXPECT_EQ(data[2], 2);
}

TEST(clsMyMenu, ChildSystemMenusAreKeptOnce) {
    clsMyMenu menu;
    EXPECT_FALSE(menu.GetSetMDIchildSysMenu(5, false));
    EXPECT_FALSE(menu.GetSetMDIchildSysMenu(5, true));
    EXPECT_FALSE(menu.GetSetMDIchildSysMenu(5, true));
    EXPECT_TRUE(menu.GetSetMDIchildSysMenu(5, false));
    menu.PurgeObsoleteMenus(5);
    EXPECT_FALSE(menu.GetSetMDIchildSysMenu(5, false));
}

TEST(clsMyMenu, PurgeForgetsOneMenuAndItsSideBarFont) {
    const int fontsBefore = shell::gdi::LiveFontCount();
    const qint64 font100 = shell::gdi::CreateFontHandle(QFont());
    const qint64 font200 = shell::gdi::CreateFontHandle(QFont());
    {
        clsMyMenu menu;
        for (const auto& [id, popup, font] : {std::tuple{1, 100, font100}, std::tuple{2, 200, font200}}) {
            menu.SetMenuID(id, popup, false, true);
            menu.setCaption(QString::number(id));
            PanelInfo a{};
            a[9] = shell::sidebar::Text;
            a[10] = font;
            menu.UpdatePanelID(a, {}, false);
        }
        menu.SetMenuID(3, 100, false, true);
        menu.PurgeObsoleteMenus(100);
        EXPECT_EQ(menu.MenuIDcount(), 1);
        EXPECT_EQ(menu.PanelIDcount(), 1);
        EXPECT_FALSE(shell::gdi::FontExists(font100));
        EXPECT_TRUE(shell::gdi::FontExists(font200));
        ASSERT_TRUE(menu.SetMenuID(2, 200, false, false));   // still under its old key
        EXPECT_EQ(menu.Caption(), QStringLiteral("2"));
        EXPECT_FALSE(menu.SetMenuID(1, 100, false, false));
    }
    // The end of the object releases the fonts it still owns, once.
    EXPECT_FALSE(shell::gdi::FontExists(font200));
    EXPECT_EQ(shell::gdi::LiveFontCount(), fontsBefore);
}

}
