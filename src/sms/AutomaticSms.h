#pragma once

#include <QString>
#include <functional>

namespace sms {

// The message one event sends by itself: the gateway must be configured, the
// type must have an active template with text, and the member a number.
// Errors are reported through the information box and give "". A log failure
// waits for reportLogFailure(), which the screen calls after its success box.
struct AutomaticSms {
    QString type;                                   // the message type
    std::function<QString()> contact1, contact2;    // read only when the gateway is configured
    std::function<QString(const QString& text)> fill;
};
QString sendAutomaticSms(const AutomaticSms& sms);
void reportLogFailure();

// Plugs the senders into the issue, receipt and card screens.
void installAutomaticSenders();

}
