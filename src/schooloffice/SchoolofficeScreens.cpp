#include "schooloffice/SchoolofficeScreens.h"

#include "platform/ui/ScreenRegistry.h"
#include "schooloffice/frmBookChecking.h"
#include "schooloffice/frmPosition.h"
#include "schooloffice/frmSearch.h"
#include "schooloffice/frmSession.h"
#include "schooloffice/frmSessionTransfer.h"

namespace schooloffice {
void registerScreens() {
    ui::registerScreen(QStringLiteral("frmSession"), [] { return new frmSession; });
    ui::registerScreen(QStringLiteral("frmPosition"), [] { return new frmPosition; });
    ui::registerScreen(QStringLiteral("frmSessionTransfer"), [] { return new frmSessionTransfer; });
    ui::registerScreen(QStringLiteral("frmSearch"), [] { return new frmSearch; });
    ui::registerScreen(QStringLiteral("frmBookChecking"), [] { return new frmBookChecking; }, ui::Instance::Shared,
                       ui::Placement::TopLevel);
}
}
