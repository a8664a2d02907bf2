#include "platform/ui/DateBox.h"

#include "platform/ui/InputOrder.h"
#include "platform/ui/MessageBox.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace ui {

namespace {

bool isSeparatorKey(const QString& format, char32_t c) {
    if (c == U'-' || c == U'/' || c == U'.')
        return true;
    if (c == 0 || c > 0xFFFF)
        return false;
    const QChar q(c);
    return !q.isLetterOrNumber() && q.isPrint() && !q.isSpace() && format.contains(q);
}

// The one character a key or a text holds, or 0.
char32_t oneChar(const QString& text) {
    const QList<uint> chars = text.toUcs4();
    return chars.size() == 1 ? chars.front() : 0;
}

// A long text is named by its first characters, so the message stays small.
QString refusal(const QString& typed) {
    constexpr int named = 30;
    qsizetype end = 0;
    for (int n = 0; n < named && end < typed.size(); ++n)
        end += typed.at(end).isHighSurrogate() && end + 1 < typed.size() ? 2 : 1;
    const QString name = end < typed.size() ? typed.left(end) + QChar(0x2026) : typed;
    return QStringLiteral("%1 is not a valid date.").arg(name);
}

}  // namespace

DateBox::DateBox(QWidget* parent) : DateBox(QDate(2000, 1, 1), parent) {}

DateBox::DateBox(const QDate& date, QWidget* parent) : QDateEdit(date, parent) {
    lineEdit()->installEventFilter(this);
}

// Worked out again only when the display format changes.
const DateBox::Layout& DateBox::layout() const {
    const QString format = displayFormat();
    if (format == layoutFormat_ && !layoutFormat_.isNull())
        return layout_;
    layoutFormat_ = format;
    layout_ = Layout();
    Layout found;
    int count = 0;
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
            if (count == 3 || seen[part] || (part != Year && run > 2) || (part == Year && run != 2 && run != 4))
                return layout_;
            if (count == 0)
                found.prefix = between;
            else
                found.separators[count - 1] = between;
            between.clear();
            seen[part] = true;
            found.widths[count] = run;
            found.parts[count++] = part;
        } else if (c.isLetter() || c == QLatin1Char('\'')) {
            return layout_;
        } else {
            between.append(QString(run, c));
        }
        i += run;
    }
    found.suffix = between;
    found.numeric = count == 3 && !found.separators[0].isEmpty() && !found.separators[1].isEmpty();
    if (found.numeric)
        layout_ = found;
    return layout_;
}

bool DateBox::isTyping() const { return typing_ && lineEdit()->text() == shown_; }

// A date the picker writes itself (one the screen set, Cancel, a record shown)
// replaces what was typed, even where its text signal is blocked.
bool DateBox::typingNow() {
    if (typing_ && lineEdit()->text() != shown_) {
        typing_ = false;
        shown_.clear();
        refused_.clear();
    }
    return typing_;
}

void DateBox::startTyping() {
    const Layout& l = layout();
    const QDate shown = date();
    for (int i = 0; i < 3; ++i) {
        const Part p = l.parts[i];
        const QString one = QString::number(p == Day ? shown.day() : p == Month ? shown.month() : shown.year());
        text_[i] = p == Year && l.widths[i] == 2 ? one.right(2) : one.rightJustified(l.widths[i], QLatin1Char('0'));
    }
    const int current = currentSectionIndex();
    part_ = current >= 0 && current < 3 ? current : 0;
    fresh_ = true;
    movedOn_ = false;
    typing_ = true;
}

bool DateBox::complete(int part) const {
    const QString& t = text_[part];
    switch (layout().parts[part]) {
    case Day: return t.size() >= 2 || (t.size() == 1 && t.at(0) > QLatin1Char('3'));
    case Month: return t.size() >= 2 || (t.size() == 1 && t.at(0) > QLatin1Char('1'));
    case Year: return t.size() >= layout().widths[part];
    }
    return false;
}

