// Keys typed into the book finder while another desk saves every 50 ms, each
// save holding the file 15 ms, on a school's data, beside a bare program with
// SQLite's own busy time-out. What a person feels: each key is timed from the
// key until the event loop is idle (the look-ups, the waits for the other
// desk, the list's rows), in real time, since the wait is the
// point; the "#" lines give the machine's load.
//
// Neither side paints its list's rows (bench::unpainted): a key's time is
// its look-ups, its waits and the list's fill, not the two delegates' paint.
//
// Ours is the real finder (circulation::BookSearchPanel) reading through
// db::Database, whose busy handler keeps the program still while it pauses
// and tries again. The bare is BareFinder.h's finder: a line edit and a plain
// list fed by one statement prepared once on a connection of its own with
// sqlite3_busy_timeout, by the plan that answered each text fastest with no
// desk saving (the order's index walked, the range read and sorted, or the
// file's FTS5 trigram index). The other desk is a thread with a connection of
// its own that writes a copy's remarks in an exclusive transaction, its
// commit not waiting for the disk, so that it holds the file the 15 ms and
// not the second that a disk kept busy by other programs may take to sync.
//
// The texts are titles' starts ("The", "Mag" ...) and words anywhere ("*his",
// "*sci" ...), every key a text that lists rows; each run types all of them,
// ours and the bare word by word, with the same pauses between keys (a
// person's typing, so a key meets the desk at any point of its cycle). The
// lines: the median and the 90th percentile of all keys, and how many keys
// took over 100 ms. The "#" lines give the same keys with no desk saving (a
// ratio that the keys themselves make, apart from the wait), the processor
// time and the time not running (the waits) of the keys, how often and how
// long ours paused for the desk, how long the desk held the file, and each
// key over 100 ms; BUSY_BENCH_EVERY=1 adds each start's keys.
// Run: QT_QPA_PLATFORM=offscreen build/bench/busy_keys_bench [copies] [runs]   (default 25000 4; a
//      school's 100000 and 200000 copies take a few minutes to make the first time:
//      TOMEVALE_BENCH_SCHOOLS=<folder> keeps them).
#include "BareFinder.h"
#include "BareSqlite.h"
#include "BenchSupport.h"
#include "SchoolData.h"

#include "circulation/BookSearchPanel.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/system/Clock.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

using bench::BareFinder;

constexpr int DeskEveryMs = 50;
constexpr int DeskHoldsMs = 15;

// Another desk: a save every 50 ms that holds the file 15 ms of it (and
// however long its commit takes).
class SavingDesk {
public:
    explicit SavingDesk(const QString& path, qint64 copies) {
        thread_ = std::thread([this, path, copies] {
            bare::Connection c(path);
            sqlite3_busy_timeout(c.handle(), 60000);
            // Its commit does not wait for the disk: the file is held the 15 ms, not
            // however long a disk that other programs keep busy takes to sync.
            c.exec("PRAGMA synchronous = OFF");
            sqlite3_stmt* update = nullptr;
            sqlite3_prepare_v2(c.handle(), "UPDATE Book SET Remarks = ?1 WHERE BookID = ?2", -1, &update, nullptr);
            qint64 round = 0;
            while (!stop_) {
                c.exec("BEGIN EXCLUSIVE");
                const auto held = std::chrono::steady_clock::now();
                const QByteArray remark = "Checked on shelf, round " + QByteArray::number(++round);
                sqlite3_bind_text(update, 1, remark.constData(), int(remark.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(update, 2, 1 + (round * 7919) % copies);
                if (sqlite3_step(update) != SQLITE_DONE)
                    bare::fail(c.handle(), "desk's save", "UPDATE Book");
                sqlite3_reset(update);
                std::this_thread::sleep_for(std::chrono::milliseconds(DeskHoldsMs));
                c.exec("COMMIT");
                {
                    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - held).count();
                    const std::lock_guard<std::mutex> lock(holdsGuard_);
                    holds_.push_back(ms);
                }
                ++saves_;
                // The rest of its 50 ms, also after a save that had to wait for a reader: a
                // desk saves again only after a person's next action, never straight away.
                std::this_thread::sleep_for(std::chrono::milliseconds(DeskEveryMs - DeskHoldsMs));
            }
            sqlite3_finalize(update);
        });
    }
    ~SavingDesk() {
        stop_ = true;
        thread_.join();
    }
    SavingDesk(const SavingDesk&) = delete;
    SavingDesk& operator=(const SavingDesk&) = delete;
    int saves() const { return saves_; }
    // How long each save held the file, in ms.
    std::vector<double> holds() {
        const std::lock_guard<std::mutex> lock(holdsGuard_);
        return holds_;
    }

private:
    std::mutex holdsGuard_;
    std::vector<double> holds_;
    std::atomic<bool> stop_{false};
    std::atomic<int> saves_{0};
    std::thread thread_;
};


// One side typing texts: clears its box (untimed), then each key until idle.
struct Side {
    QLineEdit* box = nullptr;
    BareFinder* bare = nullptr;   // the bare side's finder, whose plan follows the text
    std::map<QString, std::vector<char>> plans;

