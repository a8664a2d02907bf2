#pragma once

#include "BenchSupport.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/PrintingScreens.h"
#include "registers/RegistersScreens.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include <cstdio>

namespace bench {

// What a printing process sets up: the layouts the build puts beside the
// program, one folder up; every box answered OK and named on standard output
// (none should show); the main window's workspace, where the program opens
// its screens and viewers.
inline void setUpPrinting(QMdiArea& area) {
    sys::setInstallFolderForTesting(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    ui::setResponder([](const ui::BoxRecord& box) {
        std::printf("# box: %s\n", qPrintable(box.text.left(200)));
        std::fflush(stdout);
        return ui::BoxAnswer{ui::OK, QString()};
    });
    area.resize(1400, 900);
    area.show();
    ui::setMdiArea(&area);
}

// A list screen as the menu opens it in this fresh process, on the school in `folder`.
inline QWidget* openPrintingScreen(QMdiArea& area, const QString& folder, qint64 session, const QString& name) {
    registers::registerScreens();
    printing::registerScreens();
    setUpPrinting(area);
    sys::setProgramFolderForTesting(folder);
    core::OpenMainDatabase();
    core::OpenCompanyList();
    core::CurrentSessionID = session;
    QWidget* screen = ui::showScreen(name);
    untilIdle();
    return screen;
}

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
