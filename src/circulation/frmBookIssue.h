#pragma once

#include "circulation/CirculationSeams.h"
#include "circulation/IssueRules.h"
#include "circulation/VoucherScreen.h"

class QLabel;

namespace circulation {

class BookSearchPanel;

// Lends one copy to one library card; shows, rewrites and deletes issue vouchers.
class frmBookIssue : public VoucherScreen {
    Q_OBJECT
public:
    explicit frmBookIssue(QWidget* parent = nullptr);

    void cmdDelete_Click();
    void cmdClose_Click();
    void cmdPrint_Click();
    void txtAccessionNo_KeyDown(int& keyCode, int shift);
    void LookupCardAndBook();
    void ShowIssueVoucher();
    void NextIssueSrNo();
    void ClearIssueForm();
    void Label15_Click();
    void Label16_Click();
    void txtCardNo_KeyDown(int& keyCode, int shift);
    void lblClose_Click();
    void lblClose1_Click();
    // The copy pick of the book search panel (by the row's key).
    void bookPicked(const QString& key);
    // The slip data of the voucher on the screen; reports its own failures.
    // False when the slip could not be written (already reported).
    bool SendToPrinting();
    // The issue SMS of a voucher read from the screen before it emptied; the
    // gateway's answer (or empty text) reaches `reply` when it comes.
    void SendIssueSms(const IssueSms& sms, const SmsReply& reply);

private:
    void buildForm();
    QWidget* buildEntryFrame();
    QWidget* buildDetailFrames();
    QWidget* buildButtons();
    void connectHandlers();
    void setKeyFilters();
    void setTabOrder();

    void startNewVoucher() override;
    void saveVoucher() override;
    void updateVoucher() override;
    void clearVoucherForm() override { ClearIssueForm(); }
    void showModifiedVoucher() override { ShowIssueVoucher(); }
    void loadSearchPanels() override;
    void lookUpCard() override;
    void lookUpCopy() override;

    IssueForm readForm() const;
    IssueSlip slipOfForm() const;
    IssueSms smsOfForm() const;

    QLabel* lblHeading = nullptr;
    ClickLabel* Label16 = nullptr;
    QPushButton* cmdPrint = nullptr;
    BookSearchPanel* fraSearch1 = nullptr;
};

}
