#include "utilities/UtilitiesScreens.h"

#include "platform/ui/ScreenRegistry.h"
#include "utilities/frmRemoveNull.h"

namespace utilities {
void registerScreens() {
    ui::registerScreen(QStringLiteral("frmRemoveNull"), [] { return new frmRemoveNull; });
}
}
