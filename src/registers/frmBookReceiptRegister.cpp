/*
 * The receipt register screen: the shared columns plus delay, fine and fine receipt number. It
 * adds no options, so its requests keep the default settings.
 */
#include "registers/frmBookReceiptRegister.h"

namespace registers {

frmBookReceiptRegister::frmBookReceiptRegister(QWidget* parent)
    : RegisterScreen(QStringLiteral("frmBookReceiptRegister"), QStringLiteral("BOOK RECEIPT REGISTER"),
                     VoucherKind::Receipt, parent) {
    build(voucherColumns({
        {QStringLiteral("Days Delayed"), QStringLiteral("DaysDelayed"), 1000},
        {QStringLiteral("Total Fine"), QStringLiteral("TotalFine"), 1000, Qt::AlignRight},
        {QStringLiteral("Rec. No."), QStringLiteral("FineReceiptNo"), 1000},
    }));
}

}
