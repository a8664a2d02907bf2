#pragma once

#include "circulation/IssueRules.h"
#include "circulation/ReceiptRules.h"
#include "circulation/VoucherNavigation.h"

#include <QWidget>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class KeyHelper;
}

namespace circulation {

class ClickLabel;
class MemberSearchPanel;

// Takes a copy back from the card that holds it, with the overdue fine; shows,
// rewrites and deletes receipt vouchers.
class frmBookReceipt : public QWidget {
    Q_OBJECT
public:
    explicit frmBookReceipt(QWidget* parent = nullptr);

    void Form_Load();
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdClose_Click();
    void txtCardNo_KeyDown(int& keyCode, int shift);
    void txtAccessionNo_KeyDown(int& keyCode, int shift);
    void lblLedger_Click();
    void cmdBookIssueRegister_Click();
    void cmdBookReceiptRegister_Click();
    void ShowReceiptVoucher();
    void NextReceiptSrNo();
    void ClearReceiptForm();
    void LockEntry();
    void UnlockEntry();
    void cmdFirst_Click();
    void cmdPrev_Click();
    void cmdNext_Click();
    void cmdLast_Click();
    void memberPicked(const QString& key);
    QString SendReceiptSms();

private:
    void buildForm();
    QWidget* buildEntryFrame();
    QWidget* buildDetailFrames();
    QWidget* buildButtons();
    void connectHandlers();
    void setKeys();
    void setTabOrder();

    ReceiptForm WriteReceiptFields() const;
    void startNewReceipt();
    void saveReceiptVoucher();
    void updateReceiptVoucher();
    void backToIdle();
    void lookUpCopy();
    void navigate(VoucherMove move);

    ui::KeyHelper* keys_ = nullptr;
    QGroupBox *fraForm = nullptr, *Frame2 = nullptr, *Frame3 = nullptr, *Frame6 = nullptr, *Frame1 = nullptr;
    QDateEdit* dtpDate = nullptr;
    QLineEdit *txtSrNo = nullptr, *txtCardNo = nullptr, *txtAccessionNo = nullptr;
    QLabel* lblIssuedOn = nullptr;
    ClickLabel *lblLedger = nullptr, *Label15 = nullptr;
    QLineEdit *txtName = nullptr, *txtGroupName = nullptr, *txtRollNo = nullptr, *txtContact1 = nullptr,
              *txtContact2 = nullptr, *txtRemarks = nullptr;
    QLineEdit *txtTitle = nullptr, *txtAuthor = nullptr, *txtSubject = nullptr, *txtPublisher = nullptr,
              *txtEdition = nullptr, *txtYear = nullptr, *txtPages = nullptr, *txtVol = nullptr;
    QLineEdit *txtDaysDelayed = nullptr, *txtTotalFine = nullptr, *txtFineReceiptNo = nullptr, *txtRemarks1 = nullptr;
    QLineEdit *txtVoucherId = nullptr, *txtCardID = nullptr, *txtGroupID = nullptr, *txtBookID = nullptr,
              *txtIssueID = nullptr;
    QPushButton *cmdAdd = nullptr, *cmdDelete = nullptr, *cmdClose = nullptr;
    QPushButton *cmdFirst = nullptr, *cmdPrev = nullptr, *cmdNext = nullptr, *cmdLast = nullptr;
    QPushButton *cmdBookIssueRegister = nullptr, *cmdBookReceiptRegister = nullptr;
    MemberSearchPanel* fraSearch = nullptr;
};

}
