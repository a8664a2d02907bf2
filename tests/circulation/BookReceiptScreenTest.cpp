/*
 * Exercises the book receipt screen, which takes back a copy lent under an issue voucher and
 * stores a Receipt voucher with the days delayed and the fine. Every test starts with Asha holding
 * Atlas under issue voucher 1 since 1 February 2026. A test looks up a card and a copy, then
 * saves, updates or deletes through the same buttons a person uses. Helpers turn every voucher row
 * and each copy's circulation columns into text, so a refused or failed save can be shown to
 * change nothing. The tests cover the fine arithmetic, the question asked when the shown days or
 * fine differ from the computed ones, and refusals for copies not out to the card. They also cover
 * serials taken by a second desk, leaving the wait for a locked file, corrections to a stored
 * receipt, and saveReceipt called directly.
 */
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
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OtherDeskWait.h"
#include "platform/system/Clock.h"
#include "support/Pictures.h"
#include "support/SecondDesk.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QLabel>
#include <QSqlRecord>
#include <functional>

using circulation::frmBookReceipt;

// With the date left untouched, a save is dated 5 March 2026, which is 32 days after Atlas was
// lent on 1 February.
class BookReceiptScreen : public VoucherScreenTest {
protected:
    void SetUp() override {
        VoucherScreenTest::SetUp();
        lend(1, asha, atlas, QDate(2026, 2, 1));
        open<frmBookReceipt>();
    }
    void TearDown() override {
        // The SMS sender is cleared so that a hook set by one test never reaches the next.
        circulation::setReceiptSmsSender({});
        VoucherScreenTest::TearDown();
    }
    void lookUp(const QString& cardNo, const QString& accession) {
        // Add, then Enter in the card and copy boxes, so both are looked up and the days and fine
        // are filled in.
        click("cmdAdd");
        enter("txtCardNo", cardNo);
        enter("txtAccessionNo", accession);
    }
    // Counts receipts only, leaving out the issue vouchers lent in set-up.
    qint64 receipts() { return testdata::count("SELECT COUNT(*) FROM Voucher WHERE TransactionType = 'Receipt'"); }
    // Takes the copy back on a new receipt and shows that receipt again.
    void receiveAndReopen(const QString& cardNo, const QString& accession) {
        // Add, look-up and Save, then Last shows the receipt just stored, in Update mode, with the
        // messages cleared.
        lookUp(cardNo, accession);
        click("cmdAdd");
        click("cmdLast");
        responder->clear();
    }
    QDateEdit* date() { return mustFind<QDateEdit>(screen, "dtpDate"); }
    // Builds the Fine Calculation question exactly as shown: the text for each differing value,
    // separated by blank lines, followed by the question.
    static QString fineQuestion(const QStringList& named) {
        return named.join("\n\n") + "\n\nDo you want to Save the values on the screen?\n"
                                     "No saves those of the dates and the group's rule.";
    }
    static QString daysNamed(const char* shown, const char* due) {
        return QString("No. of Days Delayed on the screen: %1\nby the dates and the group's rule: %2").arg(shown, due);
    }
    static QString fineNamed(const char* shown, const char* due) {
        return QString("Total Fine on the screen: %1\nby the dates and the group's rule: %2").arg(shown, due);
    }
    // The copy is out under that issue voucher, to that card, since that day.
    void expectOut(qint64 book, qint64 issueId, qint64 card, const QString& since) {
        EXPECT_EQ(testdata::bookField(book, "Status").toString(), "Issue");
        EXPECT_EQ(testdata::bookField(book, "IssueID").toLongLong(), issueId);
        EXPECT_EQ(testdata::bookField(book, "CardID").toLongLong(), card);
        // CardNo and Name on the copy must match those on the issue voucher.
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
        // Each row becomes one line with its cells joined by |, so comparing two calls shows
        // whether anything was written.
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
        // The hook records the card id and fine text that the SMS carries, and replies Sent.
        smsCard = QString::number(sms.cardId) + "/" + sms.totalFine;
        reply("Sent");
    });
    lookUp("11", "BC-100");
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    EXPECT_EQ(box("txtAccessionNo")->text(), "100");
    EXPECT_EQ(mustFind<QLabel>(screen, "lblIssuedOn")->text(), "Issued On: 01-02-2026");
    EXPECT_EQ(box("txtDaysDelayed")->text(), "18");   // 32 days out, 14 allowed
    // The 18 days late give a fine of 36 here, just as the 4 days in the next test give 8.
    EXPECT_EQ(box("txtTotalFine")->text(), "36");
    EXPECT_EQ(box("txtSrNo")->text(), "1");
    box("txtFineReceiptNo")->setText("F-9");
    box("txtRemarks1")->setText("paid");

    click("cmdAdd");
    // The SMS reply follows the success text on its own line, and success carries no title.
    EXPECT_EQ(responder->texts(), QStringList{"Book has been received successfully\nSent"});
    EXPECT_EQ(responder->last().title, "");
    EXPECT_EQ(smsCard, QString("%1/36").arg(asha));
    EXPECT_EQ(testdata::voucherField(2, "TransactionType").toString(), "Receipt");
    EXPECT_EQ(testdata::voucherField(2, "IssueID").toLongLong(), 1);
    EXPECT_EQ(testdata::voucherField(2, "DaysDelayed").toLongLong(), 18);
    EXPECT_DOUBLE_EQ(testdata::voucherField(2, "TotalFine").toDouble(), 36);
    // txtRemarks1 is stored as the voucher's Remarks.
    EXPECT_EQ(testdata::voucherField(2, "Remarks").toString(), "paid");
    EXPECT_EQ(testdata::voucherField(2, "FineReceiptNo").toString(), "F-9");
    EXPECT_EQ(testdata::bookField(atlas, "Status").toString(), "Available");
    EXPECT_EQ(testdata::bookField(atlas, "IssueID").toLongLong(), 0);
    EXPECT_EQ(button("cmdAdd")->text(), "&Add");
    // After the save the screen is idle: Add and Close, an empty card box and no Issued On text.
    EXPECT_EQ(button("cmdClose")->text(), "&Close");
    EXPECT_TRUE(box("txtCardNo")->text().isEmpty());
    EXPECT_TRUE(mustFind<QLabel>(screen, "lblIssuedOn")->text().isEmpty());
}

