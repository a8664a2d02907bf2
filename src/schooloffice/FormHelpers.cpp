/*
 * Shared helpers for form text boxes. One colours every line edit with the shared back colour, and
 * another marks a single box with the focus colour and selects its text. The others attach
 * focus-in or focus-out callbacks through a small event filter owned by the widget.
 */
#include "schooloffice/FormHelpers.h"

#include "core/Globals.h"
#include "platform/ui/Drawing.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPalette>

namespace schooloffice {
namespace {

class FocusHook : public QObject {
public:
    // The hook is the widget's child, so it is deleted with the widget.
    FocusHook(QWidget* widget, QEvent::Type type, std::function<void()> handler)
        : QObject(widget), type_(type), handler_(std::move(handler)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Returning false in every case lets the focus event go on to the widget as usual.
        if (event->type() != type_)
            return false;
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Losing focus because the window was deactivated or a popup opened does not run the
        // handler.
        if (type_ == QEvent::FocusOut && (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason))
            return false;
        handler_();
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> handler_;
};

void setBack(QLineEdit* box, const QColor& colour) {
    QPalette p = box->palette();
    p.setColor(QPalette::Base, colour);
    box->setPalette(p);
}

}

void resetTextBoxColors(QWidget* form) {
    // Before the main window has set the shared colour, boxes keep the palette's own.
    const QColor colour = core::TextBackColor.isEmpty() ? QPalette().color(QPalette::Base)
                                                        : ui::oleColor(core::TextBackColor.toLongLong());
    for (QLineEdit* box : form->findChildren<QLineEdit*>())
        setBack(box, colour);
}

void highlightBox(QWidget* form, QLineEdit* box) {
    resetTextBoxColors(form);
    // A FocusBackColor of 0 is replaced by 0xFFFFFF; every other box first goes back to the shared
    // colour.
    setBack(box, ui::oleColor(core::FocusBackColor == 0 ? 0xFFFFFF : core::FocusBackColor));
    box->selectAll();
}

void onFocusIn(QWidget* widget, std::function<void()> handler) {
    new FocusHook(widget, QEvent::FocusIn, std::move(handler));
}

void onLostFocus(QWidget* widget, std::function<void()> handler) {
    new FocusHook(widget, QEvent::FocusOut, std::move(handler));
}

}
