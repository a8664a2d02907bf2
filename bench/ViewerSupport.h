#pragma once

#include "BenchSupport.h"

#include "platform/ui/ScreenRegistry.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace bench {

// Closes the report viewers and every other window, leaving `screen` open.
inline void closeViewers(QMdiArea& area, QWidget* screen) {
    for (const char* shared : {"frmCRViewer", "frmReport"})
        ui::closeScreen(QLatin1String(shared));
    for (QMdiSubWindow* sub : area.subWindowList())
        if (!sub->isAncestorOf(screen))
            sub->close();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &area && w != screen->window() && w->isVisible())
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    untilIdle();
    area.setActiveSubWindow(nullptr);
}

}