// Tab or a click out of Card No. and Accession No., or Save pressed at once,
// looks up what was typed, as Return does: the card, the copy, its issue date
// and the fine. "Book has not been issued to this person" only when it was not.
TEST_F(BookReceiptScreen, LeavingTheBoxesOrSavingLooksUpWhatWasTyped) {
    // Ravi has held Botany since 15 February, 18 days to 5 March, so it is 4 days late and owes 8.
    // Asha's Chemistry, out since 1 March, is 4 days out and owes nothing.
    lend(2, ravi, botany, QDate(2026, 2, 15));
    lend(3, asha, chemistry, QDate(2026, 3, 1));
    const struct {
        Leaving way;
        const char* card;
        const char* typed;
        const char* name;
        qint64 issue;
        qint64 days;
        double fine;
    } cases[] = {{Leaving::ByTab, "11", "BC-100", "Asha", 1, 18, 36},   // 32 days out, 14 allowed
                 {Leaving::ByClick, "12", "101", "Ravi", 2, 4, 8},
                 {Leaving::BySave, "11", "102", "Asha", 3, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(named(c.way));
        const QString shown = typeAndLeave(c.way, c.card, c.typed);
        if (c.way != Leaving::BySave) {
            EXPECT_EQ(shown, c.name);
            EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join('|').toStdString();
            EXPECT_EQ(box("txtIssueID")->text(), QString::number(c.issue));
            EXPECT_EQ(box("txtDaysDelayed")->text(), QString::number(c.days));
            // The Issued On label shows the issue voucher's date in dd-MM-yyyy form.
            EXPECT_EQ(mustFind<QLabel>(screen, "lblIssuedOn")->text(),
                      "Issued On: " + testdata::voucherField(c.issue, "Date").toDate().toString("dd-MM-yyyy"));
            savePicture(screen, QStringLiteral("frmBookReceipt-left-by-%1").arg(int(c.way)));
            click("cmdAdd");
        }
        EXPECT_EQ(responder->texts(), QStringList{"Book has been received successfully\n"});
        const qint64 id = core::mainDb().scalar("SELECT Max(VoucherID) FROM Voucher").toLongLong();
        EXPECT_EQ(testdata::voucherField(id, "IssueID").toLongLong(), c.issue);
        EXPECT_EQ(testdata::voucherField(id, "Name").toString(), c.name);
        EXPECT_EQ(testdata::voucherField(id, "DaysDelayed").toLongLong(), c.days);
        EXPECT_DOUBLE_EQ(testdata::voucherField(id, "TotalFine").toDouble(), c.fine);
    }
    EXPECT_EQ(receipts(), 3);

    // A copy out to another card: said when the copy's box is left.
    const qint64 dictionary = testdata::addBook("103", "Dictionary");
    lend(10, asha, dictionary, QDate(2026, 3, 1));
    click("cmdAdd");
    responder->clear();
    type("txtCardNo", "12");
    leave("txtCardNo", Leaving::ByTab, "");
    type("txtAccessionNo", "103");
    leave("txtAccessionNo", Leaving::ByTab, "");
    EXPECT_EQ(responder->texts(), QStringList{"Book has not been issued to this person.\nIt is issued to Asha (Card No. 11)."});
    EXPECT_EQ(focused(), "txtCardNo");
    // Card 11 typed and left by Save takes the copy back.
    type("txtCardNo", "11");
    leave("txtCardNo", Leaving::BySave, "");
    EXPECT_EQ(responder->texts().last(), "Book has been received successfully\n");
    EXPECT_EQ(testdata::bookField(dictionary, "Status").toString(), "Available");
}

// Days or a fine that differ from what the dates and the group's rule give
// are named at Save with both values and stored only when the person says
// so; the default answer stores the computed ones, Cancel stores nothing.
TEST_F(BookReceiptScreen, DaysOrAFineOtherThanTheRulesAreStoredOnlyWhenConfirmed) {
    // Each case edits the looked-up values, answers the Fine Calculation question if one appears,
    // and expects these days and this fine to be stored.
    const struct {
        const char* what;
        std::function<void()> edit;
        int answer;   // 0: no question
        QStringList named;
        qint64 days;
        double fine;
    } cases[] = {
        {"as computed", [] {}, 0, {}, 18, 36},
        {"days typed over, the default answer", [&] { type("txtDaysDelayed", "131"); }, ui::No,
         {daysNamed("131", "18")}, 18, 36},
        {"both typed over, kept", [&] { type("txtDaysDelayed", "20"); type("txtTotalFine", "0"); }, ui::Yes,
         {daysNamed("20", "18"), fineNamed("0", "36")}, 20, 0},
        {"the return date moved after the look-up", [&] { date()->setDate(QDate(2026, 2, 20)); }, ui::No,
         {daysNamed("18", "5"), fineNamed("36", "10")}, 5, 10},
        // however near the computed fine
        {"a rupee less, kept", [&] { type("txtTotalFine", "35"); }, ui::Yes, {fineNamed("35", "36")}, 18, 35},
        {"a paisa more, kept", [&] { type("txtTotalFine", "36.01"); }, ui::Yes, {fineNamed("36.01", "36")}, 18, 36.01},
    };
    // Every case after the first lends Atlas to Asha again under the id after the last receipt, so
    // there is always a loan to take back.
    qint64 issue = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (issue > 1)
            lend(issue, asha, atlas, QDate(2026, 2, 1));
        // The date is reset to 5 March before the look-up, so each case starts from 18 days and a
        // fine of 36.
        date()->setDate(QDate(2026, 3, 5));
        lookUp("11", "100");
        c.edit();
        responder->clear();
        // Moving the date to 20 February after the look-up makes the rule give 19 days out, 5 late
        // and 10 owed, against the 18 and 36 shown. The date question comes first and is answered
        // Yes.
        const bool dated = date()->date() != QDate(2026, 3, 5);
        if (dated)
            responder->answer(ui::Yes);   // the date is asked about first
        if (c.answer)
            responder->answer(c.answer);
        click("cmdAdd");
        if (dated) {
            ASSERT_FALSE(responder->boxes.isEmpty());
            EXPECT_TRUE(responder->boxes[0].text.startsWith("The Date Of Return, 20-02-2026, is not today's date"));
            responder->boxes.removeFirst();
        }
        if (c.answer) {
            ASSERT_EQ(responder->boxes.size(), 2);
            EXPECT_EQ(responder->boxes[0].text, fineQuestion(c.named));
            EXPECT_EQ(responder->boxes[0].title, "Fine Calculation");
            // No is the default button, and No stores the computed values.
            EXPECT_EQ(responder->boxes[0].style, ui::YesNoCancel | ui::Question | ui::DefaultButton2);
            // A real message box is built from the recorded one only to save its picture; &c -
            // cases is the index of the case.
            QMessageBox shown;
            ui::buildMessageBox(shown, responder->boxes[0]);
            shown.adjustSize();
            savePicture(&shown, QStringLiteral("frmBookReceipt-fine-question-%1").arg(&c - cases));
        }
        EXPECT_EQ(responder->texts().last(), "Book has been received successfully\n");
        const qint64 id = core::mainDb().scalar("SELECT Max(VoucherID) FROM Voucher").toLongLong();
        EXPECT_EQ(testdata::voucherField(id, "DaysDelayed").toLongLong(), c.days);
        EXPECT_DOUBLE_EQ(testdata::voucherField(id, "TotalFine").toDouble(), c.fine);
        // The next loan takes the id after this receipt.
        issue = id + 1;
    }

    // Cancel stores nothing and leaves the receipt on the screen.
    lend(issue, asha, atlas, QDate(2026, 2, 1));
    date()->setDate(QDate(2026, 3, 5));
    lookUp("11", "100");
    type("txtTotalFine", "1013");
    const qint64 before = receipts();
    responder->clear();
    responder->answer(ui::Cancel);
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{fineQuestion({fineNamed("1013", "36")})});
    EXPECT_EQ(receipts(), before);
    EXPECT_EQ(button("cmdAdd")->text(), "&Save");
    EXPECT_EQ(focused(), "txtTotalFine");
    EXPECT_EQ(box("txtTotalFine")->text(), "1013");

    // A stored receipt: what it was saved with is not asked about again.
    responder->answer(ui::Yes);
    click("cmdAdd");
    click("cmdLast");
    responder->clear();
    type("txtRemarks1", "paid later");
    date()->setDate(QDate(2026, 3, 9));
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Entry updated"});
    EXPECT_DOUBLE_EQ(testdata::voucherField(issue + 1, "TotalFine").toDouble(), 1013);
}

