#pragma once

#include "circulation/IssueRules.h"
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

class BookSearchPanel;
class ClickLabel;
class MemberSearchPanel;

// Lends one copy to one library card; shows, rewrites and deletes issue vouchers.
class frmBookIssue : public QWidget {
    Q_OBJECT
public:
    explicit frmBookIssue(QWidget* parent = nullptr);

    void Form_Load();
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdClose_Click();
    void cmdPrint_Click();
    void txtAccessionNo_KeyDown(int& keyCode, int shift);
    void LookupCardAndBook();
    void ShowIssueVoucher();
    void NextIssueSrNo();
    void ClearIssueForm();
    void LockEntry();
    void UnlockEntry();
    void Label15_Click();
    void Label16_Click();
    void lblLedger_Click();
    void cmdBookIssueRegister_Click();
    void cmdBookReceiptRegister_Click();
    void txtCardNo_KeyDown(int& keyCode, int shift);
    void cmdFirst_Click();
    void cmdPrev_Click();
    void cmdNext_Click();
    void cmdLast_Click();
    void lblClose_Click();
    void lblClose1_Click();
    // The member and copy picks of the search panels (by the row's key).
    void memberPicked(const QString& key);
    void bookPicked(const QString& key);
    // The slip data of the voucher on the screen; reports its own failures.
    void SendToPrinting();
    QString SendIssueSms();

private:
    void buildForm();
    QWidget* buildEntryFrame();
    QWidget* buildDetailFrames();
    QWidget* buildButtons();
    void connectHandlers();
    void setKeyFilters();
    void setTabOrder();
    void navigate(VoucherMove move);

    IssueForm readForm() const;
    void startNewVoucher();
    void saveVoucher();
    void updateVoucher();
    void offerSlip();

    ui::KeyHelper* keys_ = nullptr;
    QLabel* lblHeading = nullptr;
    QGroupBox* fraForm = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QDateEdit* dtpDate = nullptr;
    QLineEdit *txtSrNo = nullptr, *txtCardNo = nullptr, *txtAccessionNo = nullptr;
    ClickLabel *lblLedger = nullptr, *Label15 = nullptr, *Label16 = nullptr;
    QLineEdit *txtName = nullptr, *txtGroupName = nullptr, *txtRollNo = nullptr, *txtContact1 = nullptr,
              *txtContact2 = nullptr, *txtRemarks = nullptr;
    QLineEdit *txtTitle = nullptr, *txtAuthor = nullptr, *txtSubject = nullptr, *txtPublisher = nullptr,
              *txtEdition = nullptr, *txtYear = nullptr, *txtPages = nullptr, *txtVol = nullptr;
    QLineEdit *txtBookID = nullptr, *txtCardID = nullptr, *txtVoucherId = nullptr, *txtGroupID = nullptr;
    QPushButton *cmdAdd = nullptr, *cmdDelete = nullptr, *cmdPrint = nullptr, *cmdClose = nullptr;
    QPushButton *cmdFirst = nullptr, *cmdPrev = nullptr, *cmdNext = nullptr, *cmdLast = nullptr;
    QPushButton *cmdBookIssueRegister = nullptr, *cmdBookReceiptRegister = nullptr;
    MemberSearchPanel* fraSearch = nullptr;
    BookSearchPanel* fraSearch1 = nullptr;
};

}
