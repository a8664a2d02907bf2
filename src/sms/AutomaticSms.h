#pragma once

#include <QString>
#include <functional>

namespace sms {

// The message one event sends by itself: the gateway must be configured, the
// type must have an active template with text, and the member a number.
// Errors are reported through the information box and reply empty text. A log
// failure waits for reportLogFailure(), which the screen calls after the success
// box of that answer.
// Everything is read and filled in before this returns; the gateway is asked
// off the screen's thread, and `reply` gets its answer on the screen's thread
// when it comes (at once when nothing was sent).
struct AutomaticSms {
    QString type;                                   // the message type
    std::function<QString()> contact1, contact2;    // read only when the gateway is configured
    std::function<QString(const QString& text)> fill;
};
void sendAutomaticSms(const AutomaticSms& sms, std::function<void(const QString& answer)> reply);
void reportLogFailure();

// Plugs the senders into the issue, receipt and card screens.
void installAutomaticSenders();

}
