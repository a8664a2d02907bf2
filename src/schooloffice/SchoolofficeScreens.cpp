#include "schooloffice/SchoolofficeScreens.h"

#include "platform/ui/ScreenRegistry.h"
#include "schooloffice/frmPosition.h"
#include "schooloffice/frmSession.h"

namespace schooloffice {
void registerScreens() {
    ui::registerScreen(QStringLiteral("frmSession"), [] { return new frmSession; });
    ui::registerScreen(QStringLiteral("frmPosition"), [] { return new frmPosition; });
}
}
