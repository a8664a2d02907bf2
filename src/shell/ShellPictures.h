#pragma once

#include <QIcon>
#include <QPixmap>

#include <functional>

namespace shell {

// The main window's own background (1024 by 683), shown when neither the
// branding database nor "1.jpg" supplies one.
QPixmap designBackground();
// The main window's icon.
QIcon mainWindowIcon();

// Runs a step that reads the branding database; an error ends it with one box:
// "Error " and the error's description.
void brandingStep(const std::function<void()>& body);

}

namespace shell {
struct ImageList;
// The menus' image list: 65 pictures of 16 by 16 on silver, their mask colour.
const ImageList& SmallImages();
}
