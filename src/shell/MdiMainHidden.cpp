/*
 * Runs commands that no menu item reaches, each gated on the menus' open state, which is read from
 * the Open item being disabled. Before login the gated commands do nothing. The screen openers
 * differ only in failure handling: some run inside ui::errorTrap and the session screens do not.
 * The student and fees commands always throw an AppError. ToolbarButtonClick dispatches by exact
 * text through a fixed table, so a button's description must match a key character for character.
 */
#include "shell/MdiMain.h"

#include "core/Databases.h"
#include "platform/system/AppError.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/ScreenRegistry.h"

#include <QAction>

#include <utility>

namespace shell {
namespace {

// Nothing opens before login: the menus' closed state shows it by an enabled Open.
bool menusOpen(const MdiMain* main) {
    // item can return nullptr, for example when no action has that name; the check below then
    // reports closed, so nothing opens.
    const QAction* open = main->item(QStringLiteral("mnuOpen"));
    return open && !open->isEnabled();
}

// Returns quietly before login. Unlike openWithoutTrap, the screen is shown inside ui::errorTrap.
void openWithTrap(const MdiMain* main, const char* screen) {
    if (!menusOpen(main))
        return;
    // Capturing the pointer is enough because every caller passes a string literal, which outlives
    // the call.
    ui::errorTrap([screen] { ui::showScreen(QLatin1String(screen)); });
}

// Without a trap of its own: a failure reaches the caller.
void openWithoutTrap(const MdiMain* main, const char* screen) {
    if (menusOpen(main))
        ui::showScreen(QLatin1String(screen));
}

// The school-fees and student screens these commands name are not part of the program.
[[noreturn]] void missingScreen() {
    throw AppError(91, QStringLiteral("Object variable or With block variable not set"));
}

}

void MdiMain::OpenNewSchoolScreen() { openWithTrap(this, "frmCreateCompany"); }
void MdiMain::OpenDataPathScreen() { openWithTrap(this, "frmChangeDatabasePath"); }
void MdiMain::OpenDeleteSchoolScreen() { openWithTrap(this, "frmDeleteCompany"); }
void MdiMain::OpenBackupScreen() { openWithTrap(this, "frmBackup"); }
void MdiMain::OpenRestoreScreen() { openWithTrap(this, "frmRestore"); }
void MdiMain::OpenNumberingScreen() { openWithTrap(this, "frmVoucherNumbering"); }
void MdiMain::OpenAboutBox() { openWithTrap(this, "frmAbout"); }
void MdiMain::OpenUserLogScreen() { openWithTrap(this, "frmUserLog"); }
void MdiMain::OpenSessionScreen() { openWithoutTrap(this, "frmSession"); }
void MdiMain::OpenPositionScreen() { openWithoutTrap(this, "frmPosition"); }
void MdiMain::OpenSessionTransferScreen() { openWithoutTrap(this, "frmSessionTransfer"); }

// These skip the menusOpen check, so they throw whether or not anyone has logged in.
void MdiMain::OpenStudentScreen() { missingScreen(); }
void MdiMain::OpenClassScreen() { missingScreen(); }
void MdiMain::OpenFeesHeadScreen() { missingScreen(); }
void MdiMain::OpenFeesPlanScreen() { missingScreen(); }
void MdiMain::OpenRouteScreen() { missingScreen(); }
void MdiMain::OpenRoutePlanScreen() { missingScreen(); }
void MdiMain::OpenFeesConcessionScreen() { missingScreen(); }
void MdiMain::OpenFeesTransactionScreen() { missingScreen(); }
void MdiMain::OpenFeesRegisterScreen() { missingScreen(); }
void MdiMain::OpenFeesSummaryScreen() { missingScreen(); }
void MdiMain::OpenFeesMonthlySummaryScreen() { missingScreen(); }

// Not gated on the menu state. SetMenusClosed throws when there is no main window, and in that
// case closeHandle is never reached.
void MdiMain::CloseSchool() {
    ui::errorTrap([] {
        SetMenusClosed();
        core::closeHandle(core::Handle::Main);
    });
}

void MdiMain::ToolbarButtonClick(const QString& description) {
    // The table is built once. It is searched in order and the first exact, case-sensitive match
    // wins, so "Route" never matches "Route Plan". An unknown description does nothing.
    static const std::pair<const char*, void (MdiMain::*)()> keys[] = {
        {"Student", &MdiMain::OpenStudentScreen},
        {"Class", &MdiMain::OpenClassScreen},
        {"Fees Head", &MdiMain::OpenFeesHeadScreen},
        {"Fees Plan", &MdiMain::OpenFeesPlanScreen},
        {"Route", &MdiMain::OpenRouteScreen},
        {"Route Plan", &MdiMain::OpenRoutePlanScreen},
        {"Fees Concession", &MdiMain::OpenFeesConcessionScreen},
        {"Fees Transaction", &MdiMain::OpenFeesTransactionScreen},
        {"Fees Register", &MdiMain::OpenFeesRegisterScreen},
        {"Fees Summary", &MdiMain::OpenFeesSummaryScreen},
        {"Fees Monthly Summary", &MdiMain::OpenFeesMonthlySummaryScreen},
        {"Backup", &MdiMain::OpenBackupScreen},
        {"Restore", &MdiMain::OpenRestoreScreen},
        {"Calculator", &MdiMain::mnuCalculator_Click},
        {"Calendar", &MdiMain::mnuCalendar_Click},
        {"Conversions", &MdiMain::mnuConversion_Click},
        {"User", &MdiMain::mnuUser_Click},
    };
    // Checked before the trap, so before login even the missing screens' errors are never raised.
    if (!menusOpen(this))
        return;
    // The handler runs inside the trap. For example, "Fees Summary" calls OpenFeesSummaryScreen,
    // and its AppError is thrown into errorTrap rather than to this method's caller.
    ui::errorTrap([&] {
        for (const auto& [key, handler] : keys) {
            if (description == QLatin1String(key)) {
                (this->*handler)();
                // This leaves only the lambda, ending the search after the first match.
                return;
            }
        }
    });
}

}
