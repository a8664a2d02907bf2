#include "platform/ui/DateBox.h"
#include "platform/ui/KeyHelper.h"
#include "support/BoxResponder.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// A screen as the program builds them: Enter moves on, the date box between two boxes.
struct Screen {
    QWidget form;
    QLineEdit* before = new QLineEdit(&form);
    ui::DateBox* date;
    QLineEdit* after = new QLineEdit(&form);
    explicit Screen(QDate shown) : date(new ui::DateBox(shown, &form)) {
        date->setDisplayFormat("dd-MM-yyyy");
        date->setCalendarPopup(true);
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(before);
        layout->addWidget(date);
        layout->addWidget(after);
        QWidget::setTabOrder(before, date);
        QWidget::setTabOrder(date, after);
        (new ui::KeyHelper(&form))->setEnterAsTab(true);
        form.show();
        QApplication::setActiveWindow(&form);
        date->setFocus();
        date->setSelectedSection(QDateTimeEdit::DaySection);
    }
    // Keys as typed; "\b" is Backspace, "\n" Enter.
    void type(const char* keys) {
        for (const char* k = keys; *k; ++k) {
            if (*k == '\b')
                QTest::keyClick(date, Qt::Key_Backspace);
            else if (*k == '\n')
                QTest::keyClick(date, Qt::Key_Return);
            else
                QTest::keyClick(date, *k);
        }
        QApplication::processEvents();
    }
};

// Start days where the month shown lacks days the librarian types: a February
// of a common and of a leap year, a 30-day month, a March.
const QDate startDays[] = {{2027, 2, 10}, {2028, 2, 10}, {2026, 11, 15}, {2026, 3, 5}, {2026, 12, 15}};
}

TEST(DateBox, TheDayTypedLandsWhateverMonthTheBoxShows) {
    const struct {
        const char* keys;
        QDate typed;
    } cases[] = {
        {"31-10-2026", {2026, 10, 31}}, {"31-01-2027", {2027, 1, 31}}, {"30-06-2027", {2027, 6, 30}},
        {"31012027", {2027, 1, 31}},    {"29-02-2024", {2024, 2, 29}}, {"31-03-2027", {2027, 3, 31}},
        {"29-02-2028", {2028, 2, 29}},  {"31-12-2026", {2026, 12, 31}},
        // The separators as a librarian types them.
        {"20-11-2026", {2026, 11, 20}}, {"5-11-2026", {2026, 11, 5}}, {"1-1-2026", {2026, 1, 1}},
        {"20112026", {2026, 11, 20}},   {"05/11/2026", {2026, 11, 5}}, {"5.2.2026", {2026, 2, 5}},
        {"3-6-2027", {2027, 6, 3}},     {"12-7-2027", {2027, 7, 12}},
        // A year of two digits is 2000 plus the number, whatever year is shown.
        {"20-11-25\n", {2025, 11, 20}}, {"1-1-9\n", {2009, 1, 1}},
        // Backspace goes back into the part that moved on by itself.
        {"21\b0-11-2026", {2026, 11, 20}}, {"31-1\b12-2026", {2026, 12, 31}},
    };
    for (const QDate& start : startDays) {
        for (const auto& c : cases) {
            BoxResponder boxes;
            Screen s(start);
            s.type(c.keys);
            EXPECT_EQ(s.date->date(), c.typed) << c.keys << " from " << start.toString("dd-MM-yyyy").toStdString();
            EXPECT_TRUE(boxes.texts().isEmpty()) << c.keys;
            EXPECT_FALSE(s.date->isTyping());
        }
    }
}