// A card or book scanned into No. of Days Delayed or Total Fine (a burst of
// keys ended by Return) is refused, the box keeping its value; typed at a
// person's pace the same keys are taken.
TEST_F(BookReceiptScreen, AScanIntoTheDaysOrTheFineIsRefusedAndTypingIsTaken) {
    // The look-up leaves the days selected in their box, so the next keys replace them.
    lookUp("11", "100");
    ASSERT_EQ(focused(), "txtDaysDelayed");
    ASSERT_EQ(box("txtDaysDelayed")->selectedText(), "18") << "the value is selected, ready to be typed over";
    const QString refusedDays = "No. of Days Delayed does not take a scan.\nSave this receipt first, then scan the next card or book.";
    responder->clear();
    // keysAt sends the keys as a burst ending in Return. A scan into the days is refused and the
    // 18 is kept.
    keysAt("131\r", 1000, 4);   // the next book's accession number
    EXPECT_EQ(responder->texts(), QStringList{refusedDays});
    EXPECT_EQ(box("txtDaysDelayed")->text(), "18");
    EXPECT_EQ(focused(), "txtDaysDelayed");
    keysAt("12\r", 2000, 8);   // the next card
    EXPECT_EQ(responder->texts(), QStringList(2, refusedDays));
    EXPECT_EQ(box("txtDaysDelayed")->text(), "18");

    box("txtDaysDelayed")->selectAll();
    // Sent as typing, 20 replaces 18, and Return moves on to the fine.
    keysAt("20\r", 3000, 160);
    EXPECT_EQ(box("txtDaysDelayed")->text(), "20");
    EXPECT_EQ(focused(), "txtTotalFine");
    // There are still two refusals: the typed days added none.
    EXPECT_EQ(responder->boxes.size(), 2);
    // A burst into Total Fine is refused in the same way, and 36 is kept.
    keysAt("1017\r", 4000, 3);
    EXPECT_EQ(responder->texts().last(),
              "Total Fine does not take a scan.\nSave this receipt first, then scan the next card or book.");
    EXPECT_EQ(box("txtTotalFine")->text(), "36");

    responder->clear();
    responder->answer(ui::Yes);
    click("cmdAdd");
    // Only the days differ, so the question names only them. Yes stores 20 days with the fine of
    // 36.
    EXPECT_EQ(responder->texts(), (QStringList{fineQuestion({daysNamed("20", "18")}), "Book has been received successfully\n"}));
    EXPECT_EQ(testdata::voucherField(2, "DaysDelayed").toLongLong(), 20);
    EXPECT_DOUBLE_EQ(testdata::voucherField(2, "TotalFine").toDouble(), 36);
}

