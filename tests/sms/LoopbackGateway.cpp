#include "LoopbackGateway.h"

#include <httplib.h>

#include <QTcpServer>

#include <chrono>
#include <csignal>

QString LoopbackGateway::Request::value(const std::string& key) const {
    const auto it = params.find(key);
    return it == params.end() ? QString() : QString::fromStdString(it->second);
}

LoopbackGateway::LoopbackGateway() : server_(std::make_unique<httplib::Server>()) {
    // A client that hangs up mid-answer must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(mutex_);
        requests_.push_back({req.target, {req.params.begin(), req.params.end()}});
        arrived_.notify_all();
        if (hang_)
            released_.wait(lock, [this] { return closing_; });
        res.status = status_;
        if (!location_.empty())
            res.set_header("Location", location_);
        if (!endless_) {
            res.set_content(body_, "text/plain; charset=utf-8");
            return;
        }
        res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
            const std::string chunk(64 * 1024, 'y');
            // Bounded all the same, so a client that never stops cannot hold the test.
            while (!stopping_ && streamed_ < (1LL << 32)) {
                if (!sink.write(chunk.data(), chunk.size()))
                    return false;
                streamed_ += qint64(chunk.size());
            }
            sink.done();
            return true;
        });
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

LoopbackGateway::~LoopbackGateway() { stop(); }

void LoopbackGateway::stop() {
    stopping_ = true;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    released_.notify_all();
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}

QString LoopbackGateway::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

void LoopbackGateway::answer(int status, const std::string& body, const std::string& location) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = body;
    location_ = location;
}

std::vector<LoopbackGateway::Request> LoopbackGateway::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool LoopbackGateway::awaitRequests(size_t count) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return requests_.size() >= count; });
}

QStringList LoopbackGateway::sent() const {
    QStringList out;
    for (const Request& r : requests())
        out << r.value("to") + QLatin1Char(':') + r.value("msg");
    return out;
}

int closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const int port = probe.serverPort();
    probe.close();
    return port;
}
