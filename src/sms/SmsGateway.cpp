#include "sms/SmsGateway.h"

#include "core/Databases.h"
#include "core/Procedures.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/net/HttpGet.h"
#include "platform/system/Clock.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/Stillness.h"
#include "platform/ui/WaitCursor.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <vector>

#include <optional>

#include <sys/stat.h>

namespace sms {
namespace {

QString text(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

// The log keeps one verified handle per file and password: the password check
// is deliberately slow, and a send panel logs once per member.
struct LogHandle {
    QString fileId;
    QString password;
    db::DatabasePtr handle;
};

// A file replaced under the same name is another file.
QString fileIdentity(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QStringLiteral("%1|%2|%3").arg(QFileInfo(path).absoluteFilePath()).arg(st.st_dev).arg(st.st_ino);
}

db::Database& logDatabase(const QString& path) {
    static LogHandle cached;
    const QString password = core::mainDatabasePassword();
    const QString id = fileIdentity(path);
    if (!cached.handle || cached.fileId != id || cached.password != password) {
        cached.handle.reset();
        cached.handle = db::Database::open(path, password);
        cached.fileId = id;
        cached.password = password;
    }
    return *cached.handle;
}

void writeLogRow(const QString& path, const QString& url, const QString& answer, const QString& numbers,
                 const QString& message) {
    db::Database& log = logDatabase(path);
    const QDateTime now = sys::now();
    log.execute(QStringLiteral("INSERT INTO Printing1 (m1, M2, m3, M4, FromDate, ToDate) VALUES (?, ?, ?, ?, ?, ?)"),
                {loggedAddress(url, numbers, message), answer, numbers, message, now.date(),
                 now.time().toString(QStringLiteral("HH:mm:ss"))});
}

}

std::optional<Gateway> readGateway(db::Database& database) {
    QSqlQuery q = database.query(QStringLiteral("SELECT OM1, OT9, OT10 FROM Options ORDER BY rowid LIMIT 1"));
    if (!q.next())
        return std::nullopt;
    return Gateway{text(q.value(0)), text(q.value(1)), text(q.value(2))};
}

void saveGateway(db::Database& database, const Gateway& gateway) {
    const QVariantList parts{gateway.part1, gateway.part2, gateway.part3};
    QVariantList values;
    for (const QVariant& part : parts)
        values << (part.toString().isNull() ? QVariant(QString(QLatin1String(""))) : part);
    db::Transaction tx(database);
    const QVariant first = database.scalar(QStringLiteral("SELECT min(rowid) FROM Options"));
    if (first.isNull())
        database.execute(QStringLiteral("INSERT INTO Options (OM1, OT9, OT10) VALUES (?, ?, ?)"), values);
    else
        database.execute(QStringLiteral("UPDATE Options SET OM1 = ?, OT9 = ?, OT10 = ? WHERE rowid = ?"), values + QVariantList{first});
    tx.commit();
}

QString tidiedPart(const QString& part) { return part.trimmed(); }

QString partFault(const QString& part) {
    for (QChar c : part) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n')
            return QStringLiteral("a line break");
        if (u == 0)
            return QStringLiteral("a NUL character");
        if (u == u' ')
            return QStringLiteral("a blank");
        if (u < 0x20 || u == 0x7f)
            return QStringLiteral("a control character");
    }
    return {};
}

QString numberList(const QString& contact1, const QString& contact2) {
    QString list = contact1;
    if (!contact2.isEmpty())
        list = list.isEmpty() ? contact2 : list + QLatin1Char(',') + contact2;
    return list;
}

QString encodeValue(const QString& value) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QString lines = value;
    lines.replace(lineBreak, QStringLiteral("\r\n"));
    return QString::fromLatin1(QUrl::toPercentEncoding(lines));
}

QString requestAddress(const Gateway& gateway, const QString& numbers, const QString& message) {
    return gateway.part1 + encodeValue(numbers) + gateway.part2 + encodeValue(message) + gateway.part3;
}

