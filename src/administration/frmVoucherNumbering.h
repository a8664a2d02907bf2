#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace administration {

// Shows and changes how a voucher type is numbered; for registrations a change
// renumbers the pupils.
class frmVoucherNumbering : public QWidget {
    Q_OBJECT
public:
    explicit frmVoucherNumbering(QWidget* parent = nullptr);

    void lstVoucherType_Click();
    void cmdChange_Click();
    void cmdOK_Click();
    void cmdClose_Click();

private:
    void Form_Load();

    QListWidget* lstVoucherType;
    QLineEdit* txtVoucherNumbering;
    QPushButton* cmdChange;
    QComboBox* cboVoucherNumbering;
    QPushButton* cmdOK;
    QPushButton* cmdClose;
    QString chosenType_;
    bool typeLoaded_ = false;   // a type whose row exists was loaded
};

}
