#include "platform/ui/DateBox.h"

#include "platform/ui/InputOrder.h"
#include "platform/ui/MessageBox.h"
#include "platform/values/Dates.h"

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
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

#include <algorithm>
#include <functional>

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

// A separator of the text typed: anything but a digit (digits are kept as 0 to 9).
bool isSeparator(QChar c) { return c < u'0' || c > u'9'; }

qsizetype nextSeparator(const QString& text, qsizetype from) {
    for (qsizetype i = from; i < text.size(); ++i)
        if (isSeparator(text.at(i)))
            return i;
    return -1;
}

// A long text is named by its first characters, so the message stays small;
// a box left with no date in it is asked for one.
QString refusal(const QString& typed, bool empty = false) {
    if (empty)
        return QStringLiteral("Please type a date.");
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
    setDateRange(values::firstDay(), values::lastDay());
    lineEdit()->installEventFilter(this);
    // The wheel takes no focus: over a box the keys are not in, it scrolls the form.
    setFocusPolicy(Qt::StrongFocus);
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
            // Only numbers, each between single separators: any other format is left to the picker.
            if (count == 3 || seen[part] || (part != Year && run > 2) || (part == Year && run != 2 && run != 4) ||
                between.size() != (count == 0 ? 0 : 1))
                return layout_;
            if (count > 0)
                found.separators[count - 1] = between.at(0);
            between.clear();
            seen[part] = true;
            found.widths[count] = run;
            found.parts[count++] = part;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('\'') || c.isSpace()) {
            return layout_;
        } else {
            between.append(QString(run, c));
        }
        i += run;
    }
    found.numeric = count == 3 && between.isEmpty();
    if (found.numeric)
        layout_ = found;
    return layout_;
}

bool DateBox::isTyping() const { return typing_ && lineEdit()->text() == shown_; }

// A date the picker writes itself (one the screen set, Cancel, a record shown)
// replaces what was typed, even where its text signal is blocked.
bool DateBox::typingNow() {
    if (typing_ && lineEdit()->text() != shown_) {
        typing_ = written_ = keysWhole_ = heldTyping_ = heldText_ = false;
        held_ = QDate();
        shown_.clear();
        refused_.clear();
        quoted_.clear();
    }
    return typing_;
}

// The date shown becomes the text typed, with the selection the box shows.
void DateBox::startTyping() {
    // Nothing selected, and not the cursor left after a date that stood: the
    // part the picker is on, as when the box is given the focus.
    QLineEdit* edit = lineEdit();
    const bool resumed = !edit->hasSelectedText() && edit->text() == keptText_ && edit->cursorPosition() == keptCursor_;
    if (!edit->hasSelectedText() && !resumed) {
        const int current = currentSectionIndex();
        setSelectedSection(sectionAt(current >= 0 && current < 3 ? current : 0));
    }
    keptCursor_ = -1;
    const QString kept = resumed ? keptKeys_ : QString();
    keptKeys_.clear();
    // A stored date the box could not take is typed over as it shows.
    heldTyping_ = holding();
    text_ = heldTyping_ ? writtenDate(held_, true) : writtenDate(date());
    typing_ = true;
    written_ = false;
    movedOn_ = appended_ = false;
    quoted_.clear();
    selStart_ = selEnd_ = -1;
    takeSelection();
    restartKeys();
    // Keys typed on after a date that stood by its last digit go on from
    // the keys that made it: "2027013" then "1" is "20270131", not a fifth
    // digit of the year.
    continued_ = !kept.isEmpty();
    if (continued_) {
        keys_ = kept;
        keysWhole_ = true;
    }
}

// Keys typed from the start of the box are kept as typed, for a date the
// parts cannot hold (a year first, a month's name): from when the box or the
// person selects where typing goes, if that is the start.
void DateBox::restartKeys() {
    keys_.clear();
    keysWhole_ = selStart_ == 0;
}

// What is selected now, the box's menu having selected all perhaps.
void DateBox::takeSelection() {
    const QLineEdit* edit = lineEdit();
    int start = edit->selectionStart(), end = edit->selectionEnd();
    if (start < 0)
        start = end = edit->cursorPosition();
    start = qBound(0, start, int(text_.size()));
    end = qBound(start, end, int(text_.size()));
    const bool moved = start != selStart_ || end != selEnd_;
    if (moved)
        movedOn_ = appended_ = false;
    selStart_ = start;
    selEnd_ = end;
    if (moved)
        restartKeys();
}