QString loggedAddress(const QString& url, const QString& numbers, const QString& message) {
    const QString masked = QStringLiteral("***");
    QString rest = url;
    QString head;
    // scheme://[user[:password]@]host/path
    const int schemeEnd = rest.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0) {
        head = rest.left(schemeEnd + 3);
        rest = rest.mid(schemeEnd + 3);
        const int authorityEnd = [&] {
            const int cut = rest.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
            return cut < 0 ? int(rest.size()) : cut;
        }();
        const int at = rest.left(authorityEnd).lastIndexOf(QLatin1Char('@'));
        if (at >= 0)
            rest = masked + rest.mid(at);
    }
    const int query = rest.indexOf(QLatin1Char('?'));
    if (query < 0)
        return head + rest;
    const QString sentNumbers = encodeValue(numbers);
    const QString sentMessage = encodeValue(message);
    QStringList pairs = rest.mid(query + 1).split(QLatin1Char('&'));
    for (QString& pair : pairs) {
        const int eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0) {
            // A bare key may be an account key, or the tail of a password that held "&".
            if (!pair.isEmpty() && pair != sentNumbers && pair != sentMessage)
                pair = masked;
            continue;
        }
        const QString value = pair.mid(eq + 1);
        if (value.isEmpty() || value == sentNumbers || value == sentMessage)
            continue;
        pair = pair.left(eq + 1) + masked;
    }
    return head + rest.left(query + 1) + pairs.join(QLatin1Char('&'));
}

namespace {

// What a request may not go out without: the settings row. Nothing when it may.
std::optional<SmsAnswer> refusedBeforeSending() {
    try {
        if (!readGateway(core::mainDb()))
            return SmsAnswer{};
    } catch (const AppError&) {
        SmsAnswer answer;
        answer.text = QString::fromLatin1(UnableToSend);
        return answer;
    }
    return std::nullopt;
}

// Writes the log row of one request when asked and the log exists; a row that
// cannot be written is told to the caller, never in place of the answer.
void logRequest(SmsAnswer& answer, const QString& logged, const QString& URL, const QString& vMobileNo,
                const QString& vMessage, bool saveRecord) {
    const QString logPath = sys::programFile(schema::fileName(schema::DbFile::Sms));
    if (!saveRecord || !QFileInfo(logPath).isFile())
        return;
    try {
        writeLogRow(logPath, URL, logged, vMobileNo, vMessage);
    } catch (...) {
        answer.logError = err::caught();
    }
}

// The answer for the user of one transfer, logged when asked.
SmsAnswer answerOf(const net::HttpResponse& response, const QString& URL, const QString& vMobileNo,
                   const QString& vMessage, bool saveRecord) {
    SmsAnswer answer;
    if (!response.ok) {
        answer.text = QString::fromLatin1(UnableToSend);
        answer.timedOut = response.timedOut;
        answer.cancelled = response.cancelled;
        // A request that went out may have reached the members all the same:
        // the log keeps it, with what became of its answer.
        if (response.requestSent)
            logRequest(answer, response.cancelled ? QString::fromLatin1(NotAwaited) : answer.text, URL, vMobileNo,
                       vMessage, saveRecord);
        return answer;
    }
    answer.text = response.status == 404 ? QString::fromLatin1(ServerNotFound) : response.body;
    logRequest(answer, answer.text, URL, vMobileNo, vMessage, saveRecord);
    return answer;
}

// One request under way off the screen's thread. The worker writes only
// `response`, before it finishes; the rest belongs to the screen's thread.
struct BackgroundRequest {
    quint64 id = 0;
    QString url, numbers, message;
    std::function<void(const SmsAnswer&)> done;
    std::atomic<bool> cancel{false};
    net::HttpResponse response;
    std::unique_ptr<QThread> worker;
};
using RequestPtr = std::shared_ptr<BackgroundRequest>;

class BackgroundRequests {
public:
    // Here the databases are gone already: nothing is logged any more.
    ~BackgroundRequests() { cancelAll(false); }

