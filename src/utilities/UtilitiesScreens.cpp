/*
 * Registers the three utility screens by name; each factory lambda makes a new window with no
 * parent every time the registry calls it.
 */
#include "utilities/UtilitiesScreens.h"

#include "platform/ui/ScreenRegistry.h"
#include "utilities/frmCalendar.h"
#include "utilities/frmConversions.h"
#include "utilities/frmRemoveNull.h"

namespace utilities {
void registerScreens() {
    ui::registerScreen(QStringLiteral("frmRemoveNull"), [] { return new frmRemoveNull; });
    ui::registerScreen(QStringLiteral("frmCalendar"), [] { return new frmCalendar; });
    ui::registerScreen(QStringLiteral("frmConversions"), [] { return new frmConversions; });
}
}
