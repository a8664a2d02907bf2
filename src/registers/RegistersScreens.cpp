/*
 * Registers the four register screens with the screen registry by name, and gives circulation a
 * way to open a member's ledger.
 */
#include "registers/RegistersScreens.h"

#include "circulation/CirculationSeams.h"
#include "platform/ui/ScreenRegistry.h"
#include "registers/frmBookIssueRegister.h"
#include "registers/frmBookReceiptRegister.h"
#include "registers/frmBooksList.h"
#include "registers/frmLedger.h"

namespace registers {
void registerScreens() {
    ui::registerScreen(QStringLiteral("frmBookIssueRegister"), [] { return new frmBookIssueRegister; });
    ui::registerScreen(QStringLiteral("frmBookReceiptRegister"), [] { return new frmBookReceiptRegister; });
    ui::registerScreen(QStringLiteral("frmLedger"), [] { return new frmLedger; });
    // Circulation opens a ledger through this callback. A new frmLedger is shown by name, and
    // showMemberLedger runs only when the cast succeeds.
    circulation::setMemberLedgerOpener([](const circulation::LedgerCard& card) {
        if (auto* ledger = qobject_cast<frmLedger*>(ui::showNewScreen(QStringLiteral("frmLedger"))))
            ledger->showMemberLedger(card);
    });
    ui::registerScreen(QStringLiteral("frmBooksList"), [] { return new frmBooksList; });
}
}
