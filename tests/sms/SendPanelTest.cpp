/*
 * Drives the SMS send panel on the card screen, the book issue register and the pending books list
 * through their named widgets. The fixture's LoopbackGateway answers in place of the SMS service,
 * and in some tests a ScriptedTransfer decides which request times out or is held. SetUp stores
 * the gateway as base/send?to=<numbers>&msg=<text>, so gateway.sent() reads each request back as
 * "<to>:<msg>". Each test ticks rows, types a message and clicks Send, then checks what went out,
 * the status label, the frame height and any message boxes. TearDown clears the screen hooks and
 * timeouts before the base fixture tears down.
 */
#include "ListFixture.h"
#include "LoopbackGateway.h"
#include "ScriptedTransfer.h"
#include "SmsFixture.h"
#include "support/Pictures.h"
#include "core/Databases.h"
#include "grid/RecordGrid.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/QueryListModel.h"
#include "members/CardScreenHooks.h"
#include "members/MembersScreens.h"
#include "platform/db/Database.h"
#include "platform/net/HttpGet.h"
#include "platform/ui/MessageBox.h"
#include "printing/PendingBooksHooks.h"
#include "printing/PrintingScreens.h"
#include "registers/RegisterSmsHooks.h"
#include "sms/SmsPanel.h"
#include "sms/SmsScreens.h"
#include "sms/TemplateFill.h"
#include "sms/TemplateStore.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

namespace {

// The panel on each of its screens, with a loopback gateway.
class SendPanelTest : public ListScreenTest {
protected:
    void SetUp() override {
        ListScreenTest::SetUp();
        net::setTimeoutsForTesting(2000, 4000);
        members::registerScreens();
        sms::registerScreens();
        // The third part is empty, so the message text ends each URL; setGateway writes the three
        // parts to the Options row.
        setGateway(gateway.base() + "/send?to=", "&msg=", "");
    }
    void TearDown() override {
        members::cardScreenHooks() = {};
        registers::registerSmsHooks() = {};
        printing::pendingBooksHooks() = {};
        // Set back to 0, 0, undoing SetUp's values before the base fixture's own teardown runs.
        net::setTimeoutsForTesting(0, 0);
        ListScreenTest::TearDown();
    }
    template <typename T = QWidget>
    T* in(QWidget* screen, const char* name) { return mustFind<T>(screen, name); }
    QTextEdit* message(QWidget* s) { return in<QTextEdit>(s, "txtMessage"); }
    QString status(QWidget* s) { return in<QLabel>(s, "lblStatus")->text(); }
    void clickLabel(QWidget* s, const char* name) { QTest::mouseClick(in<QLabel>(s, name), Qt::LeftButton); }
    void send(QWidget* s) {
        in<QPushButton>(s, "cmdSendSMS")->click();
        settle();
    }
    int frameHeight(QWidget* s) { return in<QGroupBox>(s, "fraSMS")->height(); }

    QWidget* cardScreen() { return open("frmLibraryCard"); }
    // Ticks the card screen's rows of the members named.
    void tick(QWidget* cards, const QStringList& names) {
        // Rows are ticked by key through the model, and column 3 of the card list is matched
        // against the names given.
        auto* model = qobject_cast<ui::QueryListModel*>(in<QTreeView>(cards, "LV1")->model());
        ASSERT_TRUE(model);
        for (int i = 0; i < model->rowCount(); ++i)
            if (names.contains(model->index(i, 3).data().toString()))
                model->setChecked(model->keyAt(i), true);
    }

    // The card screen's send panel with three members ticked and a message typed.
    QWidget* threeMembersTicked() {
        for (int i = 1; i <= 3; ++i)
            addCard({{"CardNo", i}, {"Name", QString("Member %1").arg(i)}, {"Contact1", QString("98%1").arg(i)}});
        QWidget* s = cardScreen();
        // cmdSMS shows the panel first; ticking rows and typing the message come after it.
        in<QPushButton>(s, "cmdSMS")->click();
        tick(s, {"Member 1", "Member 2", "Member 3"});
        message(s)->setPlainText("Return your books");
        return s;
    }

    LoopbackGateway gateway;
};


}

