/*
 * Registers frmLogin and frmUsers under their names, each with a factory that returns a new
 * instance.
 */
#include "core/CoreScreens.h"

#include "core/frmLogin.h"
#include "core/frmUsers.h"
#include "platform/ui/ScreenRegistry.h"

namespace core {
void registerScreens() {
    ui::registerScreen(QStringLiteral("frmLogin"), [] { return new frmLogin; });
    ui::registerScreen(QStringLiteral("frmUsers"), [] { return new frmUsers; });
}
}
