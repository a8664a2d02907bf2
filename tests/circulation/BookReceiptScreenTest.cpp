#include "CirculationData.h"
#include "VoucherScreenFixture.h"
#include "circulation/CirculationSeams.h"
#include "circulation/ReceiptRules.h"
#include "circulation/VoucherRecord.h"
#include "circulation/frmBookReceipt.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "core/RecordHandOff.h"
#include "circulation/CirculationScreens.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "support/SecondDesk.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QSqlRecord>
#include <functional>

using circulation::frmBookReceipt;

class BookReceiptScreen : public VoucherScreenTest {
protected:
    void SetUp() override {
        VoucherScreenTest::SetUp();
        lend(1, asha, atlas, QDate(2026, 2, 1));
        open<frmBookReceipt>();
    }
    void TearDown() override {
        circulation::setReceiptSmsSender({});
        VoucherScreenTest::TearDown();
    }
    // An issue voucher and its copy marked out, as the issue screen leaves them.
    void lend(qint64 voucherId, qint64 card, qint64 book, const QDate& date) {
        testdata::addVoucher(voucherId, "Issue", date, voucherId, card, book);
        const QVariant cardNo = core::mainDb().scalar("SELECT CardNo FROM Card WHERE CardID = ?", {card});
        core::mainDb().execute("UPDATE Voucher SET CardNo = ? WHERE VoucherID = ?", {cardNo, voucherId});
        const QVariant name = testdata::voucherField(voucherId, "Name");
        circulation::markCopyIssued(core::mainDb(), book, voucherId, name.toString(), "", card, cardNo.toLongLong(), date);
    }
    void lookUp(const QString& cardNo, const QString& accession) {
        click("cmdAdd");
        enter("txtCardNo", cardNo);
        enter("txtAccessionNo", accession);
    }
    qint64 receipts() { return testdata::count("SELECT COUNT(*) FROM Voucher WHERE TransactionType = 'Receipt'"); }
    // Takes the copy back on a new receipt and shows that receipt again.
    void receiveAndReopen(const QString& cardNo, const QString& accession) {
        lookUp(cardNo, accession);
        click("cmdAdd");
        click("cmdLast");
        responder->clear();
    }
    QDateEdit* date() { return mustFind<QDateEdit>(screen, "dtpDate"); }
    // The copy is out under that issue voucher, to that card, since that day.
    void expectOut(qint64 book, qint64 issueId, qint64 card, const QString& since) {
        EXPECT_EQ(testdata::bookField(book, "Status").toString(), "Issue");
        EXPECT_EQ(testdata::bookField(book, "IssueID").toLongLong(), issueId);
        EXPECT_EQ(testdata::bookField(book, "CardID").toLongLong(), card);
        EXPECT_EQ(testdata::bookField(book, "CardNo").toLongLong(), testdata::voucherField(issueId, "CardNo").toLongLong());
        EXPECT_EQ(testdata::bookField(book, "Name").toString(), testdata::voucherField(issueId, "Name").toString());
        EXPECT_EQ(testdata::bookField(book, "IssueDate").toString(), since);
    }
    void expectBack(qint64 book) {
        EXPECT_EQ(testdata::bookField(book, "Status").toString(), "Available");
        EXPECT_EQ(testdata::bookField(book, "IssueID").toLongLong(), 0);
    }
    // Every voucher and every copy's circulation columns.
    static QStringList rows() {
        QStringList all;
        for (const char* sql : {"SELECT * FROM Voucher ORDER BY VoucherID",
                                "SELECT BookID, Status, IssueID, Name, RollNo, CardID, CardNo, IssueDate FROM Book ORDER BY BookID"}) {
            QSqlQuery q = core::mainDb().query(sql);
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << q.value(i).toString();
                all << cells.join('|');
            }
        }
        return all;
    }
};

