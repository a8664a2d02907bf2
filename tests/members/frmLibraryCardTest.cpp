/*
 * Drives the library card screen through its list, form, group pick list, search and validity
 * panes, photo picker and print buttons. Each test starts with three groups, the third in session
 * 4, and stores cards through the card helper, which puts each in group 1 with a father name built
 * from the card's name and a validity 100 days after the test day. The message, SMS and print
 * hooks are replaced per test through cardScreenHooks and reset in TearDown. Several tests use a
 * second connection to the same database file to play another desk.
 */
#include "ScreenTest.h"

#include "members/CardRecord.h"
#include "members/CardScreenHooks.h"
#include "members/GroupRecord.h"
#include "members/frmLibraryCard.h"
#include "platform/db/Database.h"
#include "core/Globals.h"
#include "platform/system/AppError.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OtherDeskWait.h"
#include "platform/system/Clock.h"
#include "support/InputBurst.h"
#include "support/Pictures.h"
#include "support/SecondDesk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTextEdit>

#include <functional>
#include <stdexcept>

using namespace members;

namespace {

// The screen's today in these tests: a new card's validity is this plus 365 days and the validity
// search's From is this minus 30.
const QDate CardToday(2026, 3, 5);

class frmLibraryCardTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Clerks is a group of another session.
        addGroups({{0, "Students", 1, 2, 7, "", 0, {}}, {0, "Staff", 0, 5, 30, "", 0, {}}, {0, "Clerks", 0, 5, 30, "", 4, {}}});
    }
    void TearDown() override {
        // cardScreenHooks() is one shared object, so hooks a test set would otherwise stay in
        // place for later tests.
        cardScreenHooks() = {};
        ScreenTest::TearDown();
    }
    qint64 card(qint64 no, const QString& name, QDate valid = CardToday.addDays(100), const QString& city = QString()) {
        Card c;
        c.cardNo = no;
        c.name = name;
        c.groupId = 1;
        c.groupName = QStringLiteral("Students");
        c.city = city;
        c.fatherName = QStringLiteral("Father of ") + name;
        c.validUpto = valid;
        return addCard(db(), c);
    }
    void openScreen() {
        screen = open("frmLibraryCard");
        list = find<QTreeView>(screen, "LV1");
        picks = find<QTreeWidget>(screen, "lvwTemp");
    }
    QString text(const char* box) { return find(screen, box)->text(); }
    QString addCaption() { return find<QPushButton>(screen, "cmdAdd")->text(); }
    QString label(const char* name) { return find<QLabel>(screen, name)->text(); }
    void openRow(int row) {
        list->setCurrentIndex(list->model()->index(row, 0));
        press(list, Qt::Key_Return);
    }
    // Types a group name and picks the selected suggestion with Space.
    void pickGroup(const QString& typed) {
        type(find(screen, "txtGroupName"), typed);
        // Down moves focus into the suggestions so the Space acts on the list rather than the box.
        press(find(screen, "txtGroupName"), Qt::Key_Down);
        press(picks, Qt::Key_Space);
    }
    // The proposed card number, the Students group and a name are the least a save needs to pass
    // its checks.
    void startNewCard(const QString& name) {
        click(screen, "cmdAdd");
        pickGroup(QStringLiteral("Stu"));
        type(find(screen, "txtName"), name);
    }
    // Both text boxes are set on every call, so no criterion from an earlier search carries over.
    void search(const char* field1, const QString& text1, const char* field2 = "RollNo", const QString& text2 = {}) {
        find<QComboBox>(screen, "cboSearch1")->setCurrentText(QLatin1String(field2));
        find<QComboBox>(screen, "cboSearch")->setCurrentText(QLatin1String(field1));
        find(screen, "txtSearch")->setText(text1);
        find(screen, "txtSearch1")->setText(text2);
        click(screen, "cmdSearch");
    }

    QWidget* screen = nullptr;
    QTreeView* list = nullptr;
    QTreeWidget* picks = nullptr;
};

