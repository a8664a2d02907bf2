/*
 * Holds one replaceable callback for each hand-off: the slip writer, the two SMS senders, the
 * notice follow-up and the ledger opener. Each lives in a function-local static that its setter
 * overwrites. Each caller tests whether the callback is set before using it. The slip writer and
 * the follow-up run inside core::reportedStep, and writeIssueSlip returns that step's result. SMS
 * sends go through startSms to members::startSms. The slip viewer and the register windows are
 * opened directly through the UI.
 */
#include "circulation/CirculationSeams.h"

#include "core/Globals.h"
#include "core/Procedures.h"
#include "members/CardScreenHooks.h"
#include "core/RecordHandOff.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WorkProgress.h"
#include "printing/ListPrint.h"
#include "printing/ReportNumbers.h"


namespace circulation {
namespace {

// Function-local statics are built on first use, so a setter called from another file's start-up
// code never meets an unconstructed object.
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
LedgerOpener& ledgerOpener() {
    static LedgerOpener o;
    return o;
}

// With no sender installed, members::startSms gets an empty function. Otherwise it gets a wrapper
// that captures sender and sms by reference, so the wrapper is only usable while this call lasts.
template <typename Sender, typename Sms>
void startSms(const Sender& sender, const Sms& sms, const SmsReply& reply) {
    members::startSms(sender ? [&](const SmsReply& once) { sender(sms, once); } : std::function<void(const SmsReply&)>(),
                      reply);
}

}

void setIssueSlipWriter(IssueSlipWriter writer) { slipWriter() = std::move(writer); }
void setIssueSmsSender(IssueSmsSender sender) { issueSms() = std::move(sender); }
void setReceiptSmsSender(ReceiptSmsSender sender) { receiptSms() = std::move(sender); }
void setSmsNoticeFollowUp(std::function<void()> followUp) { noticeFollowUp() = std::move(followUp); }
void setMemberLedgerOpener(LedgerOpener opener) { ledgerOpener() = std::move(opener); }

// These run after a save has been stored, so they report and carry on.
bool writeIssueSlip(const IssueSlip& slip) {
    // With no writer installed this returns true, so the slip may still be shown. Otherwise the
    // result is whatever reportedStep returns for the writer's run.
    return !slipWriter() || core::reportedStep([&] { slipWriter()(slip); });
}

void sendIssueSms(const IssueSms& sms, const SmsReply& reply) { startSms(issueSms(), sms, reply); }

void sendReceiptSms(const ReceiptSms& sms, const SmsReply& reply) { startSms(receiptSms(), sms, reply); }

void smsNoticeFollowUp() {
    // With no follow-up installed this does nothing.
    if (noticeFollowUp())
        core::reportedStep([&] { noticeFollowUp()(); });
}

void showIssueSlip() {
    // The viewer waits a moment for the slip rows just written, under the busy
    // pointer and, as every print does, in the print's progress window.
    ui::WaitCursor wait;
    // Both guards last until the function returns, so they cover the pause and the viewer call.
    ui::WorkProgress progress;
    printing::pauseBeforePreview(2500);
    core::ShowReportViewer(printing::IssueSlipReport);
}

void openMemberLedger(const LedgerCard& card) {
    if (ledgerOpener())
        ledgerOpener()(card);
}

// Opens a new window each time, by the name it is registered under.
void openRegister(const QString& screenName) { ui::showNewScreen(screenName); }

}