TEST_F(BookReceiptScreen, TakesBackALateCopyWithItsFine) {
    QString smsCard;
    circulation::setReceiptSmsSender([&](const circulation::ReceiptSms& sms, const circulation::SmsReply& reply) {
        smsCard = QString::number(sms.cardId) + "/" + sms.totalFine;
        reply("Sent");
    });
    lookUp("11", "BC-100");
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    EXPECT_EQ(box("txtAccessionNo")->text(), "100");
    EXPECT_EQ(mustFind<QLabel>(screen, "lblIssuedOn")->text(), "Issued On: 01-02-2026");
    EXPECT_EQ(box("txtDaysDelayed")->text(), "18");   // 32 days out, 14 allowed
    EXPECT_EQ(box("txtTotalFine")->text(), "36");
    EXPECT_EQ(box("txtSrNo")->text(), "1");
    box("txtFineReceiptNo")->setText("F-9");
    box("txtRemarks1")->setText("paid");

    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Book has been received successfully\nSent"});
    EXPECT_EQ(responder->last().title, "");
    EXPECT_EQ(smsCard, QString("%1/36").arg(asha));
    EXPECT_EQ(testdata::voucherField(2, "TransactionType").toString(), "Receipt");
    EXPECT_EQ(testdata::voucherField(2, "IssueID").toLongLong(), 1);
    EXPECT_EQ(testdata::voucherField(2, "DaysDelayed").toLongLong(), 18);
    EXPECT_DOUBLE_EQ(testdata::voucherField(2, "TotalFine").toDouble(), 36);
    EXPECT_EQ(testdata::voucherField(2, "Remarks").toString(), "paid");
    EXPECT_EQ(testdata::voucherField(2, "FineReceiptNo").toString(), "F-9");
    EXPECT_EQ(testdata::bookField(atlas, "Status").toString(), "Available");
    EXPECT_EQ(testdata::bookField(atlas, "IssueID").toLongLong(), 0);
    EXPECT_EQ(button("cmdAdd")->text(), "&Add");
    EXPECT_EQ(button("cmdClose")->text(), "&Close");
    EXPECT_TRUE(box("txtCardNo")->text().isEmpty());
    EXPECT_TRUE(mustFind<QLabel>(screen, "lblIssuedOn")->text().isEmpty());
}

TEST_F(BookReceiptScreen, AProposedSerialAnotherDeskTookMeanwhileIsReplacedAtTheSave) {
    QString smsSerial;
    circulation::setReceiptSmsSender([&](const circulation::ReceiptSms& sms, const circulation::SmsReply& reply) {
        smsSerial = sms.srNo;
        reply(QString());
    });
    lookUp("11", "BC-100");
    EXPECT_EQ(box("txtSrNo")->text(), "1");
    SecondDesk(core::mainDb().path()).run("INSERT INTO Voucher (VoucherID, TransactionType, SrNo) VALUES (40, 'Receipt', 1)");
    responder->clear();
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Book has been received successfully\n"});
    EXPECT_EQ(smsSerial, "2");
    EXPECT_EQ(testdata::voucherField(41, "SrNo").toString(), "2");
    EXPECT_EQ(testdata::voucherField(41, "TransactionType").toString(), "Receipt");
}

TEST_F(BookReceiptScreen, ACopyBackOnTimeOwesNothing) {
    lend(2, ravi, botany, QDate(2026, 2, 19));   // 14 days: the last day of the loan
    lookUp("12", "101");
    EXPECT_EQ(box("txtDaysDelayed")->text(), "0");
    EXPECT_EQ(box("txtTotalFine")->text(), "0");
}