// The session 4 card is not listed, the totals count only listed cards, and opening shows no
// message box.
TEST_F(frmLibraryCardTest, OpensIdleAndEmptyWithTheSessionsCards) {
    card(2, QStringLiteral("Asha"));
    card(1, QStringLiteral("Ravi"));
    Card other;
    other.cardNo = 3;
    other.sessionId = 4;
    addCard(db(), other);
    openScreen();
    EXPECT_EQ(column(list, 1), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(label("lblV1"), QStringLiteral("Total No. of Records = 2"));
    EXPECT_EQ(label("lblV2"), QStringLiteral("Selected No. of Records = 0"));
    EXPECT_FALSE(find<QGroupBox>(screen, "fraForm")->isEnabled());
    EXPECT_EQ(find<QDateEdit>(screen, "dtpDate")->date(), CardToday.addDays(365));
    EXPECT_EQ(find<QLabel>(screen, "imgPhoto")->toolTip(), QStringLiteral("No Picture has been selected, Click here to select"));
    EXPECT_FALSE(picks->isVisible());
    EXPECT_TRUE(responder->boxes.isEmpty());
}

// Each Add stops at the first failing check, in order: empty card number, no group, no name, then
// a photo path over 255 characters, which gets its own OK-only box; nothing is stored meanwhile.
TEST_F(frmLibraryCardTest, SaveChecksInOrderThenStoresTheCard) {
    openScreen();
    click(screen, "cmdAdd");
    EXPECT_EQ(text("txtCardNo"), QStringLiteral("1"));
    find(screen, "txtCardNo")->clear();
    click(screen, "cmdAdd");
    // "12,5x" is later stored as 12, the same leading-number reading as cardNumberOf.
    type(find(screen, "txtCardNo"), QStringLiteral("12,5x"));
    click(screen, "cmdAdd");
    pickGroup(QStringLiteral("Stu"));
    EXPECT_EQ(text("txtGroupName"), QStringLiteral("Students"));
    click(screen, "cmdAdd");
    type(find(screen, "txtName"), QStringLiteral("O'Brien[#]"));
    find(screen, "txtPhoto")->setText(QString(256, QLatin1Char('p')));
    click(screen, "cmdAdd");
    EXPECT_EQ(responder->texts().mid(0, 3),
              (QStringList{QStringLiteral("Fill up CardNo"), QStringLiteral("Fill up Group Name"), QStringLiteral("Fill up Name")}));
    EXPECT_EQ(responder->boxes[3].text, QStringLiteral("Card Holder's Photo is stored at \n") + QString(256, QLatin1Char('p')) +
                                            QStringLiteral("\n\nThis Path is too Long\nKindly Select Photo from a location "
                                                           "where Total Path length becomes less than 255 characters long"));
    EXPECT_EQ(responder->boxes[3].style, ui::OKOnly);
    EXPECT_EQ(count("SELECT count(*) FROM Card"), 0);

    // The hook's reply names the new CardID and is appended after the added message's newline.
    cardScreenHooks().sendNewMemberSms = [](const NewMember& m, const SmsReply& reply) { reply(QString::number(m.cardId) + " sent"); };
    find(screen, "txtPhoto")->setText(QString(255, QLatin1Char('p')));
    responder->clear();
    click(screen, "cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{QStringLiteral("New Card has been Added.\n1 sent")});
    EXPECT_EQ(responder->last().title, QString(""));
    const auto saved = findCard(db(), 1);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->cardNo, 12);
    EXPECT_EQ(saved->name, QStringLiteral("O'Brien[#]"));
    EXPECT_EQ(saved->groupId, 1);
    EXPECT_EQ(saved->validUpto, CardToday.addDays(365));
    EXPECT_EQ(saved->photoPath.size(), 255);
    EXPECT_EQ(column(list, 3), QStringList{QStringLiteral("O'Brien[#]")});
}

// Valid Upto shows a month that lacks the day typed; the card keeps the day typed,
// and a day that does not exist is refused by name with no card saved.
TEST_F(frmLibraryCardTest, ValidUptoIsTheDayTypedOrRefusedByName) {
    openScreen();
    cardScreenHooks().sendNewMemberSms = [](const NewMember&, const SmsReply& reply) { reply(QString()); };
    auto* date = find<QDateEdit>(screen, "dtpDate");
    const struct {
        const char* keys;
        QDate stored;
    } cases[] = {{"31-03-2027", {2027, 3, 31}}, {"30-06-2027", {2027, 6, 30}}, {"31-06-2027", {}}};
    qint64 saved = 0;
    for (const auto& c : cases) {
        startNewCard(QStringLiteral("Ravi"));
        // Starting from a shorter month checks that the typed day is not cut back to what the
        // shown month allows.
        date->setDate(QDate(2027, 2, 10));
        date->setFocus();
        QTest::keyClicks(date, c.keys);
        responder->clear();
        click(screen, "cmdAdd");
        if (c.stored.isValid()) {
            // saved counts the cards stored so far, whose CardIDs run 1, 2 in order.
            const auto card = findCard(db(), ++saved);
            ASSERT_TRUE(card) << c.keys;
            EXPECT_EQ(card->validUpto, c.stored) << c.keys;
        } else {
            EXPECT_EQ(responder->texts(), QStringList{QStringLiteral("31-06-2027 is not a valid date.")});
            EXPECT_FALSE(findCard(db(), saved + 1));
            savePicture(screen, "card-valid-upto-refused");
        }
    }
}

// A Valid Upto stored before the date boxes refused such days (an older
// import's 0028 or 1800) opens as stored, and a plain Update keeps it.
TEST_F(frmLibraryCardTest, AStoredDateTheBoxCannotTakeOpensAsStoredAndAnUpdateKeepsIt) {
    for (const char* stored : {"0028-03-31", "1800-03-31"}) {
        SCOPED_TRACE(stored);
        db().execute(QStringLiteral("DELETE FROM Card"));
        card(1, QStringLiteral("Asha"));
        // Writes the day straight into OD1, past the checks a save would make.
        db().execute(QStringLiteral("UPDATE Card SET OD1 = ? WHERE CardID = 1"), {QString(stored)});
        openScreen();
        openRow(0);
        auto* date = find<QDateEdit>(screen, "dtpDate");
        // Compares the box's shown text, as dd-MM-yyyy, with the stored day.
        EXPECT_EQ(date->findChild<QLineEdit*>()->text(), QDate::fromString(stored, Qt::ISODate).toString("dd-MM-yyyy"));
        responder->clear();
        click(screen, "cmdAdd");
        EXPECT_EQ(responder->texts(), QStringList{QStringLiteral("Card has been Updated Successfully")});
        // The plain Update writes OD1 back as the same ISO text it held.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT OD1 FROM Card WHERE CardID = 1")).toString(), QString(stored));
    }
}

// The validity search's From shows today - 30, a February here.
TEST_F(frmLibraryCardTest, TheValiditySearchTakesTheDayTyped) {
    card(1, QStringLiteral("Early"), QDate(2026, 1, 30));
    card(2, QStringLiteral("Late"), QDate(2026, 1, 31));
    openScreen();
    click(screen, "cmdValidity");
    auto* from = find<QDateEdit>(screen, "dtpFromDate");
    // This is today minus 30; typing over it must replace the whole day, so only the card valid on
    // the typed day is kept and the one a day earlier is dropped.
    ASSERT_EQ(from->date(), QDate(2026, 2, 3));
    from->setFocus();
    QTest::keyClicks(from, "31-01-2026");
    savePicture(screen, "card-validity-typed");
    click(screen, "cmdSearch1");
    EXPECT_EQ(column(list, 3), QStringList{QStringLiteral("Late")});
}

// The Validity pane closed over a refused From: the hidden box holds no Add back.
TEST_F(frmLibraryCardTest, ARefusedFromInTheClosedValidityPaneHoldsNoAddBack) {
    openScreen();
    click(screen, "cmdValidity");
    auto* from = find<QDateEdit>(screen, "dtpFromDate");
    from->setFocus();
    // The day is refused as soon as it is typed, with one box.
    QTest::keyClicks(from, "31-02-2026");
    ASSERT_EQ(responder->texts(), QStringList{QStringLiteral("31-02-2026 is not a valid date.")});
    QTest::mouseClick(find<QWidget>(screen, "lblClose"), Qt::LeftButton);
    ASSERT_FALSE(find<QGroupBox>(screen, "fraValidity")->isVisible());
    responder->clear();
    // After the pane is closed, Add opens a new entry with no box at all and the caption turns to
    // Save.
    click(screen, "cmdAdd");
    EXPECT_TRUE(responder->texts().isEmpty());
    EXPECT_EQ(addCaption(), QStringLiteral("&Save"));
    click(screen, "cmdValidity");
    // Reopening the pane shows From reset to today minus 30 in both text and date.
    EXPECT_EQ(from->findChild<QLineEdit*>()->text(), QStringLiteral("03-02-2026"));
    EXPECT_EQ(from->date(), QDate(2026, 2, 3));
}

// The other desk has begun adding card 2 when this one saves: the save waits for
// it and takes the key after it, and the new-member message names that key.
TEST_F(frmLibraryCardTest, ACardSavedWhileAnotherDeskAddsOneTakesTheKeyAfterIt) {
    card(1, QStringLiteral("Asha"));
    openScreen();
    startNewCard(QStringLiteral("Ravi"));
    cardScreenHooks().sendNewMemberSms = [](const NewMember& m, const SmsReply& reply) { reply(QString::number(m.cardId) + " sent"); };
    {
        // The other desk's insert of CardID 2 stays pending while this desk's Add runs; the
        // block's end releases it.
        DeskHoldingWrite other(file("Vexmoor12.mdb"),
                               {QStringLiteral("INSERT INTO Card (CardID, CardNo, Name, SessionID) VALUES (2, 7, 'Other desk', 0)")},
                               300);
        click(screen, "cmdAdd");
    }
    // Card 1 and the other desk's card 2 exist, so this desk's card gets 3 and the SMS hook
    // reports that key.
    EXPECT_EQ(responder->texts(), QStringList{QStringLiteral("New Card has been Added.\n3 sent")});
    ASSERT_TRUE(findCard(db(), 3));
    EXPECT_EQ(findCard(db(), 3)->name, QStringLiteral("Ravi"));
    EXPECT_EQ(findCard(db(), 2)->name, QStringLiteral("Other desk"));
    EXPECT_EQ(addCaption(), QStringLiteral("&Add"));
}

// A group name typed over without a pick: the group of that very name is
// taken (its own spelling); a name that is no group's is refused as not
// valid, never as an empty box.
TEST_F(frmLibraryCardTest, AGroupTypedButNotPickedIsTakenByItsNameOrRefused) {
    card(1, QStringLiteral("Asha"));
    openScreen();
    openRow(0);
    EXPECT_EQ(text("txtGroupName"), QStringLiteral("Students"));
    EXPECT_TRUE(picks->isVisible()) << "the shown card's group is offered";
    // Selecting all makes the typed text replace the group name.
    find(screen, "txtGroupName")->selectAll();
    type(find(screen, "txtGroupName"), QStringLiteral("Staf"));
    click(screen, "cmdAdd");
    // Staf is no group's name, so the save is refused, focus returns to the group box and the
    // stored card keeps its group.
    EXPECT_EQ(responder->texts(), QStringList{QStringLiteral("Group Name is not valid")});
    EXPECT_TRUE(find(screen, "txtGroupName")->hasFocus());
    EXPECT_EQ(findCard(db(), 1)->groupName, QStringLiteral("Students"));

    // The extra F makes the text equal the Staff group's name, so the save takes group 2 without a
    // pick.
    type(find(screen, "txtGroupName"), QStringLiteral("F"));
    click(screen, "cmdAdd");
    EXPECT_EQ(responder->texts().last(), QStringLiteral("Card has been Updated Successfully"));
    EXPECT_EQ(findCard(db(), 1)->groupId, 2);
    EXPECT_EQ(findCard(db(), 1)->groupName, QStringLiteral("Staff")) << "the group's own spelling";

    openRow(0);
    find(screen, "txtGroupName")->selectAll();
    // A proper pick sets txtGroupID directly, here back to group 1.
    type(find(screen, "txtGroupName"), QStringLiteral("Stu"));
    press(find(screen, "txtGroupName"), Qt::Key_Down);
    press(picks, Qt::Key_Space);
    EXPECT_EQ(text("txtGroupID"), QStringLiteral("1"));
    click(screen, "cmdAdd");
    EXPECT_EQ(responder->texts().last(), QStringLiteral("Card has been Updated Successfully"));
    EXPECT_EQ(findCard(db(), 1)->groupId, 1);
    EXPECT_EQ(findCard(db(), 1)->groupName, QStringLiteral("Students"));
}

// Return in the group box takes the suggestion the list highlights, as a
// completer does, and moves on; with nothing to suggest it only moves on.
TEST_F(frmLibraryCardTest, ReturnInTheGroupBoxTakesTheHighlightedSuggestion) {
    // This group gets GroupID 4, after the three fixture groups.
    addGroups({{0, "Class 6-A", 2, 7, 1, "", 0, {}}});
    openScreen();
    click(screen, "cmdAdd");
    QLineEdit* group = find(screen, "txtGroupName");
    group->setFocus();
    type(group, QStringLiteral("Class 6"));
    ASSERT_EQ(column(picks, 0), QStringList{QStringLiteral("Class 6-A")});
    ASSERT_TRUE(picks->currentItem()->isSelected()) << "the suggestion is highlighted";
    savePicture(screen->window(), QStringLiteral("frmLibraryCard-group-suggestion"));
    press(group, Qt::Key_Return);
    EXPECT_EQ(group->text(), QStringLiteral("Class 6-A"));
    EXPECT_EQ(text("txtGroupID"), QStringLiteral("4"));
    EXPECT_FALSE(picks->isVisible());
    EXPECT_TRUE(find(screen, "txtRollNo")->hasFocus());
    type(find(screen, "txtName"), QStringLiteral("Meera"));
    click(screen, "cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{QStringLiteral("New Card has been Added.\n")});
    EXPECT_EQ(count("SELECT count(*) FROM Card WHERE GroupID = 4 AND GroupName = 'Class 6-A'"), 1);

    // A second new entry: "Class 9" has no suggestion, so Return keeps the text and moves on, and
    // no box joins the one from the first save.
    click(screen, "cmdAdd");
    group->setFocus();
    type(group, QStringLiteral("Class 9"));
    EXPECT_TRUE(column(picks, 0).isEmpty());
    press(group, Qt::Key_Return);
    EXPECT_EQ(group->text(), QStringLiteral("Class 9"));
    EXPECT_TRUE(find(screen, "txtRollNo")->hasFocus());
    EXPECT_EQ(responder->texts().size(), 1);
}

// The second card has no name, father or validity; showing it after the first must empty those
// boxes and put the picker back to today plus 365.
TEST_F(frmLibraryCardTest, ShowingACardNeverKeepsThePreviousCardsValues) {
    card(1, QStringLiteral("Asha"), CardToday.addDays(10));
    db().execute(QStringLiteral("INSERT INTO Card (CardID, CardNo, GroupID, RollNo, SessionID) VALUES (2, 2, 1, '', 0)"));
    openScreen();
    openRow(0);
    EXPECT_EQ(text("txtFatherName"), QStringLiteral("Father of Asha"));
    EXPECT_EQ(find<QDateEdit>(screen, "dtpDate")->date(), CardToday.addDays(10));
    openRow(1);
    EXPECT_EQ(text("txtFatherName"), QString());
    EXPECT_EQ(text("txtName"), QString());
    EXPECT_EQ(find<QDateEdit>(screen, "dtpDate")->date(), CardToday.addDays(365));
    EXPECT_EQ(addCaption(), QStringLiteral("&Update"));
    EXPECT_TRUE(find(screen, "txtGroupName")->hasFocus()) << "the Enter's Tab moves on from the card number";
    EXPECT_TRUE(responder->boxes.isEmpty());

    // Close defers the screen's deletion; sending the posted deferred deletes finishes it, so
    // openScreen reports no screen open.
    click(screen, "cmdClose");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ui::openScreen(QStringLiteral("frmLibraryCard")), nullptr);
}

// The update leaves the picker on the shown card's day, and the Add that follows keeps that day
// for the new card instead of today plus 365.
TEST_F(frmLibraryCardTest, NewCardTakesThePickerDateOfTheLastShownCard) {
    card(1, QStringLiteral("Asha"), CardToday.addDays(10));
    openScreen();
    openRow(0);
    find(screen, "txtCardNo")->setFocus();
    click(screen, "cmdAdd");   // update unchanged
    click(screen, "cmdAdd");
    EXPECT_EQ(find<QDateEdit>(screen, "dtpDate")->date(), CardToday.addDays(10));
}

// The question is built from the stored card, so the typed name does not appear; answering No
// keeps the card.
TEST_F(frmLibraryCardTest, DeleteAsksWithTheStoredCardNotTheTypedOne) {
    card(2, QStringLiteral("Ravi"));
    openScreen();
    openRow(0);
    find(screen, "txtName")->setText(QStringLiteral("typed, not stored"));
    responder->answer(ui::No);
    click(screen, "cmdDelete");
    EXPECT_EQ(responder->texts(), QStringList{QStringLiteral("Card No: 2\nName: Ravi\n\nAre you sure you want to Delete this Card?")});
}

TEST_F(frmLibraryCardTest, ACardIssuedOnAtAnotherDeskWhileTheQuestionIsOpenIsNotDeleted) {
    card(1, QStringLiteral("Asha"));
    openScreen();
    openRow(0);
    SecondDesk other(file("Vexmoor12.mdb"));
    QStringList shown;
    // The responder plays the other desk: at the Yes/No question it records an issue voucher for
    // the card, then answers Yes. The delete checks the guard again after the answer, so the
    // second box is the refusal and both the card and the voucher remain.
    ui::setResponder([&](const ui::BoxRecord& box) {
        shown << box.text;
        if (box.style & ui::YesNo) {
            other.run(QStringLiteral("INSERT INTO Voucher (VoucherID, TransactionType, CardID) VALUES (7, 'Issue', 1)"));
            return ui::BoxAnswer{ui::Yes, {}};
        }
        return ui::BoxAnswer{ui::OK, {}};
    });
    click(screen, "cmdDelete");
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.last(), QStringLiteral("This Card has been used in Transactions and can not be deleted"));
    EXPECT_TRUE(findCard(db(), 1));
    EXPECT_EQ(count("SELECT count(*) FROM Voucher WHERE CardID = 1"), 1);
    EXPECT_EQ(addCaption(), QStringLiteral("&Update")) << "the card stays on the screen";
}

