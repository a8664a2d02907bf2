// The first start on a school of the earlier layout: the upgrade that makes
// its word indexes, shown in its window. Ours is the program's upgrade of the
// whole folder (a copy of each file as it was, then the index fills by ranges,
// telling the window); the bare, on a copy of the same file, is what an
// engineer would write with no window: the file copied, then the indexes and
// their triggers made and each filled by SQLite's own 'rebuild', in one
// transaction. Real time, as a person waits it; and the longest time ours left
// its window without a repaint, from its first to its last, against the
// second a person must never wait for one. The window is asked to repaint
// every 50 ms meanwhile, as a window dragged over it would: a window whose
// numbers stay the same is still seen to be served.
//
//   QT_QPA_PLATFORM=offscreen upgrade_window_bench [copies]   (default 200000: 40,000 cards, a million vouchers)
#include "BenchSupport.h"
#include "SchoolData.h"

#include "core/Databases.h"
#include "core/MakeDatabases.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/ui/GuardedApplication.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

void toEarlierLayout(const QString& path) {
    const db::DatabasePtr database = db::Database::open(path, core::mainDatabasePassword());
    for (const QString& sql : schema::wordIndexDrops())
        database->execute(sql);
    database->execute(QStringLiteral("PRAGMA user_version = %1").arg(schema::currentVersion() - 1));
    database->execute(QStringLiteral("VACUUM"));
}

// The real times the upgrade's window was painted at, and its bar's shares.
class PaintWatch : public QObject {
public:
    PaintWatch() {
        clock_.start();
        qApp->installEventFilter(this);
        damage_ = std::thread([this] {
            while (!stop_) {
                QMetaObject::invokeMethod(qApp, [] {
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (w->objectName() == QLatin1String("WorkProgress") && w->isVisible())
                            w->update();
                }, Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~PaintWatch() override {
        stop_ = true;
        damage_.join();
        qApp->removeEventFilter(this);
    }
    qint64 longestGap() const {
        qint64 gap = 0;
        for (size_t i = 1; i < at_.size(); ++i)
            if (at_[i] - at_[i - 1] > gap) {
                gap = at_[i] - at_[i - 1];
                gapAfter_ = QStringLiteral("%1 ms in, after \"%2\", before \"%3\"").arg(at_[i - 1]).arg(words_[i - 1], words_[i]);
            }
        return gap;
    }
    QString gapAfter() const { return gapAfter_; }
    size_t paints() const { return at_.size(); }
    int shareFalls() const { return falls_; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(object);
        if (event->type() == QEvent::Paint && widget && widget->window()->objectName() == QLatin1String("WorkProgress")) {
            const qint64 now = clock_.elapsed();
            const auto* label = widget->window()->findChild<QWidget*>(QStringLiteral("lblWork"));
            if (at_.empty() || at_.back() != now) {
                at_.push_back(now);
                words_.push_back(label ? label->property("text").toString() : QString());
            }
            if (auto* bar = widget->window()->findChild<QProgressBar*>(QStringLiteral("barWork")); bar && bar->maximum() > 0) {
                const QString words = label ? label->property("text").toString() : QString();
                if (words == lastWords_ && bar->value() < lastShare_)
                    ++falls_;
                lastWords_ = words;
                lastShare_ = bar->value();
            }
        }
        return false;
    }

private:
    QElapsedTimer clock_;
    std::atomic<bool> stop_{false};
    std::thread damage_;
    std::vector<qint64> at_;
    std::vector<QString> words_;
    mutable QString gapAfter_;
    QString lastWords_;
    int lastShare_ = 0;
    int falls_ = 0;
};

}

int main(int argc, char** argv) {
    ui::GuardedApplication app(argc, argv);
    const int copies = argc > 1 ? std::atoi(argv[1]) : 200000;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("school"));
    bench::school::makeSchool(folder, bench::school::Shape::ofCopies(copies));
    core::ReleaseDatabases();
    const QString main = folder + QStringLiteral("/Vexmoor12.mdb");
    toEarlierLayout(main);
    db::closeAllConnections();
    const QString bareFile = dir.filePath(QStringLiteral("bare.mdb"));
    QFile::copy(main, bareFile);

    double oursMs = 0;
    qint64 gap = 0;
    size_t paints = 0;
    int falls = 0;
    {
        PaintWatch watch;
        QElapsedTimer t;
        t.start();
        core::upgradeLibrary(folder);
        oursMs = double(t.nsecsElapsed()) / 1e6;
        gap = watch.longestGap();
        paints = watch.paints();
        falls = watch.shareFalls();
        std::printf("the longest gap came %s\n", qPrintable(watch.gapAfter()));
    }
    db::closeAllConnections();

    double bareMs = 0;
    {
        QElapsedTimer t;
        t.start();
        QFile::copy(bareFile, bareFile + QStringLiteral(".as-it-was"));
        const db::DatabasePtr database = db::Database::open(bareFile, core::mainDatabasePassword());
        db::Transaction tx(*database);
        for (const QString& sql : schema::wordIndexStatements())
            database->execute(sql);
        for (const schema::WordIndex& index : schema::wordIndexes())
            database->execute(QStringLiteral("INSERT INTO \"%1\" (\"%1\") VALUES ('rebuild')").arg(index.name()));
        tx.commit();
        bareMs = double(t.nsecsElapsed()) / 1e6;
    }
    db::closeAllConnections();

    bench::line("upgrade-first-start", oursMs, bareMs);
    std::printf("upgrade-window-longest-repaint-gap ours=%lldms limit=1000ms ratio=%.2f (%zu repaints, %d shares that fell)\n",
                static_cast<long long>(gap), double(gap) / 1000, paints, falls);
    return 0;
}