    void clear() {
        if (bare)
            bench::clearBare(*bare);
        else {
            box->clear();
            bench::untilIdle();
        }
    }
    bench::KeyCost key(const QString& text, int n) {
        if (bare) {
            const char plan = plans[text][size_t(n - 1)];
            bare->preferWalk = plan != 's';
            bare->preferIndex = plan == 'i';
        }
        return bench::typeKeyCost(box, text[n - 1]);
    }
};

// Ours' pauses for the other desk so far: how many, and their milliseconds.
int pausesTaken = 0;
double pausedMs = 0;

struct Keys {
    std::vector<double> wall, cpu, waited;   // waited: the wall time the thread did not run
    std::map<QString, std::vector<double>> byText;   // each start typed ("T", "Th" ...), its keys' wall times
    QStringList slow;                                 // the keys over 100 ms, as "#" lines show them
};

// Each run types every text on both sides, ours first or the bare first by
// turns, with the same pauses between keys on both.
void typeRuns(Side& ours, Side& bare, const QStringList& texts, int runs, Keys& oursKeys, Keys& bareKeys) {
    for (int run = 0; run < runs; ++run)
        for (qsizetype t = 0; t < texts.size(); ++t) {
            const QString& text = texts[t];
            std::mt19937 pauses(unsigned(run * 100 + t));
            std::uniform_int_distribution<int> pauseMs(20, 130);
            std::vector<int> between;
            for (int n = 0; n < text.size(); ++n)
                between.push_back(pauseMs(pauses));
            Side* order[] = {&ours, &bare};
            if ((run + t) % 2)
                std::swap(order[0], order[1]);
            for (Side* side : order) {
                side->clear();
                Keys& keys = side == &ours ? oursKeys : bareKeys;
                for (int n = 1; n <= text.size(); ++n) {
                    QThread::msleep(ulong(between[size_t(n - 1)]));
                    const int pausesBefore = pausesTaken;
                    const double pausedBefore = pausedMs;
                    const bench::KeyCost cost = side->key(text, n);
                    if (cost.wall > 100)
                        keys.slow << QStringLiteral("\"%1\" %2 ms (processor %3 ms)%4")
                                         .arg(text.left(n))
                                         .arg(cost.wall, 0, 'f', 1)
                                         .arg(cost.cpu, 0, 'f', 1)
                                         .arg(side == &ours ? QStringLiteral(", %1 pauses of %2 ms in all")
                                                                  .arg(pausesTaken - pausesBefore)
                                                                  .arg(pausedMs - pausedBefore)
                                                            : QString());
                    keys.wall.push_back(cost.wall);
                    keys.cpu.push_back(cost.cpu);
                    keys.waited.push_back(cost.wall - cost.cpu);
                    keys.byText[text.left(n)].push_back(cost.wall);
                }
            }
        }
}

double percentile(std::vector<double> ms, int p) {
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, ms.size() * size_t(p) / 100)];
}

