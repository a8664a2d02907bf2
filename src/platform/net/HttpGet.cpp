#include "platform/net/HttpGet.h"

#include "platform/system/LoadedLibrary.h"
#include "platform/system/Stillness.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QThread>

#include <curl/curl.h>
#include <zlib.h>

#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace net {
namespace {

constexpr long DefaultConnectMs = 10000;
constexpr long DefaultTotalMs = 30000;
// How often a waiting transfer looks at the cancel flag.
constexpr int CancelPollMs = 50;
std::atomic<long> connectMs{DefaultConnectMs};
std::atomic<long> totalMs{DefaultTotalMs};

// Follows the header lines as they come: an answer is whole only once a status
// line and the empty line that ends its header were read. A server that
// drops the connection before that is not answering (curl itself lets a
// header without its end pass).
struct Header {
    bool statusLine = false;
    bool complete = false;
    QByteArray contentType;       // of the final answer
    QByteArray contentEncoding;   // of the final answer
};

size_t noteHeaderLine(char* data, size_t size, size_t count, void* target) {
    auto* header = static_cast<Header*>(target);
    const QByteArrayView line(data, qsizetype(size * count));
    if (line.startsWith("HTTP/")) {
        // Also the start of the final answer after an interim one (100 Continue).
        header->statusLine = line.endsWith('\n');
        header->complete = false;
        header->contentType.clear();
        header->contentEncoding.clear();
    } else if (line.size() > 17 && QByteArrayView(line.first(17)).compare("content-encoding:", Qt::CaseInsensitive) == 0) {
        header->contentEncoding = line.sliced(17).trimmed().toByteArray();
    } else if (line == "\r\n" || line == "\n") {
        header->complete = header->statusLine;
    } else if (line.size() > 13 && QByteArrayView(line.first(13)).compare("content-type:", Qt::CaseInsensitive) == 0) {
        header->contentType = line.sliced(13).trimmed().toByteArray();
    }
    return size * count;
}

// How an answer's bytes are coded, by its Content-Encoding. The request asks
// for none, but a gateway may compress its answer all the same.
enum class Coding { None, Gzip, Deflate, Other };

Coding codingOf(const QByteArray& value) {
    Coding found = Coding::None;
    for (const QByteArray& part : value.split(',')) {
        const QByteArray name = part.trimmed().toLower();
        if (name.isEmpty() || name == "identity")
            continue;
        // One coding at most: an answer coded twice is not read.
        if (found != Coding::None)
            return Coding::Other;
        found = name == "gzip" || name == "x-gzip" ? Coding::Gzip : name == "deflate" ? Coding::Deflate : Coding::Other;
    }
    return found;
}

// The answer as it arrives: its first MaxAnswerBytes (decoded, where the
// gateway compressed it) are kept, and anything beyond ends the transfer,
// however little of the compressed bytes that took.
struct Body {
    explicit Body(const Header& h) : header(h) {}
    ~Body() {
        if (inflating)
            inflateEnd(&stream);
    }
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    const Header& header;
    QByteArray bytes;
    bool cut = false;
    bool started = false;
    Coding coding = Coding::None;
    QByteArray codingName;
    bool damaged = false;     // compressed bytes that do not decode
    bool ended = false;       // the compressed stream is whole
    QByteArray held;          // the first byte of a deflate answer, until the second tells its form
    z_stream stream{};
    bool inflating = false;

    // Whether the transfer goes on.
    bool take(const char* data, qsizetype size) {
        if (!started) {
            started = true;
            codingName = header.contentEncoding;
            coding = codingOf(codingName);
            if (coding == Coding::Other)
                return false;
            if (coding == Coding::Gzip && !startInflating(16 + MAX_WBITS))
                return false;
        }
        if (coding == Coding::None)
            return keep(data, size);
        if (coding == Coding::Deflate && !inflating) {
            // "deflate" is meant with zlib's wrapper; some servers send the bare stream.
            held.append(data, size);
            if (held.size() < 2)
                return true;
            const auto b0 = quint8(held[0]);
            const auto b1 = quint8(held[1]);
            const bool wrapped = (b0 & 0x0f) == 8 && (b0 * 256 + b1) % 31 == 0;
            if (!startInflating(wrapped ? MAX_WBITS : -MAX_WBITS))
                return false;
            const QByteArray first = std::exchange(held, {});
            return inflateSome(first.constData(), first.size());
        }
        return inflateSome(data, size);
    }