// Returns whether the digit completed the date.
bool DateBox::typeDigit(int digit) {
    if (fresh_)
        text_[part_].clear();
    fresh_ = false;
    movedOn_ = false;
    text_[part_].append(QChar(u'0' + digit));
    if (!complete(part_))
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

// A text put in whole replaces the part it is put into when it fits there,
// else the whole date from its first part; it is read as the same keys typed
// and checked whole at its end. A text that no keys typed make a date of is
// refused by name, and the box stays as it was.
void DateBox::paste(const QString& pasted) {
    const QString text = pasted.trimmed();
    if (text.isEmpty())
        return;
    const QList<uint> chars = text.toUcs4();
    bool keys = true, separated = false, inDigits = false;
    int numbers = 0, digits = 0;
    for (const uint c : chars) {
        const bool digit = QChar::isDigit(c);
        numbers += digit && !inDigits;
        digits += digit;
        inDigits = digit;
        if (!digit && isSeparatorKey(displayFormat(), c))
            separated = true;
        else if (!digit)
            keys = false;
    }
    if (!keys || numbers == 0 || numbers > 3) {
        msgBox(refusal(text), OKOnly | Exclamation);
        return;
    }
    if (!typing_)
        startTyping();
    const Layout& l = layout();
    const bool fits = !separated && digits <= (l.parts[part_] == Year ? l.widths[part_] : 2);
    moveTo(fits ? part_ : 0, false);
    for (const uint c : chars) {
        if (QChar::isDigit(c))
            typeDigit(QChar::digitValue(c));
        else
            typeSeparator();
    }
    showTyped();
    acceptTyped();
}

void DateBox::moveTo(int part, bool byItself) {
    part_ = part;
    fresh_ = true;
    movedOn_ = byItself;
}

// The digits as the box's locale writes them.
QString DateBox::shownPart(int part) const {
    const QList<uint> zero = locale().zeroDigit().toUcs4();
    if (zero.size() != 1 || zero.front() == U'0')
        return text_[part];
    QString shown;
    for (const QChar c : text_[part]) {
        const char32_t digit = zero.front() + (c.unicode() - u'0');
        shown += QString::fromUcs4(&digit, 1);
    }
    return shown;
}

QString DateBox::typedText() const {
    const Layout& l = layout();
    return l.prefix + shownPart(0) + l.separators[0] + shownPart(1) + l.separators[1] + shownPart(2) + l.suffix;
}

void DateBox::showTyped() {
    const Layout& l = layout();
    if (!l.numeric)
        return;
    int start = l.prefix.size();
    for (int i = 0; i < part_; ++i)
        start += shownPart(i).size() + l.separators[i].size();
    ownChange_ = true;
    {
        // The picker's own reading of the text would put the day back into the shown month.
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(typedText());
        if (fresh_)
            lineEdit()->setSelection(start, shownPart(part_).size());
        else
            lineEdit()->setCursorPosition(start + shownPart(part_).size());
    }
    ownChange_ = false;
    shown_ = lineEdit()->text();
    lineEdit()->update();
}

QDate DateBox::typedDate() const {
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int n = text_[i].toInt(&ok);
        if (!ok)
            return {};
        switch (layout().parts[i]) {
        case Day: day = n; break;
        case Month: month = n; break;
        case Year: year = text_[i].size() <= 2 ? 2000 + n : n; break;
        }
    }
    const QDate typed(year, month, day);
    return typed.isValid() && typed >= minimumDate() && typed <= maximumDate() ? typed : QDate();
}

// Drops what was typed; the box shows its date again.
void DateBox::stopTyping() {
    typing_ = false;
    shown_.clear();
    refused_.clear();
    // The value may be the one shown before, whose text the picker would then leave as typed.
    ownChange_ = true;
    {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(textFromDateTime(dateTime()));
    }
    ownChange_ = false;
}

