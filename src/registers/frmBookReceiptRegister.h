#pragma once

#include "registers/RegisterScreen.h"

namespace registers {

// The session's receipt vouchers by return date, with delays and fines; prints
// report 11, headed as the fees register.
class frmBookReceiptRegister : public RegisterScreen {
    Q_OBJECT
public:
    explicit frmBookReceiptRegister(QWidget* parent = nullptr);

protected:
    QString printTitle() const override { return QStringLiteral("FEES REGISTER"); }
    int reportNumber() const override { return 11; }
    bool spaceOpens() const override { return false; }
};

}
