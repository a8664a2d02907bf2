/*
 * Tests the automatic SMS that issue, receipt and new-card saves send through a gateway. A
 * LoopbackGateway stands behind the gateway settings, and ScriptedTransfer can hold transfers
 * back. SetUp sets the network timeouts for testing, installs the automatic senders and points the
 * settings at the gateway. TearDown cancels pending requests, clears the circulation and
 * card-screen hooks and restores the timeouts before the base fixture closes. Requests run in the
 * background, and the save's success box waits for the gateway's answer;
 * sms::finishBackgroundRequests lets a test wait for it too. Each message is logged in SMS.mdb's
 * Printing1 table, which loggedMessages counts.
 */
#include "CirculationData.h"
#include "LoopbackGateway.h"
#include "ScriptedTransfer.h"
#include "SmsFixture.h"
#include "VoucherScreenFixture.h"
#include "circulation/CirculationSeams.h"
#include "circulation/IssueRules.h"
#include "circulation/frmBookIssue.h"
#include "circulation/frmBookReceipt.h"
#include "core/Databases.h"
#include "members/CardScreenHooks.h"
#include "members/MembersScreens.h"
#include "platform/db/Database.h"
#include "platform/net/HttpGet.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "sms/AutomaticSms.h"
#include "sms/SmsGateway.h"

#include <QSqlQuery>
#include <QTreeView>

using circulation::frmBookIssue;
using circulation::frmBookReceipt;

namespace {

class AutomaticSmsTest : public VoucherScreenTest {
protected:
    void SetUp() override {
        VoucherScreenTest::SetUp();
        net::setTimeoutsForTesting(2000, 4000);
        sms::installAutomaticSenders();
        // Points the gateway settings at the loopback server, with the number and the message
        // following the first two parts and nothing after them.
        setGateway(gateway.base() + "/send?to=", "&msg=", "");
    }
    void TearDown() override {
        // Pending requests are cancelled before the hooks are cleared, so an answer still in
        // flight cannot reach this test's hooks or boxes once the next test starts.
        sms::cancelBackgroundRequests();
        circulation::setIssueSmsSender({});
        circulation::setReceiptSmsSender({});
        circulation::setSmsNoticeFollowUp({});
        members::cardScreenHooks() = {};
        // Zero for both timeouts returns them to the values used outside tests.
        net::setTimeoutsForTesting(0, 0);
        VoucherScreenTest::TearDown();
    }
    // Saves an issue; the gateway's answer is then awaited unless told not to.
    void issue(const QString& cardNo, const QString& accession, bool awaitAnswer = true) {
        open<frmBookIssue>();
        // The first click starts a new voucher, and the second click, after the boxes are filled,
        // saves it. Clearing the responder in between leaves only the save's own boxes to check.
        click("cmdAdd");
        enter("txtCardNo", cardNo);
        enter("txtAccessionNo", accession);
        responder->clear();
        click("cmdAdd");
        if (awaitAnswer)
            sms::finishBackgroundRequests();
    }
    qint64 loggedMessages() {
        // Opens the log with the main database password on every call, so the count reflects what
        // the background requests have written so far.
        auto log = db::Database::open(file("SMS.mdb"), core::mainDatabasePassword());
        return log->scalar("SELECT count(*) FROM Printing1").toLongLong();
    }

    LoopbackGateway gateway;
};

}

TEST_F(AutomaticSmsTest, AnIssueSendsTheActiveTemplateFilledIn) {
    addTemplate("Book Issue", "not the default");
    // Of the two Book Issue templates, the one added with 1 is used, and the Book Receive template
    // is ignored even though it also has 1. The sent text shows every placeholder filled and the
    // ampersand sent unchanged.
    addTemplate("Book Issue", "Dear {Member Name}, {Title} is yours from {Date} (Sr {Sr. No.}) & back in {Max Days} days", 1);
    addTemplate("Book Receive", "wrong type", 1);
    gateway.answer(200, "Message queued");
    issue("11", "100");

    EXPECT_EQ(gateway.sent(), QStringList{"98765:Dear Asha, Atlas is yours from 05-03-2026 (Sr 1) & back in 14 days"});
    // The success box is the issue text, a line break and the gateway's answer, with no title.
    EXPECT_EQ(responder->texts().value(0), "Book has been issued successfully.\nMessage queued");
    EXPECT_EQ(responder->last().title, "");
}

