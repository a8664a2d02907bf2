#include "platform/ui/Drawing.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

TEST(Drawing, TwipsRoundHalfToEven) {
    struct Case { double twips; int pixels; };
    for (const Case& c : {Case{15, 1}, Case{12, 1}, Case{7.5, 0}, Case{22.5, 2}, Case{37.5, 2}, Case{9225, 615}, Case{-22.5, -2}}) {
        SCOPED_TRACE(c.twips);
        EXPECT_EQ(ui::twipsToPixels(c.twips), c.pixels);
    }
    EXPECT_EQ(ui::roundHalfEven(2.5), 2);
    EXPECT_EQ(ui::roundHalfEven(3.5), 4);
}

TEST(Drawing, OldColourNumbers) {
    EXPECT_EQ(ui::oleColor(16777215), QColor(255, 255, 255));
    EXPECT_EQ(ui::oleColor(0x0000FF), QColor(255, 0, 0)) << "stored blue-green-red";
    EXPECT_EQ(ui::oleColor(-2147483624), QApplication::palette().color(QPalette::ToolTipBase)) << "info background";
}