TEST_F(BookReceiptScreen, RefusesCopiesThatAreNotOutToThatCard) {
    lookUp("11", "101");   // Botany is on the shelf
    EXPECT_EQ(responder->texts(), QStringList{"Book has not been issued, hence can not be returned"});
    EXPECT_EQ(responder->last().style, ui::Information);
    EXPECT_EQ(responder->last().title, "Tomevale");
    EXPECT_EQ(focused(), "txtAccessionNo");
    responder->clear();
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Book has not been issued to anybody, hence can not be returned."});

    responder->clear();
    enter("txtCardNo", "12");
    enter("txtAccessionNo", "100");   // out to Asha, Ravi on the screen
    EXPECT_EQ(responder->texts(), QStringList{"Book has not been issued to this person"});
    EXPECT_EQ(focused(), "txtCardNo");

    responder->clear();
    enter("txtCardNo", "77");
    EXPECT_EQ(responder->texts(), QStringList{"Card No. is not valid"});
    EXPECT_EQ(responder->last().style, ui::OKOnly);
    EXPECT_EQ(receipts(), 0);
    EXPECT_EQ(testdata::bookField(atlas, "Status").toString(), "Issue");
}

TEST_F(BookReceiptScreen, StaleKeysAndASecondSaveNeverFreeACopyTwice) {
    lookUp("11", "100");
    const circulation::ReceiptForm form = [&] {
        circulation::ReceiptForm f;
        for (auto [field, name] : {std::pair{&f.cardId, "txtCardID"}, {&f.cardNo, "txtCardNo"}, {&f.accessionNo, "txtAccessionNo"},
                                   {&f.bookId, "txtBookID"}, {&f.issueId, "txtIssueID"}, {&f.groupId, "txtGroupID"}})
            *field = box(name)->text();
        f.date = QDate(2026, 3, 5);
        return f;
    }();
    EXPECT_FALSE(circulation::saveReceipt(core::mainDb(), form).refusal);
    const auto again = circulation::saveReceipt(core::mainDb(), form);
    ASSERT_TRUE(again.refusal);
    EXPECT_EQ(again.refusal->text, "Book has not been issued, hence can not be returned");
    EXPECT_EQ(receipts(), 1);

    // Lent again since the look-up: the old issue is closed already.
    lend(5, asha, atlas, QDate(2026, 3, 5));
    const auto stale = circulation::saveReceipt(core::mainDb(), form);
    ASSERT_TRUE(stale.refusal);
    EXPECT_EQ(receipts(), 1);
    EXPECT_EQ(testdata::bookField(atlas, "IssueID").toLongLong(), 5);

    // The card number typed over after the look-up.
    circulation::ReceiptForm changed = form;
    changed.cardNo = "12";
    changed.issueId = "5";
    ASSERT_TRUE(circulation::saveReceipt(core::mainDb(), changed).refusal);
    EXPECT_EQ(testdata::bookField(atlas, "Status").toString(), "Issue");
}

TEST_F(BookReceiptScreen, AStoredReceiptIsShownUpdatedAndDeletedWithoutTouchingTheCopy) {
    lookUp("11", "100");
    box("txtRemarks1")->setText("late");
    click("cmdAdd");
    responder->clear();

    click("cmdLast");
    EXPECT_EQ(button("cmdAdd")->text(), "&Update");
    EXPECT_EQ(button("cmdClose")->text(), "&Cancel");
    EXPECT_EQ(box("txtVoucherId")->text(), "2");
    EXPECT_EQ(box("txtTotalFine")->text(), "36");
    EXPECT_EQ(box("txtRemarks1")->text(), "late");
    EXPECT_EQ(box("txtRemarks")->text(), "late");
    EXPECT_TRUE(mustFind<QLabel>(screen, "lblIssuedOn")->text().isEmpty());

    box("txtTotalFine")->setText("10");
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Entry updated"});
    EXPECT_DOUBLE_EQ(testdata::voucherField(2, "TotalFine").toDouble(), 10);
    EXPECT_EQ(testdata::bookField(atlas, "Status").toString(), "Available");

    click("cmdFirst");
    responder->clear();
    responder->answer(ui::Yes);
    click("cmdDelete");
    EXPECT_EQ(responder->texts().last(), "Book Receipt Entry Deleted.");
    EXPECT_EQ(receipts(), 0);
    EXPECT_EQ(testdata::bookField(atlas, "Status").toString(), "Available");
    EXPECT_EQ(testdata::count("SELECT COUNT(*) FROM Voucher WHERE VoucherID = 1"), 1);
}

