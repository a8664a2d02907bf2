#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A box with a short message is still wide enough for its whole title (drawn
// bold beside the window's icon and its close button), and its frame has only
// a close button.
TEST(MessageBoxFrame, FitsItsTitleAndHasOnlyACloseButton) {
    const char* const titles[] = {"Library Information", "Tomevale", "Please install Kestrin Support to continue"};
    for (const char* title : titles) {
        SCOPED_TRACE(title);
        QMessageBox box;
        ui::buildMessageBox(box, {ui::BoxKind::Message, QStringLiteral("Done"), QString::fromLatin1(title),
                                  ui::OKOnly | ui::Information, {}, {}, {}});
        box.show();
        QApplication::processEvents();
        QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
        titleFont.setBold(true);
        const int buttons = 2 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
        EXPECT_GE(box.width(), QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + buttons);
        EXPECT_EQ(box.windowFlags(),
                  Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    }
}

// Each button answers as the old boxes did, the default one included.
TEST(MessageBoxFrame, ButtonsCarryTheirAnswers) {
    QMessageBox box;
    ui::buildMessageBox(box, {ui::BoxKind::Message, QStringLiteral("Delete?"), QStringLiteral("Books"),
                              ui::YesNoCancel | ui::Question | ui::DefaultButton2, {}, {}, {}});
    QStringList answers;
    for (QAbstractButton* b : box.buttons())
        answers << b->text() + QLatin1Char('=') + b->property("answer").toString();
    answers.sort();
    EXPECT_EQ(answers, (QStringList{"&No=7", "&Yes=6", "Cancel=2"}));
    ASSERT_NE(box.defaultButton(), nullptr);
    EXPECT_EQ(box.defaultButton()->property("answer").toInt(), ui::No);
}

}
