#include "circulation/CirculationScreens.h"

#include "circulation/frmBookIssue.h"
#include "circulation/frmBookReceipt.h"
#include "platform/ui/ScreenRegistry.h"

namespace circulation {
void registerScreens() {
    ui::registerScreen(QStringLiteral("frmBookIssue"), [] { return new frmBookIssue; });
    ui::registerScreen(QStringLiteral("frmBookReceipt"), [] { return new frmBookReceipt; });
}
}