TEST_F(SendPanelTest, TheCardScreenSendsToTheListedNumbersWithNamesFilledIn) {
    // Two templates of the card list's type; only the second is marked default (ON1 = 1).
    addTemplate("List of Members", "second template", 0);
    addTemplate("List of Members", "Dear {Member Name}, return your books", 1);
    addCard({{"CardNo", 1}, {"Name", "Asha"}, {"Contact1", "9811"}, {"Contact2", "9812"}});
    addCard({{"CardNo", 2}, {"Name", "Ravi"}, {"Contact1", ""}, {"Contact2", "9822"}});
    addCard({{"CardNo", 3}, {"Name", "Meera"}, {"Contact1", "9833"}});
    // Nobody has no contact number, so four ticked rows should give three requests.
    addCard({{"CardNo", 4}, {"Name", "Nobody"}});
    QWidget* s = cardScreen();
    // The load listed the templates; the screen's clearing then empties the box.
    EXPECT_EQ(in<grid::RecordGrid>(s, "GridSMS")->Rows(), 2);
    // Row 0 holds the default template even though it was added second.
    EXPECT_EQ(in<grid::RecordGrid>(s, "GridSMS")->CellText(0, 0), "Dear {Member Name}, return your books");
    EXPECT_TRUE(in<QGroupBox>(s, "fraSMS")->isHidden());
    EXPECT_EQ(in<QPushButton>(s, "cmdSMS")->text(), "SMS");
    in<QPushButton>(s, "cmdSMS")->click();
    EXPECT_TRUE(in<QGroupBox>(s, "fraSMS")->isVisible());

    // All four rows are ticked, including Nobody, who has no number to send to.
    tick(s, {"Asha", "Ravi", "Meera", "Nobody"});
    // The numbers sent are those the list shows, whatever the card says now.
    core::mainDb().execute("UPDATE Card SET Contact1 = '0000' WHERE Name = 'Asha'");
    // The gateway's body, here "Accepted", is what the status label shows after the run.
    gateway.answer(200, "Accepted");
    message(s)->setPlainText("Dear {Member Name}");
    savePicture(s->window(), "sms-panel-card");
    send(s);

    // Asha's two numbers are joined with a comma and still read 9811,9812 despite the update.
    // Ravi's empty Contact1 is skipped, leaving 9822, and Nobody gets no request.
    EXPECT_EQ(gateway.sent(), (QStringList{"9811,9812:Dear Asha", "9822:Dear Ravi", "9833:Dear Meera"}));
    EXPECT_EQ(status(s), "Accepted");
    // After a templated run the frame stands at its grown height; the "{}" case below reaches the
    // same height.
    EXPECT_EQ(frameHeight(s), ui::twipsToPixels(6495));
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    // The card screen keeps its ticks after a run.
    EXPECT_EQ(qobject_cast<ui::QueryListModel*>(in<QTreeView>(s, "LV1")->model())->checkedCount(), 4);
}

