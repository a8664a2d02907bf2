#include "administration/AdministrationScreens.h"

#include "administration/frmSelectCompany.h"
#include "platform/ui/ScreenRegistry.h"

namespace administration {
void registerScreens() {
    ui::registerScreen(QStringLiteral("frmSelectCompany"), [] { return new frmSelectCompany; });
}
}
