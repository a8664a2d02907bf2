/*
 * Runs a loopback server that speaks no HTTP, one connection at a time, on a thread of its own.
 * The constructor binds a port the system picks and starts serve(). serve() reads each request
 * until the blank line that ends its header, writes the reply bytes as given, and closes the
 * connection. The destructor sets stopping_ and joins, and requests_ counts only headers that came
 * in whole.
 */
#include "RawGateway.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

RawGateway::RawGateway(std::string reply) : reply_(std::move(reply)) {
    // Ignoring SIGPIPE keeps a write to a client that has already closed from ending the whole
    // test process.
    std::signal(SIGPIPE, SIG_IGN);
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then reads the chosen one back into
    // address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;   // port 0: every request is refused, which the test sees
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

RawGateway::~RawGateway() {
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        ::close(listener_);
}

QString RawGateway::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

void RawGateway::serve() {
    // Short polls, so that the destructor is never kept waiting long.
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, 20) <= 0)
            continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            continue;
        std::string header;
        char buffer[1024];
        // The header is read in pieces of up to 1024 bytes until "\r\n\r\n" appears, 64 KiB have
        // come, or the destructor asks to stop.
        while (header.find("\r\n\r\n") == std::string::npos && header.size() < 64 * 1024 && !stopping_) {
            pollfd incoming{client, POLLIN, 0};
            if (::poll(&incoming, 1, 20) <= 0)
                continue;
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            // A client that closes or fails before its header ends gets no reply and is not
            // counted.
            if (n <= 0)
                break;
            header.append(buffer, size_t(n));
        }
        if (header.find("\r\n\r\n") != std::string::npos) {
            ++requests_;
            ::send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
        }
        ::close(client);
    }
}
