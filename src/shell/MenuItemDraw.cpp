// Measuring and painting of the owner-drawn items, from their stored records.
#include "shell/MenuItems.h"

#include "shell/clsMyMenu.h"

#include <QPainter>

namespace shell::menus {
namespace {

using drawing::Rect;
using drawing::sysColour;

// The caller's look plus what DrawItem derives from the record: whether the item is a separator,
// and the text colour that its state gives.
struct Look : ItemLook {
    bool separator = false;
    QColor text;
};

// The caption part is the caption and the space before the shortcut; the
// shortcut part begins with that space.
std::pair<QString, QString> captionParts(const clsMyMenu& parent) {
    const QString caption = parent.Caption();
    const int at = parent.HotKeyPos();
    if (at == 0)
        return {caption, QString()};
    // HotKeyPos counts from 1 and points at the space that joins caption and shortcut, so mid(at -
    // 1) keeps that space. "Open Ctrl+O" at position 5 splits into "Open " and " Ctrl+O".
    const QString shortcut = caption.mid(at - 1);
    return {caption.left(caption.indexOf(shortcut) + 1), shortcut};
}

void drawIcon(QPainter& p, const clsMyMenu& parent, const Rect& it, const MenuColumns& s, bool disabled) {
    const IconData data = parent.GetIconData(parent.Icon());
    if (data.picture.isNull())
        return;
    const int top = it.top + (it.bottom - it.top - 16) / 2;
    QColor transparent;   // taken from the picture's top-left pixel
    drawing::DrawMenuPicture(p, data.picture, data.icon, {s.BarOffset + 4, top, s.BarOffset + 20, top + 16}, disabled,
                             true, data.mode, 0, 0, 16, 16, transparent);
}

// The box fills the icon column in colour 4 when disabled and 22 otherwise, inside a sunken frame.
// With an icon, the box only backs it.
void drawCheckBox(QPainter& p, const Rect& it, const MenuColumns& s, const Look& look, bool icon) {
    p.setBrush(look.disabled ? sysColour(4) : sysColour(22));
    drawing::DrawRect(p, s.BarOffset, it.top, s.TextOffset - 5, it.bottom - 1);
    drawing::Draw3DRect(p, s.BarOffset - 2, it.top, s.TextOffset - 3, it.bottom - 2, -1, true);
    if (icon)
        return;
    drawing::DrawCheckMark(p, it, look.disabled ? look.text : sysColour(7), s.BarOffset);
    if (look.disabled)
        drawing::DrawCheckMark(p, it, sysColour(17), s.BarOffset);
}

void drawCommand(QPainter& p, const clsMyMenu& parent, const Rect& it, const MenuColumns& s, const Look& look) {
    const bool icon = parent.ImageViewerObj() && parent.Icon() > 0;
    const QBrush fill = p.brush();
    // The icon column of an item with an icon keeps the menu colour.
    drawing::DrawRect(p, it.left + (icon ? s.TextOffset - 2 : s.BarOffset), it.top, it.right, it.bottom);

    const auto [captionPart, shortcutPart] = captionParts(parent);
    const int edge = parent.HotKeyEdge();
    Rect box = it;
    drawing::DrawMenuText(p, it.left + s.TextOffset, it.top + 3, box, captionPart, shortcutPart, edge, look.text, false, 0);
    if (look.disabled) {
        // Embossed: the light copy below, the greyed one a pixel up and to the left.
        Rect raised{it.left - 1, it.top - 1, it.right - 1, it.bottom - 1};
        drawing::DrawMenuText(p, it.left + s.TextOffset - 1, it.top + 2, raised, captionPart, shortcutPart, edge,
                              sysColour(17), false, 0);
    }
    // The check box comes after the text and before the icon, so an icon sits on the box's fill.
    if (look.checked)
        drawCheckBox(p, it, s, look, icon);
    if (icon)
        drawIcon(p, parent, it, s, look.disabled);
    p.setBrush(fill);
    // A raised frame around the icon of the selected item, erased for the others.
    if (icon && !look.disabled && !look.checked)
        drawing::Draw3DRect(p, s.BarOffset, it.top, s.TextOffset - 5, it.bottom - 1, look.selected ? -1 : 0, false);
}

// A separator without a title is one sunken groove, 2 pixels in from top and bottom. A checked
// separator draws no grooves.
void drawSeparator(QPainter& p, const clsMyMenu& parent, const Rect& it, const MenuColumns& s, const Look& look) {
    if (parent.Caption().isEmpty()) {
        if (!look.checked)
            drawing::Draw3DRect(p, it.left + s.BarOffset, it.top + 2, it.right - 4, it.bottom - 2, -1, false);
        return;
    }
    p.setFont(drawing::MenuFont(1));
    Rect title = it;
    drawing::DrawMenuText(p, it.left, it.top + 3, title, parent.Caption(), QString(), 0, sysColour(13), true,
                          s.BarOffset);
    if (look.checked)
        return;
    // The grooves run through the item's middle on both sides of the title's extent, 4 pixels
    // clear of it; a 20-pixel item puts them 10 pixels down.
    const int m = (it.bottom - it.top) / 2;
    drawing::Draw3DRect(p, s.BarOffset + 4, it.top + m, title.left - 4, it.top + m + 1, -1, false);
    drawing::Draw3DRect(p, title.right + 4, it.top + m, it.right - 4, it.top + m + 1, -1, false);
}

}

// With icons, the icon column is 23 plus its 5-pixel gap, so IconOffset is 28. A 20-pixel side bar
// makes BarOffset 23 and TextOffset 51.
MenuColumns columnsOf(const PanelInfo& panel) {
    MenuColumns c;
    c.IconOffset = panel.iconColumn + (panel.iconColumn ? 5 : 0);
    c.BarOffset = panel.sideBar.width + (panel.sideBar.width ? 3 : 0);
    c.TextOffset = c.BarOffset + c.IconOffset;
    return c;
}

// SetMenuID with false only selects an existing record. Every item is as wide as its panel and as
// tall as its own stored height.
std::optional<QSize> MeasureItem(clsMyMenu& parent, const QAction* item, const QMenu* menu) {
    if (!parent.SetMenuID(item, menu, false))
        return std::nullopt;
    return QSize(parent.PanelWidth(), parent.ItemHeight());
}

// The bar is filled with its back colour. A picture is then drawn opaque (mode 2) at its placed
// offset and size; otherwise the optional gradient and the caption follow.
void DrawSideBar(QPainter& p, const PanelInfo& panel) {
    const SideBar& bar = panel.sideBar;
    if (bar.kind == SideBar::Kind::None)
        return;
    const Rect area{0, 0, bar.width, panel.height};
    p.save();
    p.setPen(bar.back);
    p.setBrush(bar.back);
    drawing::DrawRect(p, area.left, area.top, area.right, area.bottom);
    if (bar.kind == SideBar::Kind::Picture) {
        QColor transparent = bar.back;
        drawing::DrawMenuPicture(p, bar.picture.toImage(), false, area, false, true, 2, bar.placed.x(), bar.placed.y(),
                                 bar.placed.width(), bar.placed.height(), transparent);
    } else {
        if (bar.gradient)
            drawing::DrawSideBarGradient(p, bar.back, area);
        // The caption runs upwards, centred in the bar.
        const int left = (bar.width - bar.textSize.height()) / 2;
        // After rotation, the text's height lies across the bar and its width along it. A
        // 200-pixel panel with an 80-pixel caption starts it at 140 and runs it up to 60.
        const int top = bar.textSize.width() + (panel.height - bar.textSize.width()) / 2;
        p.setFont(bar.font);
        p.setPen(bar.fore);
        p.translate(left, top);
        p.rotate(-90);
        p.drawText(QRect(QPoint(0, 0), bar.textSize), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                   bar.caption);
    }
    p.restore();
}

bool DrawItem(QPainter& p, clsMyMenu& parent, const QAction* item, const QMenu* menu, const Rect& rect,
              const ItemLook& itemLook) {
    if (!parent.SetMenuID(item, menu, false))
        return false;
    const int st = parent.Status();
    if (st & status::SideBarMarkup)
        return true;   // drawn as the side bar, not as an item
    Look look;
    static_cast<ItemLook&>(look) = itemLook;
    look.separator = st & status::Separator;
    const MenuColumns columns = columnsOf(parent.GetPanelInformation());

    // Only an enabled, selected command is highlighted: it gets fill 13 instead of 4, and text
    // colour 14 instead of 7, which disabled items and separators also get.
    const bool highlighted = look.selected && !look.disabled && !look.separator;
    const QColor fill = highlighted ? sysColour(13) : sysColour(4);
    look.text = highlighted || look.disabled || look.separator ? sysColour(14) : sysColour(7);
    p.save();
    p.setFont(drawing::MenuFont(0));
    p.setBrush(fill);
    // Pen and brush both take the fill, so DrawRect paints the background solid. save and restore
    // keep the font and colours off the caller's painter.
    p.setPen(fill);
    if (look.separator)
        drawSeparator(p, parent, rect, columns, look);
    else
        drawCommand(p, parent, rect, columns, look);
    p.restore();
    return true;
}

}
