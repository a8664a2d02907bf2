/*
 * Keeps the standard icons of the current application style by pixmap id and empties them when
 * that style changes; widgets with a style of their own ask it each time.
 */
#include "platform/ui/StandardIcons.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace ui {

QIcon standardIcon(QStyle::StandardPixmap pixmap) {
    static QPointer<QStyle> madeBy;
    static QHash<int, QIcon> icons;
    QStyle* style = QApplication::style();
    // A QPointer goes null when its style is deleted, so any replacement style empties the cache.
    if (madeBy != style) {
        icons.clear();
        madeBy = style;
    }
    auto it = icons.find(int(pixmap));
    if (it == icons.end())
        it = icons.insert(int(pixmap), style->standardIcon(pixmap));
    return *it;
}

QIcon standardIcon(QStyle::StandardPixmap pixmap, const QWidget* widget) {
    return widget->style() == QApplication::style() ? standardIcon(pixmap) : widget->style()->standardIcon(pixmap);
}

}