TEST_F(SendPanelTest, PlainTextsGoOutAsTypedAndBadInputSendsNothing) {
    addCard({{"CardNo", 1}, {"Name", "Asha"}, {"Contact1", "9811"}});
    addCard({{"CardNo", 2}, {"Name", "Nobody"}});
    QWidget* s = cardScreen();
    in<QPushButton>(s, "cmdSMS")->click();
    // Before any send, the frame has its small height and the status label shows the options hint.
    const int small = frameHeight(s);
    EXPECT_EQ(small, ui::twipsToPixels(3015));
    EXPECT_EQ(status(s), "To Enable sending SMS, make sure you have correctly entered SMS API in Options");

    // Nothing ticked, then an empty box: nothing sent, nothing shown.
    message(s)->setPlainText("Hello");
    // Nothing is ticked yet, so this send goes nowhere.
    send(s);
    tick(s, {"Asha", "Nobody"});
    message(s)->clear();
    // Rows are ticked now, but the box is empty.
    send(s);
    EXPECT_TRUE(gateway.requests().empty());
    EXPECT_EQ(status(s), "To Enable sending SMS, make sure you have correctly entered SMS API in Options");

    // Lone braces take the plain path and go out literally.
    for (const char* text : {"Hello {there", "closing} only"}) {
        message(s)->setPlainText(text);
        send(s);
    }
    // Only Asha has a number; Nobody is ticked but yields no request.
    EXPECT_EQ(gateway.sent(), (QStringList{"9811:Hello {there", "9811:closing} only"}));
    // Plain sends leave the frame at its small height.
    EXPECT_EQ(frameHeight(s), small);

    // "{}" fills to nothing: nothing goes, but the frame grows.
    message(s)->setPlainText("{}");
    send(s);
    // Still two: the "{}" send added no request.
    EXPECT_EQ(gateway.requests().size(), 2u);
    EXPECT_EQ(frameHeight(s), ui::twipsToPixels(6495));

    // No gateway: neither path sends or says anything.
    setGateway("");
    message(s)->setPlainText("plain");
    send(s);
    message(s)->setPlainText("Dear {Member Name}");
    send(s);
    EXPECT_EQ(gateway.requests().size(), 2u);
    // No box either: a send without a gateway is silent on both the plain and the template path.
    EXPECT_TRUE(responder->boxes.isEmpty());

    // Hidden and shown again, the frame is as it was left.
    clickLabel(s, "lblClose1");
    EXPECT_TRUE(in<QGroupBox>(s, "fraSMS")->isHidden());
    in<QPushButton>(s, "cmdSMS")->click();
    // The typed text survives hiding the frame as well as its height.
    EXPECT_EQ(message(s)->toPlainText(), "Dear {Member Name}");
    EXPECT_EQ(frameHeight(s), ui::twipsToPixels(6495));
}

TEST_F(SendPanelTest, CountsAndTheTemplateList) {
    QWidget* s = cardScreen();
    struct Case { int length; const char* length_; const char* parts; };
    // Each case checks the length label and the parts label. 160 characters give 1 part, 161 give
    // 2 and 321 give 3, which fits one part per 160 characters rounded up; 0 gives 0.
    for (const Case& c : {Case{0, "0", "0"}, Case{160, "160", "1"}, Case{161, "161", "2"}, Case{321, "321", "3"}}) {
        message(s)->setPlainText(QString(c.length, 'x'));
        EXPECT_EQ(in<QLabel>(s, "lblLength")->text(), c.length_);
        EXPECT_EQ(in<QLabel>(s, "lblSMS")->text(), c.parts);
    }
    // No template of the type: the typed text stays.
    message(s)->setPlainText("typed");
    clickLabel(s, "lblSelect");
    EXPECT_EQ(message(s)->toPlainText(), "typed");
    auto* grid = in<grid::RecordGrid>(s, "GridSMS");
    // With no templates of the type, the grid is empty but still has its single column.
    EXPECT_EQ(grid->Rows(), 0);
    EXPECT_EQ(grid->Cols(), 1);
    // Templates added since: the default one replaces the text and all are listed.
    addTemplate("List of Members", "B\tsecond", QVariant());
    addTemplate("List of Members", "A first", 1);
    // A default of another type, which must neither replace the text nor appear in this list.
    addTemplate("Book Issue", "other type", 1);
    clickLabel(s, "lblSelect");
    // "A first" is the only default of this type, so it replaces "typed", and only the two
    // templates of this type are listed.
    EXPECT_EQ(message(s)->toPlainText(), "A first");
    ASSERT_EQ(grid->Rows(), 2);
    EXPECT_EQ(grid->CellText(1, 0), "B\tsecond");
    // A double click on the panel copies the grid's current row into the message box.
    sms::SmsPanel::of(*s)->DblClick();
    EXPECT_EQ(message(s)->toPlainText(), grid->CellText(grid->Row(), 0));

    // Each "Define a New SMS Template" opens one more template window.
    clickLabel(s, "lblDefine");
    clickLabel(s, "lblDefine");
    settle();
    int windows = 0;
    // Windows are counted by the object name of the widget each sub-window holds.
    for (QMdiSubWindow* sub : area->subWindowList())
        windows += sub->widget() && sub->widget()->objectName() == "frmSMSTemplate";
    EXPECT_EQ(windows, 2);
}

