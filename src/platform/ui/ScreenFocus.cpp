#include "platform/ui/ScreenFocus.h"

#include "platform/ui/InputOrder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace ui {
namespace {

bool takesTab(QWidget* w, QWidget* screen) {
    return screen->isAncestorOf(w) && w->isVisibleTo(screen) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// The control of `screen` that follows `from` in the tab order (or precedes
// it, going back), wrapping round within the screen; the screen itself when no
// control can take the keyboard.
QWidget* nextWithin(QWidget* screen, QWidget* from, bool forward) {
    QWidget* w = from;
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            break;
        if (takesTab(w, screen))
            return w;
    }
    return screen;
}

class FocusKeeper : public QObject {
public:
    explicit FocusKeeper(QObject* parent) : QObject(parent) {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { last_ = now; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Shortcut)
            return clickAtOnce(watched, static_cast<QShortcutEvent*>(event));
        if (event->type() == QEvent::KeyPress)
            return tabOutOfDatePicker(watched, static_cast<QKeyEvent*>(event));
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
            return false;
        QWidget* before = last_;
        QMdiSubWindow* from = subWindowOf(before);
        QMdiSubWindow* to = subWindowOf(static_cast<QWidget*>(watched));
        if (!from || !to || from == to || !from->isVisible() || !from->widget() || !from->mdiArea())
            return false;
        // Handing the keyboard back waits until the focus change under way is
        // done, and comes before any key typed behind the Tab.
        afterInput(this, [sub = QPointer<QMdiSubWindow>(from), control = QPointer<QWidget>(before),
                          forward = reason == Qt::TabFocusReason] {
            if (!sub || !sub->widget() || !sub->mdiArea())
                return;
            QWidget* screen = sub->widget();
            QWidget* target = control && control->isEnabled() && control->isVisible()
                                  ? nextWithin(screen, control, forward)
                                  : nextWithin(screen, control ? control.data() : screen, true);
            sub->mdiArea()->setActiveSubWindow(sub);
            target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        });
        return false;
    }

private:
    // A button's access key presses it at once, as on the old platform: Qt
    // shows the press for a tenth of a second first, and keys typed meanwhile
    // would go into the form before the button's handler reads it.
    static bool clickAtOnce(QObject* watched, QShortcutEvent* shortcut) {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || shortcut->isAmbiguous() || button->shortcut() != shortcut->key() || !button->isEnabled() ||
            !button->isVisible())
            return false;
        button->click();
        return true;
    }

    // Tab leaves a date picker as it leaves every other box; the arrow keys
    // move between its day, month and year.
    static bool tabOutOfDatePicker(QObject* watched, QKeyEvent* key) {
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || !qobject_cast<QDateTimeEdit*>(watched))
            return false;
        tabOn(static_cast<QWidget*>(watched), key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        return true;
    }

    QPointer<QWidget> last_;
};

}

QMdiSubWindow* subWindowOf(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub;
    return nullptr;
}

QWidget* firstControl(QWidget* screen) {
    QWidget* first = nextWithin(screen, screen, true);
    return first == screen ? nullptr : first;
}

void tabOn(QWidget* focus, bool forward) {
    // Sent to a date picker, the key would step through its own parts.
    QWidget* receiver = qobject_cast<QDateTimeEdit*>(focus) && focus->parentWidget() ? focus->parentWidget() : focus;
    QKeyEvent press(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                    forward ? Qt::NoModifier : Qt::ShiftModifier, QStringLiteral("\t"));
    QApplication::sendEvent(receiver, &press);
}

void giveScreenTheKeyboard(QMdiSubWindow* sub) {
    if (!sub || !sub->isVisible() || !sub->widget() || !sub->mdiArea())
        return;
    if (sub->mdiArea()->activeSubWindow() != sub)
        sub->mdiArea()->setActiveSubWindow(sub);
    QWidget* screen = sub->widget();
    QWidget* focus = screen->focusWidget();
    if (focus && focus != screen && focus->isEnabled() && focus->isVisible()) {
        if (!focus->hasFocus())
            focus->setFocus(Qt::OtherFocusReason);
        return;
    }
    nextWithin(screen, screen, true)->setFocus(Qt::OtherFocusReason);
}

void keepFocusInScreens() {
    static QPointer<FocusKeeper> keeper;
    if (keeper || !qApp)
        return;
    keeper = new FocusKeeper(qApp);
    qApp->installEventFilter(keeper);
}

}
