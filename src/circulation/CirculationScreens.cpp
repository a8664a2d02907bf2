#include "circulation/CirculationScreens.h"

#include "circulation/frmBookIssue.h"
#include "platform/ui/ScreenRegistry.h"

namespace circulation {
void registerScreens() {
    ui::registerScreen(QStringLiteral("frmBookIssue"), [] { return new frmBookIssue; });
}
}
