/*
 * Small helpers the member screens share: text-box colours taken from the shared core settings,
 * event hooks on widgets, headings, message boxes, date pickers, form clearing and first-show
 * sizing of a screen's MDI window. onEvent underlies both onFocusIn and fitOnFirstShow by
 * attaching an EventHook filter to the widget.
 */
#include "members/ScreenHelpers.h"

#include "core/Globals.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/MessageBox.h"

#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>

#include <memory>

namespace members {
namespace {

// This event filter is owned by the watched widget through its QObject parent, so it is destroyed
// with the widget. It calls the handler for one event type and never consumes the event.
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

// A FocusBackColor of 0 counts as unset and is replaced by the fixed default.
QColor focusBackColor() { return ui::oleColor(core::FocusBackColor == 0 ? 0xFFFFFF : core::FocusBackColor); }

void setBackColor(QLineEdit* box, const QColor& color) {
    QPalette p = box->palette();
    // Base is the role a line edit paints its background with.
    p.setColor(QPalette::Base, color);
    box->setPalette(p);
}

void resetTextBoxColors(QWidget* form) {
    const QColor color = textBackColor();
    for (QLineEdit* box : form->findChildren<QLineEdit*>())
        setBackColor(box, color);
}

void onEvent(QWidget* control, int eventType, std::function<void()> handler) {
    // Each call installs another hook, so calling twice for the same type runs both handlers.
    control->installEventFilter(new EventHook(control, eventType, std::move(handler)));
}

void onFocusIn(QWidget* control, std::function<void()> handler) { onEvent(control, QEvent::FocusIn, std::move(handler)); }

ui::DateBox* datePicker(const QString& name, const QString& tip, QWidget* parent) {
    auto* picker = new ui::DateBox(parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    picker->setCalendarPopup(true);
    picker->setToolTip(tip);
    return picker;
}

QLabel* newHeading(const QString& text, QWidget* parent) {
    auto* heading = new QLabel(text, parent);
    QFont f = heading->font();
    // Six points above the inherited size: a 9-point font becomes 15-point bold.
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignCenter);
    return heading;
}

void notice(const QString& text) { ui::msgBox(text, ui::Information, QStringLiteral("")); }

bool askYesNo(const QString& question) {
    return ui::msgBox(question, ui::YesNo | ui::Question, QStringLiteral("")) == ui::Yes;
}

void highlightSearchBox(QWidget* form, QLineEdit* box) {
    // All boxes are reset first, so a box highlighted earlier loses the focus colour.
    resetTextBoxColors(form);
    setBackColor(box, focusBackColor());
    box->selectAll();
}

void clearFormKeepingSearch(QWidget* form, QLineEdit* search, QLineEdit* search1) {
    // The search boxes are line edits under the form too, so their texts are saved before the loop
    // clears them and put back afterwards.
    const QString kept = search->text();
    const QString kept1 = search1->text();
    for (QLineEdit* box : form->findChildren<QLineEdit*>())
        box->clear();
    for (QTextEdit* box : form->findChildren<QTextEdit*>())
        box->clear();
    for (QPlainTextEdit* box : form->findChildren<QPlainTextEdit*>())
        box->clear();
    search->setText(kept);
    search1->setText(kept1);
}

QTreeWidgetItem* rowToOpen(const QPushButton* cmdAdd, const QTreeWidget* list) {
    // While the Add button reads Save, a new record is pending. The Update caption does not block,
    // so another row may replace an opened one.
    if (cmdAdd->text() == SaveCaption) {
        ui::msgBox(QStringLiteral("Save your transaction first"), ui::Information);
        return nullptr;
    }
    QTreeWidgetItem* item = list->currentItem();
    if (list->topLevelItemCount() == 0 || !item)
        return nullptr;
    return item;
}

void fitOnFirstShow(QWidget* screen, QSize preferred) {
    // This flag is shared by every copy of the handler, so the window is sized only on the first
    // Show.
    auto placed = std::make_shared<bool>(false);
    onEvent(screen, QEvent::Show, [=] {
        if (*placed)
            return;
        *placed = true;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget())) {
            // Adds the window frame: with preferred 760x580, a 780x610 window holding a 760x580
            // screen becomes 780x610, and the result is then cut to the area's size.
            QSize size = preferred + (sub->size() - screen->size());
            if (QWidget* area = sub->parentWidget())
                size = size.boundedTo(area->size());
            sub->resize(size);
        }
    });
}

}
