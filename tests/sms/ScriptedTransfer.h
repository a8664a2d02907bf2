#pragma once

#include "platform/net/HttpGet.h"

#include <QByteArray>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

// Stands in for curl while it lives: each request takes the next step of a
// script (the last step repeats), so a test decides without waiting which
// request times out and which one is held until the test lets it go.
class ScriptedTransfer {
public:
    enum Step {
        PassOn,    // to the loopback gateway, as curl would
        TimeOut,   // to the gateway, whose answer then comes too late
        Hold,      // until release() (then passed on) or the caller's cancel
    };
    explicit ScriptedTransfer(std::vector<Step> script);
    ~ScriptedTransfer();

    // Runs on the screen's thread each time a request starts being held.
    void onHeld(std::function<void()> action);
    // Held requests, and later ones the script would hold, go on to the gateway.
    void release();
    // Requests that came so far, answered or not.
    int requests() const;

private:
    net::HttpResponse carry(const QByteArray& url, const std::atomic<bool>* cancel);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Step> script_;
    std::function<void()> onHeld_;
    int requests_ = 0;
    int running_ = 0;
    bool released_ = false;
};
