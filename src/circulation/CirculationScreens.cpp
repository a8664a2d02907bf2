/*
 * Registers the issue and receipt screens by name, each with a factory that builds a new screen on
 * every call, and installs the slip writer used when an issue is saved.
 */
#include "circulation/CirculationScreens.h"

#include "circulation/CirculationSeams.h"
#include "circulation/frmBookIssue.h"
#include "circulation/frmBookReceipt.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/IssueSlipWriter.h"

namespace circulation {
void registerScreens() {
    ui::registerScreen(QStringLiteral("frmBookIssue"), [] { return new frmBookIssue; });
    ui::registerScreen(QStringLiteral("frmBookReceipt"), [] { return new frmBookReceipt; });
    // The slip's fields are passed to printing::WriteIssueSlip in the order card, book, group,
    // serial, date.
    setIssueSlipWriter([](const IssueSlip& slip) {
        printing::WriteIssueSlip({slip.cardId, slip.bookId, slip.groupId, slip.srNo, slip.date});
    });
}
}
