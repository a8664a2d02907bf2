#include "app/ProgramMain.h"

#include "app/AllScreens.h"
#include "core/Databases.h"
#include "core/Startup.h"
#include "platform/system/AppError.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/OtherDeskWait.h"

#include <QApplication>

#include <cstdio>

int runProgram(int argc, char* argv[], const std::function<void()>& started) {
    int status = 0;
    {
        ui::GuardedApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Tomevale"));
        QApplication::setOrganizationName(QStringLiteral("Tomevale"));
        try {
            sys::setProgramFolder(sys::dataFolderFromArguments(QCoreApplication::arguments()));
        } catch (const AppError& e) {
            std::fprintf(stderr, "Tomevale: %s\n", qPrintable(e.description()));
            return 2;
        }
        ui::fixFontFallbacks();
        // A desk that waits for another desk's save says so, and may leave the wait.
        ui::showOtherDeskWaits();
        // Every way out (Exit, the login's time-out, the last window closing)
        // leaves the event loop; the database connections go before the
        // application object, never after Qt's own globals.
        QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { core::ReleaseDatabases(); });
        registerAllScreens();
        if (!core::Main()) {
            core::ReleaseDatabases();
            return 1;
        }
        if (started)
            started();
        status = QApplication::exec();
        core::ReleaseDatabases();
    }
    return status;
}
