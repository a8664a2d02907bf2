#include "registers/frmBookReceiptRegister.h"

namespace registers {

frmBookReceiptRegister::frmBookReceiptRegister(QWidget* parent)
    : RegisterScreen(QStringLiteral("frmBookReceiptRegister"), QStringLiteral("BOOK RECEIPT REGISTER"),
                     VoucherKind::Receipt, parent) {
    const Qt::Alignment right = Qt::AlignRight, centre = Qt::AlignHCenter;
    std::vector<ListColumn> columns = {
        {QStringLiteral("VoucherID"), 260},   {QStringLiteral("Date"), 1300, centre},
        {QStringLiteral("Sr No."), 1000},     {QStringLiteral("Card No."), 1000},
        {QStringLiteral("Acc No."), 1200},    {QStringLiteral("Name"), 3000},
        {QStringLiteral("Roll No."), 1000},   {QStringLiteral("Title"), 3000},
        {QStringLiteral("Author"), 2000},     {QStringLiteral("Subject"), 1500},
        {QStringLiteral("Publisher"), 1500, right}, {QStringLiteral("Edition"), 1400, right},
        {QStringLiteral("Days Delayed"), 1000}, {QStringLiteral("Total Fine"), 1000, right},
        {QStringLiteral("Rec. No."), 1000},
    };
    build(std::move(columns), [](const Row& row, int column) {
        return column == 1 ? shownDate(row[1]) : shownValue(row[column]);
    });
}

}