    void start(const RequestPtr& request) {
        watchForClose();
        request->id = ++lastId_;
        BackgroundRequest* r = request.get();
        request->worker.reset(QThread::create([r] {
            // Nothing may leave the worker: it would end the program.
            try {
                r->response = net::httpGet(r->url, &r->cancel);
            } catch (...) {
                r->response = {};
                r->response.error = err::caught().description();
            }
        }));
        pending_.push_back(request);
        // Back on the screen's thread once the worker is done.
        // An answer that comes while a handler waits is shown once it is done.
        QObject::connect(
            request->worker.get(), &QThread::finished, QCoreApplication::instance(),
            [this, id = request->id] { sys::whenStillOver(nullptr, [this, id] { deliver(id); }); }, Qt::QueuedConnection);
        request->worker->start();
    }

    void deliver(quint64 id) {
        const auto it = std::find_if(pending_.begin(), pending_.end(), [id](const RequestPtr& p) { return p->id == id; });
        if (it == pending_.end())
            return;   // handed over already, or dropped when the program closed
        const RequestPtr request = *it;
        pending_.erase(it);
        request->worker->wait();
        if (request->response.cancelled)
            return;
        const SmsAnswer answer = answerOf(request->response, request->url, request->numbers, request->message, true);
        // Called from the event loop: nothing may escape.
        core::reportedStep([&] { request->done(answer); });
    }

    // The program closes: nothing more is shown, but what the gateway may
    // have taken is logged (with its answer when it came in time).
    void cancelAll(bool keepLog) {
        const std::vector<RequestPtr> dropped = std::move(pending_);
        pending_.clear();
        for (const RequestPtr& r : dropped)
            r->cancel = true;
        for (const RequestPtr& r : dropped) {
            r->worker->wait();
            if (keepLog)
                answerOf(r->response, r->url, r->numbers, r->message, true);
        }
    }

    void finishAll() {
        while (!pending_.empty()) {
            const RequestPtr first = pending_.front();
            first->worker->wait();
            deliver(first->id);
        }
    }

    int count() const { return int(pending_.size()); }

private:
    // Every way out of the program releases the databases; the requests
    // under way stop, and are logged, just before.
    void watchForClose() {
        if (watching_)
            return;
        watching_ = true;
        core::beforeDatabasesClose([this] { cancelAll(true); });
    }

    std::vector<RequestPtr> pending_;
    quint64 lastId_ = 0;
    bool watching_ = false;
};

BackgroundRequests& backgroundQueue() {
    static BackgroundRequests requests;
    return requests;
}

}

SmsAnswer DoWebRequest(const QString& URL, const QString& vMobileNo, const QString& vMessage, bool saveRecord,
                       const std::atomic<bool>* cancel) {
    if (auto refused = refusedBeforeSending())
        return *refused;
    const net::HttpResponse response = [&] {
        // With a Cancel to press, the pointer stays an arrow.
        std::optional<ui::WaitCursor> busy;
        if (!cancel)
            busy.emplace();
        return net::httpGet(URL, cancel);
    }();
    return answerOf(response, URL, vMobileNo, vMessage, saveRecord);
}

void sendInBackground(const QString& URL, const QString& vMobileNo, const QString& vMessage,
                      std::function<void(const SmsAnswer&)> done) {
    if (auto refused = refusedBeforeSending()) {
        done(*refused);
        return;
    }
    auto request = std::make_shared<BackgroundRequest>();
    request->url = URL;
    request->numbers = vMobileNo;
    request->message = vMessage;
    request->done = std::move(done);
    backgroundQueue().start(request);
}

void cancelBackgroundRequests() { backgroundQueue().cancelAll(true); }

void finishBackgroundRequests() { backgroundQueue().finishAll(); }

int backgroundRequests() { return backgroundQueue().count(); }

}
