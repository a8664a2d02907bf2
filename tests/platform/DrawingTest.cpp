/*
 * Checks the drawing helpers against fixed numbers: twips turn into pixels at fifteen per pixel
 * with ties rounded to the even neighbour, colour numbers are read as blue-green-red, and each
 * Indian script title draws without empty boxes in the fonts the boxes use, even when the named
 * language font is missing.
 */
#include "platform/ui/Drawing.h"
#include "platform/ui/Fonts.h"
#include "support/IndianScripts.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

TEST(Drawing, TwipsRoundHalfToEven) {
    struct Case { double twips; int pixels; };
    // Ties land on even pixels: 22.5 twips is 1.5 pixels and gives 2, 37.5 is 2.5 and gives 2, 7.5
    // is 0.5 and gives 0.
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

TEST(Drawing, EveryIndianScriptDrawsItsGlyphsInTheBoxesFonts) {
    for (const char* family : {"Tahoma", "MS Sans Serif", "Shivaji01", "LMP_Amrik"})
        for (const ScriptTitle& t : indianScriptTitles()) {
            SCOPED_TRACE(std::string(family) + " " + t.script);
            const QFont font(QString::fromLatin1(family), 10);
            EXPECT_EQ(emptyBoxGlyphs(font, t.title), 0);
            // U+0378 is unassigned in Unicode, so no font draws it; this proves the count is not
            // always zero.
            EXPECT_GT(emptyBoxGlyphs(font, QString(4, QChar(0x0378))), 0) << "the check sees an empty box";
        }
}

TEST(Drawing, AMissingLanguageFontKeepsTheBoxSizeAndDrawsItsScript) {
    const QFont box(QStringLiteral("Tahoma"), 8);
    // Asked for 15 points, the missing font still comes back at the box's 8 points.
    const QFont hindi = ui::localTextFont(QStringLiteral("Shivaji01"), 15, box);
    EXPECT_EQ(hindi.pointSize(), 8);
    EXPECT_EQ(emptyBoxGlyphs(hindi, indianScriptTitles()[0].title), 0);
    EXPECT_EQ(emptyBoxGlyphs(ui::localTextFont(QStringLiteral("LMP_Amrik"), 15, box), indianScriptTitles()[1].title), 0);
    // A font the machine has is used as named, at the named size.
    const QFont named = ui::localTextFont(QStringLiteral("Liberation Serif"), 15, box);
    EXPECT_EQ(named.family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(named.pointSize(), 15);
}
