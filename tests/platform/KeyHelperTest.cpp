/*
 * Tests ui::KeyHelper on a small form of two line edits and a Close button: character filters,
 * Enter as Tab, a typing limit, Esc and the cancel button, date pickers, popups, the
 * SuggestionList type-ahead list and Alt chords. KeyScreen builds the form, makes it active and
 * puts the keyboard in the first box. Each test attaches handlers or settings to the shared
 * KeyHelper, then drives it with Qt test events. Many tests call processEvents after Enter before
 * checking focus, because the Tab that Enter stands for lands only on a later turn of the event
 * loop.
 */
#include "platform/ui/DateBox.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenFocus.h"
#include "platform/ui/SuggestionList.h"
#include "support/BoxResponder.h"
#include "support/Find.h"
#include "support/InputBurst.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

namespace {
// Members are built in declaration order, so form exists before the boxes, the button and the
// helper that take it as parent. The form owns them all and deletes them when the struct goes.
struct KeyScreen {
    QWidget form;
    QLineEdit* a = new QLineEdit(&form);
    QLineEdit* b = new QLineEdit(&form);
    QPushButton* cancel = new QPushButton("&Close", &form);
    ui::KeyHelper* keys = new ui::KeyHelper(&form);
    KeyScreen() {
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(a);
        layout->addWidget(b);
        layout->addWidget(cancel);
        // The form is shown and made the active window before setFocus, so the hasFocus checks in
        // the tests can hold.
        form.show();
        QApplication::setActiveWindow(&form);
        a->setFocus();
    }
    // A date picker shown under the buttons, between the two boxes in the tab order.
    QDateEdit* addDatePicker(QDate value) {
        auto* date = new ui::DateBox(value, &form);
        date->setDisplayFormat("dd-MM-yyyy");
        form.layout()->addWidget(date);
        date->show();
        // The two setTabOrder calls put the picker between a and b, so a forward move from the
        // picker reaches b and a backward one reaches a.
        QWidget::setTabOrder(a, date);
        QWidget::setTabOrder(date, b);
        return date;
    }
};
}

TEST(KeyHelper, KeyPressCanDropOrChangeCharacters) {
    KeyScreen s;
    // The handler gets the key as an int reference: setting it to 0 drops the key, and subtracting
    // 32 turns a lower-case letter into its capital ('o' 111 becomes 'O' 79). So "o'brien" ends as
    // "OBRIEN".
    s.keys->onKeyPress(s.a, [](int& k) {
        if (k == '\'') k = 0;
        else if (k >= 'a' && k <= 'z') k -= 32;
    });
    QTest::keyClicks(s.a, "o'brien");
    EXPECT_EQ(s.a->text(), "OBRIEN");
}

