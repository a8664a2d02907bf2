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

namespace shell {
struct ImageList;
// The menus' image list: 65 pictures of 16 by 16 on silver, their mask colour.
const ImageList& SmallImages();
}
