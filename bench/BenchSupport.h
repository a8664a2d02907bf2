#pragma once

// What the benchmarks share: the best time of a few runs, processor time, a
// bare statement prepared once, and a program folder with fresh
// databases.
#include "core/Databases.h"
#include "core/MakeDatabases.h"
#include "platform/system/ProgramFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

namespace bench {

// One figure beside its baseline's, as every benchmark prints it.
inline void line(const char* name, double ours, double bare, const char* unit = "ms", int decimals = 2) {
    std::printf("%s ours=%.*f%s bare=%.*f%s ratio=%.2f\n", name, decimals, ours, unit, decimals, bare, unit,
                bare > 0 ? ours / bare : 0.0);
    std::fflush(stdout);
}

// Runs the event loop until a turn of it finds nothing to do: what an action
// left behind (layouts, a view's follow-up fetches, update requests and their
// paints) is done.
inline void untilIdle() {
    struct Counter : QObject {
        int seen = 0;
        bool eventFilter(QObject*, QEvent*) override {
            ++seen;
            return false;
        }
    } counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    for (int turn = 0; turn < 1000; ++turn) {
        counter.seen = 0;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (counter.seen == 0)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
}

// Milliseconds from `work` until the event loop is idle again.
inline double untilIdleMs(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    untilIdle();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Processor milliseconds this process has used so far, all its threads.
inline double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Processor milliseconds the calling thread has used so far: the figure of a
// keystroke, which other programs' load on the machine leaves alone.
inline double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The thread's processor milliseconds from `work` until the event loop is idle again.
inline double threadCpuUntilIdleMs(const std::function<void()>& work) {
    const double before = threadCpuMs();
    work();
    untilIdle();
    return threadCpuMs() - before;
}

// Wall and processor milliseconds a piece of work took. On a loaded machine
// the processor time leaves out the time other programs held the processor.
struct Spent {
    double wall = 0;
    double cpu = 0;
};

inline Spent spent(const std::function<void()>& work) {
    const double cpu = processCpuMs();
    QElapsedTimer timer;
    timer.start();
    work();
    return {double(timer.nsecsElapsed()) / 1e6, processCpuMs() - cpu};
}

// The same, until the event loop is idle again after `work`.
inline Spent spentUntilIdle(const std::function<void()>& work) {
    return spent([&] {
        work();
        untilIdle();
    });
}

// The middle of several interleaved runs' figures.
inline double median(std::vector<double> figures) {
    if (figures.empty())
        return 0;
    std::sort(figures.begin(), figures.end());
    const size_t half = figures.size() / 2;
    return figures.size() % 2 ? figures[half] : (figures[half - 1] + figures[half]) / 2;
}

inline double bestOf(int runs, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

// Processor milliseconds used so far by this process, all its threads, and the
// child processes it has waited for. Printed beside wall time: on a shared
// machine it leaves out the time other programs held the processor.
inline double cpuMs() {
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(self.ru_utime) + ms(self.ru_stime) + ms(children.ru_utime) + ms(children.ru_stime);
}

inline qint64 statusKilobytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLongLong();
    return 0;
}

// How far the process's peak memory rises above its memory before `work`, in MB.
inline double peakGrowthMb(const std::function<void()>& work) {
    malloc_trim(0);   // memory freed earlier is not counted as taken before
    if (FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", clear);   // the peak starts again from here
        std::fclose(clear);
    }
    const qint64 before = statusKilobytes("VmRSS:");
    work();
    return double(statusKilobytes("VmHWM:") - before) / 1024;
}

// The process's memory now and its peak so far, in MB.
inline double rssMb() { return double(statusKilobytes("VmRSS:")) / 1024; }
inline double peakMb() { return double(statusKilobytes("VmHWM:")) / 1024; }

// Runs this program again as a fresh process with `arguments` (offscreen, so
// that its memory is its own) and gives the fields of its output line that
// begins with `tag`, none when it printed none; its other lines are shown as
// comments headed by `what`.
inline QList<QByteArray> runFresh(const QStringList& arguments, const QByteArray& tag, const QByteArray& what) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), arguments);
    p.waitForFinished(-1);
    QList<QByteArray> fields;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith(tag))
            fields = line.split(' ');
        else if (!line.isEmpty())
            std::printf("# %s: %s\n", what.constData(), line.constData());
    }
    return fields;
}

// The school sizes (copies) named on the command line, else `defaults`.
// The case of `cases` whose name is `name`, or none.
template <typename Case>
const Case* named(const std::vector<Case>& cases, const QString& name) {
    for (const Case& c : cases)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

inline std::vector<int> sizesFrom(int argc, char** argv, std::vector<int> defaults) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    return sizes.empty() ? defaults : sizes;
}

// Fresh databases in `folder`, made the program's folder, the main one open.
inline void openFreshDatabases(const QString& folder) {
    sys::setProgramFolderForTesting(folder);
    core::makeDatabases(folder, QStringLiteral("bench"));
    core::OpenMainDatabase();
}

}