TEST_F(BookReceiptScreen, AProposedSerialAnotherDeskTookMeanwhileIsReplacedAtTheSave) {
    QString smsSerial;
    circulation::setReceiptSmsSender([&](const circulation::ReceiptSms& sms, const circulation::SmsReply& reply) {
        smsSerial = sms.srNo;
        reply(QString());
    });
    lookUp("11", "BC-100");
    EXPECT_EQ(box("txtSrNo")->text(), "1");
    // The other desk stores serial 1 as voucher 40 after the look-up proposed it. The receipt is
    // therefore stored as voucher 41 with serial 2, and the SMS carries that serial.
    SecondDesk(core::mainDb().path()).run("INSERT INTO Voucher (VoucherID, TransactionType, SrNo) VALUES (40, 'Receipt', 1)");
    responder->clear();
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Book has been received successfully\n"});
    EXPECT_EQ(smsSerial, "2");
    EXPECT_EQ(testdata::voucherField(41, "SrNo").toString(), "2");
    EXPECT_EQ(testdata::voucherField(41, "TransactionType").toString(), "Receipt");
}

// Another desk holds the whole file while the save still looks up what was
// typed; the person leaves the wait: the save is said not done, and the
// receipt stays on the screen, unsaved.
TEST_F(BookReceiptScreen, ASaveLeftWhileItStillReadsSaysTheSaveWasNotDone) {
    lookUp("11", "BC-100");
    responder->clear();
    SecondDesk other(core::mainDb().path());
    // BEGIN EXCLUSIVE holds the file during the save's look-up. The delay watcher clicks Cancel on
    // the wait window once it is visible, as a person leaving the wait would.
    other.run("BEGIN EXCLUSIVE");
    sys::setDelayWatcherForTesting([](int) {
        if (QWidget* window = ui::otherDeskWaitWindow(); window && window->isVisible())
            mustFind<QPushButton>(window, "cmdCancel")->click();
    });
    click("cmdAdd");
    // The watcher and the lock are released after the click so the later steps run normally.
    sys::setDelayWatcherForTesting({});
    other.run("ROLLBACK");
    // Only one message appears, saying the work was not done. No receipt is stored, and the screen
    // stays in Save mode with the copy.
    ASSERT_EQ(responder->texts().size(), 1) << responder->texts().join(" | ").toStdString();
    EXPECT_TRUE(responder->texts().first().contains(
        "You stopped waiting for the other desk's save, so this desk's work was not done"))
        << responder->texts().first().toStdString();
    EXPECT_EQ(receipts(), 0);
    EXPECT_EQ(box("txtAccessionNo")->text(), "100");
    EXPECT_EQ(button("cmdAdd")->text(), "&Save");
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
    // For a copy on the shelf, Save refuses with wording of its own, unlike the look-up's.
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Book has not been issued to anybody, hence can not be returned."});

    responder->clear();
    enter("txtCardNo", "12");
    enter("txtAccessionNo", "100");   // out to Asha, Ravi on the screen
    EXPECT_EQ(responder->texts(), QStringList{"Book has not been issued to this person.\nIt is issued to Asha (Card No. 11)."});
    EXPECT_EQ(focused(), "txtCardNo");

    responder->clear();
    // An unknown card gets an OK-only box, and the copy stays out.
    enter("txtCardNo", "77");
    EXPECT_EQ(responder->texts(), QStringList{"Card No. is not valid"});
    EXPECT_EQ(responder->last().style, ui::OKOnly);
    EXPECT_EQ(receipts(), 0);
    EXPECT_EQ(testdata::bookField(atlas, "Status").toString(), "Issue");
}

