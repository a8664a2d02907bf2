#include "core/ScreenFrame.h"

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
    // The frame changed its size; fit it to the screen again.
    window->adjustSize();
}

void unloadScreen(QWidget* screen) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget()))
        sub->close();
    else
        screen->close();
}

}
