#include "platform/ui/DateBox.h"

#include "platform/ui/InputOrder.h"
#include "platform/ui/MessageBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace ui {

namespace {

bool isSeparatorKey(const QString& format, QChar c) {
    return c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.') ||
           (!c.isLetterOrNumber() && c.isPrint() && !c.isSpace() && format.contains(c));
}

QString refusal(const QString& typed) { return QStringLiteral("%1 is not a valid date.").arg(typed); }

}  // namespace

DateBox::DateBox(QWidget* parent) : DateBox(QDate(2000, 1, 1), parent) {}

DateBox::DateBox(const QDate& date, QWidget* parent) : QDateEdit(date, parent) {
    // Any text the picker writes itself (a date set, the calendar, an arrow
    // step) replaces what was typed.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (!ownChange_)
            typing_ = false;
    });
    lineEdit()->installEventFilter(this);
}

bool DateBox::layoutOf(Layout& layout) const {
    const QString format = displayFormat();
    int found = 0;
    bool seen[3] = {false, false, false};
    QString between;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        int run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) {
            const Part part = c == QLatin1Char('d') ? Day : c == QLatin1Char('M') ? Month : Year;
            // Only numbers: a month or weekday by name is left to the picker.
            if (found == 3 || seen[part] || (part != Year && run > 2) || (part == Year && run != 2 && run != 4))
                return false;
            if (found == 0)
                layout.prefix = between;
            else
                layout.separators[found - 1] = between;
            between.clear();
            seen[part] = true;
            layout.parts[found++] = part;
            if (part == Year)
                layout.yearDigits = run;
        } else if (c.isLetter() || c == QLatin1Char('\'')) {
            return false;
        } else {
            between.append(QString(run, c));
        }
        i += run;
    }
    layout.suffix = between;
    return found == 3 && !layout.separators[0].isEmpty() && !layout.separators[1].isEmpty();
}

void DateBox::startTyping(const Layout& layout) {
    const QDate shown = date();
    for (int i = 0; i < 3; ++i) {
        const Part p = layout.parts[i];
        const QString one = QString::number(p == Day ? shown.day() : p == Month ? shown.month() : shown.year());
        const int width = p == Year ? layout.yearDigits : displayFormat().count(p == Day ? QLatin1Char('d') : QLatin1Char('M'));
        text_[i] = p == Year && width == 2 ? one.right(2) : one.rightJustified(width, QLatin1Char('0'));
    }
    const int current = currentSectionIndex();
    part_ = current >= 0 && current < 3 ? current : 0;
    fresh_ = true;
    movedOn_ = false;
    typing_ = true;
}

bool DateBox::complete(const Layout& layout, int part) const {
    const QString& t = text_[part];
    switch (layout.parts[part]) {
    case Day: return t.size() >= 2 || (t.size() == 1 && t.at(0) > QLatin1Char('3'));
    case Month: return t.size() >= 2 || (t.size() == 1 && t.at(0) > QLatin1Char('1'));
    case Year: return t.size() >= layout.yearDigits;
    }
    return false;
}

// Returns whether the digit completed the date.
bool DateBox::typeDigit(const Layout& layout, QChar digit) {
    if (fresh_)
        text_[part_].clear();
    fresh_ = false;
    movedOn_ = false;
    text_[part_].append(digit);
    if (!complete(layout, part_))
        return false;
    if (part_ == 2)
        return true;
    moveTo(part_ + 1, true);
    return false;
}

void DateBox::typeSeparator() {
    // Right after a part moved on by itself, the separator is that move.
    if (movedOn_) {
        movedOn_ = false;
        return;
    }
    if (part_ < 2)
        moveTo(part_ + 1, false);
}

void DateBox::typeBackspace() {
    if (fresh_ && movedOn_ && part_ > 0) {
        // Back into the part that moved on by itself, at its last digit.
        --part_;
        text_[part_].chop(1);
    } else if (fresh_) {
        text_[part_].clear();
    } else {
        text_[part_].chop(1);
    }
    fresh_ = false;
    movedOn_ = false;
}

void DateBox::moveTo(int part, bool byItself) {
    part_ = part;
    fresh_ = true;
    movedOn_ = byItself;
}

QString DateBox::typedText(const Layout& layout) const {
    return layout.prefix + text_[0] + layout.separators[0] + text_[1] + layout.separators[1] + text_[2] + layout.suffix;
}

void DateBox::showTyped() {
    Layout layout;
    if (!layoutOf(layout))
        return;
    int start = layout.prefix.size();
    for (int i = 0; i < part_; ++i)
        start += text_[i].size() + layout.separators[i].size();
    ownChange_ = true;
    {
        // The picker's own reading of the text would put the day back into the shown month.
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(typedText(layout));
        if (fresh_)
            lineEdit()->setSelection(start, text_[part_].size());
        else
            lineEdit()->setCursorPosition(start + text_[part_].size());
    }
    ownChange_ = false;
    lineEdit()->update();
}

QDate DateBox::typedDate(const Layout& layout) const {
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int n = text_[i].toInt(&ok);
        if (!ok)
            return {};
        switch (layout.parts[i]) {
        case Day: day = n; break;
        case Month: month = n; break;
        case Year: year = text_[i].size() <= 2 ? 2000 + n : n; break;
        }
    }
    const QDate typed(year, month, day);
    return typed.isValid() && typed >= minimumDate() && typed <= maximumDate() ? typed : QDate();
}

void DateBox::stopTyping() {
    typing_ = false;
    // The value may be the one shown before, whose text the picker would then leave as typed.
    ownChange_ = true;
    {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(textFromDateTime(dateTime()));
    }
    ownChange_ = false;
}

