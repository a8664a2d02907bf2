/*
 * One button fills the Nulls of tables Book and Card in a single transaction, so a refusal in
 * either leaves both unchanged. A NullRepairRefused gets a message naming its table and column;
 * any other AppError gets the standard error box. The other members forward the accounting repairs
 * and schema changes to core::mainDb(); no control calls them, and Text1 stays hidden.
 */
#include "utilities/frmRemoveNull.h"

#include "core/Databases.h"
#include "platform/db/Database.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/WaitCursor.h"
#include "utilities/NullRepair.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace utilities {
namespace {

// Lines are broken with "\r"; %1 and %2 take the table and column, %3 the engine's number and %4
// its text.
QString refusedText(const NullRepairRefused& e) {
    return QStringLiteral("The empty fields of table %1 could not be filled: the database refused column %2.\r"
                          "Error No. : %3\r%4\r\r"
                          "Tables Book and Card were left unchanged and the repair stopped.")
        .arg(e.table(), e.column())
        .arg(e.number())
        .arg(e.description());
}

// The schema changes answer for themselves, in a box of their own.
template <typename F>
void runSchemaChange(F&& change) {
    try {
        change(core::mainDb());
        ui::msgBox(QStringLiteral("Database Updated Successfully...!"), ui::OKOnly);
    } catch (const AppError& e) {
        ui::msgBox(QString::number(e.number()) + QLatin1Char('\r') + e.description(), ui::OKOnly | ui::Information);
    }
}

}

frmRemoveNull::frmRemoveNull(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmRemoveNull"));
    setWindowTitle(QStringLiteral("Remove Null"));
    cmdRemoveNull = ui::namedButton(QStringLiteral("cmdRemoveNull"), QStringLiteral("Remove Null"), this);
    cmdRemoveNull->setMinimumSize(160, 40);
    Text1 = ui::namedBox(QStringLiteral("Text1"), this);
    Text1->setVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(cmdRemoveNull);
    layout->addWidget(Text1);
    setTabOrder(cmdRemoveNull, Text1);
    connect(cmdRemoveNull, &QPushButton::clicked, this, &frmRemoveNull::cmdRemoveNull_Click);
}

void frmRemoveNull::cmdRemoveNull_Click() {
    // The cursor is restored before each message box, so no box appears under the busy cursor.
    ui::WaitCursor busy;
    try {
        // Both tables or neither: a refused card column keeps the books as they were too.
        db::Transaction tx(core::mainDb());
        RemoveBookNulls();
        RemoveCardNulls();
        tx.commit();
    } catch (const NullRepairRefused& e) {
        busy.restore();
        ui::msgBox(refusedText(e), ui::OKOnly | ui::Critical);
        return;
    } catch (const AppError& e) {
        busy.restore();
        ui::showStandardError(e);
        return;
    }
    busy.restore();
    ui::msgBox(QStringLiteral("OK"), ui::OKOnly);
}

void frmRemoveNull::RemoveBookNulls() { fillTableNulls(core::mainDb(), QStringLiteral("Book")); }
void frmRemoveNull::RemoveCardNulls() { fillTableNulls(core::mainDb(), QStringLiteral("Card")); }

void frmRemoveNull::RemoveAccountNulls() { utilities::RemoveAccountNulls(core::mainDb()); }
void frmRemoveNull::RemoveTransactionNulls() { utilities::RemoveTransactionNulls(core::mainDb()); }
void frmRemoveNull::RemoveTranNulls() { utilities::RemoveTranNulls(core::mainDb()); }
void frmRemoveNull::RemoveItemsNulls() { utilities::RemoveItemsNulls(core::mainDb()); }
void frmRemoveNull::RemoveVoucherNulls() { utilities::RemoveVoucherNulls(core::mainDb()); }
void frmRemoveNull::RemoveAdditionalNulls() { utilities::RemoveAdditionalNulls(core::mainDb()); }
void frmRemoveNull::RepairAccountDetails() { utilities::RepairAccountDetails(core::mainDb()); }
void frmRemoveNull::RemovePurchaseTypeNulls() { utilities::RemovePurchaseTypeNulls(core::mainDb()); }
void frmRemoveNull::RemoveSaleTypeNulls() { utilities::RemoveSaleTypeNulls(core::mainDb()); }
void frmRemoveNull::SetOptionsOT1() { utilities::SetOptionsOT1(core::mainDb()); }

// The free function itself is passed, and the template calls it with core::mainDb().
void frmRemoveNull::CreateTransaction3() { runSchemaChange(createTransaction3); }
void frmRemoveNull::AddBardanaTypeColumns() { runSchemaChange(addBardanaTypeColumns); }

void frmRemoveNull::AddInterestAccounts() {
    ui::errorTrap([] {
        // True means the two rows were added; false means they were already there and nothing
        // changed.
        if (addInterestAccounts(core::mainDb()))
            ui::msgBox(QStringLiteral("2 Records Added Successfully"), ui::OKOnly);
        else
            ui::msgBox(QStringLiteral("DAtabase is already up to date"), ui::OKOnly);
    });
}

}
