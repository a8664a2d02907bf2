/*
 * Drives the group screen through its list, form and search boxes. Each test starts with two
 * groups in session 0 and one in session 3, opens the screen and keeps its LV1 list. openRow
 * selects a row and presses Return, which opens that group for editing; cmdAdd serves as Add, Save
 * and Update depending on its caption.
 */
#include "ScreenTest.h"

#include "members/CardRecord.h"
#include "members/GroupRecord.h"

#include <QGroupBox>

using namespace members;

namespace {

class frmGroupTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The last of another session.
        addGroups({{0, "Students", 1.5, 2, 7, "school", 0, {}}, {0, "Alumni", 0, 1, 14, "", 0, {}},
                   {0, "Archive", 0, 1, 14, "", 3, {}}});
        screen = open("frmGroup");
        list = find<QTreeWidget>(screen, "LV1");
    }
    void openRow(int row) {
        list->setCurrentItem(list->topLevelItem(row));
        press(list, Qt::Key_Return);
    }
    QString addCaption() { return find<QPushButton>(screen, "cmdAdd")->text(); }

    QWidget* screen = nullptr;
    QTreeWidget* list = nullptr;
};

// Only the session 0 groups are listed, sorted by name, the fine column showing 0 and 1.5 as
// stored; the form stays disabled until Add or a row is opened.
TEST_F(frmGroupTest, OpensIdleWithTheSessionsGroupsByName) {
    EXPECT_EQ(column(list, 1), (QStringList{QStringLiteral("Alumni"), QStringLiteral("Students")}));
    EXPECT_EQ(column(list, 2), (QStringList{QStringLiteral("0"), QStringLiteral("1.5")}));
    EXPECT_FALSE(find<QGroupBox>(screen, "fraForm")->isEnabled());
}

// The first Add opens the form and the second saves. The new group gets id 4, one above the
// session 3 group, since numbering spans every session. "1.2.3a" in the fine box is stored as 1.2,
// blank limits become 0, and the quote and Like characters in the name are stored as typed.
TEST_F(frmGroupTest, SaveNumbersTheGroupAndStoresBlankLimitsAsZero) {
    click(screen, "cmdAdd");
    type(find(screen, "txtGroupName"), QStringLiteral("Staff#'[]"));
    type(find(screen, "txtFinePerDay"), QStringLiteral("1.2.3a"));
    click(screen, "cmdAdd");
    const auto staff = findGroup(db(), 4);
    ASSERT_TRUE(staff);
    EXPECT_EQ(staff->groupName, QStringLiteral("Staff#'[]"));
    EXPECT_DOUBLE_EQ(staff->finePerDay, 1.2);
    EXPECT_EQ(staff->maxBooks, 0);
    EXPECT_EQ(column(list, 1).size(), 3);
}

// Row 1 is Students because Alumni sorts first. The other boxes still hold the stored values, so
// the fine stays 1.5 after the update, and the button turns back to Add.
TEST_F(frmGroupTest, EnterOnARowOpensItAndUpdateRewritesIt) {
    openRow(1);
    EXPECT_EQ(addCaption(), QStringLiteral("&Update"));
    EXPECT_EQ(find(screen, "txtGroupName")->text(), QStringLiteral("Students"));
    EXPECT_EQ(find(screen, "txtMaxDays")->text(), QStringLiteral("7"));
    EXPECT_TRUE(find(screen, "txtFinePerDay")->hasFocus()) << "the Enter's Tab moves on from the name box";

    find(screen, "txtGroupName")->setText(QStringLiteral("Pupils"));
    click(screen, "cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{QStringLiteral("Group has been Updated Successfully")});
    EXPECT_EQ(findGroup(db(), 1)->groupName, QStringLiteral("Pupils"));
    EXPECT_DOUBLE_EQ(findGroup(db(), 1)->finePerDay, 1.5);
    EXPECT_EQ(addCaption(), QStringLiteral("&Add"));
}

// txtSearch filters names by prefix ("a" keeps Alumni, not the session 3 group) and txtSearch1
// filters remarks ("s" keeps the group whose remarks is school). A quote in the text neither
// breaks the query nor shows a box.
TEST_F(frmGroupTest, SearchTakesQuotesAndPatternsAsTyped) {
    addGroup(db(), {0, QStringLiteral("O'Brien's"), 0, 0, 0, QStringLiteral("club"), 0, QString()});
    find(screen, "txtSearch")->setText(QStringLiteral("a"));
    click(screen, "cmdSearch");
    EXPECT_EQ(column(list, 1), QStringList{QStringLiteral("Alumni")});
    find(screen, "txtSearch")->setText(QStringLiteral("O'"));
    click(screen, "cmdSearch");
    EXPECT_EQ(column(list, 1), QStringList{QStringLiteral("O'Brien's")});
    find(screen, "txtSearch")->setText(QString());
    find(screen, "txtSearch1")->setText(QStringLiteral("s"));
    click(screen, "cmdSearch");
    EXPECT_EQ(column(list, 1), QStringList{QStringLiteral("Students")});
    EXPECT_TRUE(responder->boxes.isEmpty());
}

// A group inserted with no fine or limits still lists, sorted between the others, shows 0 in its
// columns, and opening it fills the fine box with 0.
TEST_F(frmGroupTest, NullColumnsNeverStopTheList) {
    db().execute(QStringLiteral("INSERT INTO Group1 (GroupID, GroupName, Remarks, SessionID) VALUES (9, 'Bare', '', 0)"));
    click(screen, "cmdSearch");
    EXPECT_EQ(column(list, 1), (QStringList{QStringLiteral("Alumni"), QStringLiteral("Bare"), QStringLiteral("Students")}));
    EXPECT_EQ(column(list, 3)[1], QStringLiteral("0"));
    openRow(1);
    EXPECT_EQ(find(screen, "txtFinePerDay")->text(), QStringLiteral("0"));
}

}
