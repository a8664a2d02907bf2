#pragma once

#include <QAction>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QString>

class QMenuBar;
class QWidget;

namespace shell {

// The image list the menu items take their icons from, counted from 1.
struct ImageList {
    QList<QImage> images;
    bool icons = false;   // false: bitmaps on a mask colour, true: icons with alpha
};

// The bar down the left edge of a popup: a caption written upwards, or a picture.
struct SideBar {
    enum class Kind { None, Picture, Text };
    Kind kind = Kind::None;
    int width = 0;            // 0: the popup has no side bar
    QColor back;
    // A text bar.
    QString caption;
    QFont font;               // drawn rotated, running upwards
    QColor fore;
    QSize textSize;           // the caption's width and height in that font
    bool gradient = false;
    // A picture bar: the picture and where it is drawn inside the bar, scaled to fit.
    QPixmap picture;
    QRect placed;
};

// A popup's measures as the engine and the menu data exchange them.
struct PanelInfo {
    int width = 0;            // the width every item reports
    int height = 0;           // the items' heights together
    int hotKeyEdge = 0;       // from a caption's left edge to the shortcut column
    int iconColumn = 0;       // 23 when some item has an icon, else 5
    SideBar sideBar;
};

// An item's caption and shortcut widths in pixels.
struct ItemWidths {
    int caption = 0;
    int shortcut = 0;
    bool operator==(const ItemWidths&) const = default;
};

// How an item's icon is drawn: its picture, whether it is an icon (else a
// bitmap) and the mode: 0 no suffix, 1 "|Y" (transparent colour left out), 2 "|N" (opaque).
struct IconData {
    QImage picture;
    bool icon = false;
    int mode = 0;
};

// Status bits of an item.
namespace status {
inline constexpr int Separator = 2, Transparent = 4, Opaque = 8, SideBarMarkup = 16;
}

// What the menu engine knows of the menus of one window: one record per item
// (found by item and popup), one per popup (its panel), the image list, and
// the system menus of child windows that the engine leaves alone.
class clsMyMenu {
public:
    clsMyMenu() = default;
    clsMyMenu(const clsMyMenu&) = delete;
    clsMyMenu& operator=(const clsMyMenu&) = delete;

    QPointer<QMenuBar> MainMenuID;
    bool Hooked = false;   // the engine follows the window's activation
    int ChildStatus = 0;
    // The window whose data this window's menus use: itself, or the frame of a child window.
    QPointer<QWidget> ParentForm;

    int TotalIcons() const;
    void SetImageViewer(const ImageList* images) { images_ = images; }
    const ImageList* ImageViewerObj() const { return images_; }

    // The current item's fields; they throw when no item is selected or a value does not fit.
    int Icon() const;
    void setIcon(int value);
    int ItemHeight() const;
    void setItemHeight(int value);
    ItemWidths ItemWidth() const;
    void setItemWidth(ItemWidths value);
    int HotKeyPos() const;
    void setHotKeyPos(int value);
    int Status() const;
    void setStatus(int value);
    QString Caption() const;
    void setCaption(const QString& value);
    QString OriginalCaption() const;
    void setOriginalCaption(const QString& value);

    // The current panel's fields.
    bool SideBarIsText() const;
    bool HasSideBar() const;
    int SideBarWidth() const;
    int PanelWidth() const;
    int PanelHeight() const;
    int HotKeyEdge() const;
    int PanelIDcount() const { return int(panels_.size()); }
    int MenuIDcount() const { return int(items_.size()); }

    bool GetSetMDIchildSysMenu(const QMenu* menu, bool set);
    // Stores the measures in the current panel, and unless `partial` its side bar too.
    void UpdatePanelID(const PanelInfo& data, bool partial);
    // The panel of the current item's popup.
    PanelInfo GetPanelInformation() const;
    // Selects the record of an item, creating it when asked; with `alwaysCreate`
    // the result says whether it is new, without it whether it exists.
    bool SetMenuID(const QAction* item, const QMenu* subMenu, bool alwaysCreate);
    // Selects the record numbered `position` (from 1) without a look-up.
    bool SetMenuID(int position);
    IconData GetIconData(int iconIndex) const;
    // The popup of the panel numbered `position` (from 1), or nullptr.
    const QMenu* GetPanelID(int position) const;
    // Forgets a popup: its items, its panel and its place among the child system menus.
    void PurgeObsoleteMenus(const QMenu* subMenu);

private:
    struct Item {
        qint16 itemHeight = 0;
        ItemWidths itemWidth;
        int icon = 0;
        qint16 hotKeyPos = 0;
        quint8 status = 0;
        QString caption, originalCaption;
        const QMenu* menu = nullptr;
        const QAction* item = nullptr;
        QPointer<const QAction> alive;   // a record of an item that is gone is never found again
    };
    struct Panel {
        PanelInfo info;
        const QMenu* menu = nullptr;
        QPointer<const QMenu> alive;
    };
    Item& item();
    const Item& item() const;
    const Panel& panel() const;
    int panelOf(const QMenu* menu) const;
    void reindex();

    const ImageList* images_ = nullptr;
    QList<Item> items_;
    QHash<QPair<const QAction*, const QMenu*>, int> itemIndex_;   // to a record number, from 1
    int currentItem_ = 0;
    QList<Panel> panels_;
    QHash<const QMenu*, int> panelIndex_;
    int currentPanel_ = 0;
    QSet<const QMenu*> childSystemMenus_;
};

}