// Refused whole, by name, when typed to the end, on Enter, when the box is left
// and when the screen acts on it; the box keeps the typed text for mending.
TEST(DateBox, ADateThatDoesNotExistIsRefusedByNameAndStaysToBeMended) {
    const struct {
        const char* keys;
        const char* named;
    } cases[] = {
        {"31-04-2025", "31-04-2025"}, {"29-02-2025", "29-02-2025"}, {"31-06-2027", "31-06-2027"},
        {"29-02-25\n", "29-02-25"},   {"00-01-2026", "00-01-2026"}, {"31\n", nullptr},
    };
    for (const QDate& start : startDays) {
        for (const auto& c : cases) {
            BoxResponder boxes;
            Screen s(start);
            s.type(c.keys);
            const QString named = c.named ? QString(c.named) : QString("31-%1").arg(start.toString("MM-yyyy"));
            if (QDate::fromString(named, "dd-MM-yyyy").isValid())
                continue;  // "31" alone is a date in a month of 31 days
            EXPECT_EQ(boxes.texts(), QStringList{named + " is not a valid date."}) << c.keys;
            EXPECT_EQ(s.date->date(), start) << c.keys;
            EXPECT_TRUE(s.date->hasFocus()) << "Enter does not move on from a refused date";
            EXPECT_EQ(s.date->findChild<QLineEdit*>()->text(), named);
            boxes.clear();
            EXPECT_FALSE(ui::typedDatesStand(&s.form)) << "the screen does not act on it";
            EXPECT_EQ(boxes.texts(), QStringList{named + " is not a valid date."});
            // The day is selected again: the right one mends it.
            s.type("28\n");
            EXPECT_EQ(s.date->date().day(), 28) << c.keys;
            EXPECT_TRUE(ui::typedDatesStand(&s.form));
        }
    }
}

TEST(DateBox, LeavingTheBoxChecksTheDate) {
    {
        // Said as the box is left; the focus goes where it was sent, and the
        // screen's save brings it back.
        BoxResponder boxes;
        Screen s(QDate(2027, 2, 10));
        s.type("31");
        QTest::keyClick(s.date, Qt::Key_Shift);
        EXPECT_TRUE(boxes.texts().isEmpty()) << "Shift alone checks nothing";
        QTest::keyClick(s.date, Qt::Key_Tab);
        QTest::keyClicks(s.after, "Asha");
        EXPECT_EQ(boxes.texts(), QStringList{"31-02-2027 is not a valid date."});
        EXPECT_EQ(s.after->text(), "Asha");
        EXPECT_EQ(s.date->date(), QDate(2027, 2, 10));
        EXPECT_FALSE(ui::typedDatesStand(&s.form));
        EXPECT_TRUE(s.date->hasFocus());
        s.type("-03");
        s.after->setFocus();  // a click elsewhere
        QApplication::processEvents();
        EXPECT_EQ(s.date->date(), QDate(2027, 3, 31));
        EXPECT_EQ(boxes.texts().size(), 2);
    }
    {
        // A date refused as its year was typed is not refused again on leaving.
        BoxResponder boxes;
        Screen s(QDate(2027, 2, 10));
        s.type("31-04-2025");
        s.after->setFocus();
        QTest::keyClicks(s.after, "11");
        EXPECT_EQ(boxes.texts(), QStringList{"31-04-2025 is not a valid date."});
        EXPECT_EQ(s.after->text(), "11");
    }
    {
        // A date typed in part stands once the box is left: the parts not typed are the ones shown.
        BoxResponder boxes;
        Screen s(QDate(2027, 2, 10));
        s.type("3");
        QTest::keyClick(s.date, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(s.date->date(), QDate(2027, 2, 3));
        EXPECT_TRUE(boxes.texts().isEmpty());
    }
}

// Coming back to the box (another window was active meanwhile) forgets the move
// the day made by itself: a separator typed then moves on to the year.
TEST(DateBox, LosingTheFocusForgetsThePartThatMovedOnByItself) {
    BoxResponder boxes;
    Screen s(QDate(2026, 12, 15));
    s.type("21");
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(s.date, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(s.date, &in);
    s.type("-2027");
    EXPECT_EQ(s.date->date(), QDate(2027, 12, 21));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST(DateBox, ArrowsStepAndEscDropsWhatWasTyped) {
    BoxResponder boxes;
    Screen s(QDate(2026, 12, 15));
    QTest::keyClick(s.date, Qt::Key_Up);
    EXPECT_EQ(s.date->date(), QDate(2026, 12, 16));
    s.type("2");
    QTest::keyClick(s.date, Qt::Key_Escape);
    EXPECT_FALSE(s.date->isTyping());
    EXPECT_EQ(s.date->findChild<QLineEdit*>()->text(), "16-12-2026");
    s.date->setSelectedSection(QDateTimeEdit::DaySection);
    s.type("3");
    QTest::keyClick(s.date, Qt::Key_Down);
    EXPECT_EQ(s.date->date(), QDate(2026, 12, 2)) << "the typed day stands, then the arrow steps it";
}