TEST_F(BookReceiptScreen, StaleKeysAndASecondSaveNeverFreeACopyTwice) {
    lookUp("11", "100");
    // A ReceiptForm is built from the looked-up boxes, so saveReceipt runs on the same values
    // without going through the screen.
    const circulation::ReceiptForm form = [&] {
        circulation::ReceiptForm f;
        for (auto [field, name] : {std::pair{&f.cardId, "txtCardID"}, {&f.cardNo, "txtCardNo"}, {&f.accessionNo, "txtAccessionNo"},
                                   {&f.bookId, "txtBookID"}, {&f.issueId, "txtIssueID"}, {&f.groupId, "txtGroupID"}})
            *field = box(name)->text();
        f.date = QDate(2026, 3, 5);
        return f;
    }();
    EXPECT_FALSE(circulation::saveReceipt(core::mainDb(), form).refusal);
    // The same form saved twice frees the copy only once: the second save finds the copy on the
    // shelf and is refused.
    const auto again = circulation::saveReceipt(core::mainDb(), form);
    ASSERT_TRUE(again.refusal);
    EXPECT_EQ(again.refusal->text, "Book has not been issued, hence can not be returned");
    EXPECT_EQ(receipts(), 1);

    // Lent again since the look-up: the old issue is closed already.
    lend(5, asha, atlas, QDate(2026, 3, 5));
    // The form still names issue 1, so the save is refused and the copy stays out under issue 5.
    const auto stale = circulation::saveReceipt(core::mainDb(), form);
    ASSERT_TRUE(stale.refusal);
    EXPECT_EQ(receipts(), 1);
    EXPECT_EQ(testdata::bookField(atlas, "IssueID").toLongLong(), 5);

    // The card number typed over after the look-up.
    circulation::ReceiptForm changed = form;
    // Card 12 does not hold issue 5, so the save is refused and the copy is not freed.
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

    // Last shows the receipt in Update mode, with Close turned into Cancel. The remarks appear in
    // both boxes, and Issued On stays empty.
    click("cmdLast");
    EXPECT_EQ(button("cmdAdd")->text(), "&Update");
    EXPECT_EQ(button("cmdClose")->text(), "&Cancel");
    EXPECT_EQ(box("txtVoucherId")->text(), "2");
    EXPECT_EQ(box("txtTotalFine")->text(), "36");
    EXPECT_EQ(box("txtRemarks1")->text(), "late");
    EXPECT_EQ(box("txtRemarks")->text(), "late");
    EXPECT_TRUE(mustFind<QLabel>(screen, "lblIssuedOn")->text().isEmpty());

    // Changing the fine asks the question. Yes stores 10, and the copy stays on the shelf.
    box("txtTotalFine")->setText("10");
    responder->answer(ui::Yes);   // the fine changed on purpose
    click("cmdAdd");
    EXPECT_EQ(responder->texts().last(), "Entry updated");
    EXPECT_DOUBLE_EQ(testdata::voucherField(2, "TotalFine").toDouble(), 10);
    EXPECT_EQ(testdata::bookField(atlas, "Status").toString(), "Available");

    click("cmdFirst");
    responder->clear();
    responder->answer(ui::Yes);
    // Deleting the receipt leaves the copy on the shelf and issue voucher 1 in place.
    click("cmdDelete");
    EXPECT_EQ(responder->texts().last(), "Book Receipt Entry Deleted.");
    EXPECT_EQ(receipts(), 0);
    EXPECT_EQ(testdata::bookField(atlas, "Status").toString(), "Available");
    EXPECT_EQ(testdata::count("SELECT COUNT(*) FROM Voucher WHERE VoucherID = 1"), 1);
}

