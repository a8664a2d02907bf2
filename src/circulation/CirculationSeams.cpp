#include "circulation/CirculationSeams.h"

#include "core/Globals.h"
#include "core/Procedures.h"
#include "core/RecordHandOff.h"
#include "platform/system/Clock.h"
#include "platform/ui/ScreenRegistry.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QWidget>

namespace circulation {
namespace {

IssueSlipWriter& slipWriter() {
    static IssueSlipWriter w;
    return w;
}
IssueSmsSender& issueSms() {
    static IssueSmsSender s;
    return s;
}
ReceiptSmsSender& receiptSms() {
    static ReceiptSmsSender s;
    return s;
}
std::function<void()>& noticeFollowUp() {
    static std::function<void()> f;
    return f;
}

}

void setIssueSlipWriter(IssueSlipWriter writer) { slipWriter() = std::move(writer); }
void setIssueSmsSender(IssueSmsSender sender) { issueSms() = std::move(sender); }
void setReceiptSmsSender(ReceiptSmsSender sender) { receiptSms() = std::move(sender); }
void setSmsNoticeFollowUp(std::function<void()> followUp) { noticeFollowUp() = std::move(followUp); }

// These run after a save has been stored, so they report and carry on.
bool writeIssueSlip(const IssueSlip& slip) {
    return !slipWriter() || core::reportedStep([&] { slipWriter()(slip); });
}

QString sendIssueSms(const IssueSms& sms) {
    QString answer;
    if (issueSms())
        core::reportedStep([&] { answer = issueSms()(sms); });
    return answer;
}

QString sendReceiptSms(const ReceiptSms& sms) {
    QString answer;
    if (receiptSms())
        core::reportedStep([&] { answer = receiptSms()(sms); });
    return answer;
}

void smsNoticeFollowUp() {
    if (noticeFollowUp())
        core::reportedStep([&] { noticeFollowUp()(); });
}

void showIssueSlip() {
    // The viewer waits a moment for the slip rows just written.
    sys::delay(2500);
    core::ReportNo = 1002;
    core::ShowReportViewer();
}

void openMemberLedger(const LedgerCard& card) {
    QWidget* ledger = ui::showNewScreen(QStringLiteral("frmLedger"));
    if (!ledger)
        return;
    const std::pair<const char*, QString> boxes[] = {{"txtCardID", card.cardId}, {"txtCardNo", card.cardNo},
                                                     {"txtName", card.name}, {"txtGroupName", card.groupName},
                                                     {"txtRollNo", card.rollNo}};
    for (const auto& [name, text] : boxes)
        if (auto* box = ledger->findChild<QLineEdit*>(QLatin1String(name)))
            box->setText(text);
    QMetaObject::invokeMethod(ledger, "cmdOK_Click");
}

void openRegister(const QString& screenName) { ui::showNewScreen(screenName); }

}
