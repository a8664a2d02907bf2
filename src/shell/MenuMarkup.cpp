/*
 * Splits a menu caption into its parts. An image tag at the start is taken off first, then a
 * shortcut, found after a tab, from a modifier word, or as a trailing function or edit key.
 */
#include "shell/MenuMarkup.h"

#include "platform/db/SqlFunctions.h"

#include <cmath>
#include <limits>

namespace shell {
namespace {

// Cuts the caption at `at`: the shortcut is the rest, both parts trimmed.
ItemCaption& splitAt(ItemCaption& item, qsizetype at) {
    // The shortcut is taken before the caption is cut, because it reads the uncut text.
    item.shortcut = item.caption.mid(at).trimmed();
    item.caption = item.caption.left(at).trimmed();
    return item;
}

bool splitTrailingKey(ItemCaption& item, const QString& key) {
    if (!item.caption.endsWith(key, Qt::CaseInsensitive))
        return false;
    splitAt(item, item.caption.lastIndexOf(key, -1, Qt::CaseInsensitive));
    return true;
}

void takeImageTag(ItemCaption& item, int totalIcons) {
    if (!item.caption.startsWith(QLatin1String("{IMG:"), Qt::CaseInsensitive))
        return;
    const qsizetype close = item.caption.indexOf(QLatin1Char('}'));
    if (close < 0)
        return;
    const QString tag = item.caption.left(close + 1).toUpper();
    item.caption = item.caption.mid(close + 1);
    // The number is rounded to the nearest whole. When it is out of range, the tag is still
    // removed but gives no icon, and its suffix is ignored.
    const double number = std::nearbyint(db::Val(tag.mid(5)));
    if (number < 1 || number > totalIcons || number > std::numeric_limits<qint16>::max())
        return;
    item.icon = int(number);
    if (tag.contains(QLatin1String("|Y}")))
        item.iconMode = 1;
    else if (tag.contains(QLatin1String("|N}")))
        item.iconMode = 2;
}

void takeShortcut(ItemCaption& item) {
    const qsizetype tab = item.caption.indexOf(QLatin1Char('\t'));
    if (tab >= 0) {
        item.shortcut = item.caption.mid(tab + 1).trimmed();
        item.caption = item.caption.left(tab).trimmed();
        return;
    }
    // The first modifier word found splits the caption, so "Save Ctrl+S" gives "Save" and
    // "Ctrl+S"; CTRL is tried before SHIFT and ALT.
    for (const char* modifier : {"CTRL+", "SHIFT+", "ALT+"}) {
        const qsizetype at = item.caption.indexOf(QLatin1String(modifier), 0, Qt::CaseInsensitive);
        if (at >= 0) {
            splitAt(item, at);
            return;
        }
    }
    // Function keys need no space before them, unlike the edit keys, whose names carry a leading
    // space.
    for (int n = 1; n <= 15; ++n)
        if (splitTrailingKey(item, QStringLiteral("F%1").arg(n)))
            return;
    for (const char* key : {" DEL", " INS", " HOME", " END", " PGUP", " PGDN"})
        if (splitTrailingKey(item, QLatin1String(key)))
            return;
}

}

ItemCaption ParseItemCaption(const QString& text, int totalIcons) {
    ItemCaption item;
    item.caption = text;
    takeImageTag(item, totalIcons);
    takeShortcut(item);
    return item;
}

bool isSideBarMarkup(const QString& text) { return text.startsWith(QLatin1String("{SIDEBAR:"), Qt::CaseInsensitive); }

bool isSeparatorCaption(const QString& caption) { return caption.isEmpty() || caption.startsWith(QLatin1Char('-')); }

}
