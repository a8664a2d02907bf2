/*
 * Sends the SMS that an issue, a receipt or a new member card triggers by itself. The gateway,
 * numbers and template are read and filled on the screen's thread, then the finished address goes
 * to the background sender. While each answer's reply runs, its log failure sits on a shared
 * stack, so reportLogFailure, called by the screen after its success box, reports the failure of
 * the answer being shown. installAutomaticSenders plugs the senders into the circulation and card
 * screens.
 */
#include "sms/AutomaticSms.h"

#include "circulation/CirculationSeams.h"
#include "core/Databases.h"
#include "core/Lookups.h"
#include "core/Procedures.h"
#include "members/CardScreenHooks.h"
#include "members/frmLibraryCard.h"
#include "sms/SmsGateway.h"
#include "sms/TemplateFill.h"
#include "sms/TemplateStore.h"

#include <QLineEdit>
#include <optional>
#include <vector>

namespace sms {
namespace {

// The log failure of each answer whose box is being shown, innermost last:
// another answer can arrive while a box waits, and each reports its own.
std::vector<std::optional<AppError>>& answersShown() {
    static std::vector<std::optional<AppError>> shown;
    return shown;
}

// A failure here is reported on its own, and nothing is sent.
QString messageText(const AutomaticSms& sms) {
    QString text;
    core::reportedStep([&] {
        // An absent or inactive template, or one with empty text, leaves `text` empty, and the
        // caller then sends nothing.
        const auto chosen = automaticTemplate(core::mainDb(), sms.type);
        if (chosen && !chosen->text.isEmpty())
            text = sms.fill(chosen->text);
    });
    return text;
}

QString contact(qint64 cardId, const char* column) {
    return core::CardField(cardId, QString::fromLatin1(column)).toString();
}

}

void sendAutomaticSms(const AutomaticSms& sms, std::function<void(const QString& answer)> reply) {
    struct Request {
        QString url, numbers, message;
    };
    std::optional<Request> request;
    // A missing settings row throws inside the step, so `request` stays empty and the caller gets
    // empty text.
    core::reportedStep([&] {
        const auto gateway = readGateway(core::mainDb());
        if (!gateway)
            throw err::noCurrentRecord();
        // An unconfigured gateway is not an error: nothing is shown, and the contact callbacks are
        // never called.
        if (!gateway->configured())
            return;
        const QString numbers = numberList(sms.contact1(), sms.contact2());
        const QString message = messageText(sms);
        // Both are needed: a member with no number, or an empty message, gets an empty reply.
        if (!numbers.isEmpty() && !message.isEmpty())
            request = Request{requestAddress(*gateway, numbers, message), numbers, message};
    });
    if (!request) {
        // In this case the reply runs before sendAutomaticSms returns.
        reply(QString());
        return;
    }
    sendInBackground(request->url, request->numbers, request->message, [reply](const SmsAnswer& answer) {
        // Pushed before the reply and popped by the guard, even if the reply throws. An answer
        // arriving while an earlier box waits gets its own slot above, and the earlier one is
        // untouched.
        answersShown().push_back(answer.logError);
        struct Shown {
            ~Shown() { answersShown().pop_back(); }
        } shown;
        reply(answer.text);
    });
}

void reportLogFailure() {
    if (answersShown().empty())
        return;
    auto& failure = answersShown().back();
    if (!failure)
        return;
    const AppError e = *failure;
    // Cleared before the box shows, so a second call for the same answer reports nothing.
    failure.reset();
    core::ShowErrorInfo(double(e.number()),
                        QStringLiteral("The SMS was sent, but it could not be written to the SMS log.\r") + e.description());
}

void installAutomaticSenders() {
    circulation::setIssueSmsSender([](const circulation::IssueSms& v, circulation::SmsReply reply) {
        // An issue has no delay, fine, receipt number or remarks, so those four boxes stay empty.
        const VoucherBoxes boxes{v.date, v.srNo, {}, {}, {}, {}};
        sendAutomaticSms({QString::fromLatin1(BookIssue), [=] { return contact(v.cardId, "Contact1"); },
                          [=] { return contact(v.cardId, "Contact2"); },
                          [=](const QString& text) { return fillIssueTemplate(text, v.cardId, v.bookId, boxes); }},
                         std::move(reply));
    });
    circulation::setReceiptSmsSender([](const circulation::ReceiptSms& v, circulation::SmsReply reply) {
        const VoucherBoxes boxes{v.date, v.srNo, v.daysDelayed, v.totalFine, v.fineReceiptNo, v.remarks};
        sendAutomaticSms({QString::fromLatin1(BookReceive), [=] { return contact(v.cardId, "Contact1"); },
                          [=] { return contact(v.cardId, "Contact2"); },
                          [=](const QString& text) { return fillReceiptTemplate(text, v.cardId, v.bookId, boxes); }},
                         std::move(reply));
    });
    circulation::setSmsNoticeFollowUp(&reportLogFailure);
    auto& hooks = members::cardScreenHooks();
    hooks.sendNewMemberSms = [](const members::NewMember& member, members::SmsReply reply) {
        sendAutomaticSms({QString::fromLatin1(NewMemberEntry), [=] { return member.contact1; },
                          [=] { return member.contact2; },
                          [=](const QString& text) { return fillMemberTemplate(text, member.cardId); }},
                         std::move(reply));
    };
    hooks.afterNewMemberNotice = &reportLogFailure;
}

}
