#include "platform/db/WordIndexCheck.h"

#include "platform/db/Schema.h"
#include "platform/system/AppError.h"
#include "platform/system/WorkingFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QSet>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sqlite3.h>

namespace schema {
namespace {

struct Check {
    ~Check() {
        // A program that ends without closing its files stops its checks.
        if (!thread.joinable())
            return;
        {
            const std::lock_guard lock(mutex);
            stopping = true;
            for (sqlite3* connection : open)
                sqlite3_interrupt(connection);
        }
        thread.join();
    }
    std::thread thread;
    std::mutex mutex;
    std::vector<sqlite3*> open;   // its connections, for a stop to interrupt
    std::atomic<bool> stopping = false;
    std::atomic<bool> done = false;
    bool damaged = false;
    std::function<void()> foundDamaged;
};

std::vector<std::unique_ptr<Check>>& checks() {
    static std::vector<std::unique_ptr<Check>> all;
    return all;
}

QSet<QString>& checked() {
    static QSet<QString> files;
    return files;
}

bool runs(sqlite3* connection, const QString& sql) {
    return sqlite3_exec(connection, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Ends the checks that are over (`all`: every one), then runs what they found.
void settle(bool all) {
    std::vector<std::function<void()>> found;
    auto& list = checks();
    for (auto it = list.begin(); it != list.end();) {
        Check& check = **it;
        if (!all && !check.done) {
            ++it;
            continue;
        }
        if (check.thread.joinable())
            check.thread.join();
        if (check.damaged && !check.stopping && check.foundDamaged)
            found.push_back(check.foundDamaged);
        it = list.erase(it);
    }
    for (const auto& tell : found) {
        try {
            tell();
        } catch (const AppError&) {
            // the next start's look finds it all the same
        }
    }
}

}

bool wordIndexesPassTheirCheck(const QString& path, const QString& copy,
                               const std::function<void(void* connection)>& opened,
                               const std::function<bool()>& stopped) {
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    const auto close = [&] {
        if (opened)
            opened(nullptr);
        if (from)
            sqlite3_close_v2(from);
        if (to)
            sqlite3_close_v2(to);
        from = to = nullptr;
    };
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_open_v2(QFile::encodeName(copy).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
        close();
        return true;   // nothing to say of a file this cannot read: the open says it
    }
    if (opened) {
        opened(from);
        opened(to);
    }
    // Another desk's save holds the file for milliseconds; an import for longer.
    sqlite3_busy_timeout(from, 60 * 1000);
    runs(to, QStringLiteral("PRAGMA journal_mode = OFF"));
    runs(to, QStringLiteral("PRAGMA synchronous = OFF"));
    // Copied a few megabytes at a time: between steps the file is free, so
    // another desk's save waits no longer than one step (a whole school read
    // at once held every desk's saves for seconds). A save meanwhile starts
    // the copy again; one that never settles is given up, as is a stop.
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    int copied = SQLITE_ERROR;
    if (backup) {
        constexpr int PagesAStep = 1024;
        for (int steps = 0;; ++steps) {
            copied = sqlite3_backup_step(backup, PagesAStep);
            if (copied != SQLITE_OK)
                break;
            const int pages = sqlite3_backup_pagecount(backup);
            if ((stopped && stopped()) || steps > 4 * (pages / PagesAStep + 1) + 16)
                break;
            sqlite3_sleep(2);
        }
        sqlite3_backup_finish(backup);
    }
    if (opened)
        opened(nullptr);
    sqlite3_close_v2(from);
    from = nullptr;
    if (opened)
        opened(to);
    if (copied != SQLITE_DONE) {
        close();
        return true;   // stopped, or the file was held longer than a save holds it
    }
    bool pass = true;
    for (const WordIndex& index : wordIndexes()) {
        const QByteArray check = wordIndexCheck(index).toUtf8();
        char* message = nullptr;
        const int rc = sqlite3_exec(to, check.constData(), nullptr, nullptr, &message);
        sqlite3_free(message);
        if (rc == SQLITE_INTERRUPT)
            break;
        if (rc != SQLITE_OK) {
            pass = false;
            break;
        }
    }
    close();
    return pass;
}

void checkWordIndexesBeside(const QString& path, std::function<void()> foundDamaged) {
    settle(false);
    if (checked().contains(path))
        return;
    checked().insert(path);
    auto working = std::make_shared<sys::WorkingFile>(QStringLiteral("index-check"));
    auto check = std::make_unique<Check>();
    check->foundDamaged = std::move(foundDamaged);
    Check* running = check.get();
    check->thread = std::thread([running, path, working] {
        const bool pass = wordIndexesPassTheirCheck(path, working->path(), [running](void* connection) {
            const std::lock_guard lock(running->mutex);
            if (!connection) {
                running->open.clear();
                return;
            }
            running->open.push_back(static_cast<sqlite3*>(connection));
            if (running->stopping)
                sqlite3_interrupt(static_cast<sqlite3*>(connection));
        }, [running] { return running->stopping.load(); });
        {
            const std::lock_guard lock(running->mutex);
            running->open.clear();
            running->damaged = !pass;
        }
        running->done = true;
        // Told on the event loop's thread, where the files are used.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] { settle(false); }, Qt::QueuedConnection);
    });
    checks().push_back(std::move(check));
}

void stopWordIndexChecks() {
    for (const auto& check : checks()) {
        const std::lock_guard lock(check->mutex);
        check->stopping = true;
        for (sqlite3* connection : check->open)
            sqlite3_interrupt(connection);
    }
    settle(true);
}

void waitForWordIndexChecksForTesting() {
    for (const auto& check : checks())
        if (check->thread.joinable())
            check->thread.join();
    settle(true);
}

void forgetWordIndexChecksForTesting() { checked().clear(); }

}
