#include "platform/net/HttpGet.h"


#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <mutex>

namespace net {
namespace {

constexpr long DefaultConnectMs = 10000;
constexpr long DefaultTotalMs = 30000;
// How often a waiting transfer looks at the cancel flag.
constexpr int CancelPollMs = 50;
std::atomic<long> connectMs{DefaultConnectMs};
std::atomic<long> totalMs{DefaultTotalMs};

struct Body {
    QByteArray bytes;
    bool cut = false;
};

// Keeps the first MaxAnswerBytes; anything beyond ends the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* target) {
    auto* body = static_cast<Body*>(target);
    const qsizetype incoming = qsizetype(size * count);
    const qsizetype room = MaxAnswerBytes - body->bytes.size();
    if (incoming <= room) {
        body->bytes.append(data, incoming);
        return size * count;
    }
    body->bytes.append(data, room);
    body->cut = true;
    return 0;
}

// A cut answer must not end in half a character.
void dropPartialCharacter(QByteArray& bytes) {
    qsizetype end = bytes.size();
    qsizetype start = end;
    while (start > 0 && (uchar(bytes[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0)
        return;
    const uchar lead = uchar(bytes[start - 1]);
    const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (end - (start - 1) < length)
        bytes.truncate(start - 1);
}

bool isWebAddress(const QString& url) {
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// curl would stop reading the address at a NUL and refuses other control characters.
bool holdsControlCharacter(const QString& url) {
    for (QChar c : url)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

struct InstalledTransfer {
    std::mutex mutex;
    Transfer transfer;
};
InstalledTransfer& installedTransfer() {
    static InstalledTransfer installed;
    return installed;
}

// Taken on the calling thread, so a request keeps the transfer it began with.
Transfer currentTransfer() {
    auto& installed = installedTransfer();
    std::lock_guard lock(installed.mutex);
    if (installed.transfer)
        return installed.transfer;
    return &curlTransfer;
}

bool onScreenThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}

HttpResponse curlTransfer(const QByteArray& url, const std::atomic<bool>* cancel) {
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    HttpResponse result;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), &curl_multi_cleanup);
    if (!curl || !multi) {
        result.error = QStringLiteral("The request could not be created.");
        return result;
    }
    Body body;
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A gateway answers itself: a redirect could carry the message and the
    // school's account to another host or port.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, connectMs.load());
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, totalMs.load());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);

    curl_multi_add_handle(multi.get(), c);
    CURLcode code = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == c)
                    code = msg->data.result;
            break;
        }
        if (cancel && cancel->load()) {
            result.cancelled = true;
            break;
        }
        curl_multi_poll(multi.get(), nullptr, 0, CancelPollMs, nullptr);
    }
    curl_multi_remove_handle(multi.get(), c);

    if (result.cancelled) {
        result.error = QStringLiteral("Cancelled.");
        return result;
    }
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && body.cut)) {
        result.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        result.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
        return result;
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    if (body.cut)
        dropPartialCharacter(body.bytes);
    result.ok = true;
    result.body = QString::fromUtf8(body.bytes);
    return result;
}

HttpResponse httpGet(const QString& url, const std::atomic<bool>* cancel) {
    if (!isWebAddress(url) || holdsControlCharacter(url)) {
        HttpResponse refused;
        refused.error = QStringLiteral("Not a web address.");
        return refused;
    }
    const QByteArray address = url.toUtf8();
    const Transfer carry = currentTransfer();
    if (!onScreenThread())
        return carry(address, cancel);

    HttpResponse result;
    QEventLoop waiting;
    std::unique_ptr<QThread> worker(QThread::create([&] { result = carry(address, cancel); }));
    QObject::connect(worker.get(), &QThread::finished, &waiting, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    // Paint and timers go on; without a way to cancel, clicks and keys wait
    // until the answer is in.
    waiting.exec(cancel ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    return result;
}

void setTransferForTesting(Transfer transfer) {
    auto& installed = installedTransfer();
    std::lock_guard lock(installed.mutex);
    installed.transfer = std::move(transfer);
}

void setTimeoutsForTesting(int connect, int total) {
    connectMs = connect > 0 ? connect : DefaultConnectMs;
    totalMs = total > 0 ? total : DefaultTotalMs;
}

}