TEST_F(SendPanelTest, RegistersSendToTheVouchersNumbersAndKeepCountOfFailures) {
    // The card's Contact1 is deliberately not a number, so the voucher's own numbers must be the
    // ones used.
    const qint64 card = addCard({{"CardNo", 7}, {"Name", "Asha"}, {"Contact1", "card number"}});
    addTemplate("Book Issue Register", "{Member Name}: {Title} is due", 1);
    addVoucher(40000, "Issue", QDate(2026, 3, 4), 1, {{"CardID", card}, {"Contact1", "9811"}, {"Contact2", "9812"}, {"Title", "Atlas"}});
    addVoucher(40001, "Issue", QDate(2026, 3, 4), 2, {{"CardID", card}, {"Contact2", "9822"}, {"Title", "Botany"}});
    // This voucher has no numbers and is skipped, leaving three requests for four ticked rows.
    addVoucher(40002, "Issue", QDate(2026, 3, 4), 3, {{"CardID", card}, {"Title", "No numbers"}});
    addVoucher(40003, "Issue", QDate(2026, 3, 4), 4, {{"CardID", card}, {"Contact1", "9844"}, {"Title", "Chemistry"}});
    core::mainDb().execute("INSERT INTO Book (BookID, AccessionNo, Title) VALUES (1, 'A40000', 'Atlas'), "
                           "(2, 'A40001', 'Botany'), (3, 'A40003', 'Chemistry')");
    // BookID = VoucherID - 39999 links voucher 40000 to book 1 and 40001 to book 2.
    core::mainDb().execute("UPDATE Voucher SET BookID = VoucherID - 39999 WHERE VoucherID IN (40000, 40001)");
    core::mainDb().execute("UPDATE Voucher SET BookID = 3 WHERE VoucherID = 40003");
    QWidget* s = open("frmBookIssueRegister");
    // The load's last step listed the templates and put the first into the box.
    EXPECT_EQ(message(s)->toPlainText(), "{Member Name}: {Title} is due");
    EXPECT_EQ(in<QPushButton>(s, "cmdSMS")->text(), "&SMS");
    in<QPushButton>(s, "cmdSMS")->click();
    auto* model = qobject_cast<ui::QueryListModel*>(list(s)->model());
    ASSERT_TRUE(model);
    // All four vouchers are ticked by their keys.
    for (qint64 id : {40000, 40001, 40002, 40003})
        model->setChecked(id, true);
    // The gateway's answers stop coming in time after two.
    ScriptedTransfer transfer({ScriptedTransfer::PassOn, ScriptedTransfer::PassOn, ScriptedTransfer::TimeOut});
    savePicture(s->window(), "sms-panel-issue-register");
    // The third sent request, for voucher 40003, times out. It is the last voucher with numbers,
    // so no box asks whether to go on.
    send(s);

    EXPECT_EQ(gateway.sent(), (QStringList{"9811,9812:Asha: Atlas is due", "9822:Asha: Botany is due", "9844:Asha: Chemistry is due"}));
    // "1 of 3": only vouchers with numbers count, and one of those timed out.
    EXPECT_EQ(status(s), "Unable to Send SMS (1 of 3 not sent)");
    EXPECT_TRUE(responder->boxes.isEmpty());
    EXPECT_TRUE(in<QPushButton>(s, "cmdSendSMS")->isEnabled());
    EXPECT_TRUE(list(s)->isEnabled());
    // After the run the progress window is hidden, and the button and list are usable again.
    EXPECT_TRUE(mustFind<QWidget>(s, "prgSend")->isHidden());

    // The ticks survive a box closing; they go when another window was active.
    EXPECT_TRUE(model->isChecked(40000));
    QWidget* other = open("frmBookReceiptRegister");
    // Reactivating the register after another window was active clears its ticks.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(s->parentWidget()));
    settle();
    EXPECT_FALSE(model->isChecked(40000));
    // other is kept only so the receipt register stays open while the register is reactivated.
    Q_UNUSED(other);
}

