/*
 * Checks the user-log screen's list of logins and the about box. The log test joins Login rows to
 * Users, so a login whose user ID has no account (9) is left out and missing times show as empty
 * cells. The rows are sorted before comparing, so the list's own order does not matter. A dropped
 * Login table gives one error box and an empty list. The about test reads pixels of the grabbed
 * window and closes it once by double-click and once by its button.
 */
#include "administration/AdministrationScreens.h"
#include "core/Databases.h"
#include "platform/ui/ScreenRegistry.h"
#include "support/Find.h"
#include "support/ProgramFolderFixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

class UserLogTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        administration::registerScreens();
    }
};

TEST_F(UserLogTest, ListsTheLoginsOfUsersThatExist) {
    core::mainDb().execute("INSERT INTO Users (UserID, UserName) VALUES (5, 'ann')");
    core::mainDb().execute(
        "INSERT INTO Login (LoginNo, UserID, LoginTime, Date) VALUES (1, 1, '09:15:00 AM', 'March 05, 2026'), "
        "(2, 9, '10:00:00 AM', 'March 05, 2026'), (3, 5, NULL, 'March 06, 2026')");
    QWidget* s = ui::showScreen("frmUserLog");
    EXPECT_EQ(s->windowTitle(), "User Log in Table");
    EXPECT_EQ(s->font().family(), "Tahoma");
    auto* list = mustFind<QTreeWidget>(s, "LV1");
    const QStringList headers{"Log In No.", "User ID", "User Name", "Log in Time", "Log Out Time", "Access Level", "Log In Date"};
    ASSERT_EQ(list->columnCount(), 7);
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(list->headerItem()->text(c), headers[c]);
    ASSERT_EQ(list->topLevelItemCount(), 2) << "the login of a deleted user is absent";
    QStringList lines;
    for (int r = 0; r < 2; ++r) {
        QStringList cells;
        for (int c = 0; c < 7; ++c)
            cells << list->topLevelItem(r)->text(c);
        lines << cells.join("|");
    }
    lines.sort();
    // Login 1 belongs to admin, user 1 of the fresh database, and the log-out and access-level
    // cells are empty for both rows.
    EXPECT_EQ(lines, (QStringList{"1|1|admin|09:15:00 AM|||March 05, 2026", "3|5|ann||||March 06, 2026"}));
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(UserLogTest, AMissingLoginTableOpensAnEmptyList) {
    core::mainDb().execute("DROP TABLE Login");
    QWidget* s = ui::showScreen("frmUserLog");
    ASSERT_EQ(responder->boxes.size(), 1);
    // The error is reported as a box, yet the screen still opens and can be closed.
    EXPECT_TRUE(responder->last().text.startsWith("Error No. : "));
    EXPECT_EQ(mustFind<QTreeWidget>(s, "LV1")->topLevelItemCount(), 0);
    mustFind<QPushButton>(s, "cmdClose")->click();
    QApplication::processEvents();
    EXPECT_FALSE(ui::openScreen("frmUserLog"));
}

TEST_F(UserLogTest, TheAboutBoxShowsItsPicturesAndClosesOnADoubleClick) {
    QWidget* about = ui::showScreen("frmAbout");
    auto* close = mustFind<QPushButton>(about, "cmdClose");
    EXPECT_EQ(close->text(), "Close");
    EXPECT_FALSE(close->icon().isNull());
    const QImage shown = about->grab().toImage();
    // The pixel at (4,4) is the background, about red 90 and blue 176. The pixel at (90,200)
    // differs from it, so a picture is drawn over the colour.
    const QColor sky = shown.pixelColor(4, 4);
    EXPECT_NEAR(sky.red(), 90, 6);
    EXPECT_NEAR(sky.blue(), 176, 6);
    EXPECT_NE(shown.pixelColor(90, 200), sky) << "the picture, not only the colour";
    // A double-click anywhere on the window, here at (20,20), closes it just as the button does.
    QTest::mouseDClick(about, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QApplication::processEvents();
    EXPECT_FALSE(ui::openScreen("frmAbout"));
    close = mustFind<QPushButton>(ui::showScreen("frmAbout"), "cmdClose");
    close->click();
    QApplication::processEvents();
    EXPECT_FALSE(ui::openScreen("frmAbout"));
}

}
