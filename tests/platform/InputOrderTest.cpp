#include "platform/ui/KeyHelper.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// A key that reaches a box straight, not through its window, while the Tab
// of an Enter waits: the Tab goes first and the key follows the focus.
TEST(InputOrder, AKeySentStraightToABoxFollowsTheWaitingTab) {
    QWidget form;
    auto* first = new QLineEdit(&form);
    auto* second = new QLineEdit(&form);
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(first);
    layout->addWidget(second);
    auto* keys = new ui::KeyHelper(&form);
    keys->setEnterAsTab(true);
    form.show();
    QApplication::setActiveWindow(&form);
    first->setFocus();
    QTest::keyClicks(first, "12");
    QTest::keyClick(first, Qt::Key_Return);
    QTest::keyClick(first, Qt::Key_3);
    QApplication::processEvents();
    EXPECT_EQ(first->text(), "12");
    EXPECT_EQ(second->text(), "3");
    EXPECT_TRUE(second->hasFocus());
}
