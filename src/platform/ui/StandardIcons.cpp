#include "platform/ui/StandardIcons.h"

#include <QApplication>
#include <QHash>
#include <QPointer>

namespace ui {

QIcon standardIcon(QStyle::StandardPixmap pixmap) {
    static QPointer<QStyle> madeBy;
    static QHash<int, QIcon> icons;
    QStyle* style = QApplication::style();
    if (madeBy != style) {
        icons.clear();
        madeBy = style;
    }
    auto it = icons.find(int(pixmap));
    if (it == icons.end())
        it = icons.insert(int(pixmap), style->standardIcon(pixmap));
    return *it;
}

}
