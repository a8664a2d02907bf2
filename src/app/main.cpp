/*
 * Starts the program without the data-folder setup, lock waits and database release that
 * runProgram performs, then runs the event loop.
 */
#include "app/AllScreens.h"
#include "core/Startup.h"
#include "platform/ui/Fonts.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tomevale"));
    QApplication::setOrganizationName(QStringLiteral("Tomevale"));
    ui::fixFontFallbacks();
    // Screens are registered before core::Main so that start-up can open them by name.
    registerAllScreens();
    core::Main();
    return QApplication::exec();
}
