#pragma once

#include <QDateEdit>
#include <QString>

namespace ui {

// The date picker of every screen. Its day, month and year take the digits
// typed as typed, whatever month is shown: a part moves on by itself once
// no further digit could belong to it (a day of two digits or above 3, a
// month of two digits or above 1, a year of four), a separator typed after
// that move is the move, any other separator moves to the next part, and
// Backspace goes back into a part that moved on by itself. The typed date
// stands only once it is checked whole: when its year is typed, when the box
// is left, on Enter and when the screen acts on it (`typedDatesStand`). A
// year of one or two digits is 2000 plus the number. A date that does not
// exist is refused with a message naming it, and the box keeps it for
// mending; Enter and the screen's save then stay in or come back to it. The
// calendar, the arrow keys and the display format are the picker's own.
class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);
    DateBox(const QDate& date, QWidget* parent = nullptr);

    // Checks what is typed and sets the date to it; false, after the refusal
    // message, when it is no date. True when nothing is being typed.
    bool acceptTyped();
    // Whether typed parts wait for their check.
    bool isTyping() const { return typing_; }

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Part { Day, Month, Year };
    struct Layout {
        Part parts[3];
        QString separators[2];
        QString prefix, suffix;
        int yearDigits = 4;
    };
    bool layoutOf(Layout& layout) const;
    void startTyping(const Layout& layout);
    bool typeDigit(const Layout& layout, QChar digit);
    void typeSeparator();
    void typeBackspace();
    void moveTo(int part, bool byItself);
    void showTyped();
    QString typedText(const Layout& layout) const;
    bool complete(const Layout& layout, int part) const;
    QDate typedDate(const Layout& layout) const;
    void stopTyping();
    void refuseLater();

    bool typing_ = false;
    QString text_[3];   // each part's digits as shown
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
