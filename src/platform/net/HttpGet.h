#pragma once

#include <QString>

namespace net {

struct HttpResponse {
    bool ok = false;      // false: no answer came (bad address, refused, timed out)
    long status = 0;
    QString body;         // the answer's text, as UTF-8
    QString error;        // why there was no answer
};

// One blocking GET of the address exactly as given; only http and https.
// The transfer runs off the calling thread; on the screen's thread the caller
// waits with the windows painting and the user's input held back, so no handler
// runs twice and nothing looks frozen. The caller shows the busy pointer.
// Connect time-out 10 s, whole request 30 s.
HttpResponse httpGet(const QString& url);

// Shorter limits for tests (milliseconds); 0 restores the defaults.
void setTimeoutsForTesting(int connectMs, int totalMs);

}
