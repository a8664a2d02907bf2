#pragma once

#include <QString>

#include <atomic>
#include <functional>

namespace net {

struct HttpResponse {
    bool ok = false;        // false: no answer came (bad address, refused, timed out, cancelled)
    long status = 0;
    QString body;           // the answer's text in the charset it declares (else UTF-8), of at most MaxAnswerBytes
    QString error;          // why there was no answer
    bool timedOut = false;  // no answer within the connect or the total time-out
    bool cancelled = false; // stopped by the caller's cancel flag
    // Some of the request went out: the server may have acted on it, whatever
    // came back (nothing, half a header, or a cancel before the answer).
    bool requestSent = false;
};

// A gateway answers with a short text; more is cut here and the transfer stops.
constexpr qsizetype MaxAnswerBytes = 4096;

// One blocking GET of the address exactly as given; only http and https, and
// never an address holding a NUL or another control character. An answer
// counts only with its status line and its whole header: a server that
// closes the connection inside them gave no answer.
// The transfer runs off the calling thread; on the screen's thread the caller
// waits with the windows painting. Without `cancel` the user's input is held
// back meanwhile; with it, input flows (the caller holds the rest of the
// program with a modal window) and setting the flag stops the request at once.
// The caller shows the busy pointer where it wants one.
// Connect time-out 10 s, whole request 30 s.
HttpResponse httpGet(const QString& url, const std::atomic<bool>* cancel = nullptr);

// What carries one request off the screen's thread: curl, unless a test has
// put its own in place (an empty one restores curl). It runs on a worker
// thread and must return once `cancel` is set.
using Transfer = std::function<HttpResponse(const QByteArray& url, const std::atomic<bool>* cancel)>;
void setTransferForTesting(Transfer transfer);
HttpResponse curlTransfer(const QByteArray& url, const std::atomic<bool>* cancel);

// Shorter limits for tests (milliseconds); 0 restores the defaults.
void setTimeoutsForTesting(int connectMs, int totalMs);

}
