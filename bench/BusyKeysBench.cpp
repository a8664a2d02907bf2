// Keys typed into a finder while another desk saves every 50 ms, each save
// holding the file for 15 ms: how long a key waits, the look-up included.
// Ours reads through db::Database, whose busy handler keeps the program still
// and tries again after 1, 2, 5, 10 ... 100 ms; the bare reads the same rows
// on a connection of its own with SQLite's own busy time-out and a statement
// prepared once. Figures are real time (the wait is the point), the median and
// the 90th percentile of the keys.
// Run: QT_QPA_PLATFORM=offscreen build/bench/busy_keys_bench [copies] [keys]   (default 20000 200)
#include "BareSqlite.h"
#include "SchoolData.h"

#include "platform/db/Database.h"
#include "platform/system/Clock.h"
#include "platform/ui/GuardedApplication.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Another desk: a save every 50 ms, holding the file 15 ms of it.
class SavingDesk {
public:
    explicit SavingDesk(const QString& path) {
        thread_ = std::thread([this, path] {
            bare::Connection c(path);
            sqlite3_busy_timeout(c.handle(), 60000);
            qint64 key = 10000000;
            while (!stop_) {
                sqlite3_exec(c.handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
                const QByteArray insert = QByteArray("INSERT INTO Book (BookID, Title) VALUES (") +
                                          QByteArray::number(++key) + ", 'Monsoon Diaries')";
                sqlite3_exec(c.handle(), insert.constData(), nullptr, nullptr, nullptr);
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
                sqlite3_exec(c.handle(), "COMMIT", nullptr, nullptr, nullptr);
                std::this_thread::sleep_for(std::chrono::milliseconds(35));
            }
        });
    }
    ~SavingDesk() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

const char* const Select = "SELECT BookID, Title FROM Book WHERE Title >= ? AND Title < ? ORDER BY Title LIMIT 30";

struct Figures {
    double median = 0, p90 = 0;
};

Figures of(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 9 / 10]};
}

void line(const char* what, double ours, double bare) {
    std::printf("%s ours=%.2fms bare=%.2fms ratio=%.2f\n", what, ours, bare, bare > 0 ? ours / bare : 0.0);
}

}

int main(int argc, char** argv) {
    ui::GuardedApplication app(argc, argv);
    const int copies = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int keys = argc > 2 ? std::atoi(argv[2]) : 200;
    QTemporaryDir dir;
    const QString path = dir.filePath("busy.mdb");
    {
        auto database = db::Database::create(path);
        database->execute("CREATE TABLE Book (BookID INTEGER PRIMARY KEY, Title TEXT COLLATE NOCASE)");
        database->execute("CREATE INDEX idx_Book_Title ON Book (Title)");
        db::Transaction tx(*database);
        for (const auto& copy : bench::school::copies(copies))
            database->execute("INSERT INTO Book VALUES (?, ?)", {copy.bookId, copy.title});
        tx.commit();
    }
    // The starts a person types: two letters of the titles themselves.
    std::vector<QString> starts;
    {
        auto database = db::Database::open(path);
        QSqlQuery q = database->query("SELECT DISTINCT substr(Title, 1, 2) FROM Book ORDER BY 1");
        while (q.next())
            starts.push_back(q.value(0).toString());
    }
    const auto keyOf = [&](int i) { return starts[size_t(i * 7) % starts.size()]; };
    const auto past = [](const QString& start) { return start + QChar(0xFFFF); };

    std::vector<double> ours, bare;
    {
        SavingDesk other(path);
        auto database = db::Database::open(path);
        for (int i = 0; i < keys; ++i) {
            QElapsedTimer t;
            t.start();
            // The connection's kept statement, prepared once, as the bare's.
            QSqlQuery& q = database->runKept(QString::fromLatin1(Select), {keyOf(i), past(keyOf(i))});
            while (q.next()) {
            }
            q.finish();
            ours.push_back(double(t.nsecsElapsed()) / 1e6);
            QThread::msleep(7);
        }
    }
    {
        SavingDesk other(path);
        bare::Connection c(path);
        sqlite3_busy_timeout(c.handle(), 10 * 60 * 1000);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(c.handle(), Select, -1, &statement, nullptr);
        for (int i = 0; i < keys; ++i) {
            const QByteArray from = keyOf(i).toUtf8(), to = past(keyOf(i)).toUtf8();
            QElapsedTimer t;
            t.start();
            sqlite3_bind_text(statement, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(statement, 2, to.constData(), int(to.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(statement) == SQLITE_ROW) {
            }
            sqlite3_reset(statement);
            bare.push_back(double(t.nsecsElapsed()) / 1e6);
            QThread::msleep(7);
        }
        sqlite3_finalize(statement);
    }
    const Figures o = of(ours), b = of(bare);
    line("busy-keys-median", o.median, b.median);
    line("busy-keys-p90", o.p90, b.p90);
    const auto over100 = [](const std::vector<double>& ms) { return std::count_if(ms.begin(), ms.end(), [](double m) { return m > 100; }); };
    std::printf("busy-keys-over-100ms ours=%ld bare=%ld of %d\n", long(over100(ours)), long(over100(bare)), keys);
    db::closeAllConnections();
    return 0;
}