bool DateBox::acceptTyped() {
    if (!typingNow())
        return true;
    if (!layout().numeric) {
        stopTyping();
        return true;
    }
    const QDate typed = typedDate();
    if (!typed.isValid()) {
        refused_ = typedText();
        moveTo(0, false);
        showTyped();
        msgBox(refusal(refused_), OKOnly | Exclamation);
        return false;
    }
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
    typingNow();
    const bool numeric = !isReadOnly() && layout().numeric;
    if (numeric && event->matches(QKeySequence::Paste)) {
        paste(QGuiApplication::clipboard()->text());
        event->accept();
        return;
    }
    const bool ours = numeric && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!ours) {
        // The calendar (Alt+Down) and the screen's chords act on the date typed, once it stands.
        if (acceptTyped())
            QDateEdit::keyPressEvent(event);
        else
            event->accept();
        return;
    }
    const char32_t c = oneChar(event->text());
    if (typeKey(c, key == Qt::Key_Backspace)) {
        event->accept();
        return;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // A whole part at a time, typed or shown; the digits typed then replace it.
        const int by = key == Qt::Key_Left ? -1 : 1;
        if (typing_) {
            moveTo(qBound(0, part_ + by, 2), false);
            showTyped();
        } else {
            const int current = currentSectionIndex();
            setSelectedSection(sectionAt(qBound(0, (current >= 0 && current < 3 ? current : 0) + by, 2)));
        }
        event->accept();
        return;
    }
    if (!typing_) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Escape) {
        // What was typed is dropped; the picker shows its date again.
        stopTyping();
        QDateEdit::keyPressEvent(event);
        return;
    }
    if (c && QChar::isPrint(c) && key != Qt::Key_Space) {
        event->accept();  // no letters in a date
        return;
    }
    // Enter, the arrows and the calendar act on the date typed, once it stands.
    if (acceptTyped())
        QDateEdit::keyPressEvent(event);
    else
        event->accept();
}

// A digit, a separator once typing, or Backspace; false for any other key.
bool DateBox::typeKey(char32_t c, bool backspace) {
    const bool digit = QChar::isDigit(c);
    if (!digit && !backspace && !(typing_ && isSeparatorKey(displayFormat(), c)))
        return false;
    if (!typing_)
        startTyping();
    bool whole = false;
    if (digit)
        whole = typeDigit(QChar::digitValue(c));
    else if (backspace)
        typeBackspace();
    else
        typeSeparator();
    showTyped();
    if (whole)
        acceptTyped();
    return true;
}

// What an input method (a keyboard of another script) commits is keys typed;
// more than one character at once is a paste. False when it is left to Qt.
bool DateBox::inputMethodCommit(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (isReadOnly() || !layout().numeric || commit.isEmpty() || !event->preeditString().isEmpty())
        return false;
    typingNow();
    const char32_t c = oneChar(commit);
    if (c)
        typeKey(c, false);  // no letters in a date, as with keys
    else
        paste(commit);
    event->accept();
    return true;
}