TEST_F(BookReceiptScreen, CancelAsksAndCloseDoesNot) {
    lookUp("11", "100");
    responder->clear();
    responder->answer(ui::No);
    click("cmdClose");
    EXPECT_EQ(responder->texts(), QStringList{"Do you want to Cancel Transaction?"});
    EXPECT_EQ(responder->last().title, "");
    EXPECT_EQ(box("txtName")->text(), "Asha");
    EXPECT_EQ(button("cmdAdd")->text(), "&Save");

    responder->answer(ui::Yes);
    box("txtRemarks1")->setFocus();
    QTest::keyClick(box("txtRemarks1"), Qt::Key_Escape);
    EXPECT_TRUE(box("txtName")->text().isEmpty());
    EXPECT_EQ(button("cmdAdd")->text(), "&Add");
    EXPECT_EQ(button("cmdClose")->text(), "&Close");
    EXPECT_TRUE(button("cmdDelete")->isEnabled());
    EXPECT_FALSE(mustFind<QGroupBox>(screen, "fraForm")->isEnabled());

    responder->clear();
    click("cmdClose");
    EXPECT_TRUE(responder->boxes.isEmpty());
    EXPECT_FALSE(screen->isVisible());
}

// Cancel greys the date box: a date refused in it holds no later Add back.
TEST_F(BookReceiptScreen, ADateRefusedBeforeCancelHoldsNoLaterAddBack) {
    date()->setDate(QDate(2026, 2, 10));
    lookUp("11", "100");
    date()->setFocus();
    responder->clear();
    QTest::keyClicks(date(), "31-04-2027");
    ASSERT_EQ(responder->texts(), QStringList{"31-04-2027 is not a valid date."});
    responder->clear();
    responder->answer(ui::Yes);
    click("cmdClose");
    EXPECT_EQ(responder->texts(), QStringList{"Do you want to Cancel Transaction?"});
    EXPECT_EQ(date()->findChild<QLineEdit*>()->text(), "10-02-2026");
    responder->clear();
    click("cmdAdd");
    EXPECT_TRUE(responder->texts().isEmpty());
    EXPECT_EQ(button("cmdAdd")->text(), "&Save");
    enter("txtCardNo", "11");
    enter("txtAccessionNo", "100");
    responder->clear();
    click("cmdAdd");
    EXPECT_EQ(receipts(), 1);
    EXPECT_EQ(testdata::voucherField(2, "Date").toString(), "2026-02-10");
}

TEST_F(BookReceiptScreen, ARegisterOpensAStoredVoucherInItsOwnScreen) {
    delete screen;
    circulation::registerScreens();
    testdata::addVoucher(7, "Receipt", QDate(2026, 2, 10), 3, asha, atlas);
    core::ModifyVoucher(7);
    QWidget* receipt = ui::openScreen("frmBookReceipt");
    ASSERT_TRUE(receipt);
    screen = receipt;
    EXPECT_EQ(box("txtVoucherId")->text(), "7");
    EXPECT_EQ(box("txtSrNo")->text(), "3");
    EXPECT_EQ(mustFind<QDateEdit>(screen, "dtpDate")->date(), QDate(2026, 2, 10));
    EXPECT_EQ(button("cmdAdd")->text(), "&Update");

    core::ModifyVoucher(1);
    QWidget* issue = ui::openScreen("frmBookIssue");
    ASSERT_TRUE(issue);
    EXPECT_EQ(mustFind<QLineEdit>(issue, "txtName")->text(), "Name 1");
    EXPECT_EQ(mustFind<QPushButton>(issue, "cmdAdd")->text(), "&Update");
}

