#include "platform/ui/WorkProgress.h"

#include "platform/system/Clock.h"
#include "platform/system/InputThrough.h"
#include "platform/system/Stillness.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace ui {

struct WorkProgress::Shared {
    QString title;
    QString what;
    QString unit;
    qint64 steps = 0;
    qint64 done = 0;
    qint64 started = 0;
    qint64 shownAt = -1;   // when the window last showed the work; -1 before it first did
    bool stoppable = false;
    bool stopped = false;
    std::unique_ptr<sys::StillWait> still;
    std::unique_ptr<sys::InputThrough> through;
    QPointer<QDialog> window;
    QLabel* label = nullptr;
    QProgressBar* bar = nullptr;

    ~Shared() {
        through.reset();
        delete window;
        still.reset();
    }

    QString text() const {
        if (steps <= 0)
            return what + QStringLiteral("...");
        const QLocale numbers(QLocale::English);
        const QString count =
            QStringLiteral("%1: %2 of %3").arg(what, numbers.toString(std::min(done, steps)), numbers.toString(steps));
        return unit.isEmpty() ? count : count + QLatin1Char(' ') + unit;
    }

    void makeWindow() {
        window = new QDialog(ownWindow(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        window->setObjectName(QStringLiteral("WorkProgress"));
        window->setWindowTitle(title);
        auto* layout = new QVBoxLayout(window);
        label = new QLabel(window);
        label->setObjectName(QStringLiteral("lblWork"));
        // As wide as a usual line with its numbers grown, so that it does not
        // jump as they grow, within the screen; a longer one (a file's name
        // and what is done to it) goes on over more lines.
        label->setWordWrap(true);
        const int usual = label->fontMetrics().horizontalAdvance(
            QStringLiteral("DB/Vexmoor12.mdb: issues and returns indexed for searching: 000,000 of 000,000"));
        const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        const int room = screen ? screen->availableGeometry().width() * 9 / 10 : usual;
        label->setFixedWidth(std::min(usual, room));
        layout->addWidget(label);
        bar = new QProgressBar(window);
        bar->setObjectName(QStringLiteral("barWork"));
        bar->setTextVisible(false);
        layout->addWidget(bar);
        if (stoppable) {
            // No default button: a Return meant for the screen behind must
            // not throw the work away.
            auto* cancel = new QPushButton(QStringLiteral("Cancel"), window);
            cancel->setObjectName(QStringLiteral("cmdCancel"));
            cancel->setAutoDefault(false);
            QObject::connect(cancel, &QPushButton::clicked, window, [this] { stopped = true; });
            layout->addWidget(cancel, 0, Qt::AlignCenter);
            // Its close, and Esc, which a dialog takes as its close.
            QObject::connect(window, &QDialog::rejected, window, [this] { stopped = true; });
        }
    }

    void show() {
        if (!still) {
            if (stoppable)
                still = std::make_unique<sys::StillWait>([this] { stopped = true; });
            else
                still = std::make_unique<sys::StillWait>();
        }
        if (!window)
            makeWindow();
        label->setText(text());
        // More lines than it has room for: the window grows (never shrinks, so
        // that it does not jump as the lines change).
        if (const int lines = label->heightForWidth(label->width()); lines > label->height() && window->isVisible())
            window->resize(window->width(), window->height() + lines - label->height());
        if (steps > 0) {
            bar->setRange(0, 1000);
            bar->setValue(int(1000 * std::clamp(double(done) / double(steps), 0.0, 1.0)));
        } else {
            bar->setRange(0, 0);   // moving, with no end known
        }
        if (!window->isVisible()) {
            keepKeyboardWhereItIs(window);
            window->show();
            // Its Cancel takes clicks while everything else is refused.
            if (stoppable && !through)
                through = std::make_unique<sys::InputThrough>(window->windowHandle());
        }
        // Every window paints what is due, this one's new numbers among it;
        // nothing else runs, and the person's keys and clicks are refused.
        sys::stillTurn();
    }
};

std::weak_ptr<WorkProgress::Shared>& WorkProgress::current() {
    static std::weak_ptr<Shared> work;   // the outermost work in hand
    return work;
}

WorkProgress::WorkProgress(const QString& title) : shared_(current().lock()) {
    if (shared_)
        return;
    shared_ = std::make_shared<Shared>();
    shared_->title = title;
    shared_->started = sys::steadyMs();
    current() = shared_;
}

WorkProgress::~WorkProgress() = default;

void WorkProgress::stage(const QString& what, qint64 steps, const QString& unit) {
    shared_->what = what;
    shared_->unit = unit;
    shared_->steps = steps;
    shared_->done = 0;
}

void WorkProgress::step(qint64 done) {
    Shared& s = *shared_;
    s.done = done;
    const qint64 now = sys::steadyMs();
    if (now - s.started < ShowAfterMs || (s.shownAt >= 0 && now - s.shownAt < RepaintEveryMs))
        return;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    s.shownAt = now;
    s.show();
}

void WorkProgress::pause(const QString& what, int milliseconds) {
    stage(what, 0);
    sys::delay(milliseconds, [this] { step(0); });
}

void WorkProgress::allowStop() { shared_->stoppable = true; }

bool WorkProgress::stopped() const { return shared_->stopped; }

void WorkProgress::throwIfStopped() const {
    if (shared_->stopped)
        throw WorkStopped{};
}

bool WorkProgress::shownForTesting() {
    const auto s = current().lock();
    return s && s->window && s->window->isVisible();
}

}