// The part a place in the text belongs to: the separators before it.
int DateBox::partAt(int pos) const {
    return int(std::count_if(text_.cbegin(), text_.cbegin() + qBound(0, pos, int(text_.size())), isSeparator));
}

int DateBox::parts() const { return int(std::count_if(text_.cbegin(), text_.cend(), isSeparator)) + 1; }

void DateBox::selectPart(int part) {
    part = qBound(0, part, parts() - 1);
    int start = 0;
    for (int i = 0; i < part; ++i)
        start = int(nextSeparator(text_, start)) + 1;
    int end = int(nextSeparator(text_, start));
    selStart_ = start;
    selEnd_ = end < 0 ? int(text_.size()) : end;
}

// A day or month that no further digit could belong to.
bool DateBox::complete(int part, int size) const {
    const QChar first = text_.at(selEnd_ - size);
    switch (layout().parts[part]) {
    case Day: return size >= 2 || (size == 1 && first > QLatin1Char('3'));
    case Month: return size >= 2 || (size == 1 && first > QLatin1Char('1'));
    case Year: return size >= layout().widths[part];
    }
    return false;
}

// Returns whether the digit filled the last part at the end: the date is then read.
bool DateBox::typeDigit(int digit) {
    text_.replace(selStart_, selEnd_ - selStart_, QChar(u'0' + digit));
    selStart_ = selEnd_ = selStart_ + 1;
    movedOn_ = appended_ = false;
    const int part = partAt(selEnd_);
    const int end = selEnd_ < text_.size() && !isSeparator(text_.at(selEnd_)) ? -1 : selEnd_;
    if (end < 0)
        return false;  // more digits follow in its part
    int size = 0;
    while (size < selEnd_ && !isSeparator(text_.at(selEnd_ - 1 - size)))
        ++size;
    if (part < 2 && complete(part, size)) {
        if (end == text_.size()) {
            text_ += layout().separators[part];
            selStart_ = selEnd_ = int(text_.size());
            appended_ = true;
        } else {
            selectPart(part + 1);
        }
        movedOn_ = true;
        return false;
    }
    return part == 2 && end == text_.size() && size == layout().widths[2];
}

void DateBox::typeSeparator(QChar separator) {
    const bool blank = separator == u' ';
    // Four digits typed from the start, and then a separator, are a year
    // written first ("2027-03-15"), whatever parts the digits moved on to.
    if (keysWhole_ && keys_.size() == 4 && std::none_of(keys_.cbegin(), keys_.cend(), isSeparator) &&
        layout().parts[0] != Year) {
        text_ = keys_ + separator;
        selStart_ = selEnd_ = int(text_.size());
        movedOn_ = appended_ = false;
        return;
    }
    // Right after a part moved on by itself, the separator is that move, and
    // shows as typed.
    if (movedOn_) {
        if (selStart_ > 0 && isSeparator(text_.at(selStart_ - 1)))
            text_[selStart_ - 1] = separator;
        movedOn_ = appended_ = false;
        return;
    }
    // A blank before the first part or after the last is none of the date, as
    // blanks around a paste are: typed in front of a date it would send the
    // date typed next into the parts of the one shown, and after it show a
    // separator nobody typed.
    if (blank && (selStart_ == 0 || (parts() == 3 && selEnd_ == text_.size() && partAt(selStart_) == 2)))
        return;
    if (selEnd_ < text_.size() && isSeparator(text_.at(selEnd_))) {
        text_[selEnd_] = separator;
        selectPart(partAt(selEnd_) + 1);
        return;
    }
    text_.replace(selStart_, selEnd_ - selStart_, separator);
    selStart_ = selEnd_ = selStart_ + 1;
}