TEST(KeyHelper, EnterMovesOnAfterItsHandlersUnlessTheyShowedABox) {
    BoxResponder boxes;
    KeyScreen s;
    s.keys->setEnterAsTab(true);
    int downs = 0;
    // The handler only counts Enter. One count with b focused after processEvents shows that the
    // handlers run first and the Tab follows.
    s.keys->onKeyDown(s.a, [&](int& code, int) { if (code == ui::vbKeyReturn) ++downs; });
    QTest::keyClick(s.a, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(downs, 1);
    EXPECT_TRUE(s.b->hasFocus());

    s.a->setFocus();
    // A second KeyDown handler on the same box shows a message box on Enter. The focus staying in
    // a shows that a box shown during the handlers cancels the pending Tab.
    s.keys->onKeyDown(s.a, [](int& code, int) { if (code == ui::vbKeyReturn) ui::msgBox("Fill up"); });
    QTest::keyClick(s.a, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(s.a->hasFocus()) << "a box shown by the handler cancels the Tab";
}

TEST(KeyHelper, TypingLimitLeavesTextFromCodeWhole) {
    KeyScreen s;
    // The limit applies to typing only: six keys leave "abc", while setText from code keeps all 27
    // characters.
    s.keys->setMaxLength(s.a, 3);
    QTest::keyClicks(s.a, "abcdef");
    EXPECT_EQ(s.a->text(), "abc");
    s.a->setText("a longer text from a record");
    EXPECT_EQ(s.a->text(), "a longer text from a record");
}

TEST(KeyHelper, EscPressesTheCancelButtonAndEnterPressesAFocusedButton) {
    KeyScreen s;
    int clicks = 0;
    QObject::connect(s.cancel, &QPushButton::clicked, [&] { ++clicks; });
    // clicks counts presses of the cancel button: Esc in a gives 1, Esc in a date picker gives 2,
    // and Enter on the focused button itself gives 3.
    s.keys->setCancelButton(s.cancel);
    QTest::keyClick(s.a, Qt::Key_Escape);
    EXPECT_EQ(clicks, 1);
    QDateEdit* date = s.addDatePicker(QDate(2026, 3, 5));
    date->setFocus();
    QTest::keyClick(date, Qt::Key_Escape);
    EXPECT_EQ(clicks, 2) << "from a date picker too";
    s.cancel->setFocus();
    QTest::keyClick(s.cancel, Qt::Key_Return);
    EXPECT_EQ(clicks, 3);
}

TEST(KeyHelper, EnterLeavesADatePickerFromAnyOfItsParts) {
    KeyScreen s;
    QDateEdit* date = s.addDatePicker(QDate(2026, 3, 5));
    s.keys->setEnterAsTab(true);
    // Enter from the day part and from the month part both reach b. The unchanged 05-03-2026
    // afterwards shows that Enter altered no part on the way out.
    for (auto section : {QDateTimeEdit::DaySection, QDateTimeEdit::MonthSection}) {
        date->setFocus();
        date->setCurrentSection(section);
        QTest::keyClick(date, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(s.b->hasFocus()) << "section " << section;
    }
    EXPECT_EQ(date->date(), QDate(2026, 3, 5));
}

TEST(KeyHelper, AClickIntoADatePickerSelectsThePartSoTypedDigitsReplaceIt) {
    KeyScreen s;
    QDateEdit* date = s.addDatePicker(QDate(2027, 12, 13));
    QApplication::processEvents();
    QLineEdit* text = date->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    const int yearStart = text->fontMetrics().horizontalAdvance("13-12-2") + 2;   // between 2 and 027
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(yearStart + text->contentsRect().left(), text->height() / 2));
    QApplication::processEvents();
    // Only if the click selected the whole year part do the four digits replace 2027, giving
    // 13-12-2028 rather than digits inserted into it.
    QTest::keyClicks(date, "2028");
    EXPECT_EQ(date->date(), QDate(2028, 12, 13));
}

TEST(KeyHelper, ASeparatorTypedAfterAPartMovedOnByItselfIsThatMove) {
    const struct {
        const char* keys;
        QDate date;
    } cases[] = {
        {"20-11-2026", {2026, 11, 20}}, {"05-11-2026", {2026, 11, 5}}, {"20112026", {2026, 11, 20}},
        {"5-11-2026", {2026, 11, 5}},   {"5112026", {2026, 11, 5}},    {"1-1-2026", {2026, 1, 1}},
        {"30-06-2027", {2027, 6, 30}},  {"3-6-2027", {2027, 6, 3}},    {"12-7-2027", {2027, 7, 12}},
    };
    // Each case starts from 15-12-2026 with the day part selected, so the first digits replace 15.
    // In "20-11-2026" the picker moves to the month by itself after 20, and the '-' must count as
    // that same move; otherwise 11 would skip the month and land in the year.
    for (const auto& c : cases) {
        KeyScreen s;
        QDateEdit* date = s.addDatePicker(QDate(2026, 12, 15));
        date->setFocus();
        date->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(date, c.keys);
        EXPECT_EQ(date->date(), c.date) << c.keys;
    }
}

TEST(KeyHelper, TabLeavesADatePickerBothWaysAndArrowsStayInIt) {
    ui::keepFocusInScreens();
    KeyScreen s;
    QDateEdit* date = s.addDatePicker(QDate(2026, 12, 13));

    date->setFocus();
    QTest::keyClick(date, Qt::Key_Tab);
    EXPECT_TRUE(s.b->hasFocus());
    date->setFocus();
    QTest::keyClick(date, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(s.a->hasFocus());

    date->setFocus();
    date->setCurrentSection(QDateTimeEdit::DaySection);
    // Right moves between the picker's parts; the focus must stay in the picker instead of leaving
    // it the way Tab does.
    QTest::keyClick(date, Qt::Key_Right);
    EXPECT_TRUE(date->hasFocus());
}

namespace {
// Esc to whatever has the keyboard in the popup that is open.
void escInPopup() {
    // An ASSERT failing here returns from this helper only, not from the calling test, which then
    // makes its own checks.
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "a popup is open";
    // The key goes to the popup's focus widget where it has one (as a completer's list or a
    // calendar may), else to the popup itself.
    QWidget* target = popup->focusWidget() ? popup->focusWidget() : popup;
    QTest::keyClick(target, Qt::Key_Escape);
    // Lets the popup finish closing before the caller checks activePopupWidget.
    QApplication::processEvents();
}
}

// Esc in a popup of the screen closes the popup alone: the screen's cancel
// button is not pressed (it used to throw away the record being typed).
TEST(KeyHelper, EscInAPopupClosesOnlyThePopup) {
    KeyScreen s;
    int cancels = 0;
    s.keys->setCancelButton(s.cancel);
    QObject::connect(s.cancel, &QPushButton::clicked, [&] { ++cancels; });

    // Three different popups on the one screen: the combo's drop-down, the date picker's calendar
    // and a completer on box a.
    auto* combo = new QComboBox(&s.form);
    combo->addItems({"None", "Hindi", "Punjabi"});
    s.form.layout()->addWidget(combo);
    auto* date = s.addDatePicker(QDate(2024, 3, 5));
    date->setCalendarPopup(true);
    auto* words = new QCompleter(QStringList{"Asha", "Asif", "Anand"}, s.a);
    s.a->setCompleter(words);

    const struct {
        const char* popup;
        std::function<void()> open;
    } cases[] = {
        {"drop-down list", [&] { combo->setFocus(); combo->showPopup(); }},
        {"date picker's calendar", [&] {
             date->setFocus();
             // The click lands 6 pixels in from the picker's right edge, where the calendar's
             // drop-down button sits, so the calendar opens.
             QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));
         }},
        {"completer's list", [&] { s.a->setFocus(); QTest::keyClicks(s.a, "As"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.popup);
        c.open();
        QApplication::processEvents();
        // For every popup: it was open, Esc closes it, the cancel count stays 0 and the form stays
        // on screen.
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        escInPopup();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(cancels, 0);
        EXPECT_TRUE(s.form.isVisible());
    }
    // Esc on the screen itself still presses the cancel button.
    s.b->setFocus();
    QTest::keyClick(s.b, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
}

// The type-ahead list beside the boxes is no window of its own, but Esc in it
// likewise closes the list alone and hands the keyboard back to its box.
TEST(KeyHelper, EscInTheTypeAheadListClosesOnlyTheList) {
    KeyScreen s;
    int cancels = 0;
    s.keys->setCancelButton(s.cancel);
    QObject::connect(s.cancel, &QPushButton::clicked, [&] { ++cancels; });
    auto* list = new QTreeView(&s.form);
    s.form.layout()->addWidget(list);
    // The list is an ordinary child view of the form, not a popup, so Esc in it has to be handled
    // by the list itself.
    ui::SuggestionList suggest(list, s.keys, nullptr);
    s.a->setFocus();
    suggest.show(s.a, QStringList{"Kim", "Kidnapped"});
    // enter() hands the keyboard to the list; the ASSERT checks that before Esc is sent there.
    suggest.enter();
    ASSERT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(s.a->hasFocus());
    EXPECT_EQ(cancels, 0);
    // With the list gone, Esc in the box reaches the cancel button, so the count becomes 1.
    QTest::keyClick(s.a, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
}

// The rows a screen hands the type-ahead list are the rows shown, column by
// column, and a pick by key or by mouse takes the texts of the row it lands on.
TEST(KeyHelper, TheTypeAheadListShowsItsRowsAndAPickTakesTheRowItLandsOn) {
    KeyScreen s;
    auto* list = new QTreeView(&s.form);
    s.form.layout()->addWidget(list);
    // The height and activate() give the three rows room in the viewport; the check before the
    // mouse click confirms the third row can be reached.
    list->setMinimumHeight(200);
    s.form.layout()->activate();
    ui::SuggestionList suggest(list, s.keys, nullptr);
    suggest.setHeaders({"Name", "ID"});
    // Column 1 is hidden before any rows arrive, and the later check shows that show() keeps the
    // column as set.
    list->setColumnHidden(1, true);
    QList<QStringList> picks;
    suggest.setPickHandler([&] { picks << suggest.pickedRow().value_or(QStringList{"none"}); });
    EXPECT_FALSE(suggest.pickedRow().has_value()) << "an empty list offers no row";

    suggest.show(s.a, QList<QStringList>{{"Class I", "1"}, {"Class II", "2"}, {"Nursery", "3"}});
    EXPECT_EQ(shownTexts(list), (QStringList{"Class I", "Class II", "Nursery"}));
    EXPECT_EQ(shownTexts(list, 1), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(list->isColumnHidden(1)) << "new rows keep the columns as the screen set them";
    EXPECT_EQ(list->currentIndex().row(), 0);
    // The picks recorded: Down then Return takes row 1 (Class II, 2); the click and double click
    // on row 2 add one pick (Nursery, 3); Backspace picks nothing and returns the keyboard to a.
    suggest.enter();
    ASSERT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();   // the rows laid out where a mouse finds them
    const QRect third = list->visualRect(list->model()->index(2, 0));
    ASSERT_TRUE(list->viewport()->rect().contains(third.center()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, third.center());
    QTest::keyClick(list, Qt::Key_Backspace);
    EXPECT_TRUE(s.a->hasFocus());

    // A list of values fills the first column; the first row is current again.
    suggest.show(s.a, QStringList{"Kim", "Kidnapped"});
    EXPECT_EQ(shownTexts(list), (QStringList{"Kim", "Kidnapped"}));
    suggest.enter();
    // Space picks the current first row of the one-column list, so the pick is {"Kim", ""} with an
    // empty second text. After clear(), Right still calls the handler but pickedRow() has no
    // value, so "none" is recorded.
    QTest::keyClick(list, Qt::Key_Space);
    suggest.clear();
    EXPECT_TRUE(shownTexts(list).isEmpty());
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_EQ(picks, (QList<QStringList>{{"Class II", "2"}, {"Nursery", "3"}, {"Kim", ""}, {"none"}}));
}

// The list draws its rows as the standard item delegate would: the same
// pixels for short, empty, elided and Devanagari texts and the current row's
// highlight, in a list of one column and of two.
TEST(KeyHelper, TheTypeAheadListLooksAsTheStandardListDoes) {
    KeyScreen s;
    auto* list = new QTreeView(&s.form);
    auto* standard = new QTreeView(&s.form);
    for (QTreeView* view : {list, standard}) {
        view->setRootIsDecorated(false);
        view->setHeaderHidden(true);
        view->setUniformRowHeights(true);
        view->setFont(QFont("Trebuchet MS", 12, QFont::Bold));
        view->setFixedSize(180, 160);
        s.form.layout()->addWidget(view);
    }
    ui::SuggestionList suggest(list, s.keys, nullptr);
    // Two empty headers give the list two columns. The one-value rows later get width 0 for the
    // second column, so only the first shows.
    suggest.setHeaders({QString(), QString()});
    const QStringList values{"R. K. Narayan", "Bankim Chandra Chattopadhyay and Friends", "", "Zoya Khan",
                             QString::fromUtf8("प्रेमचंद")};
    // The standard view is given the same model, column widths, hidden columns and current row, so
    // any pixel that differs comes from how the rows are drawn. An ASSERT here only leaves the
    // lambda.
    const auto compare = [&](const char* state) {
        standard->setModel(list->model());
        for (int c = 0; c < 2; ++c) {
            standard->setColumnWidth(c, list->columnWidth(c));
            standard->setColumnHidden(c, list->isColumnHidden(c));
        }
        standard->setCurrentIndex(list->currentIndex());
        QCoreApplication::processEvents();
        const QImage ours = list->viewport()->grab().toImage(), theirs = standard->viewport()->grab().toImage();
        ASSERT_EQ(ours.size(), theirs.size()) << state;
        int differ = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x)
                differ += ours.pixel(x, y) != theirs.pixel(x, y);
        EXPECT_EQ(differ, 0) << state;
    };
    s.a->setFocus();
    suggest.show(s.a, values);
    list->setColumnWidth(0, 150);
    list->setColumnWidth(1, 0);
    compare("the keyboard in the box");
    suggest.show(s.a, QList<QStringList>{{"Class I", "1"}, {"Class II with a long name", "2"}});
    list->setColumnWidth(0, 100);
    list->setColumnWidth(1, 60);
    compare("two columns");
}

// An Alt chord no access key takes types nothing; the screen's KeyDown still sees it.
TEST(KeyHelper, AnAltChordTypesNothing) {
    KeyScreen s;
    QList<int> downs;
    // Codes pressed with Alt are collected, except 18. The letter comes through as its capital
    // code, 'Q', even though lower-case q is not typed.
    s.keys->onKeyDown(s.a, [&](int& code, int shift) { if ((shift & ui::AltMask) && code != 18) downs << code; });
    s.a->setFocus();
    QTest::keyClick(s.a, Qt::Key_Q, Qt::AltModifier);
    QTest::keyClick(s.a, Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(s.a->text(), QString());
    EXPECT_EQ(downs, (QList<int>{'Q', '1'}));
    // Plain typing after the chords still lands as typed, so the chords left no Alt state behind.
    QTest::keyClicks(s.a, "q1");
    EXPECT_EQ(s.a->text(), "q1");
}

// What Enter and a click leave for later (the Tab, selecting a box's text, a
// date picker's part) comes before the keys typed behind them: every key lands
// where it lands at an unhurried pace, and nothing typed is selected and typed
// over afterwards.
TEST(KeyHelper, KeysTypedWithNoPauseLandWhereTheyWouldSlowly) {
    struct Case {
        const char* input;
        std::function<void(KeyScreen&)> drive;
        QString a, b;
        QDate date;
    };
    // The select-on-focus cases show that the selection happens before the keys that follow, never
    // after. "old" is replaced by "new", and in the click case a turn of the loop after "ne" does
    // not select "ne" again, so "wer" adds to it rather than typing over it, giving "newer".
    const Case cases[] = {
        {"Enter, then the next box's keys", [](KeyScreen& s) { keysAhead(&s.form, "12\r34"); }, "12", "34", {}},
        {"Enter into a box that selects what it holds",
         [](KeyScreen& s) {
             s.b->setText("old");
             s.keys->setSelectOnFocus(s.b);
             keysAhead(&s.form, "12\rnew");
         },
         "12", "new", {}},
        {"a click into a box that selects what it holds, a turn of the loop mid-word",
         [](KeyScreen& s) {
             s.b->setText("old");
             s.keys->setSelectOnFocus(s.b);
             clickAhead(s.b);
             keysAhead(&s.form, "ne");
             takeTurn();
             keysAhead(&s.form, "wer");
         },
         "", "newer", {}},
        {"a click into a date picker's year",
         [](KeyScreen& s) {
             QDateEdit* date = s.addDatePicker(QDate(2027, 12, 13));
             takeTurn();
             QLineEdit* text = date->findChild<QLineEdit*>();
             const int yearStart = text->fontMetrics().horizontalAdvance("13-12-2") + 2;
             clickAhead(text, QPoint(yearStart + text->contentsRect().left(), text->height() / 2));
             keysAhead(&s.form, "2028");
         },
         "", "", QDate(2028, 12, 13)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        KeyScreen s;
        s.keys->setEnterAsTab(true);
        // A turn before driving lets the new screen settle. The turn after lets deferred work such
        // as the Tab from Enter finish before the texts are read.
        takeTurn();
        c.drive(s);
        takeTurn();
        EXPECT_EQ(s.a->text(), c.a);
        EXPECT_EQ(s.b->text(), c.b);
        // Only the date picker case gives a valid date; the others leave it default-built and
        // invalid, so there is no picker to check.
        if (c.date.isValid()) {
            EXPECT_EQ(s.form.findChild<QDateEdit*>()->date(), c.date);
        }
    }
}