TEST_F(AutomaticSmsTest, NothingToSendLeavesTheBoxEndingInALineBreak) {
    struct Case { const char* what; std::function<void()> arrange; };
    // Each case leaves nothing to send, so the success box ends in a bare line break and no
    // request reaches the gateway.
    const Case cases[] = {
        {"gateway not configured", [] { addTemplate("Book Issue", "Hi", 1); setGateway(""); }},
        {"gateway Null", [] { addTemplate("Book Issue", "Hi", 1); setGateway(QVariant()); }},
        {"no template", [] {}},
        {"inactive default", [] { addTemplate("Book Issue", "Hi", 1, 0); }},
        {"first active template empty", [] {
             addTemplate("Book Issue", "", 1);
             addTemplate("Book Issue", "Hi", 0);
         }},
        {"member without numbers", [] {
             addTemplate("Book Issue", "Hi", 1);
             core::mainDb().execute("UPDATE Card SET Contact1 = NULL, Contact2 = ''");
         }},
    };
    const char* copies[] = {"100", "101", "102"};
    int copy = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::mainDb().execute("DELETE FROM Category");
        c.arrange();
        // Cases alternate cards 11 and 12 and rotate through three copies. For example, the fourth
        // case, with copy at 3, uses card 12 and copy 100.
        issue(copy % 2 ? "12" : "11", copies[copy % 3]);
        ++copy;
        EXPECT_EQ(responder->texts(), QStringList{"Book has been issued successfully.\n"});
        EXPECT_TRUE(gateway.requests().empty());
        // Free the copy again for the next case.
        core::mainDb().execute("UPDATE Book SET Status = 'Available'");
        core::mainDb().execute("DELETE FROM Voucher");
        screen->close();
        QApplication::processEvents();
    }
}

TEST_F(AutomaticSmsTest, AReceiptAnswered404ShowsServerNotFound) {
    // The copy is first marked as issued to card 11, so the receipt screen has an issue to close.
    testdata::addVoucher(1, "Issue", QDate(2026, 2, 1), 1, asha, atlas);
    circulation::markCopyIssued(core::mainDb(), atlas, 1, "Asha", "", asha, 11, QDate(2026, 2, 1));
    addTemplate("Book Receive", "{Title} back, fine {Total Fine}, note {Book Receive Remarks}, card note {Remarks}", 1);
    gateway.answer(404, "nothing here");
    open<frmBookReceipt>();
    click("cmdAdd");
    enter("txtCardNo", "11");
    enter("txtAccessionNo", "100");
    box("txtRemarks1")->setText("torn cover");
    responder->clear();
    click("cmdAdd");
    sms::finishBackgroundRequests();

    // A 404 answer replaces the gateway's own text with a fixed notice. The sent text takes the
    // receipt remark from the screen's box and the card remark from the card.
    EXPECT_EQ(responder->texts(), QStringList{"Book has been received successfully\nSMS Server not Found"});
    EXPECT_EQ(gateway.sent(), QStringList{"98765:Atlas back, fine 36, note torn cover, card note good reader"});
}