TEST_F(BookReceiptScreen, AStoredReceiptNamingAnotherCopyOutToItsCardTakesThatCopyBackInstead) {
    lend(3, asha, chemistry, QDate(2026, 2, 10));
    lend(5, ravi, botany, QDate(2026, 2, 15));
    receiveAndReopen("11", "100");   // Chemistry came back, not Atlas
    ASSERT_EQ(box("txtVoucherId")->text(), "6");
    enter("txtAccessionNo", "102");
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    EXPECT_EQ(box("txtIssueID")->text(), "3");
    EXPECT_EQ(box("txtDaysDelayed")->text(), "9");   // 23 days out
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Entry updated"});
    EXPECT_EQ(testdata::voucherField(6, "BookID").toLongLong(), chemistry);
    EXPECT_EQ(testdata::voucherField(6, "IssueID").toLongLong(), 3);
    EXPECT_EQ(testdata::voucherField(6, "AccessionNo").toString(), "102");
    EXPECT_EQ(testdata::voucherField(6, "Title").toString(), "Chemistry");
    EXPECT_DOUBLE_EQ(testdata::voucherField(6, "TotalFine").toDouble(), 18);
    expectBack(chemistry);
    expectOut(atlas, 1, asha, "01-02-2026");

    // Then the card too: Ravi brought Botany back.
    click("cmdLast");
    responder->clear();
    enter("txtCardNo", "12");
    enter("txtAccessionNo", "101");
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Entry updated"});
    EXPECT_EQ(testdata::voucherField(6, "CardID").toLongLong(), ravi);
    EXPECT_EQ(testdata::voucherField(6, "CardNo").toLongLong(), 12);
    EXPECT_EQ(testdata::voucherField(6, "Name").toString(), "Ravi");
    EXPECT_EQ(testdata::voucherField(6, "IssueID").toLongLong(), 5);
    expectBack(botany);
    expectOut(chemistry, 3, asha, "10-02-2026");
    expectOut(atlas, 1, asha, "01-02-2026");
    EXPECT_EQ(receipts(), 1);
}

TEST_F(BookReceiptScreen, AStoredReceiptIsNotMovedToACardOrCopyThatDoesNotHoldTheLoan) {
    lend(3, ravi, botany, QDate(2026, 2, 15));
    receiveAndReopen("11", "100");
    const QStringList before = rows();
    const struct {
        const char* what;
        std::function<void()> edit;
        const char* refusal;
        const char* focus;
    } cases[] = {
        {"another card, the same copy", [&] { enter("txtCardNo", "12"); }, "Book has not been issued to this person", "txtCardNo"},
        {"a copy on the shelf", [&] { enter("txtAccessionNo", "102"); }, "Book has not been issued, hence can not be returned",
         "txtAccessionNo"},
        {"a copy out to another card", [&] { enter("txtAccessionNo", "101"); }, "Book has not been issued to this person",
         "txtCardNo"},
        {"a card number typed over without a look-up", [&] { box("txtCardNo")->setText("12"); }, "Invalid Card No.", "txtCardNo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        click("cmdLast");
        c.edit();
        responder->clear();
        click("cmdAdd");
        EXPECT_EQ(responder->texts(), QStringList{c.refusal});
        EXPECT_EQ(focused(), c.focus);
        EXPECT_EQ(button("cmdAdd")->text(), "&Update");
        EXPECT_EQ(rows(), before);
    }
}

TEST_F(BookReceiptScreen, ACorrectedReceiptThatFailsMidwayWritesNothing) {
    lend(3, asha, chemistry, QDate(2026, 2, 10));
    receiveAndReopen("11", "100");
    enter("txtAccessionNo", "102");
    const QStringList before = rows();
    db::failStatementForTesting(1, "UPDATE Voucher");   // both copies are written by then
    click("cmdAdd");
    db::failStatementForTesting(0);
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->texts().first().startsWith("Error No. : ")) << responder->texts().first().toStdString();
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(button("cmdAdd")->text(), "&Update");
    EXPECT_EQ(box("txtAccessionNo")->text(), "102");

    responder->clear();
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Entry updated"});
    expectBack(chemistry);
    expectOut(atlas, 1, asha, "01-02-2026");
}