void DateBox::typeBackspace() {
    if (movedOn_) {
        // Back into the part that moved on by itself, at its last digit.
        const int separator = selStart_ - 1;
        if (appended_)
            text_.remove(separator, 1);
        text_.remove(separator - 1, 1);
        selStart_ = selEnd_ = separator - 1;
    } else if (selStart_ < selEnd_) {
        text_.remove(selStart_, selEnd_ - selStart_);
        selEnd_ = selStart_;
    } else if (selStart_ > 0) {
        text_.remove(--selStart_, 1);
        selEnd_ = selStart_;
    }
    movedOn_ = appended_ = false;
}

void DateBox::typeDelete() {
    if (selStart_ < selEnd_)
        text_.remove(selStart_, selEnd_ - selStart_);
    else if (selEnd_ < text_.size())
        text_.remove(selEnd_, 1);
    selEnd_ = selStart_;
    movedOn_ = appended_ = false;
}

// A text put in whole replaces the part it is put into when it is digits that
// fit there, else the whole text; either way it is then read whole. A text of
// other characters than digits and separators is refused by name, and the box
// stays as it was.
void DateBox::paste(const QString& pasted) {
    const QString text = pasted.trimmed();
    if (text.isEmpty())
        return;
    QString plain;
    bool separated = false;
    for (const uint c : text.toUcs4()) {
        if (QChar::isDigit(c)) {
            plain += QChar(u'0' + QChar::digitValue(c));
        } else if (QChar::isSpace(c) ? !plain.endsWith(u' ') : isSeparatorKey(displayFormat(), c)) {
            plain += QChar::isSpace(c) ? QChar(u' ') : QChar(char16_t(c));
            separated = true;
        } else if (!QChar::isSpace(c)) {
            // A month's name or a time after the date: read whole, it stands or nothing changes.
            plain = writtenDate(values::readDate(text, order()));
            if (plain.isEmpty()) {
                msgBox(refusal(text), OKOnly | Exclamation);
                return;
            }
            separated = true;
            break;
        }
    }
    // A run of blanks is one separator, and none beside another separator.
    const auto mark = [](QChar c) { return isSeparator(c) && c != u' '; };
    QString joined;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const bool blank = plain.at(i) == u' ';
        if (blank && ((i > 0 && mark(plain.at(i - 1))) || (i + 1 < plain.size() && mark(plain.at(i + 1)))))
            continue;
        joined += plain.at(i);
    }
    plain = joined;
    if (!typing_)
        startTyping();
    else
        takeSelection();
    continued_ = false;
    const int part = partAt(selStart_);
    const bool fits = !written_ && !separated && part < 3 && part == partAt(selEnd_) && plain.size() <= layout().widths[part];
    if (fits) {
        selectPart(part);
        text_.replace(selStart_, selEnd_ - selStart_, plain);
        selStart_ = selEnd_ = selStart_ + int(plain.size());
    } else {
        text_ = plain;
        selStart_ = selEnd_ = int(text_.size());
    }
    written_ = keysWhole_ = false;
    movedOn_ = appended_ = false;
    showTyped();
    // A whole text refused is named as it was pasted.
    quoted_ = fits ? QString() : text;
    check(fits ? part : 2, true);
}

// A date of the box's range (or any day, when `anyDay`) as its parts are
// typed, the format's separators between them; empty for any other.
QString DateBox::writtenDate(const QDate& date, bool anyDay) const {
    if (!date.isValid() || (!anyDay && (date < minimumDate() || date > maximumDate())))
        return {};
    const Layout& l = layout();
    QString text;
    for (int i = 0; i < 3; ++i) {
        const Part p = l.parts[i];
        const QString one = QString::number(p == Day ? date.day() : p == Month ? date.month() : date.year());
        text += p == Year && l.widths[i] == 2 ? one.right(2) : one.rightJustified(l.widths[i], QLatin1Char('0'));
        if (i < 2)
            text += l.separators[i];
    }
    return text;
}

// The text as the box's locale writes it, a character for each of `text_`:
// its digits in the locale's own, its separators as typed. A date written
// with words shows as it was typed.
QString DateBox::shownText() const {
    const QString zero = locale().zeroDigit();
    if (written_ || zero.size() != 1 || zero.at(0) == u'0')
        return text_;
    QString shown = text_;
    for (QChar& c : shown)
        if (!isSeparator(c))
            c = QChar(zero.at(0).unicode() + (c.unicode() - u'0'));
    return shown;
}

