#include "shell/ShellScreens.h"

#include "core/Startup.h"
#include "shell/MdiMain.h"

namespace shell {
void registerScreens() {
    core::setMainWindowFactory([] { return new MdiMain; });
}
}
