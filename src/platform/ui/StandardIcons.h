#pragma once

#include <QIcon>
#include <QStyle>

class QWidget;

namespace ui {

// The style's own icon, read from its image once per run: screens that open
// again and again would otherwise decode the same pictures on every open.
QIcon standardIcon(QStyle::StandardPixmap pixmap);
// The same for a control of `widget`: its own style's, when a style sheet gives
// it one.
QIcon standardIcon(QStyle::StandardPixmap pixmap, const QWidget* widget);

}