void DateBox::showTyped() {
    if (!layout().numeric)
        return;
    ownChange_ = true;
    {
        // The picker's own reading of the text would put the day back into the shown month.
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(shownText());
        if (selStart_ < selEnd_)
            lineEdit()->setSelection(selStart_, selEnd_ - selStart_);
        else
            lineEdit()->setCursorPosition(selEnd_);
    }
    ownChange_ = false;
    shown_ = lineEdit()->text();
    lineEdit()->update();
}

// What is typed, read by the one reading of dates (values::readDate) in the
// format's order; the format's digits without separators are its parts first.
QDate DateBox::typedDate() const {
    const Layout& l = layout();
    if (written_) {
        const QDate typed = values::readDate(text_, order());
        return typed.isValid() && typed >= minimumDate() && typed <= maximumDate() ? typed : QDate();
    }
    // Blanks around the date are none of it, and a dot after the last digits
    // ends it, as in any date read ("31-01-2027 ", "15.03.2027.").
    QString text = text_.trimmed();
    if (text.size() > 1 && text.endsWith(u'.') && !isSeparator(text.at(text.size() - 2)))
        text.chop(1);
    QStringList numbers;
    for (qsizetype from = 0;;) {
        const qsizetype to = nextSeparator(text, from);
        numbers << text.mid(from, to < 0 ? -1 : to - from);
        if (to < 0)
            break;
        from = to + 1;
    }
    const int all = l.widths[0] + l.widths[1] + l.widths[2];
    if (numbers.size() == 1) {
        const QString digits = numbers.front();
        // Eight digits year first, or in the format's order, as dates are read everywhere.
        const QDate whole = values::readDate(digits, order());
        if (whole.isValid() && whole >= minimumDate() && whole <= maximumDate())
            return whole;
        int yearWidth = 0;
        for (int i = 0; i < 3; ++i)
            yearWidth = l.parts[i] == Year ? l.widths[i] : yearWidth;
        const int shortYear = yearWidth == 4 ? 2 : yearWidth;
        if (digits.size() != all && digits.size() != all - yearWidth + shortYear)
            return {};
        numbers.clear();
        int at = 0;
        for (int i = 0; i < 3; ++i) {
            const int width = l.parts[i] == Year ? int(digits.size()) - all + yearWidth : l.widths[i];
            numbers << digits.mid(at, width);
            at += width;
        }
    }
    const QDate typed = values::readDate(numbers.join(u'-'), order());
    return typed.isValid() && typed >= minimumDate() && typed <= maximumDate() ? typed : QDate();
}

// The format's order of day, month and year, as values::readDate takes it.
QString DateBox::order() const {
    QString order;
    for (const Part p : layout().parts)
        order += p == Day ? u'd' : p == Month ? u'M' : u'y';
    return order;
}

// Drops what was typed; the box shows its date again, or the stored date it kept.
void DateBox::stopTyping() {
    typing_ = written_ = keysWhole_ = continued_ = false;
    shown_.clear();
    refused_.clear();
    quoted_.clear();
    // The value may be the one shown before, whose text the picker would then leave as typed.
    ownChange_ = true;
    {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(heldTyping_ ? heldShown_ : textFromDateTime(dateTime()));
    }
    ownChange_ = false;
    heldTyping_ = false;
}

void DateBox::showStored(const QDate& date) {
    held_ = QDate();
    heldTyping_ = heldText_ = false;
    if (!date.isValid())
        return;
    if (date >= minimumDate() && date <= maximumDate()) {
        setDate(date);
        return;
    }
    if (typing_)
        stopTyping();
    held_ = date;
    ownChange_ = true;
    {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(textFromDateTime(QDateTime(date, QTime(0, 0))));
    }
    ownChange_ = false;
    heldShown_ = lineEdit()->text();
}

void DateBox::showStoredText(const QString& text) {
    held_ = QDate();
    heldTyping_ = false;
    if (typing_)
        stopTyping();
    const bool shown = holdsStoredText();
    heldText_ = !text.isEmpty();
    if (!heldText_ && !shown)
        return;
    ownChange_ = true;
    {
        // An empty text shows the box's own date again.
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(heldText_ ? text : textFromDateTime(dateTime()));
    }
    ownChange_ = false;
    heldShown_ = lineEdit()->text();
}

