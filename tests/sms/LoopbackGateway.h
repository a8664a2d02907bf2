#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// A gateway on the loopback that records every request and answers with the
// status and text it is told to.
class LoopbackGateway {
public:
    struct Request {
        std::string target;                              // path and query as received
        std::multimap<std::string, std::string> params;  // decoded query values
        QString value(const std::string& key) const;
        int count(const std::string& key) const { return int(params.count(key)); }
    };

    LoopbackGateway();
    ~LoopbackGateway();

    // "http://127.0.0.1:<port>"
    QString base() const;
    // With a `location`, the answer carries it as its "Location" header.
    void answer(int status, const std::string& body, const std::string& location = {});
    // Answers with text that never ends, until the client stops reading.
    void answerEndless() { endless_ = true; }
    // Bytes of the endless answer that the client took.
    long long streamed() const { return streamed_; }
    // Holds every answer until the gateway is destroyed (a gateway that hangs).
    void hang() { hang_ = true; }
    // Stops listening: later requests are refused.
    void stop();

    std::vector<Request> requests() const;
    // Until `count` requests have come in (they come over the loopback from
    // another thread); false when they have not after a generous while, a fault
    // of the program under test.
    bool awaitRequests(size_t count) const;
    // Each request as "<to>:<msg>", in the order they came.
    QStringList sent() const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    mutable std::condition_variable arrived_;
    bool hang_ = false;
    bool closing_ = false;
    std::atomic<bool> endless_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<long long> streamed_{0};
    int status_ = 200;
    std::string body_ = "OK";
    std::string location_;
    std::vector<Request> requests_;
};

// A loopback port nothing listens on.
int closedPort();