void DateBox::focusInEvent(QFocusEvent* event) {
    if (typingNow()) {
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
    if (typingNow() && !reachable())
        stopTyping();  // disabled or hidden: what was typed goes, it does not stand
    else if (typing_ && away && typedDate().isValid())
        acceptTyped();
    else if (typing_ && away)
        refuseLater();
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
    if (typedText() == refused_)
        return;
    QPointer<DateBox> guard(this);
    const quint64 serial = boxSerial();
    afterInput(this, [guard, serial] {
        if (guard && guard->typingNow() && boxSerial() == serial && guard->isVisible())
            guard->acceptTyped();
    });
}

void DateBox::mousePressEvent(QMouseEvent* event) {
    // The calendar button shows the date typed, once it stands.
    if (typingNow() && !acceptTyped()) {
        event->accept();
        return;
    }
    QDateEdit::mousePressEvent(event);
}

void DateBox::wheelEvent(QWheelEvent* event) {
    if (typingNow() && !acceptTyped()) {
        event->accept();
        return;
    }
    QDateEdit::wheelEvent(event);
}

// The spin box's own menu, built from public parts, with its Paste read as
// the keys typed; Qt's would refuse a date silently or fit it into the month shown.
void DateBox::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    QMenu* menu = lineEdit()->createStandardContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!isReadOnly() && layout().numeric) {
        // Paste is the item wired to the line edit's own paste, whatever its
        // caption in the person's language; Qt wires it by the slot's name or
        // by pointer depending on its version, and later versions also name it.
        for (QAction* action : menu->actions()) {
            const bool isPaste = disconnect(action, &QAction::triggered, lineEdit(), &QLineEdit::paste) ||
                                 disconnect(action, SIGNAL(triggered()), lineEdit(), SLOT(paste())) ||
                                 (action->objectName() == QLatin1String("edit-paste") &&
                                  disconnect(action, &QAction::triggered, lineEdit(), nullptr));
            if (isPaste)
                connect(action, &QAction::triggered, this, [this] { paste(QGuiApplication::clipboard()->text()); });
        }
    }
    menu->addSeparator();
    const StepEnabled steps = stepEnabled();
    const auto step = [this](int by) {
        // A date typed stands before it is stepped.
        if (acceptTyped())
            stepBy(by);
    };
    QAction* up = menu->addAction(QCoreApplication::translate("QAbstractSpinBox", "&Step up"));
    up->setEnabled(steps & StepUpEnabled);
    connect(up, &QAction::triggered, this, [step] { step(1); });
    QAction* down = menu->addAction(QCoreApplication::translate("QAbstractSpinBox", "Step &down"));
    down->setEnabled(steps & StepDownEnabled);
    connect(down, &QAction::triggered, this, [step] { step(-1); });
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
                          ? event->globalPos()
                          : mapToGlobal(QPoint(event->pos().x(), 0)) + QPoint(width() / 2, height() / 2);
    menu->popup(at);
}

bool DateBox::event(QEvent* event) {
    // The spin box hands an input method's text to its line edit before any handler of ours.
    if (event->type() == QEvent::InputMethod && inputMethodCommit(static_cast<QInputMethodEvent*>(event)))
        return true;
    return QDateEdit::event(event);
}

bool DateBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched != lineEdit() || !typingNow())
        return QDateEdit::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // A click while typing picks the part under the mouse, by the text as typed.
        const Layout& l = layout();
        const int at = lineEdit()->cursorPositionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        int end = l.prefix.size();
        int part = 0;
        for (; part < 2; ++part) {
            end += shownPart(part).size();
            if (at <= end)
                break;
            end += l.separators[part].size();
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

// Qt's Tab from part to part writes the picker's own text: the date typed is checked first.
bool DateBox::focusNextPrevChild(bool next) {
    if (typingNow() && !reachable())
        stopTyping();
    else if (typing_ && !acceptTyped())
        return true;
    return QDateEdit::focusNextPrevChild(next);
}

// Enabled and not hidden within its window: its window closing or being
// minimised keeps what was typed, a pane closed over it does not.
bool DateBox::reachable() const { return isEnabled() && isVisibleTo(window()); }

void DateBox::changeEvent(QEvent* event) {
    QDateEdit::changeEvent(event);
    // A box nobody can reach keeps nothing typed that would stop a save.
    if (event->type() == QEvent::EnabledChange && !reachable() && typingNow())
        stopTyping();
}

void DateBox::showEvent(QShowEvent* event) {
    // Shown again with its window: the picker would put its date back over what was typed.
    const bool keep = typingNow();
    ownChange_ = keep;
    QDateEdit::showEvent(event);
    ownChange_ = false;
    if (keep)
        showTyped();
}

void DateBox::hideEvent(QHideEvent* event) {
    QDateEdit::hideEvent(event);
    if (!reachable() && typingNow())
        stopTyping();
}

// Only a box the person can see and mend holds a save back.
bool typedDatesStand(QWidget* screen) {
    if (!screen)
        return true;
    for (DateBox* box : screen->findChildren<DateBox*>()) {
        if (box->reachable() && box->isTyping() && !box->acceptTyped()) {
            box->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

}