bool DateBox::holdsStoredText() const { return heldText_ && holding() && !typing_; }

// Held while the box shows it: a date set, stepped or picked writes its own text.
bool DateBox::holding() const {
    return (held_.isValid() || heldText_) && (heldTyping_ || lineEdit()->text() == heldShown_);
}

QDate DateBox::storedDate() const { return holding() && !typing_ ? held_ : date(); }

bool DateBox::acceptTyped() {
    if (!typingNow())
        return true;
    takeSelection();
    return check(qMin(partAt(selStart_), 2), false);
}

// Reads what is typed whole. A date stands, and the box, if it has the focus,
// then selects `part`, or puts the cursor at its end; what is no date is
// refused by name and kept, its day selected, or all of it if it is not three parts.
bool DateBox::check(int part, bool cursorAtEnd) {
    if (!layout().numeric) {
        stopTyping();
        return true;
    }
    const QDate typed = typedDate();
    if (!typed.isValid()) {
        refused_ = shownText();
        movedOn_ = appended_ = false;
        if (parts() == 3 && !written_) {
            selectPart(0);
        } else {
            selStart_ = 0;
            selEnd_ = int(text_.size());
        }
        restartKeys();
        showTyped();
        const bool empty = written_ ? text_.trimmed().isEmpty() : std::all_of(text_.cbegin(), text_.cend(), isSeparator);
        const QString named = !quoted_.isEmpty() ? quoted_ : written_ ? refused_.trimmed() : refused_;
        msgBox(refusal(named, empty && quoted_.isEmpty()), OKOnly | Exclamation);
        return false;
    }
    held_ = QDate();
    heldTyping_ = heldText_ = false;
    const QString keys = written_ ? text_ : keysWhole_ ? keys_ : QString();
    const QDate before = date();
    setDate(typed);
    stopTyping();
    if (hasFocus()) {
        setSelectedSection(sectionAt(part));
        if (cursorAtEnd) {
            const QSignalBlocker quiet(lineEdit());
            lineEdit()->setCursorPosition(lineEdit()->selectionEnd());
            keptText_ = lineEdit()->text();
            keptCursor_ = lineEdit()->cursorPosition();
            keptKeys_ = keys;
            keptBefore_ = before;
        }
    }
    return true;
}

// While parts are typed the picker's own reading, which would fit the day into
// the month shown, stays out of the text.
QValidator::State DateBox::validate(QString& input, int& pos) const {
    return typing_ || ownChange_ || holdingShown() ? QValidator::Intermediate : QDateEdit::validate(input, pos);
}

void DateBox::fixup(QString& input) const {
    if (!typing_ && !ownChange_ && !holdingShown())
        QDateEdit::fixup(input);
}

bool DateBox::holdingShown() const { return !typing_ && holding(); }

// The picker writes its own date over the text as the focus comes and goes;
// a stored date it could not take is shown again.
void DateBox::keepHeld(const std::function<void()>& base) {
    const bool held = holdingShown();
    const bool own = ownChange_;
    ownChange_ = own || held;
    base();
    ownChange_ = own;
    if (held && lineEdit()->text() != heldShown_) {
        const QSignalBlocker quiet(lineEdit());
        ownChange_ = true;
        lineEdit()->setText(heldShown_);
        ownChange_ = false;
    }
}

// The part a place in the text shown belongs to.
int DateBox::partAtShown(int pos) {
    if (!typingNow()) {
        // Not typed: the parts of the text shown, which are those of the date.
        text_ = lineEdit()->text();
        for (QChar& c : text_)
            c = c.isDigit() ? QChar(u'0' + c.digitValue()) : QChar(u'-');
    }
    return partAt(pos);
}

void DateBox::pickPart(int part) {
    movedOn_ = appended_ = false;
    if (typingNow()) {
        selectPart(part);
        restartKeys();
        showTyped();
    } else {
        setSelectedSection(sectionAt(qBound(0, part, qMin(parts() - 1, 2))));
    }
}

