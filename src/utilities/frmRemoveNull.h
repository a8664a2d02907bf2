#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace utilities {

// Fills the empty fields of the book copies and library cards. The accounting
// repairs below it have no control; they stay callable for a later tool.
class frmRemoveNull : public QWidget {
    Q_OBJECT
public:
    explicit frmRemoveNull(QWidget* parent = nullptr);

    void cmdRemoveNull_Click();

    void RemoveBookNulls();
    void RemoveCardNulls();

    void RemoveAccountNulls();
    void RemoveTransactionNulls();
    void RemoveTranNulls();
    void RemoveItemsNulls();
    void RemoveVoucherNulls();
    void RemoveAdditionalNulls();
    void RepairAccountDetails();
    void RemovePurchaseTypeNulls();
    void RemoveSaleTypeNulls();
    void SetOptionsOT1();
    void CreateTransaction3();
    void AddInterestAccounts();
    void AddBardanaTypeColumns();

private:
    QPushButton* cmdRemoveNull;
    QLineEdit* Text1;
};

}
