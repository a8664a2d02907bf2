#include "platform/ui/KeyHelper.h"

#include "platform/ui/DateBox.h"
#include "platform/ui/InputOrder.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenFocus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace ui {

KeyHelper::KeyHelper(QWidget* form) : QObject(form), form_(form) { watch(form); }

void KeyHelper::watch(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType())
            watch(child);
}

void KeyHelper::onKeyDown(QWidget* control, KeyDownHandler h) { keyDown_.insert(control, std::move(h)); }
void KeyHelper::onKeyPress(QWidget* control, KeyPressHandler h) { keyPress_.insert(control, std::move(h)); }
void KeyHelper::setMaxLength(QWidget* control, int length) { maxLength_.insert(control, length); }
void KeyHelper::setSelectOnFocus(QWidget* control) { selectOnFocus_.insert(control); }
void KeyHelper::onLeave(QWidget* control, std::function<void()> h) { leave_.insert(control, std::move(h)); }
void KeyHelper::refuseScans(QWidget* control, std::function<void()> refused) { scans_.insert(control, std::move(refused)); }

int KeyHelper::keyCodeOf(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return vbKeyF1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Tab: case Qt::Key_Backtab: return vbKeyTab;
    case Qt::Key_Return: case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Space: return vbKeySpace;
    case Qt::Key_PageUp: return vbKeyPageUp;
    case Qt::Key_PageDown: return vbKeyPageDown;
    case Qt::Key_End: return vbKeyEnd;
    case Qt::Key_Home: return vbKeyHome;
    case Qt::Key_Left: return vbKeyLeft;
    case Qt::Key_Up: return vbKeyUp;
    case Qt::Key_Right: return vbKeyRight;
    case Qt::Key_Down: return vbKeyDown;
    case Qt::Key_Delete: return vbKeyDelete;
    case Qt::Key_Insert: return vbKeyInsert;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    default: return 0;
    }
}

int KeyHelper::shiftOf(Qt::KeyboardModifiers m) {
    int s = 0;
    if (m & Qt::ShiftModifier) s |= ShiftMask;
    if (m & Qt::ControlModifier) s |= CtrlMask;
    if (m & Qt::AltModifier) s |= AltMask;
    return s;
}

namespace {
void sendTab(QPointer<QWidget> form, quint64 serialAtEnter) {
    // A box shown by the Enter's own handlers means the handler took over.
    if (!form || boxSerial() != serialAtEnter)
        return;
    // The window's own focus widget: the application may have no active window
    // (no window manager), and keys still reach this one.
    QWidget* focus = form->window()->focusWidget();
    if (!focus || !form->isAncestorOf(focus))
        return;
    tabOn(focus);
}

QString textOf(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* t = qobject_cast<QTextEdit*>(w)) return t->toPlainText();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
    return {};
}

// A click into a date picker selects the day, month or year under the mouse, so
// the digits typed next replace it, as on the old pickers; Qt would only move the
// caret, and digits typed in the middle of a part are refused.
void selectClickedDatePart(QObject* watched) {
    auto* date = qobject_cast<QDateTimeEdit*>(watched);
    if (!date && watched->parent())
        date = qobject_cast<QDateTimeEdit*>(watched->parent());
    // The date box picks the part clicked itself, by the text as typed.
    if (!date || !date->isEnabled() || qobject_cast<DateBox*>(date))
        return;
    QPointer<QDateTimeEdit> guard(date);
    afterInput(date, [guard] {
        if (guard && guard->hasFocus())
            guard->setSelectedSection(guard->currentSection());
    });
}

// Selected only while the control still has the focus: once the keyboard has
// moved on, selecting here would only invite typing over it later.
void selectWholeText(QWidget* w) {
    if (w->window()->focusWidget() != w)
        return;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
    else if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit())
        c->lineEdit()->selectAll();
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->selectAll();
}

bool hasSelection(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->hasSelectedText();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->lineEdit() && c->lineEdit()->hasSelectedText();
    if (auto* t = qobject_cast<QTextEdit*>(w)) return t->textCursor().hasSelection();
    return false;
}
}

bool KeyHelper::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            watch(child);
        break;
    }
    case QEvent::FocusIn: {
        auto* w = static_cast<QWidget*>(watched);
        // After the click that brought the focus has placed the caret, and
        // before any key typed behind it.
        if (selectOnFocus_.contains(w)) {
            QPointer<QWidget> guard(w);
            afterInput(w, [guard] {
                if (guard)
                    selectWholeText(guard);
            });
        }
        break;
    }
    case QEvent::FocusOut: {
        auto* w = static_cast<QWidget*>(watched);
        const auto leave = leave_.constFind(w);
        if (leave == leave_.constEnd())
            break;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool leftByThePerson = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                     reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
        // The control the keyboard goes to has it already.
        QWidget* next = QApplication::focusWidget();
        if (!leftByThePerson || !form_ || !next || !form_->isAncestorOf(next))
            break;
        // Once the Tab or the click is done, as the person's next key would find it.
        afterInput(w, *leave);
        break;
    }
    case QEvent::MouseButtonRelease:
        selectClickedDatePart(watched);
        break;
    case QEvent::KeyPress: {
        if (reposting_)
            return false;
        auto* target = static_cast<QWidget*>(watched);
        // A popup (a drop-down list, a date picker's calendar, a completer's
        // list) is a window of its own though a child of the screen: its keys,
        // Esc above all, are its own and never the screen's.
        if (form_ && target->window() != form_->window())
            return false;
        // A key travels up to parents when a child ignores it; act once, where it started.
        QWidget* focus = target->window()->focusWidget();
        if (target != focus && !(target == form_ && !focus))
            return false;
        return handleKey(target, static_cast<QKeyEvent*>(event));
    }
    default:
        break;
    }
    return false;
}

