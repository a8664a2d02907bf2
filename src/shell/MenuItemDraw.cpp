// Measuring and painting of the owner-drawn items, from their stored records.
#include "shell/MenuItems.h"

#include "shell/modMenus.h"

#include <QPainter>

namespace shell::menus {
namespace {

using gdi::sysColour;

bool measureItem(ItemRequest& r) {
    clsMyMenu& parent = parentRecord();
    if (!parent.SetMenuID(r.itemId, CurrentPopupMenu, false, false) || r.controlType != 1)
        return false;
    r.height = int(parent.ItemHeight());
    r.width = int(parent.PanelWidth());
    return true;
}

// The text side bar: its caption written upwards, centred in the bar.
void drawSideBarText(const PanelInfo& a, const QString& caption, qint64 parentWindow) {
    gdi::DeviceContext* dc = gdi::DrawingTarget();
    dc->backMode = 3;
    DetectWindowsVersion(dc);
    const gdi::Rect bar{0, 0, int(a[4]), int(a[1])};
    if (a[9] & sidebar::Gradient)
        gdi::DrawSideBarGradient(a[6], bar, parentWindow);
    gdi::SelectMenuFont(true, nullptr, 0, a[10]);
    const int left = int((a[4] - a[5]) / 2);
    const int top = int(a[8] + (a[1] - a[8]) / 2);
    QPainter p(dc->image);
    p.setFont(dc->font);
    p.setPen(gdi::colourOf(a[7]));
    p.translate(left, top);
    p.rotate(-90);
    p.drawText(QRect(0, 0, int(a[8]), int(a[5])), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
               caption);
    p.end();
    gdi::SelectMenuFont(false);
}

void drawSideBar(PanelInfo a, const QString& caption, qint64 parentWindow) {
    gdi::DeviceContext* dc = gdi::DrawingTarget();
    const gdi::Pen pen = dc->pen;
    const QColor brush = dc->brush;
    dc->brush = gdi::colourOf(a[6]);
    dc->pen = gdi::CreateSolidPen(1, gdi::colourOf(a[6]));
    gdi::DrawRect(0, 0, int(a[4]), int(a[1]));
    dc->pen = pen;
    dc->brush = brush;
    a[8] = HiWord(a[5]);
    a[5] = LoWord(a[5]);
    if (a[9] & sidebar::Picture) {
        qint64 transparent = a[6];
        gdi::DrawMenuPicture(gdi::PictureOf(a[10]), (a[9] & sidebar::Icon) ? 3 : 1, {0, 0, int(a[4]), int(a[1])}, false,
                             true, 2, int(a[5]), int(a[8]), LoWord(a[7]), HiWord(a[7]), transparent);
    } else {
        drawSideBarText(a, caption, parentWindow);
    }
}

void loadPanel(clsMyMenu& parent, qint64 menu, qint64 parentWindow) {
    PanelInfo a{};
    QString caption;
    parent.GetPanelInformation(a, caption);
    MenuDrawState.IconOffset = int(a[3] + (a[3] ? 5 : 0));
    MenuDrawState.BarOffset = int(a[4] + (a[4] ? 3 : 0));
    MenuDrawState.TextOffset = MenuDrawState.BarOffset + MenuDrawState.IconOffset;
    if (MenuDrawState.PanelPending && a[10] != 0)
        drawSideBar(a, caption, parentWindow);
    MenuDrawState.PanelPending = false;
    MenuDrawState.LoadedMenu = menu;
}

struct Look {
    bool disabled, checked, selected, separator;
    QColor text;
};

void drawCommand(clsMyMenu& parent, const ItemRequest& r, const Look& look) {
    const DrawState& s = MenuDrawState;
    const gdi::Rect& it = r.item;
    const bool icon = parent.ImageViewer() > 0 && parent.Icon() > 0;
    gdi::DrawRect(it.left + (icon ? s.TextOffset - 2 : s.BarOffset), it.top, it.right, it.bottom);

    const QString caption = parent.Caption();
    QString captionPart = caption, shortcutPart;
    if (const int at = int(parent.HotKeyPos()); at != 0) {
        shortcutPart = caption.mid(at - 1);
        captionPart = caption.left(caption.indexOf(shortcutPart) + 1);
    }
    const int edge = int(parent.HotKeyEdge());
    gdi::Rect box = it;
    gdi::DrawMenuText(it.left + s.TextOffset, it.top + 3, box, captionPart, shortcutPart, edge, look.text, false, 0);
    if (look.disabled) {
        gdi::Rect raised{it.left - 1, it.top - 1, it.right - 1, it.bottom - 1};
        gdi::DrawMenuText(it.left + s.TextOffset - 1, it.top + 2, raised, captionPart, shortcutPart, edge, sysColour(17),
                          false, 0);
    }
    gdi::DeviceContext* dc = gdi::DrawingTarget();
    const QColor fill = dc->brush;
    if (look.checked) {
        dc->brush = look.disabled ? sysColour(4) : sysColour(22);
        gdi::DrawRect(s.BarOffset, it.top, s.TextOffset - 5, it.bottom - 1);
        gdi::Draw3DRect(s.BarOffset - 2, it.top, s.TextOffset - 3, it.bottom - 2, -1, true);
        if (!icon) {
            gdi::DrawCheckMark(it, look.disabled ? look.text : sysColour(7), 0, s.BarOffset);
            if (look.disabled)
                gdi::DrawCheckMark(it, sysColour(17), 0, s.BarOffset);
        }
    }
    if (icon && (s.FreshPopup || look.checked)) {
        IconData data{};
        parent.GetIconData(data, parent.Icon());
        const ImageList* images = parent.ImageViewerObj();
        if (images && data[0] >= 1 && data[0] <= images->images.size()) {
            const int top = it.top + (it.bottom - it.top - 16) / 2;
            qint64 transparent = -1;
            gdi::DrawMenuPicture(images->images[int(data[0]) - 1], int(data[1]),
                                 {s.BarOffset + 4, top, s.BarOffset + 20, top + 16}, look.disabled, true, int(data[2]), 0,
                                 0, 16, 16, transparent);
        }
        dc->brush = fill;
    }
    if (icon && !look.disabled && !look.checked)
        gdi::Draw3DRect(s.BarOffset, it.top, s.TextOffset - 5, it.bottom - 1, look.selected ? -1 : 0, false);
    dc->brush = fill;
}

void drawSeparator(clsMyMenu& parent, const ItemRequest& r, const Look& look) {
    const DrawState& s = MenuDrawState;
    const gdi::Rect& it = r.item;
    if (!parent.Caption().isEmpty()) {
        gdi::SelectMenuFont(true, nullptr, 1);
        gdi::Rect title = it;
        gdi::DrawMenuText(it.left, it.top + 3, title, parent.Caption(), QString(), 0, sysColour(13), true, s.BarOffset);
        if (!look.checked) {
            const int m = (it.bottom - it.top) / 2;
            gdi::Draw3DRect(s.BarOffset + 4, it.top + m, title.left - 4, it.top + m + 1, -1, false);
            gdi::Draw3DRect(title.right + 4, it.top + m, it.right - 4, it.top + m + 1, -1, false);
        }
    } else if (!look.checked) {
        gdi::Draw3DRect(it.left + s.BarOffset, it.top + 2, it.right - 4, it.bottom - 2, -1, false);
    }
}

bool drawItem(ItemRequest& r) {
    CurrentPopupMenu = r.menu;
    clsMyMenu& parent = parentRecord();
    if (!parent.SetMenuID(r.itemId, r.menu, false, false) || r.controlType != 1)
        return false;
    const qint64 st = parent.Status();
    const bool sideBarItem = st & status::SideBarMarkup;
    Look look{(r.state & itemState::Greyed) && (r.state & itemState::Disabled), bool(r.state & itemState::Checked),
              bool(r.state & itemState::Selected), !sideBarItem && (st & status::Separator), {}};
    // After the first painting only what changes with the selection is drawn again.
    if (sideBarItem && !MenuDrawState.PanelPending)
        return false;
    if (!MenuDrawState.FreshPopup && (look.disabled || look.separator))
        return false;

    gdi::SetDrawingTarget(r.dc);
    const qint64 parentWindow = windowObject(CurrentMenuWindow)->ParentForm;
    if (MenuDrawState.PanelPending || MenuDrawState.LoadedMenu != r.menu)
        loadPanel(parent, r.menu, parentWindow);
    if (sideBarItem)
        return true;
    gdi::SelectMenuFont(true, nullptr, 0);

    gdi::DeviceContext* dc = r.dc;
    const gdi::Pen pen = dc->pen;
    const QColor brush = dc->brush;
    const bool highlighted = look.selected && !look.disabled && !look.separator;
    const QColor fill = highlighted ? sysColour(13) : sysColour(4);
    look.text = highlighted || look.disabled || look.separator ? sysColour(14) : sysColour(7);
    dc->brush = fill;
    dc->pen = gdi::CreateSolidPen(1, fill);
    if (look.separator)
        drawSeparator(parent, r, look);
    else
        drawCommand(parent, r, look);
    dc->pen = pen;
    dc->brush = brush;
    gdi::SelectMenuFont(false);
    return true;
}

}

bool MeasureOrDrawItem(int message, ItemRequest* request) {
    switch (message) {
    case WM_DRAWITEM:
        return request && drawItem(*request);
    case WM_MEASUREITEM:
        return request && measureItem(*request);
    case WM_INITMENUPOPUP:
        MenuDrawState.FreshPopup = true;
        MenuDrawState.PanelPending = true;
        MenuDrawState.LoadedMenu = 0;
        return false;
    case WM_ENTERIDLE:
        MenuDrawState.FreshPopup = false;
        return false;
    default:
        return false;
    }
}

}