TEST_F(BookReceiptScreen, ACopyThatMovedOnSinceItsReceiptKeepsItsNewStateWhenTheReceiptIsCorrected) {
    for (const bool backAgain : {false, true}) {
        SCOPED_TRACE(backAgain ? "lent again and back" : "out again");
        const QString tag = backAgain ? "2" : "1";
        const qint64 base = backAgain ? 20 : 10;
        const qint64 wrong = testdata::addBook("20" + tag, "Wrong");
        const qint64 right = testdata::addBook("30" + tag, "Right");
        lend(base, asha, wrong, QDate(2026, 2, 1));
        lend(base + 1, asha, right, QDate(2026, 2, 1));
        receiveAndReopen("11", "20" + tag);
        lend(base + 3, ravi, wrong, QDate(2026, 3, 5));
        if (backAgain)
            circulation::freeCopy(core::mainDb(), wrong);
        enter("txtAccessionNo", "30" + tag);
        click("cmdAdd");
        EXPECT_EQ(responder->texts(), QStringList{"Entry updated"});
        expectBack(right);
        EXPECT_EQ(testdata::bookField(wrong, "IssueID").toLongLong(), backAgain ? 0 : base + 3);
    }
}

TEST_F(BookReceiptScreen, ARedatedStoredReceiptTakesTheNewDatesFineFromALookUpOnly) {
    receiveAndReopen("11", "100");   // 18 days late, 36 owed
    date()->setDate(QDate(2026, 2, 20));
    EXPECT_EQ(box("txtDaysDelayed")->text(), "18");
    enter("txtAccessionNo", "100");
    EXPECT_EQ(responder->texts(), QStringList{"Book has not been issued, hence can not be returned"});   // back already
    EXPECT_EQ(box("txtDaysDelayed")->text(), "5");   // 19 days out
    EXPECT_EQ(box("txtTotalFine")->text(), "10");
    responder->clear();
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Entry updated"});
    EXPECT_EQ(testdata::voucherField(2, "Date").toString(), "2026-02-20");
    EXPECT_EQ(testdata::voucherField(2, "DaysDelayed").toLongLong(), 5);
    EXPECT_DOUBLE_EQ(testdata::voucherField(2, "TotalFine").toDouble(), 10);
    EXPECT_EQ(testdata::voucherField(2, "IssueID").toLongLong(), 1);
    expectBack(atlas);

    // The date alone is stored with the fine the boxes show.
    click("cmdLast");
    date()->setDate(QDate(2026, 3, 1));
    click("cmdAdd");
    EXPECT_EQ(testdata::voucherField(2, "Date").toString(), "2026-03-01");
    EXPECT_EQ(testdata::voucherField(2, "DaysDelayed").toLongLong(), 5);
}

TEST_F(BookReceiptScreen, AStoredReceiptsFineCountsFromItsOwnLoanThoughTheCardBorrowedTheCopyAgain) {
    receiveAndReopen("11", "100");
    lend(3, asha, atlas, QDate(2026, 3, 1));
    date()->setDate(QDate(2026, 2, 25));
    enter("txtAccessionNo", "100");
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    EXPECT_EQ(box("txtDaysDelayed")->text(), "10");   // 24 days out on the loan of 1 February
    EXPECT_EQ(box("txtTotalFine")->text(), "20");
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Entry updated"});
    EXPECT_EQ(testdata::voucherField(2, "IssueID").toLongLong(), 1);
    EXPECT_EQ(testdata::voucherField(2, "DaysDelayed").toLongLong(), 10);
    expectOut(atlas, 3, asha, "01-03-2026");
}
