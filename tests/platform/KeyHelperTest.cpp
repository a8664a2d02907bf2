#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenFocus.h"
#include "support/BoxResponder.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
struct Screen {
    QWidget form;
    QLineEdit* a = new QLineEdit(&form);
    QLineEdit* b = new QLineEdit(&form);
    QPushButton* cancel = new QPushButton("&Close", &form);
    ui::KeyHelper* keys = new ui::KeyHelper(&form);
    Screen() {
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(a);
        layout->addWidget(b);
        layout->addWidget(cancel);
        form.show();
        QApplication::setActiveWindow(&form);
        a->setFocus();
    }
    // A date picker shown under the buttons, between the two boxes in the tab order.
    QDateEdit* addDatePicker(QDate value) {
        auto* date = new QDateEdit(value, &form);
        date->setDisplayFormat("dd-MM-yyyy");
        form.layout()->addWidget(date);
        date->show();
        QWidget::setTabOrder(a, date);
        QWidget::setTabOrder(date, b);
        return date;
    }
};
}

TEST(KeyHelper, KeyPressCanDropOrChangeCharacters) {
    Screen s;
    s.keys->onKeyPress(s.a, [](int& k) {
        if (k == '\'') k = 0;
        else if (k >= 'a' && k <= 'z') k -= 32;
    });
    QTest::keyClicks(s.a, "o'brien");
    EXPECT_EQ(s.a->text(), "OBRIEN");
}

TEST(KeyHelper, EnterMovesOnAfterItsHandlersUnlessTheyShowedABox) {
    BoxResponder boxes;
    Screen s;
    s.keys->setEnterAsTab(true);
    int downs = 0;
    s.keys->onKeyDown(s.a, [&](int& code, int) { if (code == ui::vbKeyReturn) ++downs; });
    QTest::keyClick(s.a, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(downs, 1);
    EXPECT_TRUE(s.b->hasFocus());

    s.a->setFocus();
    s.keys->onKeyDown(s.a, [](int& code, int) { if (code == ui::vbKeyReturn) ui::msgBox("Fill up"); });
    QTest::keyClick(s.a, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(s.a->hasFocus()) << "a box shown by the handler cancels the Tab";
}

TEST(KeyHelper, TypingLimitLeavesTextFromCodeWhole) {
    Screen s;
    s.keys->setMaxLength(s.a, 3);
    QTest::keyClicks(s.a, "abcdef");
    EXPECT_EQ(s.a->text(), "abc");
    s.a->setText("a longer text from a record");
    EXPECT_EQ(s.a->text(), "a longer text from a record");
}

TEST(KeyHelper, EscPressesTheCancelButtonAndEnterPressesAFocusedButton) {
    Screen s;
    int clicks = 0;
    QObject::connect(s.cancel, &QPushButton::clicked, [&] { ++clicks; });
    s.keys->setCancelButton(s.cancel);
    QTest::keyClick(s.a, Qt::Key_Escape);
    EXPECT_EQ(clicks, 1);
    s.cancel->setFocus();
    QTest::keyClick(s.cancel, Qt::Key_Return);
    EXPECT_EQ(clicks, 2);
}

TEST(KeyHelper, EnterLeavesADatePickerFromAnyOfItsParts) {
    Screen s;
    QDateEdit* date = s.addDatePicker(QDate(2026, 3, 5));
    s.keys->setEnterAsTab(true);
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
    Screen s;
    QDateEdit* date = s.addDatePicker(QDate(2027, 12, 13));
    QApplication::processEvents();
    QLineEdit* text = date->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    const int yearStart = text->fontMetrics().horizontalAdvance("13-12-2") + 2;   // between 2 and 027
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(yearStart + text->contentsRect().left(), text->height() / 2));
    QApplication::processEvents();
    QTest::keyClicks(date, "2028");
    EXPECT_EQ(date->date(), QDate(2028, 12, 13));
}

TEST(KeyHelper, TabLeavesADatePickerBothWaysAndArrowsStayInIt) {
    ui::keepFocusInScreens();
    Screen s;
    QDateEdit* date = s.addDatePicker(QDate(2026, 12, 13));

    date->setFocus();
    QTest::keyClick(date, Qt::Key_Tab);
    EXPECT_TRUE(s.b->hasFocus());
    date->setFocus();
    QTest::keyClick(date, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(s.a->hasFocus());

    date->setFocus();
    date->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(date, Qt::Key_Right);
    EXPECT_TRUE(date->hasFocus());
}