    bool keep(const char* data, qsizetype size) {
        const qsizetype room = MaxAnswerBytes - bytes.size();
        if (size <= room) {
            bytes.append(data, size);
            return true;
        }
        bytes.append(data, room);
        cut = true;
        return false;
    }

    bool startInflating(int windowBits) {
        if (inflateInit2(&stream, windowBits) != Z_OK) {
            damaged = true;
            return false;
        }
        inflating = true;
        return true;
    }

    bool inflateSome(const char* data, qsizetype size) {
        if (ended)
            return true;   // what follows the stream is not the answer's
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        stream.avail_in = uInt(size);
        char out[4096];
        while (stream.avail_in > 0) {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            const int rc = inflate(&stream, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                damaged = true;
                return false;
            }
            if (!keep(out, qsizetype(sizeof out - stream.avail_out)))
                return false;
            if (rc == Z_STREAM_END) {
                ended = true;
                return true;
            }
            if (rc == Z_BUF_ERROR)
                break;
        }
        return true;
    }

    // Once the transfer is over: an answer said to be compressed that is
    // not, or stops short, is named rather than shown as bytes.
    void finish() {
        if (coding == Coding::Deflate && !inflating && !held.isEmpty())
            damaged = true;
        if ((coding == Coding::Gzip || coding == Coding::Deflate) && started && !cut && !ended)
            damaged = true;
    }

    // Why the answer cannot be shown, empty when it can.
    QString refusal() const {
        const QString name = QString::fromLatin1(codingName.left(40));
        if (coding == Coding::Other)
            return QStringLiteral("The gateway answered in a compressed form this program does not read "
                                  "(Content-Encoding: %1).").arg(name);
        if (damaged)
            return QStringLiteral("The gateway's answer was compressed (Content-Encoding: %1) but is damaged: it "
                                  "could not be read.").arg(name);
        return {};
    }
};

// Keeps the answer's first MaxAnswerBytes; anything beyond ends the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* target) {
    auto* body = static_cast<Body*>(target);
    return body->take(data, qsizetype(size * count)) ? size * count : 0;
}

