/*
 * Makes the administration screens reachable by name: registerScreens gives the screen registry
 * one factory for each of its ten screens, keyed by the screen's class name.
 */
#include "administration/AdministrationScreens.h"

#include "administration/frmAbout.h"
#include "administration/frmBackup.h"
#include "administration/frmChangeDatabasePath.h"
#include "administration/frmCreateCompany.h"
#include "administration/frmDeleteCompany.h"
#include "administration/frmRestore.h"
#include "administration/frmSelectCompany.h"
#include "administration/frmSuperUser.h"
#include "administration/frmUserLog.h"
#include "administration/frmVoucherNumbering.h"
#include "platform/ui/ScreenRegistry.h"

namespace administration {
// Each lambda captures nothing and calls new each time it runs, so opening the same screen twice
// yields two separate objects rather than a shared one.
void registerScreens() {
    ui::registerScreen(QStringLiteral("frmSelectCompany"), [] { return new frmSelectCompany; });
    ui::registerScreen(QStringLiteral("frmChangeDatabasePath"), [] { return new frmChangeDatabasePath; });
    ui::registerScreen(QStringLiteral("frmDeleteCompany"), [] { return new frmDeleteCompany; });
    ui::registerScreen(QStringLiteral("frmBackup"), [] { return new frmBackup; });
    ui::registerScreen(QStringLiteral("frmRestore"), [] { return new frmRestore; });
    ui::registerScreen(QStringLiteral("frmSuperUser"), [] { return new frmSuperUser; });
    ui::registerScreen(QStringLiteral("frmCreateCompany"), [] { return new frmCreateCompany; });
    ui::registerScreen(QStringLiteral("frmVoucherNumbering"), [] { return new frmVoucherNumbering; });
    ui::registerScreen(QStringLiteral("frmUserLog"), [] { return new frmUserLog; });
    ui::registerScreen(QStringLiteral("frmAbout"), [] { return new frmAbout; });
}
}
