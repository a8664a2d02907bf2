/*
 * Registers the shell's screens: MdiMain becomes the main window factory, and the names frmHome,
 * frmOptions and frmCompany map to lambdas that create a new instance on each call.
 */
#include "shell/ShellScreens.h"

#include "core/Startup.h"
#include "platform/ui/ScreenRegistry.h"
#include "shell/MdiMain.h"
#include "shell/frmCompany.h"
#include "shell/frmHome.h"
#include "shell/frmOptions.h"

namespace shell {
void registerScreens() {
    core::setMainWindowFactory([] { return new MdiMain; });
    ui::registerScreen(QStringLiteral("frmHome"), [] { return new frmHome; });
    ui::registerScreen(QStringLiteral("frmOptions"), [] { return new frmOptions; });
    ui::registerScreen(QStringLiteral("frmCompany"), [] { return new frmCompany; });
}
}