long over(const std::vector<double>& ms, double limit) {
    return long(std::count_if(ms.begin(), ms.end(), [limit](double m) { return m > limit; }));
}

QString sizeName(int copies) {
    return copies % 1000 == 0 ? QStringLiteral("%1k").arg(copies / 1000) : QString::number(copies);
}

QString load() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2) : QString();
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::setResponder([](const ui::BoxRecord& box) {
        std::printf("# box: %s\n", qPrintable(box.text.left(200)));
        return ui::BoxAnswer{ui::OK, QString()};
    });
    const int copies = argc > 1 ? std::atoi(argv[1]) : 25000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 4;
    const QString size = sizeName(copies);

    QTemporaryDir dir;
    const bench::school::Shape shape = bench::school::Shape::ofCopies(copies);
    QElapsedTimer made;
    made.start();
    bench::school::makeSchool(dir.path(), shape);
    std::printf("# %d copies, %d cards, %d vouchers ready in %.1f s; load %s\n", shape.copies, shape.cards, shape.vouchers,
                double(made.elapsed()) / 1000, qPrintable(load()));
    std::fflush(stdout);
    core::CurrentSessionID = shape.sessionId;
    const QString path = core::mainDb().path();

    auto* panel = new circulation::BookSearchPanel(nullptr);
    panel->setUp(QStringLiteral("ISBN"));
    panel->resize(1100, 600);
    panel->show();
    bench::untilIdle();
    Side ours;
    ours.box = panel->findChild<QLineEdit*>(QStringLiteral("txtSearch1"));   // the title

    sqlite3* bareDb = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &bareDb, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_busy_timeout(bareDb, 10 * 60 * 1000);
    // Titles' starts and words anywhere, each key a text that lists rows.
    const QStringList starts = {"The", "Mag", "Adv", "Sci", "His"};
    const QStringList anywhere = {"*his", "*sci", "*mag", "*the", "*adv"};
    BareFinder startsBare(bareDb, bench::FinderWalk, bench::FinderSort, nullptr);
    const auto [likeWalk, likeSort] = bench::finderLike("Title");
    BareFinder anywhereBare(bareDb, likeWalk.constData(), likeSort.constData(), nullptr);
    anywhereBare.likePattern = true;
    anywhereBare.indexed = std::make_unique<bench::BareStatement>(bareDb, bench::finderIndexedLike("Title").constData());
    anywhereBare.indexColumn = "Title";
    // Both lists drawn alike, from a page of each.
    ours.box->setText(QStringLiteral("T"));
    bench::untilIdle();
    for (BareFinder* b : {&startsBare, &anywhereBare}) {
        b->box->setText(QStringLiteral("T"));
        bench::untilIdle();
        b->mirror(panel->list());
        bench::clearBare(*b);
        bench::unpainted(b->view);
    }
    bench::unpainted(panel->list());
    Side startsSide{startsBare.box, &startsBare, {}}, anywhereSide{anywhereBare.box, &anywhereBare, {}};
    for (const QString& t : starts)
        startsSide.plans[t] = choosePlans(startsBare, t);
    for (const QString& t : anywhere)
        anywhereSide.plans[t] = choosePlans(anywhereBare, t);

    // Both sides typed once unwatched, then with no desk saving, then with it.
    Keys warm, warmBare, quiet, quietBare, busy, busyBare;
    typeRuns(ours, startsSide, starts, 1, warm, warmBare);
    typeRuns(ours, anywhereSide, anywhere, 1, warm, warmBare);
    typeRuns(ours, startsSide, starts, std::max(1, runs / 2), quiet, quietBare);
    typeRuns(ours, anywhereSide, anywhere, std::max(1, runs / 2), quiet, quietBare);
    int saves = 0;
    std::vector<double> holds;
    {
        sys::setDelayWatcherForTesting([](int ms) {
            ++pausesTaken;
            pausedMs += ms;
        });
        SavingDesk desk(path, copies);
        for (int run = 0; run < runs; ++run) {   // the two kinds of text by turns, so a stretch of load falls on both
            typeRuns(ours, startsSide, starts, 1, busy, busyBare);
            typeRuns(ours, anywhereSide, anywhere, 1, busy, busyBare);
        }
        saves = desk.saves();
        holds = desk.holds();
        sys::setDelayWatcherForTesting({});
    }
    std::printf("# no desk saving, %zu keys: ours median %.2f ms p90 %.2f ms, bare median %.2f ms p90 %.2f ms "
                "(processor: ours %.2f / %.2f, bare %.2f / %.2f)\n",
                quiet.wall.size(), percentile(quiet.wall, 50), percentile(quiet.wall, 90), percentile(quietBare.wall, 50),
                percentile(quietBare.wall, 90), percentile(quiet.cpu, 50), percentile(quiet.cpu, 90),
                percentile(quietBare.cpu, 50), percentile(quietBare.cpu, 90));
    std::printf("# desk saving: %zu keys a side, %d saves; ours paused %d times, %.0f ms in all; processor: ours median "
                "%.2f ms p90 %.2f ms, bare %.2f / %.2f; not running (waits): ours p75 %.2f ms p90 %.2f ms, bare %.2f / %.2f; "
                "load %s\n",
                busy.wall.size(), saves, pausesTaken, pausedMs, percentile(busy.cpu, 50), percentile(busy.cpu, 90),
                percentile(busyBare.cpu, 50), percentile(busyBare.cpu, 90), percentile(busy.waited, 75),
                percentile(busy.waited, 90), percentile(busyBare.waited, 75), percentile(busyBare.waited, 90),
                qPrintable(load()));
    // BUSY_BENCH_EVERY=1 shows each start's keys too (median wall ms) and the bare's plan for it.
    if (qEnvironmentVariableIntValue("BUSY_BENCH_EVERY") == 1)
        for (const Side* side : {&startsSide, &anywhereSide})
            for (const auto& [text, plans] : side->plans)
                for (int n = 1; n <= text.size(); ++n) {
                    const QString start = text.left(n);
                    std::printf("#   \"%s\" (%c) quiet ours=%.2f bare=%.2f, desk saving ours=%.2f bare=%.2f max ours=%.2f bare=%.2f\n",
                                qPrintable(start), plans[size_t(n - 1)], bench::median(quiet.byText[start]),
                                bench::median(quietBare.byText[start]), bench::median(busy.byText[start]),
                                bench::median(busyBare.byText[start]), percentile(busy.byText[start], 100),
                                percentile(busyBare.byText[start], 100));
                }
    std::printf("# the desk held the file: median %.1f ms, p99 %.1f ms, longest %.1f ms; %ld saves over 30 ms\n",
                percentile(holds, 50), percentile(holds, 99), percentile(holds, 100), over(holds, 30));
    for (const QString& k : busy.slow)
        std::printf("# ours over 100 ms: %s\n", qPrintable(k));
    for (const QString& k : busyBare.slow)
        std::printf("# bare over 100 ms: %s\n", qPrintable(k));
    const QByteArray suffix = "-" + size.toUtf8();
    bench::line(("busy-keys-median" + suffix).constData(), percentile(busy.wall, 50), percentile(busyBare.wall, 50));
    bench::line(("busy-keys-p90" + suffix).constData(), percentile(busy.wall, 90), percentile(busyBare.wall, 90));
    const long oursOver = over(busy.wall, 100), bareOver = over(busyBare.wall, 100);
    std::printf("busy-keys-over-100ms%s ours=%ld bare=%ld ratio=%s of %zu keys\n", suffix.constData(), oursOver, bareOver,
                bareOver > 0 ? qPrintable(QString::number(double(oursOver) / double(bareOver), 'f', 2)) : "-", busy.wall.size());

    delete panel;
    sqlite3_close_v2(bareDb);   // once the bare finders have finalized their statements
    core::closeHandle(core::Handle::Main);
    core::closeHandle(core::Handle::CompanyList);
    sys::setProgramFolderForTesting({});
    ui::setResponder({});
    return 0;
}
