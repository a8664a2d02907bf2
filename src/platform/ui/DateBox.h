#pragma once

#include <QDateEdit>
#include <QString>

class QInputMethodEvent;

namespace ui {

// The date picker of every screen. Its day, month and year take the digits
// typed as typed, whatever month is shown: a part moves on by itself once
// no further digit could belong to it (a day of two digits or above 3, a
// month of two digits or above 1, a year of four), a separator typed after
// that move is the move, any other separator moves to the next part, and
// Backspace goes back into a part that moved on by itself. Left and Right
// move by whole parts, and the digits typed then replace that part. The
// locale's own digits are digits. A text pasted, by key or from the box's
// menu, is read as the same keys typed, into the part it is pasted in when it
// fits there, else as the whole date, and is then checked whole. The typed date stands only once it is
// checked whole: when its year is typed, when the box is left, on Enter and
// when the screen acts on it (`typedDatesStand`). A year of one or two digits
// is 2000 plus the number. A date that does not exist, or lies outside the
// box's range, is refused with a message naming it, and the box keeps it for
// mending; Enter and the screen's save then stay in or come back to it. A
// date the screen sets, and the box being disabled or hidden, drop what was
// typed. The calendar, Up and Down and the display format are the picker's own.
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
        bool numeric = false; // day, month and year all numbers, between separators
        Part parts[3] = {Day, Month, Year};
        int widths[3] = {2, 2, 4};
        QString separators[2];
        QString prefix, suffix;
    };
    const Layout& layout() const;
    bool typingNow();
    void startTyping();
    bool typeKey(char32_t c, bool backspace);
    bool inputMethodCommit(QInputMethodEvent* event);
    bool typeDigit(int digit);
    void typeSeparator();
    void typeBackspace();
    void paste(const QString& pasted);
    void moveTo(int part, bool byItself);
    void showTyped();
    QString shownPart(int part) const;
    QString typedText() const;
    bool complete(int part) const;
    QDate typedDate() const;
    void stopTyping();
    void refuseLater();

    mutable QString layoutFormat_; // the display format `layout_` was worked out from
    mutable Layout layout_;
    bool typing_ = false;
    QString text_[3];   // each part's digits, 0 to 9
    QString shown_;     // the text showing them; the picker writing its own ends the typing
    int part_ = 0;      // the part the next digit goes into
    bool fresh_ = true; // the next digit replaces the part
    bool movedOn_ = false; // the part was reached by the one before filling up
    bool ownChange_ = false;
    QString refused_;   // the text last refused
};

// Checks every date box of `screen` that holds typed parts, before the screen
// acts on their dates; false, after the refusal message and with the focus
// back in the box, when one holds a date that does not exist.
bool typedDatesStand(QWidget* screen);

}
