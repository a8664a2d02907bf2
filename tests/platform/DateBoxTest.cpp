#include "platform/ui/DateBox.h"
#include "platform/ui/KeyHelper.h"
#include "support/BoxResponder.h"
#include "support/Pictures.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {
// A screen as the program builds them: Enter moves on (unless asked not to),
// the date box in a pane between two boxes.
struct Screen {
    QWidget form;
    QLineEdit* before = new QLineEdit(&form);
    QWidget* pane = new QWidget(&form);
    ui::DateBox* date;
    QLineEdit* after = new QLineEdit(&form);
    explicit Screen(QDate shown, bool enterMovesOn = true) : date(new ui::DateBox(shown, pane)) {
        date->setDisplayFormat("dd-MM-yyyy");
        date->setCalendarPopup(true);
        (new QVBoxLayout(pane))->addWidget(date);
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(before);
        layout->addWidget(pane);
        layout->addWidget(after);
        QWidget::setTabOrder(before, date);
        QWidget::setTabOrder(date, after);
        if (enterMovesOn)
            (new ui::KeyHelper(&form))->setEnterAsTab(true);
        form.show();
        QApplication::setActiveWindow(&form);
        date->setFocus();
        date->setSelectedSection(QDateTimeEdit::DaySection);
    }
    // Keys as typed; "\b" is Backspace, "\n" Enter, "<" and ">" Left and Right,
    // "^" and "$" Home and End, "*" Select All, "\t" Tab, "~" Shift+Tab back
    // into the box from the one after it, "D", "M" and "Y" a click on the day,
    // the month and the year.
    void type(const char* keys) {
        for (const char* k = keys; *k; ++k) {
            if (*k == '\b')
                QTest::keyClick(date, Qt::Key_Backspace);
            else if (*k == '\n')
                QTest::keyClick(date, Qt::Key_Return);
            else if (*k == '<' || *k == '>')
                QTest::keyClick(date, *k == '<' ? Qt::Key_Left : Qt::Key_Right);
            else if (*k == '^' || *k == '$')
                QTest::keyClick(date, *k == '^' ? Qt::Key_Home : Qt::Key_End);
            else if (*k == '*')
                QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
            else if (*k == '\t')
                QTest::keyClick(date, Qt::Key_Tab);
            else if (*k == '~') {
                after->setFocus();
                QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
            } else if (*k == 'D' || *k == 'M' || *k == 'Y')
                clickPart(*k == 'D' ? 0 : *k == 'M' ? 1 : 2);
            else
                QTest::keyClick(date, *k);
        }
        QApplication::processEvents();
    }
    // A click on a part of the text shown, the part counted by the separators
    // before it; false when no place of it is in sight.
    bool clickPart(int part) {
        QLineEdit* edit = date->findChild<QLineEdit*>();
        const QString text = edit->text();
        for (int x = 0; x < edit->width(); ++x) {
            const QPoint at(x, edit->height() / 2);
            const int pos = edit->cursorPositionAt(at);
            int before = 0;
            for (int i = 0; i < pos; ++i)
                before += !text.at(i).isDigit();
            if (before == part) {
                QTest::mouseClick(edit, Qt::LeftButton, {}, at);
                return true;
            }
        }
        return false;
    }
    // The selection shown, as start and end; the cursor alone where nothing is selected.
    std::pair<int, int> selection() const {
        const QLineEdit* edit = date->findChild<QLineEdit*>();
        if (!edit->hasSelectedText())
            return {edit->cursorPosition(), edit->cursorPosition()};
        return {edit->selectionStart(), edit->selectionEnd()};
    }
    // Keys of any script, as a keyboard of that language sends them.
    void typeText(const QString& keys) {
        for (const QChar c : keys) {
            if (c == u'\b')
                QTest::keyClick(date, Qt::Key_Backspace);
            else
                QTest::sendKeyEvent(QTest::Click, date, Qt::Key(c.unicode()), QString(c), Qt::NoModifier);
        }
        QApplication::processEvents();
    }
    void paste(const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(date, Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
    }
    QString shown() const { return date->findChild<QLineEdit*>()->text(); }
    // The menu a right-click on the box's text opens.
    QMenu* openMenu() {
        QLineEdit* edit = date->findChild<QLineEdit*>();
        const QPoint at = edit->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
        QApplication::sendEvent(edit, &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // The captions of a menu's items, without their keys.
    static QStringList captions(const QMenu* menu) {
        QStringList all;
        for (const QAction* a : menu->actions())
            all << a->text().section('\t', 0, 0);
        return all;
    }
    // Clicks the item of an open menu by its caption; the menu closes.
    static void choose(QMenu* menu, const QString& caption) {
        const qsizetype at = captions(menu).indexOf(caption);
        ASSERT_GE(at, 0) << caption.toStdString();
        QAction* item = menu->actions().at(at);
        ASSERT_TRUE(item->isEnabled()) << caption.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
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
        // Left and Right move by whole parts, typed or whole, and the digits replace that part.
        {"20-11-2026<10\n", {2026, 10, 20}}, {"20-11-2026<<07\n", {2026, 11, 7}},
        {"20-11-2026<<<<07\n", {2026, 11, 7}}, {"20-11-2026<<>>>2027", {2027, 11, 20}},
        {"20-11<12-2027", {2027, 12, 20}}, {"20-11-20>27\n", {2027, 11, 20}}, {">3\n", {0, 0, 0}},
    };
    for (const QDate& start : startDays) {
        for (const auto& c : cases) {
            BoxResponder boxes;
            Screen s(start);
            s.type(c.keys);
            // No date given: the month of the day shown, typed after Right.
            const QDate typed = c.typed.isValid() ? c.typed : QDate(start.year(), 3, start.day());
            EXPECT_EQ(s.date->date(), typed) << c.keys << " from " << start.toString("dd-MM-yyyy").toStdString();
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

// A paste is read as the same keys typed, then checked whole: what typing
// refuses is refused by name and kept for mending, what it takes is the day meant.
TEST(DateBox, APasteIsReadAsTheSameKeysTyped) {
    const struct {
        const char* pasted;
        QDate meant;  // none: refused
        const char* kept; // the text left to mend; none: the box's own date
    } cases[] = {
        {"31-04-2026", {}, "31-04-2026"},   {"29-02-2027", {}, "29-02-2027"}, {"1/3/26", {2026, 3, 1}, nullptr},
        {" 5.2.2026\n", {2026, 2, 5}, nullptr}, {"15012027", {2027, 1, 15}, nullptr}, {"31/4/26", {}, "31/4/26"},
        {"15-06-12027", {}, "15-06-12027"}, {"hello", {}, nullptr}, {"1-2-3-4", {}, "1-2-3-4"},
        {"7", {2026, 3, 7}, nullptr},  // into the part it is pasted in
    };
    const QDate start(2026, 3, 5);
    for (const auto& c : cases) {
        // Pasted over the day selected, and while a day is half typed.
        for (const char* before : {"", "2"}) {
            BoxResponder boxes;
            Screen s(start);
            s.type(before);
            s.paste(c.pasted);
            const QString named = QString(c.pasted).trimmed() + " is not a valid date.";
            if (c.meant.isValid()) {
                EXPECT_EQ(s.date->date(), c.meant) << c.pasted;
                EXPECT_TRUE(boxes.texts().isEmpty()) << c.pasted;
                EXPECT_EQ(s.shown(), c.meant.toString("dd-MM-yyyy"));
                EXPECT_TRUE(ui::typedDatesStand(&s.form));
                continue;
            }
            EXPECT_EQ(s.date->date(), start) << c.pasted;
            if (c.pasted == cases[0].pasted && !*before)
                savePicture(&s.form, "datebox-paste-refused");
            EXPECT_EQ(boxes.texts(), QStringList{(c.kept ? QString(c.kept) + " is not a valid date." : named)});
            // A text no keys make a date of leaves the box as it was, a day half typed included.
            EXPECT_EQ(s.shown(), c.kept ? QString(c.kept) : *before ? QString("2-03-2026") : QString("05-03-2026"));
            boxes.clear();
            EXPECT_EQ(ui::typedDatesStand(&s.form), !c.kept) << c.pasted;
            EXPECT_EQ(boxes.texts().size(), c.kept ? 1 : 0);
            if (!c.kept)
                continue;
            // Mended from its day, which is selected again, or from the whole text.
            s.type("30-04-2026");
            EXPECT_EQ(s.date->date(), QDate(2026, 4, 30)) << c.pasted;
        }
    }
}

// The box's menu is the spin box's, and its Paste is read as the keys typed:
// a date that does not exist is refused by name and kept, a short one is the day meant.
TEST(DateBox, PasteFromTheBoxsMenuIsReadAsTheSameKeysTyped) {
    const QDate start(2026, 3, 5);
    const struct {
        const char* pasted;
        QDate meant; // none: refused and kept
    } cases[] = {{"31-04-2026", {}}, {"1/3/26", {2026, 3, 1}}};
    for (const auto& c : cases) {
        BoxResponder boxes;
        Screen s(start);
        QGuiApplication::clipboard()->setText(c.pasted);
        QMenu* menu = s.openMenu();
        ASSERT_TRUE(menu) << c.pasted;
        const QStringList items = Screen::captions(menu);
        for (const char* item : {"&Copy", "&Paste", "Select All", "&Step up", "Step &down"})
            EXPECT_TRUE(items.contains(item)) << item;
        if (!c.meant.isValid())
            savePicture(menu, "datebox-menu");
        Screen::choose(menu, "&Paste");
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        if (c.meant.isValid()) {
            EXPECT_EQ(s.date->date(), c.meant);
            EXPECT_EQ(s.shown(), c.meant.toString("dd-MM-yyyy"));
            EXPECT_TRUE(boxes.texts().isEmpty());
            continue;
        }
        EXPECT_EQ(boxes.texts(), QStringList{"31-04-2026 is not a valid date."});
        EXPECT_EQ(s.shown(), QString("31-04-2026"));
        EXPECT_EQ(s.date->date(), start);
        EXPECT_FALSE(ui::typedDatesStand(&s.form));
        boxes.clear();
        // The menu's Step up acts on the date typed only once it stands.
        menu = s.openMenu();
        ASSERT_TRUE(menu);
        Screen::choose(menu, "&Step up");
        EXPECT_EQ(boxes.texts(), QStringList{"31-04-2026 is not a valid date."});
        EXPECT_EQ(s.date->date(), start);
        s.type("29-04-2026");
        s.date->setSelectedSection(QDateTimeEdit::DaySection);
        menu = s.openMenu();
        ASSERT_TRUE(menu);
        Screen::choose(menu, "&Step up");
        EXPECT_EQ(s.date->date(), QDate(2026, 4, 30));
    }
}

// A refusal names a long text by its first 30 characters.
TEST(DateBox, ARefusalNamesALongTextByItsStart) {
    const QString thirty = QString(30, 'x');
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    const struct {
        QString pasted, named, kept;
    } cases[] = {
        {thirty, thirty, {}},
        {thirty + "y", thirty + QChar(0x2026), {}},
        {face.repeated(40), face.repeated(30) + QChar(0x2026), {}},
        {"1-2-" + QString(40, '7'), "1-2-" + QString(26, '7') + QChar(0x2026), "1-2-" + QString(40, '7')},
    };
    for (const auto& c : cases) {
        BoxResponder boxes;
        Screen s(QDate(2026, 3, 5));
        s.paste(c.pasted);
        EXPECT_EQ(boxes.texts(), QStringList{c.named + " is not a valid date."});
        EXPECT_EQ(s.shown(), c.kept.isEmpty() ? QString("05-03-2026") : c.kept);
    }
}

// The screen's own date (a record shown, Cancel) ends the typing, whether or
// not the box's signals are blocked and whether or not the date is the one shown.
TEST(DateBox, ADateTheScreenSetsDropsWhatWasTyped) {
    const QDate start(2026, 3, 5);
    for (const char* keys : {"31-04-25\n", "2", "31-04-2027"}) {
        for (const QDate set : {QDate(2026, 1, 10), start}) {
            for (const bool blocked : {true, false}) {
                BoxResponder boxes;
                Screen s(start);
                s.type(keys);
                {
                    const QSignalBlocker quiet(blocked ? static_cast<QObject*>(s.date) : nullptr);
                    s.date->setDate(set);
                }
                boxes.clear();
                EXPECT_FALSE(s.date->isTyping()) << keys;
                EXPECT_TRUE(ui::typedDatesStand(&s.form)) << keys;
                EXPECT_TRUE(boxes.texts().isEmpty()) << keys;
                EXPECT_EQ(s.date->date(), set);
                EXPECT_EQ(s.shown(), set.toString("dd-MM-yyyy")) << keys;
                // Typing starts afresh from the date set.
                s.date->setSelectedSection(QDateTimeEdit::DaySection);
                s.type("7\n");
                EXPECT_EQ(s.date->date(), QDate(set.year(), set.month(), 7)) << keys;
                EXPECT_TRUE(boxes.texts().isEmpty()) << keys;
            }
        }
    }
}

// A box the person cannot reach holds no save back and keeps nothing typed; the
// window going away and coming back keeps it.
TEST(DateBox, ABoxDisabledOrHiddenKeepsNothingTyped) {
    const struct {
        const char* how;
        void (*away)(Screen&);
        void (*back)(Screen&);
        bool kept;
    } cases[] = {
        {"box disabled", [](Screen& s) { s.date->setEnabled(false); }, [](Screen& s) { s.date->setEnabled(true); }, false},
        {"pane disabled", [](Screen& s) { s.pane->setEnabled(false); }, [](Screen& s) { s.pane->setEnabled(true); }, false},
        {"box hidden", [](Screen& s) { s.date->hide(); }, [](Screen& s) { s.date->show(); }, false},
        {"pane hidden", [](Screen& s) { s.pane->hide(); }, [](Screen& s) { s.pane->show(); }, false},
        {"window hidden", [](Screen& s) { s.form.hide(); }, [](Screen& s) { s.form.show(); }, true},
    };
    for (const auto& c : cases) {
        // A date refused, with the focus still in the box or gone on; a day half typed.
        for (const auto& [keys, focusOn] : {std::pair{"31-04-2027", false}, {"31-04-2027", true}, {"2", false}}) {
            if (c.kept && !keys[1])
                continue;
            BoxResponder boxes;
            Screen s(QDate(2026, 3, 5));
            s.type(keys);
            if (focusOn)
                s.after->setFocus();
            boxes.clear();
            c.away(s);
            if (!c.kept) {
                EXPECT_TRUE(ui::typedDatesStand(&s.form)) << c.how;
                EXPECT_TRUE(boxes.texts().isEmpty()) << c.how;
            }
            c.back(s);
            QApplication::processEvents();
            EXPECT_EQ(s.date->isTyping(), c.kept) << c.how << keys;
            EXPECT_EQ(s.date->date(), QDate(2026, 3, 5)) << c.how;
            if (c.kept) {
                EXPECT_FALSE(ui::typedDatesStand(&s.form)) << c.how;
                EXPECT_EQ(boxes.texts(), QStringList{"31-04-2027 is not a valid date."}) << c.how;
            } else {
                EXPECT_EQ(s.shown(), "05-03-2026") << c.how;
                EXPECT_TRUE(ui::typedDatesStand(&s.form)) << c.how;
                EXPECT_TRUE(boxes.texts().isEmpty()) << c.how;
            }
        }
    }
}

// The box's locale writes its own digits; typed or pasted, they are digits.
TEST(DateBox, TheDigitsOfTheBoxsLocaleAreDigits) {
    BoxResponder boxes;
    Screen s(QDate(2026, 3, 5));
    s.date->setLocale(QLocale(QLocale::Bengali, QLocale::India));
    const QString five = QLocale(QLocale::Bengali, QLocale::India).toString(5);
    ASSERT_NE(five, "5");
    ASSERT_EQ(s.shown(), QString("০৫-০৩-২০২৬"));
    s.date->setSelectedSection(QDateTimeEdit::DaySection);
    s.typeText("১৫-০১-২০২৭");
    EXPECT_EQ(s.date->date(), QDate(2027, 1, 15));
    EXPECT_EQ(s.shown(), QString("১৫-০১-২০২৭"));
    s.date->setSelectedSection(QDateTimeEdit::DaySection);
    s.typeText("১-৩-২৬\n");
    EXPECT_EQ(s.date->date(), QDate(2026, 3, 1));
    s.paste("৯/২/২৭");
    EXPECT_EQ(s.date->date(), QDate(2027, 2, 9));
    EXPECT_TRUE(boxes.texts().isEmpty());
    // An input method commits its digits one by one, or a whole date at once.
    const auto commit = [&](const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(QGuiApplication::focusObject(), &event);
    };
    s.date->setSelectedSection(QDateTimeEdit::DaySection);
    for (const QChar c : QString("২০-১১-২০২৬"))
        commit(c);
    EXPECT_EQ(s.date->date(), QDate(2026, 11, 20));
    commit("২১/১১/২৬");
    EXPECT_EQ(s.date->date(), QDate(2026, 11, 21));
    EXPECT_TRUE(boxes.texts().isEmpty());
    savePicture(&s.form, "datebox-bengali");
    s.date->setSelectedSection(QDateTimeEdit::DaySection);
    s.typeText("৩১-০৪-২০২৭");
    EXPECT_EQ(boxes.texts(), QStringList{QString("৩১-০৪-২০২৭ is not a valid date.")});
    EXPECT_EQ(s.shown(), QString("৩১-০৪-২০২৭"));
    EXPECT_EQ(s.date->date(), QDate(2026, 11, 21));
    savePicture(&s.form, "datebox-bengali-refused");
}

// A date outside the box's range is refused like one that does not exist,
// never moved to the range's end.
TEST(DateBox, ADateOutsideTheBoxsRangeIsRefused) {
    for (const char* keys : {"15-06-2027", "31-12-2025", "1-1-25\n"}) {
        BoxResponder boxes;
        Screen s(QDate(2026, 3, 5));
        s.date->setDateRange(QDate(2026, 1, 1), QDate(2026, 12, 31));
        s.date->setSelectedSection(QDateTimeEdit::DaySection);
        s.type(keys);
        const QString named = QString(keys).trimmed();
        EXPECT_EQ(boxes.texts(), QStringList{named + " is not a valid date."}) << keys;
        EXPECT_EQ(s.date->date(), QDate(2026, 3, 5)) << keys;
        EXPECT_FALSE(ui::typedDatesStand(&s.form)) << keys;
    }
}

// Slips a librarian makes: what the box shows as it is left is read whole, so
// a digit too many, a date typed over one part, or spaces for separators never
// store a date nobody typed. Each is left with Enter, and again by the save.
TEST(DateBox, WhatTheBoxShowsAsItIsLeftIsReadWhole) {
    const struct {
        const char* keys;
        const char* pasted; // after the keys, then Enter
        QDate stored;       // none: refused
        const char* named;  // the text refused, as the box shows it
    } cases[] = {
        {"31-01-20277", nullptr, {}, "31-01-20277"},
        {"310120275", nullptr, {}, "31-01-20275"},
        {"31-01-202799", nullptr, {}, "31-01-202799"},
        // The year picked by a click, End, Shift+Tab back or Right: the date typed goes in after the day and month.
        {"Y31-01-2027", nullptr, {}, "10-02-31-01-2027"},
        {"$31-01-2027", nullptr, {}, "10-02-31-01-2027"},
        {"~31-01-2027", nullptr, {}, "10-02-31-01-2027"},
        {">>15-01-2027", nullptr, {}, "10-02-15-01-2027"},
        {"Y15-01-2027", nullptr, {}, "10-02-15-01-2027"},
        // All of it selected: the date typed is the whole text.
        {"Y*31-01-2027", nullptr, {2027, 1, 31}, nullptr},
        {"M*15-01-2027", nullptr, {2027, 1, 15}, nullptr},
        {"30 01 2027", nullptr, {2027, 1, 30}, nullptr},
        {"5 1 27", nullptr, {2027, 1, 5}, nullptr},
        {"1-2-20-26", nullptr, {}, "1-2-20-26"},
        {"1-2-20.26", nullptr, {}, "1-2-20.26"},
        {"31-01-2027-", nullptr, {}, "31-01-2027-"},
        {"", "2026", {}, "2026"},
        {"", "2026-03-05", {2026, 3, 5}, nullptr},
        {"", "2026-02-30", {}, "2026-02-30"},
        {"", "30 01 2027", {2027, 1, 30}, nullptr},
        {"", "31 / 12 / 2026", {2026, 12, 31}, nullptr},
        // Mended: Backspace over the digit too many.
        {"31-01-20277\b", nullptr, {2027, 1, 31}, nullptr},
    };
    const QDate start(2027, 2, 10);
    for (const auto& c : cases) {
        BoxResponder boxes;
        Screen s(start);
        s.form.resize(400, s.form.height());
        s.type(c.keys);
        if (c.pasted)
            s.paste(c.pasted);
        const QString at = QString("%1 %2").arg(QString(c.keys).replace('\n', "\\n"), c.pasted ? c.pasted : "");
        const QString shown = s.shown();
        QTest::keyClick(s.date, Qt::Key_Return);
        QApplication::processEvents();
        if (c.stored.isValid()) {
            EXPECT_EQ(s.date->date(), c.stored) << at.toStdString();
            EXPECT_TRUE(boxes.texts().isEmpty()) << at.toStdString() << boxes.texts().join('|').toStdString();
            EXPECT_TRUE(ui::typedDatesStand(&s.form)) << at.toStdString();
            continue;
        }
        const QString refused = QString(c.named) + " is not a valid date.";
        EXPECT_EQ(shown, c.named) << at.toStdString();
        EXPECT_EQ(s.shown(), c.named) << "kept to be mended: " << at.toStdString();
        ASSERT_FALSE(boxes.texts().isEmpty()) << at.toStdString();
        EXPECT_EQ(boxes.texts().last(), refused) << at.toStdString();
        boxes.clear();
        EXPECT_FALSE(ui::typedDatesStand(&s.form)) << at.toStdString();
        EXPECT_EQ(boxes.texts(), QStringList{refused}) << at.toStdString();
        EXPECT_TRUE(s.date->date() == start || s.date->date() == QDate(2027, 1, 31)) << at.toStdString();
    }
    {
        // The menu's Select All, after a click on the year.
        BoxResponder boxes;
        Screen s(start);
        s.type("Y");
        QMenu* menu = s.openMenu();
        ASSERT_TRUE(menu);
        Screen::choose(menu, "Select All");
        s.type("31-01-2027\n");
        EXPECT_EQ(s.date->date(), QDate(2027, 1, 31));
        EXPECT_TRUE(boxes.texts().isEmpty());
    }
    BoxResponder boxes;
    Screen s(start);
    s.type("31-01-20277");
    savePicture(&s.form, "datebox-digit-too-many");
}

// Digits pasted into a part that holds them replace that part; the rest of the date stays.
TEST(DateBox, DigitsPastedIntoAPartThatHoldsThemReplaceIt) {
    const struct {
        const char* keys; // picks the part
        const char* pasted;
        QDate stored;
        const char* then; // shown after a "1" typed next
    } cases[] = {
        {"Y", "2027", {2027, 3, 5}, "05-03-20271"}, {"$", "27", {2027, 3, 5}, "05-03-20271"},
        {"M", "12", {2026, 12, 5}, "05-121-2026"},  {">", "7", {2026, 7, 5}, "05-071-2026"},
        {"D", "31", {2026, 3, 31}, "311-03-2026"},  {"", "9", {2026, 3, 9}, "091-03-2026"},
        {"2", "7", {2026, 3, 7}, "071-03-2026"},  // into the day half typed
    };
    for (const auto& c : cases) {
        BoxResponder boxes;
        Screen s(QDate(2026, 3, 5));
        s.type(c.keys);
        s.paste(c.pasted);
        EXPECT_EQ(s.date->date(), c.stored) << c.keys << " " << c.pasted;
        EXPECT_TRUE(boxes.texts().isEmpty()) << c.keys << " " << c.pasted;
        EXPECT_EQ(s.shown(), c.stored.toString("dd-MM-yyyy"));
        // The cursor stays after what was pasted: a digit typed next goes there.
        s.type("1");
        EXPECT_EQ(s.shown(), c.then) << c.keys << " " << c.pasted;
    }
}

// Dates as other programs and this program's own files write them, pasted
// over the day selected or a day half typed: year first, English month names,
// a time after the date. What is no date is refused by name, and a text of
// digits and separators is kept to be mended.
TEST(DateBox, DatesWrittenElsewhereArePastedAsMeant) {
    const struct {
        const char* pasted;
        QDate meant;       // none: refused
        const char* kept;  // the text left to mend; none: the box as it was
    } cases[] = {
        {"2027-01-31", {2027, 1, 31}, nullptr},        {"31 Jan 2027", {2027, 1, 31}, nullptr},
        {"31 January 2027", {2027, 1, 31}, nullptr},   {"31-01-2027 10:00", {2027, 1, 31}, nullptr},
        {"2027-01-31T10:00:00", {2027, 1, 31}, nullptr}, {"31-Mar-2028", {2028, 3, 31}, nullptr},
        {" 31 JAN 2027 ", {2027, 1, 31}, nullptr},     {"January 31, 2027", {2027, 1, 31}, nullptr},
        {"2027/1/31 9:05 PM", {2027, 1, 31}, nullptr}, {"31-01-2027 23:59:59", {2027, 1, 31}, nullptr},
        {"2027-02-30", {}, "2027-02-30"},              {"29 Feb 2027", {}, nullptr},
        {"31 Jam 2027", {}, nullptr},                  {"31-01-2027 25:00", {}, nullptr},
        {"31-01-2027 soon", {}, nullptr},              {"31 Jan", {}, nullptr},
    };
    const QDate start(2026, 3, 5);
    for (const auto& c : cases) {
        for (const char* before : {"", "2"}) {
            SCOPED_TRACE(std::string(c.pasted) + " after \"" + before + "\"");
            BoxResponder boxes;
            Screen s(start);
            s.type(before);
            s.paste(c.pasted);
            if (c.meant.isValid()) {
                EXPECT_EQ(s.date->date(), c.meant);
                EXPECT_TRUE(boxes.texts().isEmpty());
                EXPECT_EQ(s.shown(), c.meant.toString("dd-MM-yyyy"));
                EXPECT_TRUE(ui::typedDatesStand(&s.form));
                continue;
            }
            const QString named = c.kept ? QString(c.kept) : QString(c.pasted).trimmed();
            EXPECT_EQ(boxes.texts(), QStringList{named + " is not a valid date."});
            EXPECT_EQ(s.date->date(), start);
            EXPECT_EQ(s.shown(), c.kept ? QString(c.kept) : *before ? QString("2-03-2026") : QString("05-03-2026"));
        }
    }
}

// Dates typed key by key as other programs write them are read as a paste of
// the same text is: a year first, a month's name, a time after the date; what
// is no date is refused quoting the keys as typed, a paste as pasted, and an
// emptied box is asked for a date.
TEST(DateBox, TypedTextIsReadAsThePastedTextIs) {
    const struct {
        const char* keys;     // typed over the day selected, then Enter
        const char* pasted;   // or pasted over it
        QDate stored;         // none: refused
        const char* said;     // the refusal
    } cases[] = {
        {"2027-03-15", nullptr, {2027, 3, 15}, nullptr},
        {"2012-03-15", nullptr, {2012, 3, 15}, nullptr},
        {"2027/3/5", nullptr, {2027, 3, 5}, nullptr},
        {"11 Mar 2027", nullptr, {2027, 3, 11}, nullptr},
        {"11 Max\br 20277\b", nullptr, {2027, 3, 11}, nullptr},
        {"11 Mar 1752", nullptr, {}, "11 Mar 1752 is not a valid date."},
        {"March 15, 2027", nullptr, {2027, 3, 15}, nullptr},
        {"15-Mar-2027 10:30", nullptr, {2027, 3, 15}, nullptr},
        {"2027-02-30", nullptr, {}, "2027-02-30 is not a valid date."},
        {"15 Marc 2027", nullptr, {}, "15 Marc 2027 is not a valid date."},
        {"11 Mar", nullptr, {}, "11 Mar is not a valid date."},
        {"3/15/2027", nullptr, {}, "3/15/2027 is not a valid date."},
        {"31.04.2027", nullptr, {}, "31.04.2027 is not a valid date."},
        {"31-12-1899", nullptr, {}, "31-12-1899 is not a valid date."},
        {nullptr, "3/15/2027", {}, "3/15/2027 is not a valid date."},
        {nullptr, "15.03.2027.", {}, "15.03.2027. is not a valid date."},
        {nullptr, " 31 / 04 / 2027 ", {}, "31 / 04 / 2027 is not a valid date."},
        {"*\b", nullptr, {}, "Please type a date."},
    };
    const QDate start(2026, 3, 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys ? c.keys : c.pasted);
        BoxResponder boxes;
        Screen s(start, false);
        if (c.keys && QString(c.keys).contains(QRegularExpression("[A-Za-z,:]")))
            s.typeText(c.keys);
        else if (c.keys)
            s.type(c.keys);
        else
            s.paste(c.pasted);
        QTest::keyClick(s.date, Qt::Key_Return);
        QApplication::processEvents();
        if (c.stored.isValid()) {
            EXPECT_EQ(s.date->date(), c.stored);
            EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
            EXPECT_EQ(s.shown(), c.stored.toString("dd-MM-yyyy"));
            continue;
        }
        ASSERT_FALSE(boxes.texts().isEmpty());
        EXPECT_EQ(boxes.texts().last(), QString(c.said));
        EXPECT_EQ(s.date->date(), start);
        boxes.clear();
        EXPECT_FALSE(ui::typedDatesStand(&s.form));
        EXPECT_EQ(boxes.texts(), QStringList{QString(c.said)});
        if (QString(c.keys ? c.keys : "").contains("Marc"))
            savePicture(&s.form, "datebox-words-refused");
    }
}

// A date stored before the box had its range (a card's Valid Upto of 0028 or
// 1800 from an older import) shows as stored and stays the date to store,
// until the person types another.
TEST(DateBox, AStoredDateOutsideTheRangeShowsAsStoredAndStays) {
    for (const QDate stored : {QDate(28, 3, 31), QDate(1800, 3, 31)}) {
        SCOPED_TRACE(stored.toString(Qt::ISODate).toStdString());
        BoxResponder boxes;
        Screen s(QDate(2026, 3, 5));
        s.date->showStored(stored);
        EXPECT_EQ(s.shown(), stored.toString("dd-MM-yyyy"));
        EXPECT_EQ(s.date->storedDate(), stored);
        s.after->setFocus();
        s.date->setFocus();
        EXPECT_EQ(s.date->storedDate(), stored) << "the focus passing changes nothing";
        // Typed over and Esc: shown as stored again.
        s.date->setSelectedSection(QDateTimeEdit::DaySection);
        s.type("1");
        QTest::keyClick(s.date, Qt::Key_Escape);
        EXPECT_EQ(s.shown(), stored.toString("dd-MM-yyyy"));
        EXPECT_EQ(s.date->storedDate(), stored);
        // A date typed is the one to store.
        s.date->setSelectedSection(QDateTimeEdit::DaySection);
        s.type("31-03-2028");
        EXPECT_EQ(s.date->storedDate(), QDate(2028, 3, 31));
        // A date the screen sets, too.
        s.date->showStored(stored);
        s.date->setDate(QDate(2026, 1, 1));
        EXPECT_EQ(s.date->storedDate(), QDate(2026, 1, 1));
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    }
}

// A blank typed before a date or after it is none of it: the date typed next
// reads as meant, never into the parts of the date shown, and a refusal quotes
// only what was typed.
TEST(DateBox, BlanksAroundADateTypedAreNoneOfIt) {
    const struct {
        const char* keys;
        QDate stored;       // none: refused
        const char* named;  // the text refused
    } cases[] = {
        {" 31-01-2027", {2027, 1, 31}, nullptr},   {"31-01-2027 ", {2027, 1, 31}, nullptr},
        {"  31-01-2027  \n", {2027, 1, 31}, nullptr}, {" 5 1 27 \n", {2027, 1, 5}, nullptr},
        {" 31-04-2027", {}, "31-04-2027"},        {"31-04-2027 ", {}, "31-04-2027"},
        {" 31-01-20 \n", {2020, 1, 31}, nullptr}, {"31-1- 2027", {2027, 1, 31}, nullptr},
        {"*  31 01 2027", {2027, 1, 31}, nullptr},
        // A separator before a separator still steps over it.
        {"3-1-2027", {2027, 1, 3}, nullptr},
    };
    for (const QDate& start : startDays) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string("\"") + c.keys + "\" from " + start.toString("dd-MM-yyyy").toStdString());
            BoxResponder boxes;
            Screen s(start);
            s.type(c.keys);
            s.after->setFocus();  // left
            QApplication::processEvents();
            if (c.stored.isValid()) {
                EXPECT_EQ(s.date->date(), c.stored);
                EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
                continue;
            }
            EXPECT_EQ(boxes.texts(), QStringList{QString(c.named) + " is not a valid date."});
            EXPECT_EQ(s.date->date(), start);
        }
    }
}

namespace {
// A turn of the mouse wheel by `notches` (up is positive) over the box's text,
// where the pointer rests, delivered as the window system delivers one: the
// first widget under it that takes the focus by the wheel gets the keys, then
// the event goes from the widget under the pointer up to the first that takes it.
void turnWheel(QWidget* box, int notches) {
    QWidget* over = box->findChild<QLineEdit*>();
    const QPoint global = over->mapToGlobal(over->rect().center());
    for (QWidget* w = over; w && !w->isWindow(); w = w->parentWidget()) {
        if ((w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus && w->isEnabled()) {
            w->setFocus(Qt::MouseFocusReason);
            break;
        }
    }
    for (QWidget* w = over; w; w = w->parentWidget()) {
        QWheelEvent wheel(w->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
        if (wheel.isAccepted() || w->isWindow())
            break;
    }
    QApplication::processEvents();
}

// The calendar the box opened, if one is open.
QCalendarWidget* openCalendar() {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
        return nullptr;
    auto* calendar = qobject_cast<QCalendarWidget*>(popup);
    return calendar ? calendar : popup->findChild<QCalendarWidget*>();
}

// A key to the open calendar, where the person's keys go. Once it closes its
// box's window is active again, as a window manager makes it (offscreen none does).
void calendarKey(Qt::Key key) {
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    const QPointer<QWidget> box = popup->parentWidget();
    QWidget* to = popup->focusWidget() ? popup->focusWidget() : popup;
    QTest::keyClick(to, key);
    QApplication::processEvents();
    if (!QApplication::activePopupWidget() && box)
        QApplication::setActiveWindow(box->window());
}
}

// Alt+Down and F4 open the calendar on the date typed, once it stands; a
// date that does not exist is refused first and no calendar opens. Up and Down
// alone step the part selected.
TEST(DateBox, AltDownAndF4OpenTheCalendar) {
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Alt+Down", Qt::Key_Down, Qt::AltModifier}, {"F4", Qt::Key_F4, Qt::NoModifier}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        {
            // The librarian's way: a date typed, the calendar, a day on, Return.
            BoxResponder boxes;
            Screen s(QDate(2027, 2, 10));
            s.type("31-01");
            QTest::keyClick(s.date, k.key, k.modifiers);
            QCalendarWidget* calendar = openCalendar();
            ASSERT_TRUE(calendar);
            EXPECT_EQ(s.date->date(), QDate(2027, 1, 31)) << "the date typed stands before the calendar shows";
            EXPECT_EQ(calendar->selectedDate(), QDate(2027, 1, 31));
            if (k.key == Qt::Key_F4) {
                // The form with the calendar over it, where each stands on the screen.
                QWidget* popup = QApplication::activePopupWidget();
                const QRect formAt(s.form.mapToGlobal(QPoint()), s.form.size());
                const QRect popupAt(popup->mapToGlobal(QPoint()), popup->size());
                const QRect whole = formAt.united(popupAt);
                QImage picture(whole.size(), QImage::Format_RGB32);
                picture.fill(Qt::white);
                QPainter painter(&picture);
                painter.drawPixmap(formAt.topLeft() - whole.topLeft(), s.form.grab());
                painter.drawPixmap(popupAt.topLeft() - whole.topLeft(), popup->grab());
                painter.end();
                savePicture(picture, "datebox-calendar-open");
            }
            calendarKey(Qt::Key_Right);
            calendarKey(Qt::Key_Return);
            EXPECT_EQ(openCalendar(), nullptr);
            EXPECT_EQ(s.date->date(), QDate(2027, 2, 1));
            EXPECT_TRUE(boxes.texts().isEmpty());
            // Esc closes it and changes nothing.
            QTest::keyClick(s.date, k.key, k.modifiers);
            ASSERT_TRUE(openCalendar());
            calendarKey(Qt::Key_Escape);
            EXPECT_EQ(openCalendar(), nullptr);
            EXPECT_EQ(s.date->date(), QDate(2027, 2, 1));
        }
        {
            BoxResponder boxes;
            Screen s(QDate(2027, 2, 10));
            s.type("31-02");
            QTest::keyClick(s.date, k.key, k.modifiers);
            EXPECT_EQ(openCalendar(), nullptr);
            EXPECT_EQ(boxes.texts(), QStringList{"31-02-2027 is not a valid date."});
            EXPECT_EQ(s.date->date(), QDate(2027, 2, 10));
            EXPECT_EQ(s.shown(), "31-02-2027") << "kept to be mended";
        }
    }
    // Up and Down alone step the day selected; with nothing typed too.
    BoxResponder boxes;
    Screen s(QDate(2027, 2, 10));
    QTest::keyClick(s.date, Qt::Key_Down);
    QTest::keyClick(s.date, Qt::Key_Down);
    EXPECT_EQ(s.date->date(), QDate(2027, 2, 8));
    QTest::keyClick(s.date, Qt::Key_Up);
    EXPECT_EQ(s.date->date(), QDate(2027, 2, 9));
    EXPECT_EQ(openCalendar(), nullptr);
}

// The wheel turns the date only in the box the keys go to; over any other it
// scrolls the form, and the date stays as it was.
TEST(DateBox, TheWheelTurnsOnlyTheBoxTheKeysGoTo) {
    BoxResponder boxes;
    QScrollArea area;
    auto* form = new QWidget;
    auto* before = new QLineEdit(form);
    auto* date = new ui::DateBox(QDate(2027, 2, 10), form);
    date->setDisplayFormat("dd-MM-yyyy");
    date->setCalendarPopup(true);
    auto* layout = new QVBoxLayout(form);
    layout->addWidget(before);
    layout->addWidget(date);
    layout->addSpacing(2000);
    area.setWidget(form);
    area.resize(300, 200);
    area.show();
    QApplication::setActiveWindow(&area);
    before->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(before->hasFocus());

    turnWheel(date, -2);
    EXPECT_EQ(date->date(), QDate(2027, 2, 10));
    EXPECT_GT(area.verticalScrollBar()->value(), 0) << "the form scrolls";
    EXPECT_FALSE(date->isTyping());

    // With the keys in the box the wheel steps the part selected.
    area.verticalScrollBar()->setValue(0);
    date->setFocus();
    date->setSelectedSection(QDateTimeEdit::DaySection);
    turnWheel(date, -2);
    EXPECT_EQ(date->date(), QDate(2027, 2, 8));
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);

    // A date typed stands before it turns; one that does not exist is refused and stays.
    date->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(date, "31-01");
    turnWheel(date, 1);
    EXPECT_EQ(date->date(), QDate(2028, 1, 31)) << "31-01 stands, then the year it is in turns";
    EXPECT_TRUE(boxes.texts().isEmpty());
}
namespace {
// A plain reading of the keys, kept apart from the box: its text while typed
// (each separator as typed), the selection, what was refused and the date that stands.
struct Reading {
    enum Kind { Digit, Separator, Backspace, Delete, Left, Right, Home, End, SelectAll, Click, Paste, Enter, Calendar, Wheel };
    struct Step {
        Kind kind;
        char key = 0;    // the digit or separator; 'F' for F4, 'A' for Alt+Down; '+' or '-' for the wheel
        int part = 0;    // the part clicked; the part the picker steps
        QString pasted = {};
    };

