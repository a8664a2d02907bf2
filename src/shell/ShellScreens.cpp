#include "shell/ShellScreens.h"

#include "core/Startup.h"
#include "platform/ui/ScreenRegistry.h"
#include "shell/MdiMain.h"
#include "shell/frmHome.h"

namespace shell {
void registerScreens() {
    core::setMainWindowFactory([] { return new MdiMain; });
    ui::registerScreen(QStringLiteral("frmHome"), [] { return new frmHome; });
}
}
