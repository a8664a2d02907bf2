#pragma once

#include <QString>

#include <atomic>
#include <string>
#include <thread>

// A gateway on the loopback that speaks no HTTP of its own: it reads each
// request's header and answers with exactly the bytes it is given, then closes
// the connection (half a status line, a header without its end ...).
class RawGateway {
public:
    explicit RawGateway(std::string reply);
    ~RawGateway();
    RawGateway(const RawGateway&) = delete;
    RawGateway& operator=(const RawGateway&) = delete;

    // "http://127.0.0.1:<port>"
    QString base() const;
    // Requests whose header came in whole.
    int requests() const { return requests_; }

private:
    void serve();

    std::string reply_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};