TEST_F(AutomaticSmsTest, ASettingsTableWithoutItsRowIsReportedBeforeTheSuccessBox) {
    addTemplate("Book Issue", "Hi", 1);
    core::mainDb().execute("DELETE FROM Options");
    open<frmBookIssue>();
    click("cmdAdd");
    enter("txtCardNo", "11");
    enter("txtAccessionNo", "100");
    responder->clear();
    // Without the row the screen's date is not today's, which the save asks about.
    responder->answer(ui::Yes);
    click("cmdAdd");
    sms::finishBackgroundRequests();
    ASSERT_FALSE(responder->boxes.isEmpty());
    EXPECT_TRUE(responder->boxes[0].text.startsWith("The Date Of Issue, ")) << responder->boxes[0].text.toStdString();
    responder->boxes.removeFirst();
    // (The issue screen's own slip question then fails on the missing row too.)
    ASSERT_GE(responder->boxes.size(), 2) << responder->texts().join("|").toStdString();
    // Without the Options row, the SMS step shows an information box titled with 3021 before the
    // success box. No request is sent, yet the copy is still stored as issued.
    EXPECT_EQ(responder->boxes[0].title, "Info No. : 3021");
    EXPECT_EQ(responder->boxes[0].style, ui::Information);
    EXPECT_EQ(responder->boxes[1].text, "Book has been issued successfully.\n");
    EXPECT_TRUE(gateway.requests().empty());
    EXPECT_EQ(testdata::bookField(atlas, "Status").toString(), "Issue");
}

TEST_F(AutomaticSmsTest, AFailedLogRowIsReportedOnceAfterTheSuccessBox) {
    addTemplate("Book Issue", "Hi {Member Name}", 1);
    {
        auto log = db::Database::open(file("SMS.mdb"), core::mainDatabasePassword());
        // The block closes the log connection before the issue runs, leaving SMS.mdb without its
        // table.
        log->execute("DROP TABLE Printing1");
    }
    issue("11", "100");
    ASSERT_EQ(responder->boxes.size(), 2);
    // With no scripted answer the gateway replies OK. The log failure is reported in a second box,
    // after the success box, and the message is still sent.
    EXPECT_EQ(responder->boxes[0].text, "Book has been issued successfully.\nOK");
    EXPECT_TRUE(responder->boxes[1].title.startsWith("Info No. : "));
    EXPECT_TRUE(responder->boxes[1].text.contains("could not be written to the SMS log"));
    EXPECT_EQ(gateway.sent(), QStringList{"98765:Hi Asha"});
}

TEST_F(AutomaticSmsTest, ANewCardSendsToItsOwnNumbersAndAnUpdateSendsNothing) {
    addTemplate("New Member Entry", "Welcome {Member Name}, card {Card No.}", 1);
    members::registerScreens();
    screen = ui::showScreen("frmLibraryCard");
    QApplication::setActiveWindow(screen->window());
    click("cmdAdd");
    box("txtCardNo")->setText("31");
    box("txtGroupName")->setText("Class 5");
    box("txtGroupID")->setText(QString::number(group));
    box("txtName")->setText("Meera");
    // Only the second contact number is filled, and the message goes to it.
    box("txtContact2")->setText("99001");
    responder->clear();
    click("cmdAdd");
    sms::finishBackgroundRequests();
    EXPECT_EQ(responder->texts().value(0), "New Card has been Added.\nOK");
    EXPECT_EQ(gateway.sent(), QStringList{"99001:Welcome Meera, card 31"});

    auto* list = mustFind<QTreeView>(screen, "LV1");
    // Finds the new card's row by name in column 3; pressing Return on it loads the card, so
    // cmdAdd turns into Update.
    const QModelIndexList meera = list->model()->match(list->model()->index(0, 3), Qt::DisplayRole, "Meera", 1, Qt::MatchExactly);
    ASSERT_EQ(meera.size(), 1);
    list->setCurrentIndex(meera.first());
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(button("cmdAdd")->text(), "&Update");
    responder->clear();
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Card has been Updated Successfully"});
    // The update shows its own box and sends nothing, so the gateway still has only the new card's
    // request.
    EXPECT_EQ(gateway.requests().size(), 1u);
}