// Another desk holds the whole file while a save still checks and looks up
// what was typed; the person leaves the wait: the box says the work was not
// done, and nothing is stored.
TEST_F(frmLibraryCardTest, ASaveLeftWhileItStillReadsSaysTheSaveWasNotDone) {
    card(1, QStringLiteral("Asha"));
    struct Case {
        const char* name;
        std::function<void()> ready;   // the screen as the person leaves it
        const char* button;
    };
    // The three ways into a write, each left during the wait.
    const Case cases[] = {
        {"a new card", [&] { startNewCard(QStringLiteral("Ravi")); }, "cmdAdd"},
        {"a card changed", [&] { openRow(0); find(screen, "txtName")->setText(QStringLiteral("Asha K")); }, "cmdAdd"},
        {"a card deleted", [&] { openRow(0); }, "cmdDelete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openScreen();
        c.ready();
        responder->clear();
        SecondDesk other(file("Vexmoor12.mdb"));
        // The exclusive transaction on the other connection keeps this desk's write waiting until
        // the ROLLBACK.
        other.run(QStringLiteral("BEGIN EXCLUSIVE"));
        // The watcher is called while this desk waits; once the wait window shows, it presses its
        // Cancel, as a person leaving the wait would.
        sys::setDelayWatcherForTesting([this](int) {
            if (QWidget* window = ui::otherDeskWaitWindow(); window && window->isVisible())
                find<QPushButton>(window, "cmdCancel")->click();
        });
        click(screen, c.button);
        // Removing the watcher before the ROLLBACK keeps it from acting on any later wait.
        sys::setDelayWatcherForTesting({});
        other.run(QStringLiteral("ROLLBACK"));
        ASSERT_EQ(responder->texts().size(), 1) << responder->texts().join(" | ").toStdString();
        EXPECT_TRUE(responder->texts().first().contains(
            QStringLiteral("You stopped waiting for the other desk's save, so this desk's work was not done")))
            << responder->texts().first().toStdString();
        EXPECT_EQ(count("SELECT count(*) FROM Card"), 1);
        EXPECT_EQ(count("SELECT count(*) FROM Card WHERE Name = 'Asha'"), 1);
        // Each case closes and deletes the screen so the next openScreen builds a fresh one.
        ui::closeScreen(QStringLiteral("frmLibraryCard"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Four cards in group 1, all valid on the test day, in three cities.
TEST_F(frmLibraryCardTest, SearchCountsAndCheckMarks) {
    card(1234, QStringLiteral("Ravi"), CardToday, QStringLiteral("Amritsar"));
    card(12, QStringLiteral("rani"), CardToday, QStringLiteral("Ambala"));
    card(120, QStringLiteral("Ram"), CardToday, QStringLiteral("Delhi"));
    card(5, QStringLiteral("O'Neil"), CardToday, QStringLiteral("Amla"));
    openScreen();
    // The number search is a prefix over the number's text: 12, 120 and 1234 are kept, 5 is not.
    search("CardNo", QStringLiteral("12"));
    EXPECT_EQ(column(list, 1), (QStringList{QStringLiteral("12"), QStringLiteral("120"), QStringLiteral("1234")}));
    search("Name", QStringLiteral("ra"), "City", QStringLiteral("Am"));
    EXPECT_EQ(column(list, 3), (QStringList{QStringLiteral("rani"), QStringLiteral("Ravi")}));
    EXPECT_EQ(label("lblV1"), QStringLiteral("Total No. of Records = 2"));

    // Checking one row gives 1 selected; Select All then checks every listed card.
    list->model()->setData(list->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(label("lblV2"), QStringLiteral("Selected No. of Records = 1"));
    find<QCheckBox>(screen, "chkSelectAll")->click();
    EXPECT_EQ(label("lblV2"), QStringLiteral("Selected No. of Records = 2"));
    ASSERT_EQ(qobject_cast<frmLibraryCard*>(screen)->checkedRows().size(), 2);

    // A new search brings the Selected count back to 0, yet the Select All box stays ticked.
    search("Name", QStringLiteral("O'"));
    EXPECT_EQ(column(list, 3), QStringList{QStringLiteral("O'Neil")});
    EXPECT_EQ(label("lblV2"), QStringLiteral("Selected No. of Records = 0"));
    EXPECT_TRUE(find<QCheckBox>(screen, "chkSelectAll")->isChecked());
    search("Name", QStringLiteral("r?n*"));   // the Like's wildcards keep their meaning
    EXPECT_EQ(column(list, 3), QStringList{QStringLiteral("rani")});
    // "#" stands for one digit, so "1#" keeps numbers that start with 1 followed by a digit.
    search("CardNo", QStringLiteral("1#"));
    EXPECT_EQ(column(list, 1), (QStringList{QStringLiteral("12"), QStringLiteral("120"), QStringLiteral("1234")}));
    EXPECT_TRUE(responder->boxes.isEmpty());
}

// From and To start at today minus and plus 30, and both end days are kept, so the cards at 31
// days either side are left out; running the search closes the pane.
TEST_F(frmLibraryCardTest, ValidityRangeIncludesBothEnds) {
    card(1, QStringLiteral("Before"), CardToday.addDays(-31));
    card(2, QStringLiteral("First"), CardToday.addDays(-30));
    card(3, QStringLiteral("Last"), CardToday.addDays(30));
    card(4, QStringLiteral("After"), CardToday.addDays(31));
    openScreen();
    click(screen, "cmdValidity");
    EXPECT_TRUE(find<QGroupBox>(screen, "fraValidity")->isVisible());
    click(screen, "cmdSearch1");
    EXPECT_EQ(column(list, 3), (QStringList{QStringLiteral("First"), QStringLiteral("Last")}));
    EXPECT_FALSE(find<QGroupBox>(screen, "fraValidity")->isVisible());

    // Any later fill falls back to the plain criteria.
    startNewCard(QStringLiteral("New"));
    click(screen, "cmdAdd");
    // After the save the list is filled with the plain criteria again: all four stored cards plus
    // the new one.
    EXPECT_EQ(column(list, 3).size(), 5);
}

// Return on the empty group box keeps focus in it and lists the groups of every session, Clerks of
// session 4 included.
TEST_F(frmLibraryCardTest, PickListFiltersAndPicks) {
    openScreen();
    click(screen, "cmdAdd");
    QLineEdit* group = find(screen, "txtGroupName");
    press(group, Qt::Key_Return);
    EXPECT_TRUE(group->hasFocus()) << "Enter on the empty box stays in it";
    EXPECT_EQ(column(picks, 0), (QStringList{QStringLiteral("Clerks"), QStringLiteral("Staff"), QStringLiteral("Students")}));

    // Typing narrows the list to names starting with "st"; Return in the list takes its current
    // item, hides the list and moves on to the roll number.
    type(group, QStringLiteral("st"));
    EXPECT_EQ(column(picks, 0), (QStringList{QStringLiteral("Staff"), QStringLiteral("Students")}));
    press(group, Qt::Key_Down);
    picks->setCurrentItem(picks->topLevelItem(1));
    press(picks, Qt::Key_Return);
    EXPECT_EQ(group->text(), QStringLiteral("Students"));
    EXPECT_EQ(text("txtGroupID"), QStringLiteral("1"));
    EXPECT_FALSE(picks->isVisible());
    EXPECT_TRUE(find(screen, "txtRollNo")->hasFocus());

    group->setFocus();
    group->selectAll();
    // Text that no group starts with empties txtGroupID, and Return on the empty list shows a
    // Critical box and hands focus back to the box.
    type(group, QStringLiteral("zz"));
    EXPECT_TRUE(text("txtGroupID").isEmpty());
    press(group, Qt::Key_Down);
    press(picks, Qt::Key_Return);
    EXPECT_EQ(responder->texts(), QStringList{QStringLiteral("No Item to Select...!")});
    EXPECT_EQ(responder->last().style, ui::Critical);
    EXPECT_TRUE(group->hasFocus());
    EXPECT_FALSE(picks->isVisible());
}

// A quick typist right after the group is picked: the clicks and keys come in
// bursts with no pause, and the loop gets its turn mid-word. Whatever the pick
// left for later comes first; every key is stored where it was typed.
TEST_F(frmLibraryCardTest, KeysTypedRightAfterAGroupPickAreStoredAsTyped) {
    struct Way {
        const char* pick;
        std::function<void()> run;
    };
    const Way ways[] = {
        {"double-click, then clicks into the boxes",
         [&] {
             clickAhead(find(screen, "txtGroupName"));
             takeTurn();
             ASSERT_TRUE(picks->isVisible());
             QTreeWidgetItem* students = picks->findItems(QStringLiteral("Students"), Qt::MatchExactly).value(0);
             ASSERT_NE(students, nullptr);
             // The trailing 2 makes this the double-click on the Students row that the way's name
             // describes.
             clickAhead(picks->viewport(), picks->visualItemRect(students).center(), 2);
             clickAhead(find(screen, "txtRollNo"));
             keysAhead(screen, QStringLiteral("X-A/"));
             takeTurn();
             keysAhead(screen, QStringLiteral("01"));
             clickAhead(find(screen, "txtName"));
             keysAhead(screen, QStringLiteral("Rahul O'B"));
             takeTurn();
             keysAhead(screen, QStringLiteral("rien"));
         }},
        {"Enter in the list, then Enter between the boxes",
         [&] {
             type(find(screen, "txtGroupName"), QStringLiteral("Stu"));
             press(find(screen, "txtGroupName"), Qt::Key_Down);
             // Each \r is a Return: the first takes the highlighted suggestion, the second moves
             // from the roll number box to the name box.
             keysAhead(screen, QStringLiteral("\rX-A/01\rRahul O'B"));
             takeTurn();
             keysAhead(screen, QStringLiteral("rien"));
         }},
    };
    openScreen();
    for (const Way& way : ways) {
        SCOPED_TRACE(way.pick);
        click(screen, "cmdAdd");
        takeTurn();
        way.run();
        takeTurn();
        EXPECT_EQ(text("txtGroupName"), QStringLiteral("Students"));
        EXPECT_EQ(text("txtRollNo"), QStringLiteral("X-A/01"));
        EXPECT_EQ(text("txtName"), QStringLiteral("Rahul O'Brien"));
        savePicture(screen->window(), QStringLiteral("frmLibraryCard-typed-after-pick-%1").arg(&way - ways));
        click(screen, "cmdAdd");
        // The card just saved is the one with the largest CardID.
        const auto saved = findCard(db(), count("SELECT max(CardID) FROM Card"));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->groupId, 1);
        EXPECT_EQ(saved->rollNo, QStringLiteral("X-A/01"));
        EXPECT_EQ(saved->name, QStringLiteral("Rahul O'Brien"));
    }
    EXPECT_EQ(responder->texts(), QStringList(2, QStringLiteral("New Card has been Added.\n")));
}

// Right on the empty group box lists all three groups and sends focus back to the card number;
// Backspace in the list returns to the group box.
TEST_F(frmLibraryCardTest, RightOnTheEmptyGroupBoxListsAllAndGoesBack) {
    openScreen();
    click(screen, "cmdAdd");
    press(find(screen, "txtGroupName"), Qt::Key_Right);
    EXPECT_TRUE(find(screen, "txtCardNo")->hasFocus());
    EXPECT_TRUE(picks->isVisible());
    EXPECT_EQ(column(picks, 0).size(), 3);
    press(picks, Qt::Key_Backspace);
    EXPECT_TRUE(find(screen, "txtGroupName")->hasFocus());
}

// Resting boxes take the colour oleColor makes of TextBackColor, while focus paints only txtSearch
// with FocusBackColor and keeps it there after focus moves on.
TEST_F(frmLibraryCardTest, OnlyTheFirstSearchBoxTakesTheFocusColour) {
    core::TextBackColor = QStringLiteral("-2147483624");
    core::FocusBackColor = 0xFFFFFF;
    openScreen();
    auto base = [&](const char* box) { return find(screen, box)->palette().color(QPalette::Base); };
    const QColor resting = base("txtName");
    EXPECT_EQ(resting, ui::oleColor(-2147483624));
    find(screen, "txtSearch")->setFocus();
    EXPECT_EQ(base("txtSearch"), QColor(Qt::white));
    find(screen, "txtSearch1")->setFocus();
    EXPECT_EQ(base("txtSearch"), QColor(Qt::white)) << "it stays white until the next reset";
    EXPECT_EQ(base("txtSearch1"), resting);
    // ClearCardForm is what puts txtSearch back to the resting colour.
    qobject_cast<frmLibraryCard*>(screen)->ClearCardForm();
    EXPECT_EQ(base("txtSearch"), resting);
}

// Escape closes one thing at a time, the import pane first and then the validity pane, and never
// the screen itself.
TEST_F(frmLibraryCardTest, CloseShutsPanesBeforeTheScreen) {
    openScreen();
    auto* frmCard = qobject_cast<frmLibraryCard*>(screen);
    ASSERT_TRUE(frmCard);
    frmCard->importPane()->show();
    click(screen, "cmdValidity");
    press(list, Qt::Key_Escape);
    EXPECT_FALSE(frmCard->importPane()->isVisible());
    EXPECT_TRUE(find<QGroupBox>(screen, "fraValidity")->isVisible());
    press(list, Qt::Key_Escape);
    EXPECT_FALSE(find<QGroupBox>(screen, "fraValidity")->isVisible());
    EXPECT_NE(ui::openScreen(QStringLiteral("frmLibraryCard")), nullptr);
    EXPECT_TRUE(responder->boxes.isEmpty());
}

// A red picture and a text file that is not a picture, both in the program folder.
TEST_F(frmLibraryCardTest, PhotoIsChosenShownAndStoredEvenWhenNoPicture) {
    QPixmap picture(20, 20);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(file(QStringLiteral("member.png"))));
    QFile notPicture(file(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notPicture.open(QIODevice::WriteOnly));
    notPicture.write("text");
    notPicture.close();

    openScreen();
    auto* frmCard = qobject_cast<frmLibraryCard*>(screen);
    startNewCard(QStringLiteral("Asha"));
    // The responder answers the photo dialog with this path.
    responder->answerText(file(QStringLiteral("member.png")));
    frmCard->imgPhoto_Click();
    auto* photo = find<QLabel>(screen, "imgPhoto");
    EXPECT_EQ(text("txtPhoto"), file(QStringLiteral("member.png")));
    EXPECT_EQ(photo->toolTip(), QStringLiteral("Picture located at : ") + file(QStringLiteral("member.png")));
    const QImage shown = photo->pixmap().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));

    responder->answerText(QString());   // cancelled: nothing changes
    frmCard->imgPhoto_Click();
    EXPECT_EQ(text("txtPhoto"), file(QStringLiteral("member.png")));

    // A file that is not a picture still replaces the path and is stored with the card, while the
    // label keeps showing the last picture.
    responder->answerText(file(QStringLiteral("notes.txt")));
    frmCard->imgPhoto_Click();
    EXPECT_EQ(photo->pixmap().toImage().pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
    click(screen, "cmdAdd");
    EXPECT_EQ(findCard(db(), 1)->photoPath, file(QStringLiteral("notes.txt")));
}

// The hook puts template text in a message box while the screen is built; the form clearing on
// open must leave it empty.
TEST_F(frmLibraryCardTest, ClearingTheFormEmptiesTheSmsMessageToo) {
    cardScreenHooks().loadSmsTemplates = [](frmLibraryCard& s) {
        auto* message = new QTextEdit(s.smsPanel());
        message->setObjectName(QStringLiteral("txtMessage"));
        message->setPlainText(QStringLiteral("first template"));
    };
    openScreen();
    EXPECT_TRUE(find<QTextEdit>(screen, "txtMessage")->toPlainText().isEmpty());
}

// Saves, updates and deletes change the list's rows in place: the modelReset spy must stay at 0,
// and the check mark set on row 1 follows that card.
TEST_F(frmLibraryCardTest, SavedUpdatedAndDeletedCardsChangeInPlaceKeepingCheckMarks) {
    card(10, QStringLiteral("Asha"));
    card(30, QStringLiteral("Ravi"));
    openScreen();
    QSignalSpy refills(list->model(), &QAbstractItemModel::modelReset);
    list->model()->setData(list->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole);

    startNewCard(QStringLiteral("Mina"));
    // Number 20 slots the new card between 10 and 30.
    find(screen, "txtCardNo")->setText(QStringLiteral("20"));
    click(screen, "cmdAdd");
    EXPECT_EQ(column(list, 1), (QStringList{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")}));
    EXPECT_EQ(label("lblV1"), QStringLiteral("Total No. of Records = 3"));

    openRow(0);
    // Renumbering the first card to 40 moves it to the end of the list.
    find(screen, "txtCardNo")->setText(QStringLiteral("40"));
    click(screen, "cmdAdd");
    EXPECT_EQ(column(list, 3), (QStringList{QStringLiteral("Mina"), QStringLiteral("Ravi"), QStringLiteral("Asha")}));

    // Deleting the new first row leaves the checked card, CardID 2, still checked.
    openRow(0);
    responder->answer(ui::Yes);
    click(screen, "cmdDelete");
    EXPECT_EQ(column(list, 3), (QStringList{QStringLiteral("Ravi"), QStringLiteral("Asha")}));
    EXPECT_EQ(label("lblV1"), QStringLiteral("Total No. of Records = 2"));
    EXPECT_EQ(label("lblV2"), QStringLiteral("Selected No. of Records = 1"));
    EXPECT_EQ(qobject_cast<frmLibraryCard*>(screen)->checkedCardIds(), QList<qint64>{2});
    EXPECT_EQ(refills.count(), 0);
}

// The 700 cards go in under one transaction; the list holds fewer rows than that, yet the total,
// Select All and the checked rows all count 700.
TEST_F(frmLibraryCardTest, SelectAllCountsCardsNotYetShown) {
    {
        db::Transaction tx(db());   // one commit, not 700
        for (int no = 1; no <= 700; ++no)
            card(no, QStringLiteral("Card %1").arg(no));
        tx.commit();
    }
    openScreen();
    EXPECT_LT(list->model()->rowCount(), 700);
    EXPECT_EQ(label("lblV1"), QStringLiteral("Total No. of Records = 700"));
    find<QCheckBox>(screen, "chkSelectAll")->click();
    EXPECT_EQ(label("lblV2"), QStringLiteral("Selected No. of Records = 700"));
    // Unchecking one shown row after Select All leaves 699.
    list->model()->setData(list->model()->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(label("lblV2"), QStringLiteral("Selected No. of Records = 699"));
    EXPECT_EQ(qobject_cast<frmLibraryCard*>(screen)->checkedRows().size(), 699);
    EXPECT_LT(list->model()->rowCount(), 700) << "the checked cards are read without the rest of the list";
}

// Both print hooks receive the CardIDs of the checked rows, in list order.
TEST_F(frmLibraryCardTest, PrintButtonsHandOverTheCheckedCards) {
    card(1, QStringLiteral("Asha"));
    card(2, QStringLiteral("Ravi"));
    card(3, QStringLiteral("Mina"));
    QList<qint64> identity, printed;
    cardScreenHooks().printIdentityCards = [&](const QList<qint64>& ids) { identity = ids; };
    cardScreenHooks().printCardList = [&](const QList<qint64>& ids) { printed = ids; };
    openScreen();
    list->model()->setData(list->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    list->model()->setData(list->model()->index(2, 0), Qt::Checked, Qt::CheckStateRole);
    click(screen, "cmdIdentityCard");
    click(screen, "cmdPrintList");
    EXPECT_EQ(identity, (QList<qint64>{1, 3}));
    EXPECT_EQ(printed, (QList<qint64>{1, 3}));
}


// Every hook throws after the card is stored. The SMS failure gets one box ahead of the added
// message, the form returns to Add so the next click starts a new card, and each print failure,
// AppError or std exception, gets a box of its own.
TEST_F(frmLibraryCardTest, AFailingHookAfterTheCardIsStoredIsReportedOnceAndNeverInvitesASecondSave) {
    // fails builds a callable that takes any arguments and throws AppError with the given text.
    const auto fails = [](const QString& what) { return [what](auto&&...) -> QString { throw AppError(3146, what); }; };
    cardScreenHooks().sendNewMemberSms = fails(QStringLiteral("gateway down"));
    cardScreenHooks().printIdentityCards = [&](const QList<qint64>&) { fails(QStringLiteral("no printer"))(); };
    cardScreenHooks().printCardList = [&](const QList<qint64>&) { throw std::runtime_error("no list layout"); };
    openScreen();
    startNewCard(QStringLiteral("Asha"));
    click(screen, "cmdAdd");
    ASSERT_EQ(responder->boxes.size(), 2);
    EXPECT_TRUE(responder->boxes[0].text.contains(QStringLiteral("gateway down")));
    EXPECT_EQ(responder->boxes[1].text, QStringLiteral("New Card has been Added.\n"));
    EXPECT_EQ(addCaption(), QStringLiteral("&Add"));
    click(screen, "cmdAdd");   // starts a new card, never stores the same one again
    EXPECT_EQ(count("SELECT count(*) FROM Card"), 1);
    EXPECT_EQ(addCaption(), QStringLiteral("&Save"));

    click(screen, "cmdClose");
    responder->clear();
    list->model()->setData(list->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    click(screen, "cmdIdentityCard");
    click(screen, "cmdPrintList");
    ASSERT_EQ(responder->boxes.size(), 2);
    EXPECT_TRUE(responder->boxes[0].text.contains(QStringLiteral("no printer")));
    EXPECT_TRUE(responder->boxes[1].text.contains(QStringLiteral("no list layout")));
}

}