// Left, Right, Home and End select a whole part, typed or shown.
bool DateBox::movePart(int key) {
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Home && key != Qt::Key_End)
        return false;
    if (typingNow() && written_) {
        // A date written in words is edited as any text: the cursor moves by a character.
        takeSelection();
        const int size = int(text_.size());
        const int at = key == Qt::Key_Home ? 0 : key == Qt::Key_End ? size
                       : key == Qt::Key_Left ? (selStart_ < selEnd_ ? selStart_ : qMax(0, selStart_ - 1))
                                             : (selStart_ < selEnd_ ? selEnd_ : qMin(size, selEnd_ + 1));
        selStart_ = selEnd_ = at;
        showTyped();
        return true;
    }
    const QLineEdit* edit = lineEdit();
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int end = edit->hasSelectedText() ? edit->selectionEnd() : start;
    const int before = partAtShown(start), after = partAt(end);
    pickPart(key == Qt::Key_Home ? 0 : key == Qt::Key_End ? parts() - 1 : key == Qt::Key_Left ? before - 1 : after + 1);
    return true;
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
    if (numeric && event->matches(QKeySequence::SelectAll)) {
        lineEdit()->selectAll();  // taken up by the next key typed
        if (typing_) {
            takeSelection();
            restartKeys();
        }
        event->accept();
        return;
    }
    if (numeric && event->matches(QKeySequence::Copy)) {
        lineEdit()->copy();
        event->accept();
        return;
    }
    if (isCalendarKey(event)) {
        event->accept();
        if (calendarPopup() && acceptTyped())
            openCalendar();
        return;
    }
    const bool ours = numeric && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!ours) {
        // The screen's chords act on the date typed, once it stands.
        if (acceptTyped())
            QDateEdit::keyPressEvent(event);
        else
            event->accept();
        return;
    }
    if (typeKey(oneChar(event->text()), key) || movePart(key)) {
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
    const char32_t c = oneChar(event->text());
    if (c && QChar::isPrint(c)) {
        event->accept();  // no letters in a date
        return;
    }
    // Enter, the arrows and the calendar act on the date typed, once it stands.
    if (acceptTyped())
        QDateEdit::keyPressEvent(event);
    else
        event->accept();
}

// Alt+Down and F4 open the calendar, as they open a drop-down list; Up and Down alone step a part.
bool DateBox::isCalendarKey(const QKeyEvent* event) {
    const Qt::KeyboardModifiers chord = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_F4 && chord == Qt::NoModifier) ||
           (event->key() == Qt::Key_Down && chord == Qt::AltModifier);
}

// The picker opens its calendar on a press of its arrow, and has no other way in.
void DateBox::openCalendar() {
    if (isReadOnly())
        return;
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.frame = hasFrame();
    option.subControls = QStyle::SC_All;
    const QPoint arrow =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this).center();
    QMouseEvent press(QEvent::MouseButtonPress, arrow, mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QDateEdit::mousePressEvent(&press);
}