namespace {
// What a control holds that a burst of keys may change.
QVariant stateOf(QWidget* w) {
    if (auto* d = qobject_cast<QDateTimeEdit*>(w)) return d->dateTime();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->isEditable() ? QVariant(c->currentText()) : QVariant(c->currentIndex());
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)) return textOf(w);
    return {};
}

void restoreState(QWidget* w, const QVariant& state) {
    if (!w || !state.isValid())
        return;
    if (auto* d = qobject_cast<QDateTimeEdit*>(w)) {
        // A date set from code drops what was typed into a date box.
        d->setDateTime(state.toDateTime());
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        c->isEditable() ? c->setEditText(state.toString()) : c->setCurrentIndex(state.toInt());
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(state.toString());
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
        t->setPlainText(state.toString());
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        p->setPlainText(state.toString());
    }
}
}

bool KeyHelper::tookScan(QWidget* target, const QKeyEvent* event) {
    const auto refused = scans_.constFind(target);
    if (refused == scans_.constEnd() && !scanned_)
        return false;
    const quint64 at = event->timestamp();
    // Without the window system's time (keys sent by the program itself)
    // nothing tells a scan from typing.
    const bool quick = at != 0 && run_.control == target && !run_.typed.isEmpty() && at >= run_.lastKeyAt &&
                       at - run_.lastKeyAt <= ScanKeyGapMs;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString text = event->text();
    const bool character = !enter && !text.isEmpty() && text.at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (enter && quick) {
        const Run run = run_;
        run_ = Run{};
        if (refused == scans_.constEnd()) {
            QPointer<QWidget> control(target);
            return scanned_(target, run.typed, [control, before = run.before] { restoreState(control, before); });
        }
        restoreState(target, run.before);
        if (auto* box = qobject_cast<QLineEdit*>(target))
            box->selectAll();
        if (*refused)
            (*refused)();
        return true;
    }
    if (!character || at == 0) {
        run_ = Run{};
        return false;
    }
    if (!quick) {
        run_.control = target;
        run_.before = stateOf(target);
        run_.typed.clear();
    }
    run_.typed += text;
    run_.lastKeyAt = at;
    return false;
}

bool KeyHelper::handleKey(QWidget* target, QKeyEvent* event) {
    if (tookScan(target, event))
        return true;
    QPointer<QWidget> guard(target);
    QPointer<QWidget> form = form_;
    const int shift = shiftOf(event->modifiers());
    int keyCode = keyCodeOf(event->key());
    const quint64 serialAtStart = boxSerial();

    if (keyCode != 0) {
        if (formKeyDown_)
            formKeyDown_(keyCode, shift);
        if (enterAsTab_ && keyCode == vbKeyReturn)
            afterInput(this, [form, serialAtStart] { sendTab(form, serialAtStart); });
        if (keyCode != 0 && guard && keyDown_.contains(target))
            keyDown_.value(target)(keyCode, shift);
        if (keyCode == 0 || !guard || !form)
            return true;
    }

    // Esc is the cancel button's before it is a character: a box's filter
    // (digits only) never keeps it from the screen.
    if (keyCode == vbKeyEscape && cancelButton_ && cancelButton_->isEnabled() && cancelButton_->isVisible()) {
        cancelButton_->click();
        return true;
    }

    // An Alt chord that no access key took is not typing, as on the old
    // platform: Alt+C held after it closed one screen types no "c" into the next.
    if ((event->modifiers() & Qt::AltModifier) && !(event->modifiers() & Qt::ControlModifier) &&
        !event->text().isEmpty() && event->text().at(0).isPrint())
        return true;

    const QString text = event->text();
    int ascii = text.isEmpty() ? 0 : text.at(0).unicode();
    const bool isChar = ascii != 0 && (ascii >= 32 || ascii == 13 || ascii == 8 || ascii == 27);
    if (isChar && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const int original = ascii;
        if (formKeyPress_)
            formKeyPress_(ascii);
        if (ascii != 0 && guard && keyPress_.contains(target))
            keyPress_.value(target)(ascii);
        if (!guard || !form)
            return true;
        if (ascii == 0)
            return true;
        if (ascii >= 32 && maxLength_.contains(target) && !hasSelection(target) &&
            textOf(target).size() >= maxLength_.value(target))
            return true;
        if (ascii != original) {
            QKeyEvent replaced(QEvent::KeyPress, ascii == 13 ? Qt::Key_Return : 0, event->modifiers(), QString(QChar(ascii)));
            reposting_ = true;
            QApplication::sendEvent(target, &replaced);
            reposting_ = false;
            return true;
        }
    }

    if (keyCode == vbKeyReturn) {
        if (auto* button = qobject_cast<QAbstractButton*>(target)) {
            button->click();
            return true;
        }
    }
    return false;
}

}
