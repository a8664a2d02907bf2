/*
 * Registers the group and library card screens under their object names, each with a factory that
 * creates a new instance when called.
 */
#include "members/MembersScreens.h"

#include "members/frmGroup.h"
#include "members/frmLibraryCard.h"
#include "platform/ui/ScreenRegistry.h"

namespace members {
void registerScreens() {
    ui::registerScreen(QStringLiteral("frmGroup"), [] { return new frmGroup; });
    ui::registerScreen(QStringLiteral("frmLibraryCard"), [] { return new frmLibraryCard; });
}
}