// A digit, a separator, Backspace or Delete; false for any other key.
bool DateBox::typeKey(char32_t c, int key) {
    const bool digit = QChar::isDigit(c);
    const bool separator = !digit && (c == U' ' || isSeparatorKey(displayFormat(), c));
    // Any other character (a month's name, a time's colon) makes a date written in words.
    const bool other = !digit && !separator && c != 0 && QChar::isPrint(c);
    if (!digit && !separator && !other && key != Qt::Key_Backspace && key != Qt::Key_Delete)
        return false;
    if (!typing_)
        startTyping();
    else
        takeSelection();
    // A key after a date that stood by its last digit goes on from the keys
    // that made it ("20270131", "15.03.2027.", "31-01-2027 10:30"); keys the
    // parts cannot hold as typed are kept as typed and read whole: a blank
    // beside a separator ("31 - 01 - 2027"), a month's name, a time.
    const bool atEnd = selStart_ == selEnd_ && selEnd_ == text_.size();
    const bool afterDate = continued_ && atEnd && (digit || separator || other);
    const bool blankBesideMark = separator && keysWhole_ && !keys_.isEmpty() && isSeparator(keys_.back()) &&
                                 (c == U' ') != (keys_.back() == u' ');
    continued_ = false;
    if (afterDate) {
        // The date that stood by the last digit was not the one meant: the
        // box holds the date before it until the keys are read whole.
        const QSignalBlocker quiet(this);
        ownChange_ = true;
        setDate(keptBefore_);
        ownChange_ = false;
    }
    if (!written_ && (other || blankBesideMark))
        startWritten();
    if (afterDate && !written_) {
        // Digits and separators go on in the parts, as typed from the start.
        const QChar key = digit ? QChar(u'0' + QChar::digitValue(c)) : QChar(char16_t(c));
        keys_ += key;
        qsizetype lead = 0;
        while (lead < keys_.size() && keys_.at(lead) == u' ')
            ++lead;
        text_ = keys_.mid(lead);
        selStart_ = selEnd_ = int(text_.size());
        movedOn_ = appended_ = false;
        quoted_.clear();
        showTyped();
        if (text_.size() == 8 && std::none_of(text_.cbegin(), text_.cend(), isSeparator))
            check(2, true);
        return true;
    }
    if (written_) {
        typeWritten(c, key);
        showTyped();
        return true;
    }
    bool whole = false;
    quoted_.clear();
    if (digit)
        whole = typeDigit(QChar::digitValue(c));
    else if (separator)
        typeSeparator(QChar(char16_t(c)));
    else if (key == Qt::Key_Backspace)
        typeBackspace();
    else
        typeDelete();
    if (!digit && !separator)
        keysWhole_ = false;
    else if (keysWhole_)
        keys_ += digit ? QChar(u'0' + QChar::digitValue(c)) : QChar(char16_t(c));
    showTyped();
    if (whole)
        check(2, true);
    return true;
}

// A date written with words ("11 Mar 2027") is shown as it is typed, and
// read whole when the box is left: the keys typed from the start of the box,
// or the text shown with the key in place of what is selected.
void DateBox::startWritten() {
    if (keysWhole_) {
        text_ = keys_;
        selStart_ = selEnd_ = int(text_.size());
    } else {
        text_ = shownText();
    }
    written_ = true;
    movedOn_ = appended_ = false;
    quoted_.clear();
}

void DateBox::typeWritten(char32_t c, int key) {
    if (key == Qt::Key_Backspace && selStart_ == selEnd_ && selStart_ > 0)
        --selStart_;
    else if (key == Qt::Key_Delete && selStart_ == selEnd_ && selEnd_ < text_.size())
        ++selEnd_;
    const QString put = key == Qt::Key_Backspace || key == Qt::Key_Delete ? QString() : QString::fromUcs4(&c, 1);
    text_.replace(selStart_, selEnd_ - selStart_, put);
    selStart_ = selEnd_ = selStart_ + int(put.size());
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
        typeKey(c, 0);  // no letters in a date, as with keys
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
    keepHeld([&] { QDateEdit::focusInEvent(event); });
}

void DateBox::focusOutEvent(QFocusEvent* event) {
    // A separator typed on coming back is no longer the move made before.
    movedOn_ = appended_ = false;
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
    keepHeld([&] { QDateEdit::focusOutEvent(event); });
    ownChange_ = false;
    if (keep)
        showTyped();
}

void DateBox::refuseLater() {
    // Said once for what was typed, after the click or key that moved the
    // focus (a save it started says it itself). The focus stays where it went,
    // so keys typed there land there; the screen's save brings it back.
    if (shownText() == refused_)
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
    // Only the box the keys go to turns with the wheel; over any other the
    // wheel scrolls what holds it, and the date stays as it was.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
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
    // The calendar's keys are the box's own, whatever the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride && isCalendarKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    // The spin box hands an input method's text to its line edit before any handler of ours.
    if (event->type() == QEvent::InputMethod && inputMethodCommit(static_cast<QInputMethodEvent*>(event)))
        return true;
    return QDateEdit::event(event);
}

bool DateBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched != lineEdit() || isReadOnly() || !layout().numeric)
        return QDateEdit::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // A click picks the whole part under the mouse, by the text as it shows;
        // a drag or another button changes nothing.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return true;
        const int at = lineEdit()->cursorPositionAt(mouse->position().toPoint());
        if (typingNow() && written_) {
            selStart_ = selEnd_ = qBound(0, at, int(text_.size()));
            showTyped();
        } else {
            pickPart(partAtShown(at));
        }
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
    keepHeld([&] { QDateEdit::showEvent(event); });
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