TEST_F(BookReceiptScreen, CancelAsksAndCloseDoesNot) {
    lookUp("11", "100");
    responder->clear();
    // No to the Cancel question keeps the receipt on the screen, in Save mode.
    responder->answer(ui::No);
    click("cmdClose");
    EXPECT_EQ(responder->texts(), QStringList{"Do you want to Cancel Transaction?"});
    EXPECT_EQ(responder->last().title, "");
    EXPECT_EQ(box("txtName")->text(), "Asha");
    EXPECT_EQ(button("cmdAdd")->text(), "&Save");

    responder->answer(ui::Yes);
    box("txtRemarks1")->setFocus();
    // Escape in a box acts as Cancel. After Yes the form is cleared and disabled, and the screen
    // is idle again.
    QTest::keyClick(box("txtRemarks1"), Qt::Key_Escape);
    EXPECT_TRUE(box("txtName")->text().isEmpty());
    EXPECT_EQ(button("cmdAdd")->text(), "&Add");
    EXPECT_EQ(button("cmdClose")->text(), "&Close");
    EXPECT_TRUE(button("cmdDelete")->isEnabled());
    EXPECT_FALSE(mustFind<QGroupBox>(screen, "fraForm")->isEnabled());

    responder->clear();
    // With nothing in progress, Close asks nothing and hides the screen.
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
    // The refused date leaves the picker at 10 February, and Cancel then resets the shown text to
    // that date.
    QTest::keyClicks(date(), "31-04-2027");
    ASSERT_EQ(responder->texts(), QStringList{"31-04-2027 is not a valid date."});
    responder->clear();
    responder->answer(ui::Yes);
    click("cmdClose");
    EXPECT_EQ(responder->texts(), QStringList{"Do you want to Cancel Transaction?"});
    EXPECT_EQ(date()->findChild<QLineEdit*>()->text(), "10-02-2026");
    responder->clear();
    // The next Add raises no refusal, and after Yes to the date question the receipt is saved
    // dated 10 February.
    click("cmdAdd");
    EXPECT_TRUE(responder->texts().isEmpty());
    EXPECT_EQ(button("cmdAdd")->text(), "&Save");
    enter("txtCardNo", "11");
    enter("txtAccessionNo", "100");
    responder->clear();
    responder->answer(ui::Yes);   // dated other than today
    click("cmdAdd");
    EXPECT_EQ(receipts(), 1);
    EXPECT_EQ(testdata::voucherField(2, "Date").toString(), "2026-02-10");
}