TEST_F(SendPanelTest, ThePendingListSendsPerCopyToItsMembersCard) {
    const qint64 asha = addCard({{"CardNo", 1}, {"Name", "Asha"}, {"Contact1", "9811"}});
    const qint64 gone = addCard({{"CardNo", 2}, {"Name", "Gone"}, {"Contact1", "9899"}});
    addBook({{"AccessionNo", "100"}, {"Title", "Atlas"}, {"CardID", asha}, {"Status", "Issue"}});
    addBook({{"AccessionNo", "101"}, {"Title", "Loose"}, {"CardID", QVariant()}, {"Status", "Issue"}});
    addBook({{"AccessionNo", "102"}, {"Title", "Orphan"}, {"CardID", gone}, {"Status", "Issue"}});
    addBook({{"AccessionNo", "103"}, {"Title", "Botany"}, {"CardID", asha}, {"Status", "Issue"}});
    // Deleting Gone's card leaves the Orphan copy pointing at no card.
    core::mainDb().execute("DELETE FROM Card WHERE CardID = ?", {gone});
    addTemplate("Pending Books List", "Return {Title}", 1);

    printing::registerScreens();
    QWidget* s = open("frmPendingBooks");
    // The copies without numbers lie between two that have them.
    ASSERT_EQ(column(s, 2), (QStringList{"Atlas", "Loose", "Orphan", "Botany"}));
    // The pending list loads no templates until asked.
    EXPECT_EQ(message(s)->toPlainText(), "");
    // No columns at all: the template grid has not been loaded.
    EXPECT_EQ(in<grid::RecordGrid>(s, "GridSMS")->Cols(), 0);
    // The pending list starts at a frame height of its own.
    EXPECT_EQ(frameHeight(s), ui::twipsToPixels(3135));
    in<QPushButton>(s, "cmdSMS")->click();
    clickLabel(s, "lblSelect");
    EXPECT_EQ(message(s)->toPlainText(), "Return {Title}");
    auto* model = qobject_cast<ui::QueryListModel*>(list(s)->model());
    ASSERT_TRUE(model);
    // All four copies are ticked, but only Atlas and Botany lead to a card with a number, so two
    // requests go out.
    model->setAllChecked(true);
    savePicture(s, "sms-panel-pending");
    send(s);
    EXPECT_EQ(gateway.sent(), (QStringList{"9811:Return Atlas", "9811:Return Botany"}));
    // "OK" is the gateway's default body, since this test never sets an answer.
    EXPECT_EQ(status(s), "OK");

    message(s)->setPlainText("plain reminder");
    send(s);
    // A plain text still goes once per copy, so Asha receives it twice.
    EXPECT_EQ(gateway.sent().mid(2), (QStringList{"9811:plain reminder", "9811:plain reminder"}));
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
}

// A template built from the names the template screen offers reaches the
// member with every name filled.
TEST_F(SendPanelTest, ThePendingListFillsEveryNameItsTemplatesAreOffered) {
    printing::registerScreens();
    const qint64 asha = addCard({{"CardNo", 7}, {"Name", "Asha"}, {"Contact1", "9811"}});
    addBook({{"AccessionNo", "A-9"}, {"Title", "Atlas"}, {"CardID", asha}, {"Status", "Issue"},
             {"IssueDate", "01-03-2026"}});
    addTemplate("Pending Books List",
                "Reminder: {Member Name} please return {Title} (Acc {AccessionNo}), card {Card No.}, "
                "issued {Issue Date}",
                1);
    QWidget* s = open("frmPendingBooks");
    // ASSERT_NE stops the test here if the screen did not open, before any widget is looked up on
    // it.
    ASSERT_NE(s, nullptr);
    in<QPushButton>(s, "cmdSMS")->click();
    settle();
    clickLabel(s, "lblSelect");
    auto* model = qobject_cast<ui::QueryListModel*>(in<QTreeView>(s, "LV1")->model());
    ASSERT_TRUE(model);
    model->setAllChecked(true);
    send(s);
    EXPECT_EQ(gateway.sent(),
              (QStringList{"9811:Reminder: Asha please return Atlas (Acc A-9), card 7, issued 01-03-2026"}));

    // Whatever the template screen offers for this message is filled.
    QString every;
    // Each offered name is wrapped as "<{name}>", so every name appears once in a single message.
    for (const QString& name : sms::offeredNames(sms::PendingBooksList))
        every += "<{" + name + "}>";
    message(s)->setPlainText(every);
    send(s);
    ASSERT_EQ(gateway.sent().size(), 2);
    for (const QString& name : sms::offeredNames(sms::PendingBooksList))
        EXPECT_FALSE(gateway.sent()[1].contains("<" + name + ">")) << name.toStdString();
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
}

