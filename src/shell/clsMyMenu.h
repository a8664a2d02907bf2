#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>

#include <array>

namespace shell {

// The image list the menu items take their icons from, counted from 1.
struct ImageList {
    QList<QImage> images;
    int type = 1;   // 1 bitmap, 3 icon
};

// A popup's values as the engine exchanges them: 0 width, 1 height, 2 shortcut
// edge, 3 icon column, 4 side-bar width, 5 side-bar measures, 6 back colour,
// 7 fore value, 8 the engine's working slot, 9 side-bar flags, 10 side-bar item.
using PanelInfo = std::array<qint64, 11>;
// Icon data: 0 the image's number, 1 its type, 2 the drawing mode.
using IconData = std::array<qint64, 3>;

// Status bits of an item.
namespace status {
inline constexpr int Separator = 2, Transparent = 4, Opaque = 8, SideBarMarkup = 16;
}
// Side-bar flags of a panel.
namespace sidebar {
inline constexpr int Picture = 2, Text = 4, Bitmap = 8, Icon = 16, Gradient = 32;
}

// What the menu engine knows of the menus of one window: one record per item
// (found by identifier and menu), one per popup (its panel), the image list,
// and the system menus of child windows that the engine leaves alone.
class clsMyMenu {
public:
    clsMyMenu() = default;
    ~clsMyMenu();
    clsMyMenu(const clsMyMenu&) = delete;
    clsMyMenu& operator=(const clsMyMenu&) = delete;

    qint64 MainMenuID = 0;
    qint64 OldWinProc = 0;
    int ChildStatus = 0;
    qint64 ParentForm = 0;

    int TotalIcons() const;
    void SetImageViewer(const ImageList* images) { images_ = images; }
    const ImageList* ImageViewerObj() const { return images_; }
    qint64 ImageViewer() const { return images_ ? 1 : 0; }

    // The current item's fields; they throw when no item is selected or a value does not fit.
    qint64 Icon() const;
    void setIcon(qint64 value);
    qint64 ItemHeight() const;
    void setItemHeight(qint64 value);
    qint64 ItemWidth() const;
    void setItemWidth(qint64 value);
    qint64 HotKeyPos() const;
    void setHotKeyPos(qint64 value);
    qint64 Status() const;
    void setStatus(qint64 value);
    QString Caption() const;
    void setCaption(const QString& value);
    QString OriginalCaption() const;
    void setOriginalCaption(const QString& value);

    // The current panel's fields.
    bool SideBarIsText() const;
    qint64 SideBarItem() const;
    qint64 SideBarWidth() const;
    qint64 PanelWidth() const;
    qint64 PanelHeight() const;
    qint64 HotKeyEdge() const;
    int PanelIDcount() const { return int(panels_.size()); }
    int MenuIDcount() const { return int(items_.size()); }

    bool GetSetMDIchildSysMenu(qint64 menu, bool set);
    void UpdatePanelID(const PanelInfo& data, const QString& text, bool partial);
    void GetPanelInformation(PanelInfo& data, QString& text) const;
    bool SetMenuID(qint64 id, qint64 subMenu, bool byPosition, bool alwaysCreate);
    void GetIconData(IconData& data, qint64 iconIndex) const;
    qint64 GetPanelID(int position) const;
    void PurgeObsoleteMenus(qint64 subMenu);

private:
    struct Item {
        qint16 itemHeight = 0;
        qint64 itemWidth = 0;
        qint64 icon = 0;
        qint16 hotKeyPos = 0;
        quint8 status = 0;
        QString caption, originalCaption;
        qint64 menu = 0, id = 0;
    };
    struct Panel {
        qint64 height = 0, width = 0, hotKeyEdge = 0, sideBarWidth = 0, measures = 0, iconColumn = 0;
        quint8 flags = 0;
        QString caption;
        qint64 foreValue = 0, backColour = 0, sideBarItem = 0, menu = 0;
    };
    static QString itemKey(qint64 id, qint64 menu);
    static void releaseSideBarFont(const Panel& panel);
    Item& item();
    const Item& item() const;
    const Panel& panel() const;
    void reindex();

    const ImageList* images_ = nullptr;
    QList<Item> items_;
    QHash<QString, int> itemIndex_;   // to a position in items_ (records count from 1 outside)
    int currentItem_ = 0;
    QList<Panel> panels_;
    QHash<QString, int> panelIndex_;
    int currentPanel_ = 0;
    bool haveChildMenus_ = false;
    QSet<qint64> childSystemMenus_;
};

}