TEST_F(BookReceiptScreen, ARegisterOpensAStoredVoucherInItsOwnScreen) {
    delete screen;
    // After ModifyVoucher(7), the receipt screen opened by name shows voucher 7 with its serial
    // and date, in Update mode.
    circulation::registerScreens();
    testdata::addVoucher(7, "Receipt", QDate(2026, 2, 10), 3, asha, atlas);
    core::ModifyVoucher(7);
    QWidget* receipt = ui::openScreen("frmBookReceipt");
    ASSERT_TRUE(receipt);
    // screen is pointed at the new window, so the box and button helpers search it.
    screen = receipt;
    EXPECT_EQ(box("txtVoucherId")->text(), "7");
    EXPECT_EQ(box("txtSrNo")->text(), "3");
    EXPECT_EQ(mustFind<QDateEdit>(screen, "dtpDate")->date(), QDate(2026, 2, 10));
    EXPECT_EQ(button("cmdAdd")->text(), "&Update");

    // Issue voucher 1 opens in the issue screen the same way.
    core::ModifyVoucher(1);
    QWidget* issue = ui::openScreen("frmBookIssue");
    ASSERT_TRUE(issue);
    EXPECT_EQ(mustFind<QLineEdit>(issue, "txtName")->text(), "Asha");
    EXPECT_EQ(mustFind<QPushButton>(issue, "cmdAdd")->text(), "&Update");
}