    QDate date, lowest, highest;
    std::string text;
    int start = 0, end = 0; // the selection; the cursor at its end
    bool typing = false, movedOn = false, appended = false;
    bool calendar = false; // the calendar opened
    std::string refused;
    QStringList said;
    std::string keys;      // typed from the start of the box, while whole
    bool whole = false;
    std::string quoted;    // a text pasted whole, while it stands

    static std::string written(QDate d) { return d.toString("dd-MM-yyyy").toStdString(); }
    static bool separator(char c) { return c < '0' || c > '9'; }
    int partAt(int pos) const { return int(std::count_if(text.begin(), text.begin() + pos, separator)); }
    int parts() const { return int(std::count_if(text.begin(), text.end(), separator)) + 1; }
    static const char* marks() { return "-/. "; }
    std::pair<int, int> range(int part) const {
        int from = 0;
        for (int i = 0; i < part; ++i)
            from = int(text.find_first_of(marks(), size_t(from))) + 1;
        const size_t to = text.find_first_of(marks(), size_t(from));
        return {from, to == std::string::npos ? int(text.size()) : int(to)};
    }
    // The keys are read afresh from where typing is put, when that is the start.
    void restartKeys() {
        keys.clear();
        whole = start == 0;
    }
    void startTyping() {
        if (!typing)
            restartKeys();
        typing = true;
    }
    void select(int part) {
        std::tie(start, end) = range(std::clamp(part, 0, parts() - 1));
    }
    // Three numbers, day, month and year; or eight or six digits alone.
    std::optional<QDate> read() const {
        std::vector<std::string> numbers;
        std::string n;
        for (const char c : text + '-') {
            if (separator(c)) {
                numbers.push_back(n);
                n.clear();
            } else {
                n += c;
            }
        }
        if (numbers.size() == 1 && (numbers[0].size() == 8 || numbers[0].size() == 6)) {
            const std::string d = numbers[0];
            numbers = {d.substr(0, 2), d.substr(2, 2), d.substr(4)};
        }
        if (numbers.size() != 3)
            return {};
        // Year first, as "2026-03-05".
        if (numbers[0].size() == 4)
            std::swap(numbers[0], numbers[2]);
        for (size_t i = 0; i < 3; ++i) {
            if (numbers[i].empty() || numbers[i].size() > (i == 2 ? 4u : 2u) || (i == 2 && numbers[i].size() == 3))
                return {};
        }
        const int year = std::stoi(numbers[2]) + (numbers[2].size() <= 2 ? 2000 : 0);
        const QDate d(year, std::stoi(numbers[1]), std::stoi(numbers[0]));
        if (!d.isValid() || d < lowest || d > highest)
            return {};
        return d;
    }
    void refuse() {
        const QString t = QString::fromStdString(quoted.empty() ? text : quoted);
        if (quoted.empty() && std::all_of(text.begin(), text.end(), separator))
            said << "Please type a date.";
        else
            said << (t.size() > 30 ? t.left(30) + QChar(0x2026) : t) + " is not a valid date.";
        refused = text;
    }
    // Read whole: the date stands, or the text is refused and kept.
    bool check(int part, bool cursorAtEnd) {
        movedOn = appended = false;
        const auto d = read();
        if (!d) {
            refuse();
            if (parts() == 3)
                select(0);
            else
                std::tie(start, end) = std::pair{0, int(text.size())};
            restartKeys();
            return false;
        }
        date = *d;
        typing = false;
        refused.clear();
        quoted.clear();
        text = written(date);
        select(part);
        if (cursorAtEnd)
            start = end;
        return true;
    }
    void pick(int part) {
        movedOn = appended = false;
        select(typing ? part : std::clamp(part, 0, 2));
        if (typing)
            restartKeys();
    }
    void typed(char key) {
        if (whole)
            keys += key;
    }
    void put(const std::string& what) {
        text.replace(size_t(start), size_t(end - start), what);
        start = end = start + int(what.size());
    }
    void apply(const Step& step) {
        switch (step.kind) {
        case Digit: {
            startTyping();
            quoted.clear();
            typed(step.key);
            movedOn = appended = false;
            put(std::string(1, step.key));
            const int part = partAt(end);
            const auto [from, to] = range(part);
            if (end != to)
                return;
            const int size = to - from;
            const char first = text[size_t(from)];
            const bool full = size >= 2 || (part == 0 && first > '3') || (part == 1 && first > '1');
            if (part < 2 && full) {
                if (to == int(text.size())) {
                    text += '-';
                    start = end = int(text.size());
                    appended = true;
                } else {
                    select(part + 1);
                }
                movedOn = true;
            } else if (part == 2 && to == int(text.size()) && size == 4) {
                check(2, true);
            }
            return;
        }
        case Separator: {
            startTyping();
            quoted.clear();
            const bool year = whole && keys.size() == 4 && std::none_of(keys.begin(), keys.end(), separator);
            typed(step.key);
            if (year) {
                // Four digits from the start, then a separator: a year written first.
                text = keys;
                start = end = int(text.size());
                movedOn = appended = false;
            } else if (movedOn) {
                if (start > 0 && separator(text[size_t(start - 1)]))
                    text[size_t(start - 1)] = step.key;  // the move, as typed
                movedOn = appended = false;
            } else if (step.key == ' ' && (start == 0 || (parts() == 3 && end == int(text.size()) && partAt(start) == 2))) {
                return;  // a blank before the date or after it: none of it
            } else if (end < int(text.size()) && separator(text[size_t(end)])) {
                text[size_t(end)] = step.key;
                select(partAt(end) + 1);
            } else {
                put(std::string(1, step.key));
            }
            return;
        }
        case Backspace:
            startTyping();
            quoted.clear();
            whole = false;
            if (movedOn) {
                if (appended)
                    text.erase(size_t(start - 1), 1);
                text.erase(size_t(start - 2), 1);
                start = end = start - 2;
            } else if (start < end) {
                put("");
            } else if (start > 0) {
                text.erase(size_t(--start), 1);
                end = start;
            }
            movedOn = appended = false;
            return;
        case Delete:
            startTyping();
            quoted.clear();
            whole = false;
            if (start == end && end < int(text.size()))
                ++end;
            put("");
            movedOn = appended = false;
            return;
        case Left: return pick(partAt(start) - 1);
        case Right: return pick(partAt(end) + 1);
        case Home: return pick(0);
        case End: return pick(parts() - 1);
        case Click: return pick(step.part);
        case SelectAll:
            movedOn = appended = false;
            start = 0;
            end = int(text.size());
            if (typing)
                restartKeys();
            return;
        case Enter:
            if (typing)
                check(std::min(partAt(start), 2), false);
            else
                select(std::min(partAt(end), 2));  // the picker's own Enter selects the part of the cursor
            return;
        case Calendar:
            // The date typed stands first; refused, no calendar opens.
            calendar = false;
            if (typing && !check(std::min(partAt(start), 2), false))
                return;
            calendar = true;
            return;
        case Wheel: {
            int part = step.part;
            if (typing) {
                part = std::min(partAt(start), 2);
                if (!check(part, false))
                    return;
            }
            // The step is the picker's own.
            QDateEdit picker(date);
            picker.setDisplayFormat("dd-MM-yyyy");
            picker.setDateRange(lowest, highest);
            picker.setCurrentSectionIndex(part);
            picker.stepBy(step.key == '+' ? 1 : -1);
            date = picker.date();
            text = written(date);
            select(part);
            return;
        }
        case Paste: {
            const std::string t = step.pasted.trimmed().toStdString();
            std::string plain;
            for (const char c : t) {
                if (std::isdigit(static_cast<unsigned char>(c)))
                    plain += c;
                else if (c == '-' || c == '/' || c == '.')
                    plain += c;
                else if (c == ' ') {
                    if (plain.empty() || plain.back() != ' ')
                        plain += ' ';
                } else {
                    pasteWritten(t);
                    return;
                }
            }
            const auto mark = [](char c) { return c == '-' || c == '/' || c == '.'; };
            std::string joined;
            for (size_t i = 0; i < plain.size(); ++i) {
                if (plain[i] != ' ' || ((i == 0 || !mark(plain[i - 1])) && (i + 1 == plain.size() || !mark(plain[i + 1]))))
                    joined += plain[i];
            }
            startTyping();
            whole = false;
            movedOn = appended = false;
            const int part = partAt(start);
            const bool fits = std::none_of(joined.begin(), joined.end(), separator) && part < 3 && part == partAt(end) &&
                              int(joined.size()) <= (part == 2 ? 4 : 2);
            quoted = fits ? std::string() : t;
            if (fits) {
                select(part);
                put(joined);
            } else {
                text = joined;
                start = end = int(text.size());
            }
            check(fits ? part : 2, true);
            return;
        }
        }
    }
    // A date written with a month's name ("Jan", "January") or with a time of
    // hours and minutes after it: it stands whole, or is refused by name and
    // changes nothing.
    void pasteWritten(const std::string& t) {
        static const char* const months[] = {"january", "february", "march",     "april",   "may",      "june",
                                             "july",    "august",   "september", "october", "november", "december"};
        QString date = QString::fromStdString(t);
        const qsizetype colon = date.indexOf(':');
        if (colon >= 0) {
            const qsizetype blank = date.lastIndexOf(' ', colon);
            const QStringList clock = date.mid(blank + 1).split(':');
            if (blank < 0 || clock.size() != 2 || clock[0].toInt() > 23 || clock[1].size() != 2 || clock[1].toInt() > 59) {
                said << QString::fromStdString(t) + " is not a valid date.";
                return;
            }
            date = date.left(blank);
        }
        QStringList words = date.split(' ', Qt::SkipEmptyParts);
        for (QString& w : words)
            for (int m = 0; m < 12; ++m)
                if (w.toLower() == months[m] || w.toLower() == QString(months[m]).left(3))
                    w = QString::number(m + 1);
        const std::string kept = text;
        text = words.join('-').toStdString();
        const std::optional<QDate> d = text.find_first_not_of("0123456789-") == std::string::npos ? read() : std::nullopt;
        if (!d) {
            text = kept;
            said << QString::fromStdString(t) + " is not a valid date.";
            return;
        }
        typing = true;
        movedOn = appended = false;
        text = written(*d);
        start = end = int(text.size());
        check(2, true);
    }
    // The box left: a date stands, or the text, unless just refused, is refused.
    void leave() {
        if (!typing)
            return;
        if (const auto d = read()) {
            date = *d;
            typing = false;
            text = written(date);
        } else if (text != refused) {
            refuse();
        }
    }
};

QString describe(const std::vector<Reading::Step>& steps) {
    QStringList all;
    for (const auto& s : steps) {
        switch (s.kind) {
        case Reading::Digit: all << QString(QChar(s.key)); break;
        case Reading::Separator: all << (s.key == ' ' ? QString("Space") : QString(QChar(s.key))); break;
        case Reading::Backspace: all << "Backspace"; break;
        case Reading::Delete: all << "Delete"; break;
        case Reading::Left: all << "Left"; break;
        case Reading::Right: all << "Right"; break;
        case Reading::Home: all << "Home"; break;
        case Reading::End: all << "End"; break;
        case Reading::SelectAll: all << "Ctrl+A"; break;
        case Reading::Click: all << QString("click part %1").arg(s.part); break;
        case Reading::Paste: all << QString("paste \"%1\"").arg(s.pasted); break;
        case Reading::Enter: all << "Enter"; break;
        case Reading::Calendar: all << (s.key == 'F' ? "F4" : "Alt+Down"); break;
        case Reading::Wheel: all << QString("wheel %1 on part %2").arg(s.key == '+' ? "up" : "down").arg(s.part); break;
        }
    }
    return all.join(", ");
}
}

// Key sequences drawn at random (a fixed seed, so a failure comes back) are
// typed into the box and read plainly beside it: after each key the box shows
// the text and selection the reading holds, and a date stands or is refused
// by name as the reading says, also as the box is left.
TEST(DateBox, AnyKeysAreReadAsThePlainReadingOfTheTextTyped) {
    std::mt19937 random(20261216);
    const char* const pastes[] = {"2027", "12", "7", "1/3/26", "2026-03-05", "15012027", "31-04-2026", "hello",
                                  "30 01 2027", "2026", " 5.2.2026 ", "31 / 12 / 2026", "290228", "123",
                                  "2027-01-31", "2027-02-30", "31 Jan 2027", "31 January 2027", "31-01-2027 10:00",
                                  "29 Feb 2027", "31-01-2027 25:00"};
    const auto draw = [&](int n) { return int(random() % unsigned(n)); };
    int sequences = 0, stood = 0, refusedAtEnd = 0;
    for (; sequences < 3000; ++sequences) {
        const QDate first = startDays[draw(std::size(startDays))];
        BoxResponder boxes;
        Screen s(first, false);  // Enter stays in the box
        s.form.resize(600, s.form.height());
        Reading r;
        r.date = first;
        r.lowest = s.date->minimumDate();
        r.highest = s.date->maximumDate();
        r.text = Reading::written(first);
        r.select(0);
        std::vector<Reading::Step> steps;
        QStringList trace; // the box after each key
        const int length = 1 + draw(16);
        bool same = true;
        for (int k = 0; k < length && same; ++k) {
            Reading::Step step{Reading::Digit};
            bool opened = false;
            const int roll = draw(104);
            if (roll < 45) {
                step.key = char('0' + (draw(3) ? draw(10) : draw(4)));
            } else if (roll < 55) {
                step = {Reading::Separator, "--/ ."[draw(5)]};
            } else if (roll < 62) {
                step = {Reading::Backspace};
            } else if (roll < 64) {
                step = {Reading::Delete};
            } else if (roll < 75) {
                step = {Reading::Kind(Reading::Left + draw(4))};
            } else if (roll < 78) {
                step = {Reading::SelectAll};
            } else if (roll < 84) {
                step = {Reading::Click, 0, draw(r.parts())};
            } else if (roll < 91) {
                step = {Reading::Paste, 0, 0, pastes[draw(std::size(pastes))]};
            } else if (roll < 100) {
                step = {Reading::Enter};
            } else if (roll < 102) {
                step = {Reading::Calendar, draw(2) ? 'F' : 'A'};
            } else {
                step = {Reading::Wheel, draw(2) ? '+' : '-', s.date->currentSectionIndex()};
            }
            steps.push_back(step);
            switch (step.kind) {
            case Reading::Digit:
            case Reading::Separator: QTest::keyClick(s.date, step.key); break;
            case Reading::Backspace: QTest::keyClick(s.date, Qt::Key_Backspace); break;
            case Reading::Delete: QTest::keyClick(s.date, Qt::Key_Delete); break;
            case Reading::Left: QTest::keyClick(s.date, Qt::Key_Left); break;
            case Reading::Right: QTest::keyClick(s.date, Qt::Key_Right); break;
            case Reading::Home: QTest::keyClick(s.date, Qt::Key_Home); break;
            case Reading::End: QTest::keyClick(s.date, Qt::Key_End); break;
            case Reading::SelectAll: QTest::keyClick(s.date, Qt::Key_A, Qt::ControlModifier); break;
            case Reading::Enter: QTest::keyClick(s.date, Qt::Key_Return); break;
            case Reading::Paste: s.paste(step.pasted); break;
            case Reading::Calendar:
                if (step.key == 'F')
                    QTest::keyClick(s.date, Qt::Key_F4);
                else
                    QTest::keyClick(s.date, Qt::Key_Down, Qt::AltModifier);
                opened = openCalendar() != nullptr;
                if (opened)
                    calendarKey(Qt::Key_Escape);
                break;
            case Reading::Wheel: turnWheel(s.date, step.key == '+' ? 1 : -1); break;
            case Reading::Click:
                if (!s.clickPart(step.part)) {
                    steps.pop_back();  // out of sight: no click
                    continue;
                }
                break;
            }
            QApplication::processEvents();
            r.apply(step);
            const auto [start, end] = s.selection();
            trace << QString("%1 [%2,%3)").arg(s.shown()).arg(start).arg(end);
            same = s.shown() == QString::fromStdString(r.text) && start == r.start && end == r.end &&
                   s.date->date() == r.date && boxes.texts() == r.said && s.date->isTyping() == r.typing &&
                   (step.kind != Reading::Calendar || opened == r.calendar);
        }
        if (same) {
            // Left: the text shown is read whole once more.
            s.after->setFocus();
            QApplication::processEvents();
            r.leave();
            same = s.date->date() == r.date && boxes.texts() == r.said && s.date->isTyping() == r.typing;
            stood += !r.typing;
            refusedAtEnd += r.typing;
        }
        if (!same) {
            const auto [start, end] = s.selection();
            ADD_FAILURE() << "keys: " << describe(steps).toStdString() << "\nshown: " << trace.join(", ").toStdString() << "\nfrom "
                          << Reading::written(first) << "\nbox:     \"" << s.shown().toStdString() << "\" ["
                          << start << "," << end << ") " << s.date->date().toString("dd-MM-yyyy").toStdString()
                          << (s.date->isTyping() ? " typing" : "") << " said: "
                          << boxes.texts().join(" | ").toStdString() << "\nreading: \"" << r.text << "\" ["
                          << r.start << "," << r.end << ") " << Reading::written(r.date)
                          << (r.typing ? " typing" : "") << " said: " << r.said.join(" | ").toStdString();
            break;
        }
    }
    // The sequences reach both ends of the rule.
    EXPECT_GT(stood, 300);
    EXPECT_GT(refusedAtEnd, 300);
}