TEST_F(SendPanelTest, AFailedLogIsReportedOncePerRunAndAMissingSettingsRowOnce) {
    addCard({{"CardNo", 1}, {"Name", "Asha"}, {"Contact1", "9811"}});
    addCard({{"CardNo", 2}, {"Name", "Ravi"}, {"Contact1", "9822"}});
    {
        auto log = db::Database::open(file("SMS.mdb"), core::mainDatabasePassword());
        // Dropping Printing1 from SMS.mdb makes each write to the send log fail.
        log->execute("DROP TABLE Printing1");
    }
    QWidget* s = cardScreen();
    tick(s, {"Asha", "Ravi"});
    message(s)->setPlainText("Hi {Member Name}");
    send(s);
    // Both messages still reach the gateway even though logging fails.
    EXPECT_EQ(gateway.requests().size(), 2u);
    // Two failed log writes in one run bring up a single box.
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().title.startsWith("Info No. : "));

    responder->clear();
    // Deleting every Options row removes the settings, so neither the plain send nor the template
    // send makes a request.
    core::mainDb().execute("DELETE FROM Options");
    for (const char* text : {"plain", "Hi {Member Name}"}) {
        message(s)->setPlainText(text);
        send(s);
    }
    // Each of the two runs reports the missing settings row once, with the same info number.
    EXPECT_EQ(responder->titles(), (QStringList{"Info No. : 3021", "Info No. : 3021"}));
    EXPECT_EQ(gateway.requests().size(), 2u);
}

TEST_F(SendPanelTest, TheRealPendingListTakesThePanelAndSendsToItsTickedCopies) {
    printing::registerScreens();
    const qint64 asha = addCard({{"CardNo", 1}, {"Name", "Asha"}, {"Contact1", "9811"}});
    addBook({{"AccessionNo", "100"}, {"Title", "Atlas"}, {"CardID", asha}, {"Status", "Issue"}});
    addBook({{"AccessionNo", "101"}, {"Title", "Botany"}, {"CardID", asha}, {"Status", "Issue"}});
    addTemplate("Pending Books List", "Return {Title}", 1);

    QWidget* s = open("frmPendingBooks");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(in<QGroupBox>(s, "fraSMS")->isHidden());
    in<QPushButton>(s, "cmdSMS")->click();
    settle();
    EXPECT_FALSE(in<QGroupBox>(s, "fraSMS")->isHidden());
    clickLabel(s, "lblSelect");
    EXPECT_EQ(message(s)->toPlainText(), "Return {Title}");
    auto* model = qobject_cast<ui::QueryListModel*>(in<QTreeView>(s, "LV1")->model());
    ASSERT_TRUE(model);
    ASSERT_EQ(model->rowCount(), 2);
    // keyAt(1) ticks only Botany's row, so only Botany's reminder goes out.
    model->setChecked(model->keyAt(1), true);
    savePicture(s, "sms-panel-pending-real");
    send(s);
    EXPECT_EQ(gateway.sent(), (QStringList{"9811:Return Botany"}));
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
}

TEST_F(SendPanelTest, TheGatewaysAnswerIsShownAsPlainTextAndCutShort) {
    addCard({{"CardNo", 1}, {"Name", "Asha"}, {"Contact1", "9811"}});
    QWidget* s = cardScreen();
    in<QPushButton>(s, "cmdSMS")->click();
    tick(s, {"Asha"});
    message(s)->setPlainText("Hello");
    // As markup this would be a huge heading over a huge picture.
    const std::string styled = "<h1 style=\"font-size:90pt\">Sent</h1><img src=\"missing.png\" width=\"3000\" height=\"3000\">";
    gateway.answer(200, styled);
    send(s);
    auto* label = in<QLabel>(s, "lblStatus");
    // The status shows the raw markup as text. A height under 60 shows that neither the heading
    // nor the image was rendered.
    EXPECT_EQ(label->text(), QString::fromStdString(styled));
    EXPECT_LT(label->sizeHint().height(), 60);

    // A 1 MiB body; the label keeps exactly the first net::MaxAnswerBytes characters of it.
    gateway.answer(200, std::string(1 << 20, 'z'));
    send(s);
    EXPECT_EQ(status(s), QString(net::MaxAnswerBytes, 'z'));
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
}

