#pragma once

#include "circulation/CirculationSeams.h"
#include "circulation/ReceiptRules.h"
#include "circulation/VoucherScreen.h"

class QLabel;

namespace circulation {

// Takes a copy back from the card that holds it, with the overdue fine; shows,
// rewrites and deletes receipt vouchers.
class frmBookReceipt : public VoucherScreen {
    Q_OBJECT
public:
    explicit frmBookReceipt(QWidget* parent = nullptr);

    void cmdDelete_Click();
    void cmdClose_Click();
    void txtCardNo_KeyDown(int& keyCode, int shift);
    void txtAccessionNo_KeyDown(int& keyCode, int shift);
    void ShowReceiptVoucher();
    void NextReceiptSrNo();
    void ClearReceiptForm();
    // The receipt SMS of a voucher read from the screen before it emptied; the
    // gateway's answer (or empty text) reaches `reply` when it comes.
    void SendReceiptSms(const ReceiptSms& sms, const SmsReply& reply);

private:
    void buildForm();
    QWidget* buildEntryFrame();
    QWidget* buildDetailFrames();
    QWidget* buildButtons();
    void connectHandlers();
    void setKeys();
    void setTabOrder();

    void startNewVoucher() override;
    void saveVoucher() override;
    void updateVoucher() override;
    void clearVoucherForm() override { ClearReceiptForm(); }
    void showModifiedVoucher() override { ShowReceiptVoucher(); }

    ReceiptForm WriteReceiptFields() const;
    ReceiptSms smsOfForm() const;
    void backToIdle();
    void lookUpCard() override;
    void lookUpCopy() override;
    // Shows the days and the fine in their boxes, as the program's own values.
    void showFine(const QString& days, const QString& fine);
    // Days or a fine in the boxes that differ from what the dates and the
    // group's rule give (on an Update only those typed since they were shown)
    // are named with both values: kept when the person says Yes, the computed
    // ones taken on No (the default). False on Cancel: nothing is stored.
    bool fineAgreed(ReceiptForm& form, bool typedOnly);
    // The date of the issue the receipt closes; none when it names none.
    static QDate issuedOn(const ReceiptForm& form);

    QGroupBox* Frame6 = nullptr;
    QLabel* lblIssuedOn = nullptr;
    QLineEdit *txtDaysDelayed = nullptr, *txtTotalFine = nullptr, *txtFineReceiptNo = nullptr, *txtRemarks1 = nullptr;
    QLineEdit* txtIssueID = nullptr;
    // What the program last put in the days and fine boxes.
    QString shownDays_, shownFine_;
};

}
