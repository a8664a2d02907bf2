/*
 * Keeps one shared hook set for the card screen, and wraps SMS starts so the reply runs once, with
 * empty text when there is no start or it fails.
 */
#include "members/CardScreenHooks.h"

#include "core/Procedures.h"

#include <memory>
#include <utility>

namespace members {

void startSms(const std::function<void(const SmsReply&)>& start, const SmsReply& reply) {
    auto replied = std::make_shared<bool>(false);
    const SmsReply once = [replied, reply](const QString& answer) {
        // Only the first call gets through, so an answer that arrives after a failed start has
        // already replied is dropped.
        if (std::exchange(*replied, true))
            return;
        reply(answer);
    };
    if (!start || !core::reportedStep([&] { start(once); }))
        once(QString());
}

CardScreenHooks& cardScreenHooks() {
    static CardScreenHooks hooks;
    return hooks;
}

}
