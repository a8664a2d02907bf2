#pragma once

#include <QString>

// The markup that menu captions carry for the owner-drawn menus: an image tag
// at the start ("{IMG:17}Company &Info"), titled separators ("-Reports") and a
// side-bar item ("{SIDEBAR:TEXT|...}").
namespace shell {

struct ItemCaption {
    QString caption;    // text without the image tag and the shortcut
    int iconMode = 0;   // 0 no suffix, 1 "|Y" (transparent colour left out), 2 "|N" (opaque)
    QString shortcut;   // shortcut text, empty when none
    int icon = 0;       // image number counted from 1; 0 = no icon
};

// Splits one item text. `totalIcons` is the number of images the window's
// image list holds; an image number outside 1..totalIcons gives no icon.
ItemCaption ParseItemCaption(const QString& text, int totalIcons);

bool isSideBarMarkup(const QString& text);
// A separator: empty text or text starting with "-" ("-Daily Entries" is titled).
bool isSeparatorCaption(const QString& caption);

}
