/*
 * Routes the program's transfers to carry() for the object's lifetime. Each call takes the script
 * step at its own index, capped at the last step, so {PassOn, TimeOut} passes the first request
 * and times out every later one. A held call waits on changed_ under mutex_ until release(), the
 * caller's cancel, or ten seconds. The destructor releases held calls and waits for running_ to
 * reach zero.
 */
#include "ScriptedTransfer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <gtest/gtest.h>

#include <chrono>

ScriptedTransfer::ScriptedTransfer(std::vector<Step> script) : script_(std::move(script)) {
    net::setTransferForTesting([this](const QByteArray& url, const std::atomic<bool>* cancel) { return carry(url, cancel); });
}

ScriptedTransfer::~ScriptedTransfer() {
    net::setTransferForTesting({});
    std::unique_lock lock(mutex_);
    released_ = true;
    changed_.notify_all();
    // A request still under way must not outlive the script it reads.
    changed_.wait(lock, [this] { return running_ == 0; });
}

void ScriptedTransfer::onHeld(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    onHeld_ = std::move(action);
}

void ScriptedTransfer::release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

int ScriptedTransfer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

net::HttpResponse ScriptedTransfer::carry(const QByteArray& url, const std::atomic<bool>* cancel) {
    std::unique_lock lock(mutex_);
    ++running_;
    // requests_ is read before it is incremented, so with three steps the fourth and every later
    // request reuse script_[2]; an empty script passes every request on.
    const Step step = script_.empty() ? PassOn : script_[std::min<size_t>(size_t(requests_), script_.size() - 1)];
    ++requests_;
    net::HttpResponse response;
    if (step == Hold && !released_) {
        if (onHeld_)
            QMetaObject::invokeMethod(QCoreApplication::instance(), onHeld_, Qt::QueuedConnection);
        // The caller's flag is a plain atomic that wakes nobody: look at it
        // often. A cancel that never comes is a fault of the test, not a wait.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!released_ && !(cancel && cancel->load()) && std::chrono::steady_clock::now() < giveUp)
            changed_.wait_for(lock, std::chrono::milliseconds(5));
        if (!released_ && !(cancel && cancel->load()))
            ADD_FAILURE() << "a held request was neither released nor cancelled";
        if (!released_) {
            response.cancelled = cancel && cancel->load();
            response.error = QStringLiteral("Held.");
            --running_;
            changed_.notify_all();
            return response;
        }
    }
    // The lock is dropped around the real transfer so that release(), requests() and other calls
    // are not blocked while it runs.
    lock.unlock();
    response = net::curlTransfer(url, cancel);
    lock.lock();
    // The gateway still receives a TimeOut request; only its answer is thrown away and replaced.
    if (step == TimeOut) {
        response = {};
        response.timedOut = true;
        response.error = QStringLiteral("Timed out.");
    }
    --running_;
    changed_.notify_all();
    return response;
}
