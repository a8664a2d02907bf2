#include "platform/ui/InputOrder.h"

#include "platform/system/Stillness.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>

namespace ui {
namespace {

struct Step {
    QPointer<QObject> context;
    std::function<void()> run;
    bool hasContext;
};

// Watches the whole application's input: a key or a click that arrives while
// steps wait runs them first, as the steps' own turn of the loop would have.
class InputOrder : public QObject {
public:
    explicit InputOrder(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

    void add(QObject* context, std::function<void()> step) {
        steps_.append({context, std::move(step), context != nullptr});
        if (posted_)
            return;
        posted_ = true;
        sys::later(this, [this] {
            posted_ = false;
            runAll();
        });
    }

    void runAll() {
        if (running_ || steps_.isEmpty())
            return;
        running_ = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{running_};
        // A step may leave steps of its own (a Tab's new box selecting its
        // text); they belong to the same input and run with it.
        for (int pass = 0; pass < 100 && !steps_.isEmpty(); ++pass) {
            const QList<Step> now = std::exchange(steps_, {});
            for (const Step& s : now)
                if (s.context || !s.hasContext)
                    s.run();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
            return false;
        // Only what the person did: keys a step sends itself (a Tab) pass. A
        // click counts where it reaches its window, before it moves the focus:
        // by the time its control sees it, the focus has come and left steps
        // (selecting the control's text) that belong after the click.
        // Input that reaches the program while a handler waits (refused, or
        // the wait's own window's) moves nothing; input a wait kept comes
        // once the handler has returned, and runs the steps as any other.
        if (steps_.isEmpty() || running_ || sys::stillWaiting() || !event->spontaneous() ||
            (type != QEvent::KeyPress && !watched->isWindowType()))
            return false;
        QWidget* const target = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
        const QPointer<QWidget> before = target ? target->window()->focusWidget() : nullptr;
        runAll();
        // Input that reaches its window first then goes to the control with the
        // focus; a key sent straight to a control is sent on to where the steps
        // moved the keyboard.
        if (type != QEvent::KeyPress || !target)
            return false;
        QWidget* focus = target->window()->focusWidget();
        if (!focus || focus == before || focus == target)
            return false;
        const std::unique_ptr<QEvent> key(event->clone());
        QApplication::sendEvent(focus, key.get());
        return true;
    }

private:
    QList<Step> steps_;
    bool posted_ = false;
    bool running_ = false;
};

InputOrder* inputOrder() {
    static QPointer<InputOrder> order;
    if (!order && qApp)
        order = new InputOrder(qApp);
    return order;
}

}

void afterInput(QObject* context, std::function<void()> step) {
    if (InputOrder* order = inputOrder())
        order->add(context, std::move(step));
}

}