TEST_F(AutomaticSmsTest, ASlowGatewayHoldsNeitherTheSaveNorTheNextOne) {
    addTemplate("Book Issue", "Hi {Member Name}", 1);
    gateway.answer(200, "Message queued");
    // Hold keeps each transfer from completing until release, so both saves run while their
    // requests are still pending.
    ScriptedTransfer transfer({ScriptedTransfer::Hold});
    issue("11", "100", false);

    // Stored, and the screen is ready for the next voucher; the box waits for the answer.
    EXPECT_EQ(testdata::bookField(atlas, "Status").toString(), "Issue");
    // The save is stored and the screen is ready for a new voucher while the request is still
    // pending; its success box is not shown yet.
    EXPECT_EQ(button("cmdAdd")->text(), "&Add");
    EXPECT_TRUE(button("cmdAdd")->isEnabled());
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    EXPECT_EQ(sms::backgroundRequests(), 1);

    issue("12", "101", false);
    EXPECT_EQ(testdata::bookField(botany, "Status").toString(), "Issue");
    EXPECT_EQ(sms::backgroundRequests(), 2);
    EXPECT_TRUE(responder->boxes.isEmpty());

    // The answers come: each gives its box, and the log its row.
    transfer.release();
    // Once released, each request shows its own combined box and writes one log row.
    sms::finishBackgroundRequests();
    EXPECT_EQ(responder->texts(), (QStringList{"Book has been issued successfully.\nMessage queued",
                                               "Book has been issued successfully.\nMessage queued"}));
    QStringList sent = gateway.sent();   // both went at once, in either order
    sent.sort();
    EXPECT_EQ(sent, (QStringList{"98765:Hi Asha", "98765:Hi Ravi"}));
    EXPECT_EQ(loggedMessages(), 2);
}

TEST_F(AutomaticSmsTest, AGatewayThatNeverAnswersCostsNoWaitingAndDoesNotHoldTheProgramsEnd) {
    addTemplate("Book Issue", "Hi {Member Name}", 1);
    // With the transfer held and never released, the request only ends when it is cancelled.
    ScriptedTransfer transfer({ScriptedTransfer::Hold});
    issue("11", "100", false);
    EXPECT_EQ(button("cmdAdd")->text(), "&Add");
    EXPECT_EQ(sms::backgroundRequests(), 1);

    // The program closes: the request lets go and nothing follows it.
    sms::cancelBackgroundRequests();
    EXPECT_EQ(sms::backgroundRequests(), 0);
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    EXPECT_TRUE(gateway.requests().empty());
    EXPECT_EQ(loggedMessages(), 0);
}

TEST_F(AutomaticSmsTest, AMessageTheGatewayTookBeforeTheProgramClosedIsLoggedThoughItsAnswerIsNotAwaited) {
    addTemplate("Book Issue", "Hi {Member Name}", 1);
    // The gateway takes the request but never answers; awaitRequests waits until the request has
    // arrived.
    gateway.hang();
    issue("11", "100", false);
    ASSERT_TRUE(gateway.awaitRequests(1));
    EXPECT_EQ(sms::backgroundRequests(), 1);

    // The program ends: its databases are released, the request lets go first.
    core::ReleaseDatabases();
    EXPECT_EQ(sms::backgroundRequests(), 0);
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    auto log = db::Database::open(file("SMS.mdb"), core::mainDatabasePassword());
    QSqlQuery q = log->query("SELECT M2, m3, M4 FROM Printing1");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), sms::NotAwaited);
    EXPECT_EQ(q.value(1).toString(), "98765");
    EXPECT_EQ(q.value(2).toString(), "Hi Asha");
    EXPECT_FALSE(q.next());
    // The query and the log connection are dropped before the main database is reopened for the
    // fixture's tear-down.
    q = QSqlQuery();
    log.reset();
    core::OpenMainDatabase();
}
