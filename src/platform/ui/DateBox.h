#pragma once

#include <QDateEdit>
#include <QString>

#include <functional>

class QInputMethodEvent;

namespace ui {

// The date picker of every screen. While something is typed the box is a
// line of digits and separators, edited as typed: a key replaces what is
// selected or goes in at the cursor, Backspace and Delete remove what is
// selected or the character beside the cursor. A click, Tab, Left, Right, Home
// and End select a whole part; Select All the whole text. A day or month that
// can take no further digit moves on by itself to the next part, a separator
// typed right then is that move, and Backspace right then goes back into it. A
// separator typed before a separator steps over it to the next part; a blank
// typed before the first part or after the last is none of the date. The
// locale's own digits are digits. A text pasted, by key, from the box's menu or
// by an input method, replaces the part it is pasted in when it is digits that
// fit there, else the whole text; one with a month's name or a time in it is
// read whole or refused. Keys the parts cannot hold as typed (a key after the
// last part, a blank beside a separator, a month's name, a time) are shown and
// kept as typed and read whole. What the box shows is read whole by the one reading
// of dates (values::readDate in the format's order, or the format's digits
// without separators): when the last part is typed to its full width at the
// end, after a paste, when the box is left, on Enter and when the screen acts
// on it (`typedDatesStand`). A text that is no date, or a date outside the
// box's range, is refused with a message quoting it, and the box keeps it for
// mending. A date the screen sets, and the box being disabled or hidden, drop
// what was typed. Alt+Down and F4 open the calendar, Up and Down step a part,
// and the wheel steps it only while the box has the keys; the calendar, the
// steps and the display format are the picker's own.
class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);
    DateBox(const QDate& date, QWidget* parent = nullptr);

    // Checks what is typed and sets the date to it; false, after the refusal
    // message, when it is no date. True when nothing is being typed.
    bool acceptTyped();
    // Whether typed parts wait for their check.
    bool isTyping() const;
    // Whether the person can reach it to mend it: enabled and not hidden in its window.
    bool reachable() const;
    // Shows a date kept in a record. One outside the box's range (stored
    // before the program refused such dates) is shown as it is stored, and
    // storedDate() keeps it until the person types, steps or picks another.
    void showStored(const QDate& date);
    // The date to store: the box's date, or the stored one it shows (none
    // while it shows a stored text, below).
    QDate storedDate() const;
    // Shows a stored text that names no day (written by another tool) as it
    // is, until the person types, steps or picks a date; the calendar opens
    // on the box's date. An empty text shows the box's date again.
    void showStoredText(const QString& text);
    bool holdsStoredText() const;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    enum Part { Day, Month, Year };
    struct Layout {
        bool numeric = false; // day, month and year all numbers, between single separators
        Part parts[3] = {Day, Month, Year};
        int widths[3] = {2, 2, 4};
        QChar separators[2];
    };
    const Layout& layout() const;
    bool typingNow();
    void startTyping();
    void takeSelection();
    static bool isCalendarKey(const QKeyEvent* event);
    void openCalendar();
    bool typeKey(char32_t c, int key);
    bool inputMethodCommit(QInputMethodEvent* event);
    bool typeDigit(int digit);
    void typeSeparator(QChar separator);
    void startWritten();
    void typeWritten(char32_t c, int key);
    void restartKeys();
    bool holding() const;
    bool holdingShown() const;
    void keepHeld(const std::function<void()>& base);
    void typeBackspace();
    void typeDelete();
    void paste(const QString& pasted);
    void selectPart(int part);
    bool movePart(int key);
    int partAtShown(int pos);
    void pickPart(int part);
    int partAt(int pos) const;
    int parts() const;
    QString shownText() const;
    void showTyped();
    bool complete(int part, int size) const;
    QDate typedDate() const;
    QString order() const;
    QString writtenDate(const QDate& date, bool anyDay = false) const;
    bool check(int part, bool cursorAtEnd);
    void stopTyping();
    void refuseLater();

    mutable QString layoutFormat_; // the display format `layout_` was worked out from
    mutable Layout layout_;
    bool typing_ = false;
    QString text_;         // what is typed: digits 0 to 9 and each separator as typed; in words, as typed
    bool written_ = false; // a date written in words: `text_` as it was typed, read whole
    QString keys_;         // the keys typed from the start of the box, while keysWhole_
    bool keysWhole_ = false;
    QString quoted_;       // the text pasted whole, while it stands unchanged
    int selStart_ = 0;     // the selection in `text_`; the cursor at its end
    int selEnd_ = 0;
    bool movedOn_ = false; // the part before the cursor moved on by itself
    bool appended_ = false; // and put its separator at the end to do so
    QString shown_;        // the text showing it; the picker writing its own ends the typing
    bool ownChange_ = false;
    QString refused_;      // the text last refused
    QString keptText_;     // the text of a date that stood by its last digit or a paste,
    int keptCursor_ = -1;  // and the cursor left after it,
    QString keptKeys_;     // and the keys typed from the start that made it,
    QDate keptBefore_;     // and the date before it
    bool continued_ = false; // typing goes on from those keys
    QDate held_;           // a stored date outside the range, shown as `heldShown_`
    QString heldShown_;
    bool heldText_ = false;   // a stored text that names no day, shown as `heldShown_`
    bool heldTyping_ = false; // typing over it: Esc shows it again
};

// Checks every date box of `screen` that holds typed parts, before the screen
// acts on their dates; false, after the refusal message and with the focus
// back in the box, when one holds a date that does not exist.
bool typedDatesStand(QWidget* screen);

}
