#pragma once

#include <QDate>
#include <QString>
#include <functional>

// Where the voucher screens hand work to the slip, SMS, ledger and register
// parts of the program. The slip writer and the SMS senders are installed by
// those parts when they start; until then each call does nothing. None of these
// ever stops a save: a failure is reported and the call returns.
namespace circulation {

struct IssueSlip {
    qint64 cardId = 0;
    qint64 bookId = 0;
    qint64 groupId = 0;
    QString srNo;
    QDate date;
};

struct IssueSms {
    QDate date;
    QString srNo;
    qint64 cardId = 0;
    qint64 bookId = 0;
};

struct ReceiptSms {
    QDate date;
    QString srNo;
    qint64 cardId = 0;
    qint64 bookId = 0;
    QString daysDelayed, totalFine, fineReceiptNo, remarks;
};

struct LedgerCard {
    QString cardId, cardNo, name, groupName, rollNo;
};

using IssueSlipWriter = std::function<void(const IssueSlip&)>;
// Gets the gateway's answer, or empty text when nothing was sent.
using SmsReply = std::function<void(const QString& answer)>;
// A sender reads what it needs before it returns and hands the answer to the
// reply when the gateway gives it, which may be after the save is over.
using IssueSmsSender = std::function<void(const IssueSms&, SmsReply)>;
using ReceiptSmsSender = std::function<void(const ReceiptSms&, SmsReply)>;
void setIssueSlipWriter(IssueSlipWriter writer);
void setIssueSmsSender(IssueSmsSender sender);
void setReceiptSmsSender(ReceiptSmsSender sender);
// Runs after the success box of a save that sent a message (what the sender
// could only report once the box was closed).
void setSmsNoticeFollowUp(std::function<void()> followUp);
// Opens a new member-ledger window on a card (installed by the registers).
using LedgerOpener = std::function<void(const LedgerCard&)>;
void setMemberLedgerOpener(LedgerOpener opener);

// Fills the print table with the slip of one issue voucher. False when the
// writer failed (it has been reported): then no slip may be shown.
bool writeIssueSlip(const IssueSlip& slip);
// Starts the message; `reply` runs exactly once, on the screen's thread: at
// once when nothing goes out, else when the gateway has answered.
void sendIssueSms(const IssueSms& sms, const SmsReply& reply);
void sendReceiptSms(const ReceiptSms& sms, const SmsReply& reply);
void smsNoticeFollowUp();
// Shows the issue slip in the report viewer, after the wait the slip data needs.
void showIssueSlip();
// A new member-ledger window listing the card's vouchers.
void openMemberLedger(const LedgerCard& card);
// A register window ("frmBookIssueRegister", "frmBookReceiptRegister").
void openRegister(const QString& screenName);

}