bool DateBox::acceptTyped() {
    if (!typing_)
        return true;
    Layout layout;
    if (!layoutOf(layout)) {
        typing_ = false;
        return true;
    }
    const QDate typed = typedDate(layout);
    if (!typed.isValid()) {
        refused_ = typedText(layout);
        moveTo(0, false);
        showTyped();
        msgBox(refusal(refused_), OKOnly | Exclamation);
        return false;
    }
    stopTyping();
    setDate(typed);
    stopTyping();
    if (hasFocus())
        setSelectedSection(sectionAt(part_));
    return true;
}

// While parts are typed the picker's own reading, which would fit the day into
// the month shown, stays out of the text.
QValidator::State DateBox::validate(QString& input, int& pos) const {
    return typing_ || ownChange_ ? QValidator::Intermediate : QDateEdit::validate(input, pos);
}

void DateBox::fixup(QString& input) const {
    if (!typing_ && !ownChange_)
        QDateEdit::fixup(input);
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Shift on its way to Shift+Tab, or Alt to a chord, is no key yet.
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
        key == Qt::Key_AltGr) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    Layout layout;
    const bool ours = !isReadOnly() && layoutOf(layout) &&
                      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!ours) {
        // The calendar (Alt+Down) and the screen's chords act on the date typed, once it stands.
        if (acceptTyped())
            QDateEdit::keyPressEvent(event);
        else
            event->accept();
        return;
    }
    const QString text = event->text();
    const QChar c = text.size() == 1 ? text.at(0) : QChar();
    if (c.isDigit() || key == Qt::Key_Backspace || (typing_ && isSeparatorKey(displayFormat(), c))) {
        if (!typing_)
            startTyping(layout);
        bool whole = false;
        if (c.isDigit())
            whole = typeDigit(layout, c);
        else if (key == Qt::Key_Backspace)
            typeBackspace();
        else
            typeSeparator();
        showTyped();
        if (whole)
            acceptTyped();
        event->accept();
        return;
    }
    if (!typing_) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        if ((key == Qt::Key_Left && part_ > 0) || (key == Qt::Key_Right && part_ < 2))
            moveTo(part_ + (key == Qt::Key_Left ? -1 : 1), false);
        else
            moveTo(part_, false);
        showTyped();
        event->accept();
        return;
    case Qt::Key_Escape:
        // What was typed is dropped; the picker shows its date again.
        stopTyping();
        QDateEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    if (c.isPrint() && !c.isNull() && key != Qt::Key_Space) {
        event->accept();  // no letters in a date
        return;
    }
    // Enter, the arrows and the calendar act on the date typed, once it stands.
    if (acceptTyped())
        QDateEdit::keyPressEvent(event);
    else
        event->accept();
}

void DateBox::focusInEvent(QFocusEvent* event) {
    if (typing_) {
        // Back from a message or another window: what was typed is still there.
        ownChange_ = true;
        QDateEdit::focusInEvent(event);
        ownChange_ = false;
        showTyped();
        return;
    }
    QDateEdit::focusInEvent(event);
}

void DateBox::focusOutEvent(QFocusEvent* event) {
    // A separator typed on coming back is no longer the move made before.
    movedOn_ = false;
    const bool away = event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
    if (typing_ && away) {
        Layout layout;
        if (!layoutOf(layout) || typedDate(layout).isValid()) {
            acceptTyped();
        } else {
            refuseLater();
        }
    }
    // The picker puts its date back into the text as it loses the focus; a
    // refused date stays as typed until it is mended.
    const bool keep = typing_;
    ownChange_ = keep;
    QDateEdit::focusOutEvent(event);
    ownChange_ = false;
    if (keep)
        showTyped();
}

void DateBox::refuseLater() {
    // Said once for what was typed, after the click or key that moved the
    // focus (a save it started says it itself). The focus stays where it went,
    // so keys typed there land there; the screen's save brings it back.
    Layout layout;
    if (!layoutOf(layout) || typedText(layout) == refused_)
        return;
    QPointer<DateBox> guard(this);
    const quint64 serial = boxSerial();
    afterInput(this, [guard, serial] {
        if (guard && guard->typing_ && boxSerial() == serial && guard->isVisible())
            guard->acceptTyped();
    });
}

void DateBox::mousePressEvent(QMouseEvent* event) {
    // The calendar button shows the date typed, once it stands.
    if (typing_ && !acceptTyped()) {
        event->accept();
        return;
    }
    QDateEdit::mousePressEvent(event);
}

void DateBox::wheelEvent(QWheelEvent* event) {
    if (typing_ && !acceptTyped()) {
        event->accept();
        return;
    }
    QDateEdit::wheelEvent(event);
}

bool DateBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched != lineEdit() || !typing_)
        return QDateEdit::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // A click while typing picks the part under the mouse, by the text as typed.
        Layout layout;
        if (!layoutOf(layout))
            break;
        const int at = lineEdit()->cursorPositionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        int end = layout.prefix.size();
        int part = 0;
        for (; part < 2; ++part) {
            end += text_[part].size();
            if (at <= end)
                break;
            end += layout.separators[part].size();
        }
        moveTo(part, false);
        showTyped();
        return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return true;
    default:
        break;
    }
    return QDateEdit::eventFilter(watched, event);
}

bool typedDatesStand(QWidget* screen) {
    if (!screen)
        return true;
    for (DateBox* box : screen->findChildren<DateBox*>()) {
        if (box->isTyping() && !box->acceptTyped()) {
            box->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

}
