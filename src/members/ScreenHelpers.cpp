#include "members/ScreenHelpers.h"

#include "core/Globals.h"
#include "platform/ui/Drawing.h"

#include <QEvent>
#include <QLineEdit>
#include <QPalette>

namespace members {
namespace {

class EventHook : public QObject {
public:
    EventHook(QObject* parent, int type, std::function<void()> handler)
        : QObject(parent), type_(type), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_)
            handler_();
        return false;
    }

private:
    int type_;
    std::function<void()> handler_;
};

}

QColor textBackColor() {
    // Before the main window has set the shared colour, boxes keep the palette's own.
    if (core::TextBackColor.isEmpty())
        return QPalette().color(QPalette::Base);
    return ui::oleColor(core::TextBackColor.toLongLong());
}

QColor focusBackColor() { return ui::oleColor(core::FocusBackColor == 0 ? 0xFFFFFF : core::FocusBackColor); }

void setBackColor(QLineEdit* box, const QColor& color) {
    QPalette p = box->palette();
    p.setColor(QPalette::Base, color);
    box->setPalette(p);
}

void resetTextBoxColors(QWidget* form) {
    const QColor color = textBackColor();
    for (QLineEdit* box : form->findChildren<QLineEdit*>())
        setBackColor(box, color);
}

void onEvent(QWidget* control, int eventType, std::function<void()> handler) {
    control->installEventFilter(new EventHook(control, eventType, std::move(handler)));
}

void onFocusIn(QWidget* control, std::function<void()> handler) { onEvent(control, QEvent::FocusIn, std::move(handler)); }

QString plainNumber(double value) { return QString::number(value, 'g', 15); }

}

#include <QMdiSubWindow>
#include <memory>

namespace members {
void placeOnFirstShow(QWidget* screen, double topTwips, double leftTwips, QSize preferred) {
    auto placed = std::make_shared<bool>(false);
    onEvent(screen, QEvent::Show, [=] {
        if (*placed)
            return;
        *placed = true;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget())) {
            QSize size = preferred + (sub->size() - screen->size());
            if (QWidget* area = sub->parentWidget())
                size = size.boundedTo(area->size());
            sub->resize(size);
        }
        ui::placeScreen(screen, topTwips, leftTwips);
    });
}
}
