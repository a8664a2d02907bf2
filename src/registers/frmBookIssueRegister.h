/*
 * Declares the issue register, which supplies RegisterScreen's abstract parts and holds its three
 * option widgets.
 */
#pragma once

#include "registers/RegisterScreen.h"

class QCheckBox;
class QRadioButton;

namespace registers {

// The session's issue vouchers by issue or due date; prints report 12.
class frmBookIssueRegister : public RegisterScreen {
    Q_OBJECT
public:
    explicit frmBookIssueRegister(QWidget* parent = nullptr);

protected:
    void addOptions(QHBoxLayout* row) override;
    void completeRequest(RegisterRequest& request) const override;
    QString printTitle() const override { return QStringLiteral("BOOKS ISSUE REGISTER"); }
    int reportNumber() const override { return 12; }
    bool spaceOpens() const override { return true; }

private:
    // Created in addOptions during build and null before then; completeRequest reads them on every
    // query.
    QRadioButton* optBooksIssued = nullptr;
    QRadioButton* optReceivable = nullptr;
    QCheckBox* chkPending = nullptr;
};

}
