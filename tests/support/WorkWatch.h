#pragma once

#include "platform/system/Clock.h"
#include "platform/ui/WorkProgress.h"
#include "support/Pictures.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

// Long work as the person sees it: while it lives, the steady clock of the
// clock service moves on `tick` milliseconds at each reading (so that work of
// many rows takes seconds on it), and every paint of the work's window
// ("WorkProgress") is noted with the clock's time, its words and its bar's
// share. With a tick of 0 the clock is the service's own, on which only the
// fixed pauses take time (read it through clock()). Paints of the widget
// `alsoWatched` (a screen the work runs on) are noted too. A picture of the
// window is taken the first time `picture` is set and the bar has passed a third.
class WorkWatch : public QObject {
public:
    explicit WorkWatch(qint64 tick = 1, QWidget* alsoWatched = nullptr) : watched_(alsoWatched), ticking_(tick > 0) {
        if (ticking_)
            sys::setSteadyClockForTesting([this, tick] { return now += tick; });
        qApp->installEventFilter(this);
    }
    ~WorkWatch() override {
        qApp->removeEventFilter(this);
        if (ticking_)
            sys::setSteadyClockForTesting({});
    }
    qint64 clock() const { return ticking_ ? now : sys::steadyMs(); }
    WorkWatch(const WorkWatch&) = delete;
    WorkWatch& operator=(const WorkWatch&) = delete;

    // The longest stretch of the clock without a paint of the work's window,
    // from `from` on.
    qint64 longestGap(qint64 from, qint64 to) const {
        qint64 longest = 0;
        qint64 last = from;
        for (const qint64 at : paintedAt) {
            longest = std::max(longest, at - last);
            last = at;
        }
        return std::max(longest, to - last);
    }

    // The shares the bar showed while its words began with `start`.
    QList<int> sharesWhile(const QString& start) const {
        QList<int> out;
        for (qsizetype i = 0; i < words.size(); ++i)
            if (words[i].startsWith(start) && shares[size_t(i)] >= 0)
                out << shares[size_t(i)];
        return out;
    }

    qint64 now = 0;
    std::vector<qint64> paintedAt;   // the work's window
    QStringList titles;              // its title at each paint
    QStringList words;               // its label at each paint
    std::vector<int> shares;         // its bar, in thousandths (-1: moving, no end known)
    std::vector<qint64> watchedPaintedAt;
    QString picture;
    // Clicks the window's Cancel, as the person would, once it has shown
    // words that begin so.
    QString cancelOnceShowing;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // Clicked once the paint that showed the words is over.
        if (cancel_ && event->type() != QEvent::Paint && event->type() != QEvent::UpdateRequest) {
            QPointer<QPushButton> cancel = std::exchange(cancel_, nullptr);
            if (cancel)
                QTest::mouseClick(cancel, Qt::LeftButton);
        }
        if (event->type() != QEvent::Paint)
            return false;
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget)
            return false;
        if (watched_ && widget == watched_)
            watchedPaintedAt.push_back(clock());
        QWidget* window = widget->window();
        if (window->objectName() != QLatin1String("WorkProgress") || widget != window)
            return false;
        paintedAt.push_back(clock());
        titles << window->windowTitle();
        const auto* label = window->findChild<QLabel*>(QStringLiteral("lblWork"));
        const auto* bar = window->findChild<QProgressBar*>(QStringLiteral("barWork"));
        words << (label ? label->text() : QString());
        const int share = bar && bar->maximum() > 0 ? bar->value() : -1;
        shares.push_back(share);
        if (!cancelOnceShowing.isEmpty() && words.last().startsWith(cancelOnceShowing)) {
            if (auto* cancel = window->findChild<QPushButton*>(QStringLiteral("cmdCancel"))) {
                cancelOnceShowing.clear();
                cancel_ = cancel;
            }
        }
        if (!picture.isEmpty() && share > 333) {
            // Taken once this paint is over, at the work's next repaint.
            QMetaObject::invokeMethod(
                this, [shot = QPointer<QWidget>(window), name = picture] {
                    if (shot)
                        savePicture(shot, name);
                },
                Qt::QueuedConnection);
            picture.clear();
        }
        return false;
    }

private:
    QPointer<QWidget> watched_;
    QPointer<QPushButton> cancel_;
    bool ticking_;
};
