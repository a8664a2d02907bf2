#pragma once

#include <QIcon>
#include <QPixmap>

namespace shell {

// The main window's own background (1024 by 683), shown when neither the
// branding database nor "1.jpg" supplies one.
QPixmap designBackground();
// The main window's icon.
QIcon mainWindowIcon();

}