TEST_F(BookReceiptScreen, AStoredReceiptNamingAnotherCopyOutToItsCardTakesThatCopyBackInstead) {
    // Chemistry is out to Asha since 10 February and Botany to Ravi since 15 February. The receipt
    // stored first names Atlas and is voucher 6.
    lend(3, asha, chemistry, QDate(2026, 2, 10));
    lend(5, ravi, botany, QDate(2026, 2, 15));
    receiveAndReopen("11", "100");   // Chemistry came back, not Atlas
    ASSERT_EQ(box("txtVoucherId")->text(), "6");
    // Correcting the copy to 102 looks up issue 3: 23 days out, 9 late, a fine of 18.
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
    // The update frees Chemistry and puts Atlas back out under issue 1, with that issue's card,
    // name and date.
    expectBack(chemistry);
    expectOut(atlas, 1, asha, "01-02-2026");

    // Then the card too: Ravi brought Botany back.
    click("cmdLast");
    responder->clear();
    // Changing the card too moves the receipt to Ravi's issue 5. Botany is freed, and Chemistry
    // goes back out under issue 3.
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
    // Each refused correction must leave every row as it was and the screen in Update mode.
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
        // The look-up said who holds it and let go of the card refused.
        {"a copy out to another card", [&] { enter("txtAccessionNo", "101"); }, "Invalid Card No.",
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
    // The first UPDATE Voucher fails, after both copies have been written. The rows must be
    // unchanged, and the screen keeps the correction.
    db::failStatementForTesting(1, "UPDATE Voucher");   // both copies are written by then
    click("cmdAdd");
    db::failStatementForTesting(0);
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->texts().first().startsWith("Error No. : ")) << responder->texts().first().toStdString();
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(button("cmdAdd")->text(), "&Update");
    EXPECT_EQ(box("txtAccessionNo")->text(), "102");

    responder->clear();
    // The same correction, saved again, goes through.
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Entry updated"});
    expectBack(chemistry);
    expectOut(atlas, 1, asha, "01-02-2026");
}

TEST_F(BookReceiptScreen, ACopyThatMovedOnSinceItsReceiptKeepsItsNewStateWhenTheReceiptIsCorrected) {
    // The test runs twice. The wrongly received copy is lent to Ravi (and, in the second run,
    // freed again) before the receipt is corrected to the right copy.
    for (const bool backAgain : {false, true}) {
        SCOPED_TRACE(backAgain ? "lent again and back" : "out again");
        const QString tag = backAgain ? "2" : "1";
        // Different voucher ids and accession numbers keep the two runs' rows apart.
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
        // The wrong copy keeps its later state, out under Ravi's issue or on the shelf, instead of
        // being put back under Asha's loan.
        EXPECT_EQ(testdata::bookField(wrong, "IssueID").toLongLong(), backAgain ? 0 : base + 3);
    }
}

TEST_F(BookReceiptScreen, ARedatedStoredReceiptTakesTheNewDatesFineFromALookUpOnly) {
    receiveAndReopen("11", "100");   // 18 days late, 36 owed
    // Moving the date alone leaves the boxes at 18; only a look-up recomputes them.
    date()->setDate(QDate(2026, 2, 20));
    EXPECT_EQ(box("txtDaysDelayed")->text(), "18");
    // The look-up says the copy is back already, yet it fills the days from issue 1: from 1 to 20
    // February is 19 days, 5 late, 10 owed.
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
    // A later date with no look-up is stored with the days shown, which are still 5.
    date()->setDate(QDate(2026, 3, 1));
    click("cmdAdd");
    EXPECT_EQ(testdata::voucherField(2, "Date").toString(), "2026-03-01");
    EXPECT_EQ(testdata::voucherField(2, "DaysDelayed").toLongLong(), 5);
}

TEST_F(BookReceiptScreen, AStoredReceiptsFineCountsFromItsOwnLoanThoughTheCardBorrowedTheCopyAgain) {
    receiveAndReopen("11", "100");
    // After the receipt, Asha borrows Atlas again under issue 3 on 1 March.
    lend(3, asha, atlas, QDate(2026, 3, 1));
    date()->setDate(QDate(2026, 2, 25));
    // The look-up counts from the receipt's own issue 1: 24 days to 25 February, 10 late and 20
    // owed. Atlas stays out under issue 3.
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