// The charset a Content-Type value declares ("text/plain; charset=ISO-8859-1"), empty when none.
QByteArray declaredCharset(const QByteArray& contentType) {
    const QList<QByteArray> parameters = contentType.split(';');
    for (qsizetype i = 1; i < parameters.size(); ++i) {
        const QByteArray parameter = parameters[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

// The answer's text in the charset it declares, UTF-8 when it declares none
// or one the platform has no decoder for. A cut answer leaves out a character
// the cut went through. A NUL shows as U+FFFD, as the files keep it: a box
// would end the text there.
QString answerText(const QByteArray& bytes, const QByteArray& contentType, bool cut) {
    const auto flags = cut ? QStringConverter::Flag::Default : QStringConverter::Flag::Stateless;
    const QByteArray charset = declaredCharset(contentType);
    QStringDecoder decoder(charset.isEmpty() ? "UTF-8" : charset.constData(), flags);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringConverter::Utf8, flags);
    QString text = decoder.decode(bytes);
    return text.replace(QChar(0), QChar(QChar::ReplacementCharacter));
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

// libcurl and the libraries it needs (TLS, HTTP/2, SSH, LDAP ...) are loaded
// at the first request, not with the program: most runs send no SMS, and
// loading them would delay the splash and hold their memory for nothing.
struct Curl {
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM*);
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd[], unsigned int, int, int*);
};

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

// Null when the library or one of its functions is missing.
const Curl* curlLibrary() {
    static const std::optional<Curl> loaded = []() -> std::optional<Curl> {
        sys::LoadedLibrary library({"libcurl.so.4"});
        Curl c{};
        library.bind(c.global_init, "curl_global_init");
        library.bind(c.easy_init, "curl_easy_init");
        library.bind(c.easy_cleanup, "curl_easy_cleanup");
        library.bind(c.easy_setopt, "curl_easy_setopt");
        library.bind(c.easy_getinfo, "curl_easy_getinfo");
        library.bind(c.easy_strerror, "curl_easy_strerror");
        library.bind(c.multi_init, "curl_multi_init");
        library.bind(c.multi_cleanup, "curl_multi_cleanup");
        library.bind(c.multi_add_handle, "curl_multi_add_handle");
        library.bind(c.multi_remove_handle, "curl_multi_remove_handle");
        library.bind(c.multi_perform, "curl_multi_perform");
        library.bind(c.multi_info_read, "curl_multi_info_read");
        library.bind(c.multi_poll, "curl_multi_poll");
        if (!library.complete() || c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return std::nullopt;
        return c;
    }();
    return loaded ? &*loaded : nullptr;
}

}

HttpResponse curlTransfer(const QByteArray& url, const std::atomic<bool>* cancel) {
    HttpResponse result;
    const Curl* api = curlLibrary();
    if (!api) {
        result.error = QStringLiteral("The HTTP library (libcurl) could not be loaded.");
        return result;
    }
    const Curl& lib = *api;
    std::unique_ptr<CURL, void (*)(CURL*)> curl(lib.easy_init(), lib.easy_cleanup);
    std::unique_ptr<CURLM, CURLMcode (*)(CURLM*)> multi(lib.multi_init(), lib.multi_cleanup);
    if (!curl || !multi) {
        result.error = QStringLiteral("The request could not be created.");
        return result;
    }
    Header header;
    Body body(header);
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    lib.easy_setopt(c, CURLOPT_URL, url.constData());
    lib.easy_setopt(c, CURLOPT_HTTPGET, 1L);
    lib.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A gateway answers itself: a redirect could carry the message and the
    // school's account to another host or port.
    lib.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    lib.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, connectMs.load());
    lib.easy_setopt(c, CURLOPT_TIMEOUT_MS, totalMs.load());
    lib.easy_setopt(c, CURLOPT_WRITEFUNCTION, &appendBody);
    lib.easy_setopt(c, CURLOPT_WRITEDATA, &body);
    lib.easy_setopt(c, CURLOPT_HEADERFUNCTION, &noteHeaderLine);
    lib.easy_setopt(c, CURLOPT_HEADERDATA, &header);
    lib.easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);

    lib.multi_add_handle(multi.get(), c);
    CURLcode code = CURLE_OK;
    for (;;) {
        int running = 0;
        if (lib.multi_perform(multi.get(), &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* msg = lib.multi_info_read(multi.get(), &left))
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == c)
                    code = msg->data.result;
            break;
        }
        if (cancel && cancel->load()) {
            result.cancelled = true;
            break;
        }
        lib.multi_poll(multi.get(), nullptr, 0, CancelPollMs, nullptr);
    }
    lib.multi_remove_handle(multi.get(), c);
    long sentBytes = 0;
    lib.easy_getinfo(c, CURLINFO_REQUEST_SIZE, &sentBytes);
    result.requestSent = sentBytes > 0;

    if (result.cancelled) {
        result.error = QStringLiteral("Cancelled.");
        return result;
    }
    const bool refused = code == CURLE_WRITE_ERROR && (body.coding == Coding::Other || body.damaged);
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && body.cut) && !refused) {
        result.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        result.error = QString::fromUtf8(errorText[0] ? errorText : lib.easy_strerror(code));
        return result;
    }
    if (!header.complete) {
        result.error = QStringLiteral("The server closed the connection before the end of its answer's header.");
        return result;
    }
    lib.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    result.ok = true;
    body.finish();
    const QString refusal = body.refusal();
    result.body = refusal.isEmpty() ? answerText(body.bytes, header.contentType, body.cut) : refusal;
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
    std::atomic<bool> answered{false};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        result = carry(address, cancel);
        answered = true;
    }));
    worker->start();
    // The program is still meanwhile: the windows repaint, and only the
    // caller's own progress window (its Cancel) takes input.
    sys::stillPause(std::numeric_limits<int>::max(), [&] { return answered.load(); });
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