TEST_F(SendPanelTest, ADeadGatewayAsksOnceWhetherToGoOn) {
    QWidget* s = threeMembersTicked();
    // A single TimeOut step repeats, so every request of this test times out.
    ScriptedTransfer transfer({ScriptedTransfer::TimeOut});

    // The preset No stops the run at the first question.
    responder->answer(ui::No);
    send(s);
    EXPECT_EQ(gateway.requests().size(), 1u);
    ASSERT_EQ(responder->boxes.size(), 1);
    // "2 students still left" is the three ticked members less the one already tried.
    EXPECT_EQ(responder->last().text, "The SMS gateway did not answer in time.\rGo on sending to the 2 students still left?");
    EXPECT_EQ(responder->last().style, ui::YesNo | ui::Question);
    EXPECT_EQ(status(s), "Sending stopped after 1 of 3 (1 of 1 not sent)");

    // Going on tries every other member without asking again.
    responder->clear();
    responder->answer(ui::Yes);
    send(s);
    // Four requests: one from the first run plus three from this one.
    EXPECT_EQ(gateway.requests().size(), 4u);
    // The Yes covers the later timeouts too, so no second question is asked.
    EXPECT_EQ(responder->boxes.size(), 1);
    // No preset answer is left unused.
    EXPECT_EQ(responder->pending(), 0);
    EXPECT_EQ(status(s), "Unable to Send SMS (3 of 3 not sent)");
    EXPECT_TRUE(in<QPushButton>(s, "cmdSendSMS")->isEnabled());
}

// While a message waits for the gateway's answer, the screen takes no key and
// no click, then or afterwards: the sending window alone (its Cancel) is in use.
TEST_F(SendPanelTest, WhileAMessageWaitsTheScreenTakesNoInput) {
    QWidget* s = threeMembersTicked();
    // A single Hold step repeats, so every request is held until release().
    ScriptedTransfer transfer({ScriptedTransfer::Hold});
    auto* search = in<QLineEdit>(s, "txtSearch");
    QString typedMeanwhile = QStringLiteral("(the request was not held)");
    // The action runs from the event loop while the first request is held, so the clicks and keys
    // arrive during the send.
    transfer.onHeld([&] {
        QTest::mouseClick(search, Qt::LeftButton);
        QTest::keyClicks(search, "XYZ");
        typedMeanwhile = search->text();
        // release() lets this request and every later one through, so all three reach the gateway.
        transfer.release();
    });
    send(s);
    // Nothing typed was taken, either while the request waited or once the run had ended.
    EXPECT_EQ(typedMeanwhile, "");
    EXPECT_EQ(search->text(), "");
    EXPECT_EQ(gateway.requests().size(), 3u);
}

TEST_F(SendPanelTest, CancelStopsTheRunAtOnceAndTheProgramStaysAlive) {
    QWidget* s = threeMembersTicked();
    // The first request waits for an answer until the run lets it go.
    ScriptedTransfer transfer({ScriptedTransfer::Hold});

    QString shown;
    bool modal = false;
    transfer.onHeld([&] {
        // The progress window is found by its object name. When it is missing, nothing is recorded
        // and modal stays false.
        auto* progress = s->findChild<QProgressDialog*>("prgSend");
        if (!progress)
            return;
        // It must be both visible and the application's active modal widget.
        modal = progress->isVisible() && QApplication::activeModalWidget() == progress;
        shown = progress->labelText();
        savePicture(progress, "sms-panel-sending");
        if (auto* cancel = progress->findChild<QPushButton*>())
            QTest::mouseClick(cancel, Qt::LeftButton);
    });
    send(s);

    EXPECT_TRUE(modal);
    EXPECT_EQ(shown, "Sending SMS 1 of 3");
    EXPECT_EQ(transfer.requests(), 1);
    EXPECT_TRUE(gateway.requests().empty());
    // "0 of 3": the run stopped before any message went out.
    EXPECT_EQ(status(s), "Sending stopped after 0 of 3");
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    EXPECT_TRUE(mustFind<QWidget>(s, "prgSend")->isHidden());
    EXPECT_TRUE(in<QPushButton>(s, "cmdSendSMS")->isEnabled());
    // No modal widget remains once the run has ended.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
