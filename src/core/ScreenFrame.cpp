/*
 * Gives a screen's window its frame, on the MDI child window that holds the screen or, when there
 * is none, on the screen itself. FirstShowFrame is an event filter owned by the screen: at the
 * screen's first Show event it sets the frame, places the screen, runs the caller's follow-up and
 * then deletes itself. unloadScreen closes the same holding window.
 */
#include "core/ScreenFrame.h"

#include "platform/ui/Drawing.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QWidget>

namespace core {

void setScreenFrame(QWidget* screen, FrameStyle style) {
    QWidget* window = qobject_cast<QMdiSubWindow*>(screen->parentWidget()) ? screen->parentWidget() : screen;
    // Only the window type is kept, so hints from an earlier style never mix with the new style's
    // hints.
    Qt::WindowFlags flags = window->windowFlags() & Qt::WindowType_Mask;
    if (style == FrameStyle::NoTitleBar)
        flags |= Qt::FramelessWindowHint;
    else
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // setWindowFlags hides a shown window, so it is called only when the flags differ, and a
    // visible window is shown again afterwards.
    if (window->windowFlags() == flags)
        return;
    const bool wasVisible = window->isVisible();
    window->setWindowFlags(flags);
    if (wasVisible)
        window->show();
    // The frame changed its size; fit it to the screen again, unless it fills
    // the workspace.
    if (!window->isMaximized())
        window->adjustSize();
}

namespace {
class FirstShowFrame : public QObject {
public:
    // With the screen as parent, the filter is destroyed with a screen that is never shown.
    FirstShowFrame(QWidget* screen, FrameStyle style, double top, double left, std::function<void()> then)
        : QObject(screen), screen_(screen), style_(style), top_(top), left_(left), then_(std::move(then)) {
        screen->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == screen_ && event->type() == QEvent::Show) {
            // The filter comes off first, so the show inside setScreenFrame and every later show
            // pass untouched.
            screen_->removeEventFilter(this);
            setScreenFrame(screen_, style_);
            ui::placeScreen(screen_, top_, left_);
            if (then_)
                then_();
            // The filter deletes itself later because it is still inside its own eventFilter call.
            deleteLater();
        }
        // Returning false lets the Show event reach the screen.
        return false;
    }

private:
    QWidget* screen_;
    FrameStyle style_;
    double top_, left_;
    std::function<void()> then_;
};
}

void frameWhenFirstShown(QWidget* screen, FrameStyle style, double topTwips, double leftTwips,
                         std::function<void()> then) {
    new FirstShowFrame(screen, style, topTwips, leftTwips, std::move(then));
}

void unloadScreen(QWidget* screen) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget()))
        sub->close();
    else
        screen->close();
}

}
