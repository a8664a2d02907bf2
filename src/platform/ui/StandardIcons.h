#pragma once

#include <QIcon>
#include <QStyle>

namespace ui {

// The style's own icon, read from its image once per run: screens that open
// again and again would otherwise decode the same pictures on every open.
QIcon standardIcon(QStyle::StandardPixmap pixmap);

}
