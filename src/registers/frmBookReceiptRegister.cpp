#include "registers/frmBookReceiptRegister.h"

namespace registers {

frmBookReceiptRegister::frmBookReceiptRegister(QWidget* parent)
    : RegisterScreen(QStringLiteral("frmBookReceiptRegister"), QStringLiteral("BOOK RECEIPT REGISTER"),
                     VoucherKind::Receipt, parent) {
    const Qt::Alignment right = Qt::AlignRight, centre = Qt::AlignHCenter;
    build({
        {QStringLiteral("VoucherID"), QStringLiteral("VoucherID"), 260},
        {QStringLiteral("Date"), QStringLiteral("Date"), 1300, centre, shownDate},
        {QStringLiteral("Sr No."), QStringLiteral("SrNo"), 1000},
        {QStringLiteral("Card No."), QStringLiteral("CardNo"), 1000},
        {QStringLiteral("Acc No."), QStringLiteral("AccessionNo"), 1200},
        {QStringLiteral("Name"), QStringLiteral("Name"), 3000},
        {QStringLiteral("Roll No."), QStringLiteral("RollNo"), 1000},
        {QStringLiteral("Title"), QStringLiteral("Title"), 3000},
        {QStringLiteral("Author"), QStringLiteral("Author"), 2000},
        {QStringLiteral("Subject"), QStringLiteral("Subject"), 1500},
        {QStringLiteral("Publisher"), QStringLiteral("Publisher"), 1500, right},
        {QStringLiteral("Edition"), QStringLiteral("Edition"), 1400, right},
        {QStringLiteral("Days Delayed"), QStringLiteral("DaysDelayed"), 1000},
        {QStringLiteral("Total Fine"), QStringLiteral("TotalFine"), 1000, right},
        {QStringLiteral("Rec. No."), QStringLiteral("FineReceiptNo"), 1000},
    });
}

}
