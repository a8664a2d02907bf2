#pragma once

#include "platform/system/AppError.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace db {
class Database;
}

namespace sms {

// The three parts of the gateway address kept in the first `Options` row.
struct Gateway {
    QString part1;   // OM1: up to where the numbers go
    QString part2;   // OT9: between the numbers and the message
    QString part3;   // OT10: after the message
    // Nothing is sent while the first part is empty.
    bool configured() const { return !part1.isEmpty(); }
};

// A part as the gateway pane keeps it: without leading or trailing blanks and
// line breaks, which a person never means.
QString tidiedPart(const QString& part);
// What a tidied part holds that no web address can carry ("a line break",
// "a blank", "a NUL character", "a control character"), or empty text.
QString partFault(const QString& part);

// The parts of the first `Options` row; nothing when the table has no row.
std::optional<Gateway> readGateway(db::Database& database);

// Stores the three parts exactly as typed (empty text, not Null) into the first
// `Options` row, or into a new row when the table has none.
void saveGateway(db::Database& database, const Gateway& gateway);

// The member's numbers joined by ",", each only when not empty.
QString numberList(const QString& contact1, const QString& contact2);

// A number list or message as it goes into the address: UTF-8, every byte but
// letters, digits and "-._~" percent-encoded; any line break is sent as CR LF.
QString encodeValue(const QString& value);

// The address of one message: the configured parts as typed, the numbers and
// the message encoded, so a message can neither add nor cut gateway parameters.
QString requestAddress(const Gateway& gateway, const QString& numbers, const QString& message);

// The address as the log keeps it: scheme, host, path and keys stay, any
// user:password before the host, every value that did not come from the
// numbers or the message, and every query item without "=" (a bare key, or
// the rest of a value that held "&") become "***".
QString loggedAddress(const QString& url, const QString& numbers, const QString& message);

// What one request gave: the text for the user and, when the gateway answered
// but the log row could not be written, why (reported once by the caller).
struct SmsAnswer {
    QString text;
    std::optional<AppError> logError;
    bool timedOut = false;    // the gateway did not answer in time
    bool cancelled = false;   // the caller's cancel flag stopped the request
};

// One GET of `URL`, logged in "SMS.mdb" when that file exists and `saveRecord`
// is set. Empty text without an `Options` row, "SMS Server not Found" for 404,
// the answer's text (at most a few kilobytes of it) for any other status,
// "Unable to Send SMS" when no answer came (nor a whole status line and header).
// A request without an answer is logged only when it went out: with "Unable to
// Send SMS", or NotAwaited when it was stopped before its answer came. Setting
// `cancel` stops a request under way (see net::httpGet). Shows nothing and
// never throws.
SmsAnswer DoWebRequest(const QString& URL, const QString& vMobileNo, const QString& vMessage, bool saveRecord,
                       const std::atomic<bool>* cancel = nullptr);

// The same request off the screen's thread, for the messages that follow a
// save: the settings row is looked at first, as DoWebRequest does, and the
// desk goes on at once. `done` runs on the screen's thread once the answer is
// in and logged, with what DoWebRequest would have returned; when no request
// may go out it runs before this returns. Nothing runs for a request that
// was still under way when the program closed.
void sendInBackground(const QString& URL, const QString& vMobileNo, const QString& vMessage,
                      std::function<void(const SmsAnswer&)> done);
// Stops the requests under way and waits for their threads, which let go at
// once; nothing is shown, but each request that went out is logged (with its
// answer when it had come, else NotAwaited). Runs by itself when the program
// closes, before the databases do.
void cancelBackgroundRequests();
// Waits for the requests under way and hands over their answers now (tests).
void finishBackgroundRequests();
// Requests still waiting for their answer.
int backgroundRequests();

inline const char* UnableToSend = "Unable to Send SMS";
inline const char* ServerNotFound = "SMS Server not Found";
// The log's answer for a request that went out but was stopped (the program
// closed, or the user cancelled) before the gateway answered.
inline const char* NotAwaited = "Answer not awaited: the request was stopped after it went out";

}
