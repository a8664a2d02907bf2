#include "ScreenTest.h"

#include "members/CardRecord.h"
#include "members/GroupRecord.h"
#include "platform/ui/MessageBox.h"

#include <QGroupBox>

using namespace members;

namespace {

class frmGroupTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        addGroup(db(), {0, QStringLiteral("Students"), 1.5, 2, 7, QStringLiteral("school"), 0, QString()});
        addGroup(db(), {0, QStringLiteral("Alumni"), 0, 1, 14, QStringLiteral(""), 0, QString()});
        addGroup(db(), {0, QStringLiteral("Archive"), 0, 1, 14, QStringLiteral(""), 3, QString()});   // other session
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

TEST_F(frmGroupTest, OpensIdleWithTheSessionsGroupsByName) {
    EXPECT_EQ(column(list, 1), (QStringList{QStringLiteral("Alumni"), QStringLiteral("Students")}));
    EXPECT_EQ(column(list, 2), (QStringList{QStringLiteral("0"), QStringLiteral("1.5")}));
    EXPECT_FALSE(find<QGroupBox>(screen, "fraForm")->isEnabled());
    EXPECT_EQ(addCaption(), QStringLiteral("&Add"));
    EXPECT_TRUE(find(screen, "txtGroupName")->text().isEmpty());
}

TEST_F(frmGroupTest, SaveNumbersTheGroupAndStoresBlankLimitsAsZero) {
    click(screen, "cmdAdd");
    EXPECT_EQ(addCaption(), QStringLiteral("&Save"));
    EXPECT_FALSE(find<QPushButton>(screen, "cmdDelete")->isEnabled());

    click(screen, "cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{QStringLiteral("Fill up Group Name")});
    EXPECT_EQ(responder->last().style, ui::Information);
    EXPECT_EQ(responder->last().title, QString(""));
    EXPECT_EQ(count("SELECT count(*) FROM Group1"), 3);
    EXPECT_EQ(addCaption(), QStringLiteral("&Save"));

    type(find(screen, "txtGroupName"), QStringLiteral("Staff#'[]"));
    type(find(screen, "txtFinePerDay"), QStringLiteral("1.2.3a"));
    responder->clear();
    click(screen, "cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{QStringLiteral("New Group has been Added.")});
    const auto staff = findGroup(db(), 4);
    ASSERT_TRUE(staff);
    EXPECT_EQ(staff->groupName, QStringLiteral("Staff#'[]"));
    EXPECT_DOUBLE_EQ(staff->finePerDay, 1.2);
    EXPECT_EQ(staff->maxBooks, 0);
    EXPECT_EQ(addCaption(), QStringLiteral("&Add"));
    EXPECT_EQ(find<QPushButton>(screen, "cmdClose")->text(), QStringLiteral("&Close"));
    EXPECT_EQ(column(list, 1).size(), 3);
}

TEST_F(frmGroupTest, FailedSaveStoresNothingAndKeepsTheEntry) {
    click(screen, "cmdAdd");
    type(find(screen, "txtGroupName"), QStringLiteral("Staff"));
    db::failStatementForTesting(1, QStringLiteral("INSERT INTO Group1"));
    click(screen, "cmdAdd");
    db::failStatementForTesting(0);
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.startsWith(QStringLiteral("Error No. : ")));
    EXPECT_EQ(count("SELECT count(*) FROM Group1"), 3);
    EXPECT_EQ(addCaption(), QStringLiteral("&Save"));
    EXPECT_EQ(find(screen, "txtGroupName")->text(), QStringLiteral("Staff"));
}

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

TEST_F(frmGroupTest, DeleteChecksAndAsks) {
    click(screen, "cmdDelete");
    EXPECT_EQ(responder->texts(), QStringList{QStringLiteral("No Group to delete.")});

    Card card;
    card.groupId = 1;
    addCard(db(), card);
    openRow(1);   // Students, used by the card
    responder->clear();
    click(screen, "cmdDelete");
    EXPECT_EQ(responder->texts(), QStringList{QStringLiteral("This Group has been used in Library Card and can not be deleted")});
    EXPECT_EQ(responder->last().style, ui::Critical);
    EXPECT_EQ(responder->last().title, QStringLiteral("Tomevale"));
    EXPECT_EQ(addCaption(), QStringLiteral("&Update"));

    openRow(0);   // Alumni
    responder->clear();
    responder->answer(ui::No);
    click(screen, "cmdDelete");
    EXPECT_EQ(responder->texts(), QStringList{QStringLiteral("GroupName: Alumni\n\n\nAre you sure you want to Delete this Group?")});
    EXPECT_TRUE(findGroup(db(), 2));

    responder->clear();
    responder->answer(ui::Yes);
    click(screen, "cmdDelete");
    EXPECT_EQ(responder->texts().last(), QStringLiteral("Group deleted."));
    EXPECT_FALSE(findGroup(db(), 2));
    EXPECT_EQ(column(list, 1), QStringList{QStringLiteral("Students")});
    EXPECT_EQ(addCaption(), QStringLiteral("&Add"));
}

TEST_F(frmGroupTest, OpeningARowWhileAddingIsRefused) {
    click(screen, "cmdAdd");
    type(find(screen, "txtGroupName"), QStringLiteral("New"));
    list->setCurrentItem(list->topLevelItem(0));
    emit list->itemDoubleClicked(list->topLevelItem(0), 0);
    EXPECT_EQ(responder->texts(), QStringList{QStringLiteral("Save your transaction first")});
    EXPECT_EQ(responder->last().title, QStringLiteral("Tomevale"));
    EXPECT_EQ(find(screen, "txtGroupName")->text(), QStringLiteral("New"));
}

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

TEST_F(frmGroupTest, NullColumnsNeverStopTheList) {
    db().execute(QStringLiteral("INSERT INTO Group1 (GroupID, GroupName, Remarks, SessionID) VALUES (9, 'Bare', '', 0)"));
    click(screen, "cmdSearch");
    EXPECT_EQ(column(list, 1), (QStringList{QStringLiteral("Alumni"), QStringLiteral("Bare"), QStringLiteral("Students")}));
    EXPECT_EQ(column(list, 3)[1], QStringLiteral("0"));
    openRow(1);
    EXPECT_EQ(find(screen, "txtFinePerDay")->text(), QStringLiteral("0"));
}

TEST_F(frmGroupTest, EscCancelsAfterAQuestionAndClosesWhenIdle) {
    click(screen, "cmdAdd");
    type(find(screen, "txtGroupName"), QStringLiteral("New"));
    responder->answer(ui::Yes);
    press(find(screen, "txtGroupName"), Qt::Key_Escape);
    EXPECT_EQ(responder->texts(), QStringList{QStringLiteral("Do you want to Cancel Transaction?")});
    EXPECT_EQ(addCaption(), QStringLiteral("&Add"));
    EXPECT_TRUE(find(screen, "txtGroupName")->text().isEmpty());
    EXPECT_EQ(count("SELECT count(*) FROM Group1"), 3);

    press(list, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ui::openScreen(QStringLiteral("frmGroup")), nullptr);
}

}
