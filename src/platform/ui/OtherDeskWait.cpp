#include "platform/ui/OtherDeskWait.h"

#include "platform/db/OtherDeskWaiting.h"
#include "platform/system/InputThrough.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace ui {
namespace {

QString span(qint64 milliseconds) {
    const qint64 seconds = milliseconds / 1000;
    const auto unit = [](qint64 n, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    if (seconds < 60)
        return unit(seconds, "second", "seconds");
    const QString minutes = unit(seconds / 60, "minute", "minutes");
    return seconds % 60 == 0 ? minutes : minutes + QLatin1Char(' ') + unit(seconds % 60, "second", "seconds");
}

class WaitWindow;
// The window of the wait under way; none between waits.
QPointer<WaitWindow>& waitWindow() {
    static QPointer<WaitWindow> w;
    return w;
}

// A window's close (its title bar, Alt+F4) leaves the wait as Cancel does.
class WaitWindow : public QWidget {
public:
    // Over the program's own window, as its boxes come.
    WaitWindow() : QWidget(ownWindow()) {
        setObjectName(QStringLiteral("otherDeskWait"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(sys::programBaseName());
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        // The windows behind it take nothing while the program waits (the
        // wait refuses it, as a modal window would); this one takes the
        // keyboard, so that Cancel is a key away (Esc, or Space on it), unless
        // the person works in another program's window. Cancel is no default
        // button: the Return that ends a code a scanner types, or a person's,
        // must not throw the work away.
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 16);
        label_ = new QLabel(this);
        label_->setObjectName(QStringLiteral("lblOtherDeskWait"));
        label_->setAlignment(Qt::AlignCenter);
        layout->addWidget(label_);
        note_ = new QLabel(this);
        note_->setObjectName(QStringLiteral("lblCancelNote"));
        note_->setAlignment(Qt::AlignCenter);
        layout->addWidget(note_);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("cmdCancel"));
        QObject::connect(cancel, &QPushButton::clicked, this, [this] { left_ = true; });
        layout->addWidget(cancel, 0, Qt::AlignCenter);
        // Once the program no longer pauses for the other desk (the save went
        // through, or failed), the next turn of any event loop closes the window.
        auto* over = new QTimer(this);
        QObject::connect(over, &QTimer::timeout, this, [this] {
            if (!db::pausingForOtherDesk())
                closeNow();
        });
        over->start(50);
    }
    // False once the person has left the wait.
    bool tell(qint64 waitedMs, qint64 limitMs, bool reading) {
        note_->setText(reading ? QStringLiteral("Cancel stops waiting: this desk then shows nothing new, and nothing is "
                                                "changed.")
                               : QStringLiteral("Cancel stops waiting: this desk's work is then not saved, and what "
                                                "you typed stays on the screen."));
        label_->setText(QStringLiteral("Another desk is saving to the library's data, and this desk waits for it "
                                       "to finish (up to %1).\nWaited so far: %2.")
                            .arg(span(limitMs), span(waitedMs)));
        if (!isVisible()) {
            const bool inUse = keepKeyboardWhereItIs(this);
            show();
            through_ = std::make_unique<sys::InputThrough>(windowHandle());
            if (inUse)
                activateWindow();
            findChild<QPushButton*>(QStringLiteral("cmdCancel"))->setFocus(Qt::ActiveWindowFocusReason);
        }
        repaint();
        return !left_;
    }
    void closeNow() {
        if (waitWindow() == this)
            waitWindow().clear();
        closing_ = true;
        close();
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (closing_)
            return;
        left_ = true;
        event->ignore();
    }

private:
    QLabel* label_ = nullptr;
    QLabel* note_ = nullptr;
    std::unique_ptr<sys::InputThrough> through_;
    bool left_ = false;
    bool closing_ = false;
};

}

void showOtherDeskWaits() {
    db::setOtherDeskWaiting([](qint64 waitedMs, qint64 limitMs, bool reading) {
        if (!waitWindow())
            waitWindow() = new WaitWindow;
        if (waitWindow()->tell(waitedMs, limitMs, reading))
            return true;
        waitWindow()->closeNow();
        return false;
    });
}

QWidget* otherDeskWaitWindow() { return waitWindow().data(); }

}
