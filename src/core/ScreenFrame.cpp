#include "core/ScreenFrame.h"

#include "platform/ui/Drawing.h"

#include <QMdiSubWindow>
#include <QWidget>

namespace core {

void setScreenFrame(QWidget* screen, FrameStyle style) {
    QWidget* window = qobject_cast<QMdiSubWindow*>(screen->parentWidget()) ? screen->parentWidget() : screen;
    Qt::WindowFlags flags = window->windowFlags() & Qt::WindowType_Mask;
    if (style == FrameStyle::NoTitleBar)
        flags |= Qt::FramelessWindowHint;
    else
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (window->windowFlags() == flags)
        return;
    const bool wasVisible = window->isVisible();
    window->setWindowFlags(flags);
    if (wasVisible)
        window->show();
    // The frame changed its size; fit it to the screen again, unless it fills
    // the workspace.
    if (!window->isMaximized())
        window->adjustSize();
}

bool frameOnFirstShow(QWidget* screen, bool& framed, FrameStyle style, double topTwips, double leftTwips) {
    if (framed)
        return false;
    framed = true;
    setScreenFrame(screen, style);
    ui::placeScreen(screen, topTwips, leftTwips);
    return true;
}

void unloadScreen(QWidget* screen) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget()))
        sub->close();
    else
        screen->close();
}

}
