/*
 * Table-driven checks of the caption parser and the markup predicates. Each case gives a raw item
 * text and the caption, shortcut, icon number and icon mode it should split into.
 */
#include "shell/MenuMarkup.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    const char* caption;
    const char* shortcut;
    int icon;
    int mode;
};

TEST(ParseItemCaption, SplitsImageTagCaptionAndShortcut) {
    // With 65 as the second argument, icons 0, 99 and -3 give none, though the tag is still
    // stripped. An unclosed tag stays as text, and |N and |y give modes 2 and 1 in either case. A
    // shortcut is split off after a tab or as a trailing key name, trimming spaces, while text
    // with no shortcut keeps its spaces.
    const Case cases[] = {
        // image tags
        {"{IMG:17}Company &Info", "Company &Info", "", 17, 0},
        {"{IMG:8|N}&Calculator", "&Calculator", "", 8, 2},
        {"{img:8|y}Calc", "Calc", "", 8, 1},
        {"{IMG:0}Open", "Open", "", 0, 0},
        {"{IMG:99}Open", "Open", "", 0, 0},
        {"{IMG:99|N}Open", "Open", "", 0, 0},
        {"{IMG:-3}Open", "Open", "", 0, 0},
        {"{IMG:5 Open", "{IMG:5 Open", "", 0, 0},
        {"{IMG:44}E&xit", "E&xit", "", 44, 0},
        // shortcuts after a tab, and trailing key names
        {"Save\tCtrl+S", "Save", "Ctrl+S", 0, 0},
        {"  Save \t  Ctrl+S ", "Save", "Ctrl+S", 0, 0},
        {"{IMG:8}&Calculator\tF12", "&Calculator", "F12", 8, 0},
        {"Print Ctrl+P", "Print", "Ctrl+P", 0, 0},
        {"Undo ALT+Backspace", "Undo", "ALT+Backspace", 0, 0},
        {"Select shift+Down", "Select", "shift+Down", 0, 0},
        {"Help F1", "Help", "F1", 0, 0},
        {"Go to F12", "Go to", "F12", 0, 0},
        {"Remove Del", "Remove", "Del", 0, 0},
        {"Jump Home", "Jump", "Home", 0, 0},
        {"Next PgDn", "Next", "PgDn", 0, 0},
        {"Model", "Model", "", 0, 0},
        {" Untrimmed ", " Untrimmed ", "", 0, 0},
        // separators and markup pass through
        {"-Administration", "-Administration", "", 0, 0},
        {"-", "-", "", 0, 0},
        {"", "", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const shell::ItemCaption item = shell::ParseItemCaption(QString::fromLatin1(c.text), 65);
        EXPECT_EQ(item.caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(item.shortcut, QString::fromLatin1(c.shortcut));
        EXPECT_EQ(item.icon, c.icon);
        EXPECT_EQ(item.iconMode, c.mode);
    }
}

TEST(ParseItemCaption, NoImagesMeansNoIcon) {
    // With 0 as the second argument, no icon number is kept, but the tag is still removed from the
    // caption.
    EXPECT_EQ(shell::ParseItemCaption(QStringLiteral("{IMG:1}Open"), 0).icon, 0);
    EXPECT_EQ(shell::ParseItemCaption(QStringLiteral("{IMG:1}Open"), 0).caption, QStringLiteral("Open"));
}

TEST(MenuMarkup, KindsOfItem) {
    EXPECT_TRUE(shell::isSideBarMarkup(QStringLiteral("{sidebar:TEXT|CAPTION:Company}")));
    EXPECT_FALSE(shell::isSideBarMarkup(QStringLiteral("{IMG:1}Side")));
    EXPECT_TRUE(shell::isSeparatorCaption(QStringLiteral("-Reports")));
    // An empty caption counts as a separator, and side bar markup is matched in either letter
    // case.
    EXPECT_TRUE(shell::isSeparatorCaption(QString()));
    EXPECT_FALSE(shell::isSeparatorCaption(QStringLiteral("Book Entry")));
}

}
