#include "platform/net/HttpGet.h"


#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace net {
namespace {

constexpr long DefaultConnectMs = 10000;
constexpr long DefaultTotalMs = 30000;
std::atomic<long> connectMs{DefaultConnectMs};
std::atomic<long> totalMs{DefaultTotalMs};

size_t appendBody(char* data, size_t size, size_t count, void* target) {
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

bool isWebAddress(const QString& url) {
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

HttpResponse transfer(const QByteArray& url) {
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    HttpResponse result;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        result.error = QStringLiteral("The request could not be created.");
        return result;
    }
    QByteArray body;
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, connectMs.load());
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, totalMs.load());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
        result.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
        return result;
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    result.ok = true;
    result.body = QString::fromUtf8(body);
    return result;
}

bool onScreenThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}

HttpResponse httpGet(const QString& url) {
    if (!isWebAddress(url)) {
        HttpResponse refused;
        refused.error = QStringLiteral("Not a web address.");
        return refused;
    }
    const QByteArray address = url.toUtf8();
    if (!onScreenThread())
        return transfer(address);

    HttpResponse result;
    QEventLoop waiting;
    std::unique_ptr<QThread> worker(QThread::create([&] { result = transfer(address); }));
    QObject::connect(worker.get(), &QThread::finished, &waiting, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    // Paint and timers go on; clicks and keys wait until the answer is in.
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    return result;
}

void setTimeoutsForTesting(int connect, int total) {
    connectMs = connect > 0 ? connect : DefaultConnectMs;
    totalMs = total > 0 ? total : DefaultTotalMs;
}

}
