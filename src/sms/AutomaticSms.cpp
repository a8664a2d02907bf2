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

namespace sms {
namespace {

std::optional<AppError>& pendingLogFailure() {
    static std::optional<AppError> failure;
    return failure;
}

// A reported failure leaves no text.
template <typename F>
QString reporting(F&& body) {
    QString text;
    core::reportedStep([&] { text = body(); });
    return text;
}

QString messageText(const AutomaticSms& sms) {
    return reporting([&] {
        const auto chosen = automaticTemplate(core::mainDb(), sms.type);
        if (!chosen || chosen->text.isEmpty())
            return QString();
        return sms.fill(chosen->text);
    });
}

QString contact(qint64 cardId, const char* column) {
    return core::CardField(cardId, QString::fromLatin1(column)).toString();
}

}

QString sendAutomaticSms(const AutomaticSms& sms) {
    pendingLogFailure().reset();
    return reporting([&] {
        const auto gateway = readGateway(core::mainDb());
        if (!gateway)
            throw err::noCurrentRecord();
        if (!gateway->configured())
            return QString();
        const QString numbers = numberList(sms.contact1(), sms.contact2());
        const QString message = messageText(sms);
        if (numbers.isEmpty() || message.isEmpty())
            return QString();
        SmsAnswer answer = DoWebRequest(requestAddress(*gateway, numbers, message), numbers, message, true);
        pendingLogFailure() = answer.logError;
        return answer.text;
    });
}

void reportLogFailure() {
    auto& failure = pendingLogFailure();
    if (!failure)
        return;
    const AppError e = *failure;
    failure.reset();
    core::ShowErrorInfo(double(e.number()),
                        QStringLiteral("The SMS was sent, but it could not be written to the SMS log.\r") + e.description());
}

void installAutomaticSenders() {
    circulation::setIssueSmsSender([](const circulation::IssueSms& v) {
        const VoucherBoxes boxes{v.date, v.srNo, {}, {}, {}, {}};
        return sendAutomaticSms({QString::fromLatin1(BookIssue), [=] { return contact(v.cardId, "Contact1"); },
                                 [=] { return contact(v.cardId, "Contact2"); },
                                 [=](const QString& text) { return fillIssueTemplate(text, v.cardId, v.bookId, boxes); }});
    });
    circulation::setReceiptSmsSender([](const circulation::ReceiptSms& v) {
        const VoucherBoxes boxes{v.date, v.srNo, v.daysDelayed, v.totalFine, v.fineReceiptNo, v.remarks};
        return sendAutomaticSms({QString::fromLatin1(BookReceive), [=] { return contact(v.cardId, "Contact1"); },
                                 [=] { return contact(v.cardId, "Contact2"); },
                                 [=](const QString& text) { return fillReceiptTemplate(text, v.cardId, v.bookId, boxes); }});
    });
    circulation::setSmsNoticeFollowUp(&reportLogFailure);
    auto& hooks = members::cardScreenHooks();
    hooks.sendNewMemberSms = [](const members::NewMember& member) {
        return sendAutomaticSms({QString::fromLatin1(NewMemberEntry), [=] { return member.contact1; },
                                 [=] { return member.contact2; },
                                 [=](const QString& text) { return fillMemberTemplate(text, member.cardId); }});
    };
    hooks.afterNewMemberNotice = &reportLogFailure;
}

}
