/*
 * Drives the book issue screen through its own widgets, as a librarian would. Each test clicks Add
 * to start a voucher, types the card and accession numbers so both are looked up, and clicks the
 * same button again to save. It then checks the message boxes the responder recorded, which widget
 * holds focus, and the Voucher and Book rows stored. The fixture opens a fresh screen for each
 * test, and on teardown it clears the slip writer, the SMS sender and any armed statement failure.
 * The tests cover date entry and refusal, the order of the save's checks, group book limits,
 * serials taken by a second desk, failed saves that must store nothing, updates, deletes, and the
 * slip and SMS hooks.
 */
#include "CirculationData.h"
#include "VoucherScreenFixture.h"
#include "circulation/CirculationSeams.h"
#include "circulation/frmBookIssue.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/system/AppError.h"
#include "platform/ui/MessageBox.h"
#include "support/InputBurst.h"
#include "support/SecondDesk.h"
#include "support/Pictures.h"

#include <QClipboard>
#include <QDateEdit>
#include <QGuiApplication>
#include <QGroupBox>

using circulation::frmBookIssue;

// Every issue test starts from this fixture with the issue screen open. The helpers act through
// the widgets, so each look-up and save runs the handlers that a person's keys and clicks would.
class BookIssueScreen : public VoucherScreenTest {
protected:
    void SetUp() override {
        VoucherScreenTest::SetUp();
        open<frmBookIssue>();
    }
    void TearDown() override {
        // The slip writer, the SMS sender and the injected statement failure are cleared before
        // the base teardown, so a hook or failure armed by one test never reaches the next. A
        // count of 0 ends any failure a test armed with 1.
        circulation::setIssueSlipWriter({});
        circulation::setIssueSmsSender({});
        db::failStatementForTesting(0);
        VoucherScreenTest::TearDown();
    }
    // Add, then the card and the copy looked up as a person types them.
    void startWith(const QString& cardNo, const QString& accession) {
        // The same button reads &Add, &Save or &Update. This click starts a new voucher, and Enter
        // in each box runs that box's look-up before the next box is filled.
        click("cmdAdd");
        enter("txtCardNo", cardNo);
        enter("txtAccessionNo", accession);
    }
    // Save, its date (other than today) confirmed; the question is left out of the boxes seen.
    void saveConfirmingTheDate() {
        // The Yes is queued before the click, so the date question is answered as it appears. The
        // box count is recorded first so that question can be found, checked and removed, and the
        // test then sees only the messages after it.
        responder->answer(ui::Yes);
        const qsizetype before = responder->boxes.size();
        click("cmdAdd");
        ASSERT_GT(responder->boxes.size(), before);
        EXPECT_TRUE(responder->boxes[before].text.startsWith("The Date Of Issue, ")) << responder->boxes[before].text.toStdString();
        responder->boxes.removeAt(before);
    }
    qint64 issueTo(qint64 cardNo, const QString& accession) {
        startWith(QString::number(cardNo), accession);
        responder->clear();
        // A save made without touching the date stores 5 March 2026, so the date question comes
        // only when the picker shows another day, and the Yes is queued only then.
        if (mustFind<QDateEdit>(screen, "dtpDate")->date() != QDate(2026, 3, 5))
            saveConfirmingTheDate();
        else
            click("cmdAdd");
        // The new voucher's id is taken as the highest in the table. This holds while no other row
        // carries a larger id.
        return core::mainDb().scalar("SELECT Max(VoucherID) FROM Voucher").toLongLong();
    }
    qint64 vouchers() { return testdata::count("SELECT COUNT(*) FROM Voucher"); }
    // The text goes through the clipboard and Ctrl+V, so the screen receives it as a person's
    // paste rather than as text set directly.
    static void paste(QWidget* box, const char* text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }
};

TEST_F(BookIssueScreen, ADateTypedAfterAddIsTheDayTypedWithOrWithoutItsSeparators) {
    auto* date = mustFind<QDateEdit>(screen, "dtpDate");
    click("cmdAdd");
    // Add hands focus to the date first, so the keys below go to the picker.
    ASSERT_EQ(focused(), "dtpDate");
    // Each case is typed over the selected day, with and without separators and with a one-digit
    // day and month. For example, "5-2-2026" gives 5 February 2026 just as "05-02-2026" does. The
    // last case, 20 February, is the date that gets saved.
    const std::pair<const char*, QDate> cases[] = {
        {"05-02-2026", {2026, 2, 5}}, {"20022026", {2026, 2, 20}}, {"5-2-2026", {2026, 2, 5}}, {"20-02-2026", {2026, 2, 20}}};
    for (const auto& [keys, typed] : cases) {
        // As a click on the day selects it.
        date->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(date, keys);
        EXPECT_EQ(date->date(), typed) << keys;
    }
    // Enter leaves the date and the card and copy are looked up. 20 February is not 5 March, so
    // the save goes through the helper that confirms the date.
    pressEnter(date);
    enter("txtCardNo", "11");
    enter("txtAccessionNo", "100");
    responder->clear();
    saveConfirmingTheDate();
    EXPECT_EQ(responder->texts(), QStringList{"Book has been issued successfully.\n"});
    // The voucher stores the date in ISO form, 2026-02-20, whatever form was typed.
    EXPECT_EQ(testdata::voucherField(1, "Date").toString(), "2026-02-20");
}

// The librarian types the date after Add, as it comes: the picker shows the
// date the last voucher left, often a month that lacks the day typed.
TEST_F(BookIssueScreen, ATypedDateIsStoredAsTypedWhateverMonthThePickerShowed) {
    auto* date = mustFind<QDateEdit>(screen, "dtpDate");
    // Each case sets the picker to shown, types keys one at a time and expects stored in the
    // voucher. With February 2027 shown, "31-01-2027" types day 31 while a month that lacks it is
    // on screen, and must still store 2027-01-31. "21\b0-11-2026" erases the 1 with Backspace,
    // giving the 20th.
    const struct {
        QDate shown;
        const char* keys;
        const char* stored;
    } cases[] = {
        {{2026, 11, 15}, "31-10-2026", "2026-10-31"}, {{2027, 2, 10}, "31-01-2027", "2027-01-31"},
        {{2027, 2, 10}, "30-06-2027", "2027-06-30"},  {{2027, 2, 10}, "31012027", "2027-01-31"},
        {{2026, 3, 5}, "29-02-2024", "2024-02-29"},   {{2026, 3, 5}, "20-11-25", "2025-11-20"},
        {{2028, 2, 10}, "31-12-2028", "2028-12-31"},  {{2026, 12, 15}, "21\b0-11-2026", "2026-11-20"},
    };
    // Copies and cards are numbered 201 to 208, one pair per case, so no case meets a copy that an
    // earlier case issued.
    int copy = 200;
    for (const auto& c : cases) {
        const QString accession = QString::number(++copy);
        testdata::addBook(accession, "Geography");
        testdata::addCard(copy, "Meena", group);  // one loan each, within the group's limit
        date->setDate(c.shown);
        click("cmdAdd");
        ASSERT_EQ(focused(), "dtpDate");
        for (const char* k = c.keys; *k; ++k) {
            // Backspace has no character of its own, so the '\b' marker in the keys is sent as
            // that key.
            if (*k == '\b')
                QTest::keyClick(date, Qt::Key_Backspace);
            else
                QTest::keyClick(date, *k);
        }
        pressEnter(date);
        enter("txtCardNo", QString::number(copy));
        enter("txtAccessionNo", accession);
        responder->clear();
        saveConfirmingTheDate();
        EXPECT_EQ(responder->texts(), QStringList{"Book has been issued successfully.\n"}) << c.keys;
        const qint64 id = core::mainDb().scalar("SELECT Max(VoucherID) FROM Voucher").toLongLong();
        EXPECT_EQ(testdata::voucherField(id, "Date").toString(), c.stored) << c.keys;
    }
}

// Typed or pasted (Ctrl+V), a day that does not exist is refused by name,
// never fitted into its month.
TEST_F(BookIssueScreen, ADateThatDoesNotExistIsRefusedAndNothingIsIssued) {
    auto* date = mustFind<QDateEdit>(screen, "dtpDate");
    date->setDate(QDate(2026, 3, 5));
    click("cmdAdd");
    // Every date is impossible: April has 30 days, and neither 2025 nor 2027 is a leap year. The
    // second field says whether the date is pasted or typed.
    const std::pair<const char*, bool> cases[] = {
        {"31-04-2025", false}, {"29-02-2025", false}, {"31-04-2026", true}, {"29-02-2027", true}};
    for (const auto& [keys, pasted] : cases) {
        // Typed over the refused one: its day is selected again.
        date->setFocus();
        responder->clear();
        if (pasted)
            paste(date, keys);
        else
            QTest::keyClicks(date, keys);
        // The refusal quotes the text exactly as it was entered.
        const QStringList refused{QString("%1 is not a valid date.").arg(keys)};
        EXPECT_EQ(responder->texts(), refused);
        enter("txtCardNo", "11");
        enter("txtAccessionNo", "100");
        responder->clear();
        // Save after the refusal repeats that refusal rather than issuing with the picker's old
        // date.
        click("cmdAdd");
        EXPECT_EQ(responder->texts(), refused) << "the save names the date and stores nothing";
        EXPECT_EQ(vouchers(), 0);
        EXPECT_EQ(focused(), "dtpDate");
        // The picker keeps 5 March, the date it held before the refused entry, and the next case
        // types over it.
        EXPECT_EQ(date->date(), QDate(2026, 3, 5));
        savePicture(screen, QString("issue-refused-%1").arg(keys));
    }
}

// A paste in a form typing takes is the day meant; Left after a date typed
// whole picks the month, whose digits then replace it.
TEST_F(BookIssueScreen, APastedDateOrAPartPickedWithLeftIsTheDayStored) {
    auto* date = mustFind<QDateEdit>(screen, "dtpDate");
    date->setDate(QDate(2026, 3, 5));
    click("cmdAdd");
    enter("txtCardNo", "11");
    enter("txtAccessionNo", "100");
    date->setFocus();
    // The paste is in day/month/two-digit-year form without leading zeros, and is stored as 1
    // March 2026.
    paste(date, "1/3/26");
    responder->clear();
    saveConfirmingTheDate();
    EXPECT_EQ(responder->texts(), QStringList{"Book has been issued successfully.\n"});
    EXPECT_EQ(testdata::voucherField(1, "Date").toString(), "2026-03-01");

    click("cmdAdd");
    ASSERT_EQ(focused(), "dtpDate");
    // The whole date is typed, then Left and "10" replace November with October, giving
    // 2026-10-20.
    QTest::keyClicks(date, "20-11-2026");
    QTest::keyClick(date, Qt::Key_Left);
    QTest::keyClicks(date, "10");
    enter("txtCardNo", "12");
    enter("txtAccessionNo", "101");
    responder->clear();
    saveConfirmingTheDate();
    EXPECT_EQ(responder->texts(), QStringList{"Book has been issued successfully.\n"});
    EXPECT_EQ(testdata::voucherField(2, "Date").toString(), "2026-10-20") << "Left picked the month, not the year's end";
}

// A digit too many in the year is refused by name, never read as another year;
// digits pasted over the year picked are the year.
TEST_F(BookIssueScreen, AYearWithADigitTooManyIsRefusedAndAPastedYearLandsInTheYear) {
    auto* date = mustFind<QDateEdit>(screen, "dtpDate");
    date->setDate(QDate(2026, 3, 5));
    click("cmdAdd");
    ASSERT_EQ(focused(), "dtpDate");
    // The year has a fifth digit, and the refusal quotes the whole text.
    QTest::keyClicks(date, "31-01-20277");
    enter("txtCardNo", "11");
    enter("txtAccessionNo", "100");
    responder->clear();
    click("cmdAdd");
    const QStringList refused{"31-01-20277 is not a valid date."};
    EXPECT_EQ(responder->texts(), refused) << "the save names the date and stores nothing";
    EXPECT_EQ(vouchers(), 0);
    EXPECT_EQ(focused(), "dtpDate");
    // The refused text stays in the box, so the person can mend it rather than retype all of it.
    EXPECT_EQ(date->findChild<QLineEdit*>()->text(), "31-01-20277");
    savePicture(screen, "issue-year-digit-too-many");
    // Mended over the year, which End picks.
    QTest::keyClick(date, Qt::Key_End);
    // The four digits replace the year, so the voucher stores 31 January 2027.
    QTest::keyClicks(date, "2027");
    responder->clear();
    saveConfirmingTheDate();
    EXPECT_EQ(responder->texts(), QStringList{"Book has been issued successfully.\n"});
    EXPECT_EQ(testdata::voucherField(1, "Date").toString(), "2027-01-31");

    // The picker is reset so that the paste below changes only the year: 5 March 2026 becomes 5
    // March 2027.
    date->setDate(QDate(2026, 3, 5));
    click("cmdAdd");
    date->setSelectedSection(QDateTimeEdit::YearSection);  // as a click on the year picks it
    paste(date, "2027");
    enter("txtCardNo", "12");
    enter("txtAccessionNo", "101");
    responder->clear();
    saveConfirmingTheDate();
    EXPECT_EQ(responder->texts(), QStringList{"Book has been issued successfully.\n"});
    EXPECT_EQ(testdata::voucherField(2, "Date").toString(), "2027-03-05");
}

// A voucher shown after a refused date is the voucher's own: its update (here
// refused for the copy already out) neither names the refused date nor puts it back in the box.
TEST_F(BookIssueScreen, AVoucherShownAfterARefusedDateIsUpdatedWithItsOwnDate) {
    auto* date = mustFind<QDateEdit>(screen, "dtpDate");
    date->setDate(QDate(2026, 2, 10));
    // Voucher 1 is issued dated 10 February 2026, and then a new voucher's date is refused.
    issueTo(11, "100");
    click("cmdAdd");
    QTest::keyClicks(date, "31-04-25");
    pressEnter(date);
    ASSERT_EQ(responder->texts().last(), "31-04-25 is not a valid date.");
    // Voucher 1 is both the last and the first voucher here, so each move must show it with its
    // own date.
    for (const char* move : {"cmdLast", "cmdFirst"}) {
        click(move);
        EXPECT_EQ(box("txtVoucherId")->text(), "1");
        EXPECT_EQ(date->date(), QDate(2026, 2, 10));
        responder->clear();
        // On a shown voucher this click is Update, and it is refused because the copy is out. The
        // refusal must not name the earlier date or send focus to the picker, and the stored date
        // stays 10 February.
        click("cmdAdd");
        EXPECT_FALSE(responder->texts().join('|').contains("valid date")) << responder->texts().join('|').toStdString();
        EXPECT_NE(focused(), "dtpDate");
        EXPECT_EQ(date->findChild<QLineEdit*>()->text(), "10-02-2026");
        EXPECT_EQ(testdata::voucherField(1, "Date").toString(), "2026-02-10");
        click("cmdAdd");  // a new voucher again, and its date refused again
        // The refused state is set up again so the second move starts from the same point as the
        // first.
        date->setFocus();
        QTest::keyClicks(date, "31-04-25");
        pressEnter(date);
    }
}

TEST_F(BookIssueScreen, IssuesACopyAndRefusesASecondIssueOfIt) {
    int slips = 0;
    // The slip hook counts its calls and checks that the slip names Asha's card and Atlas.
    circulation::setIssueSlipWriter([&](const circulation::IssueSlip& s) {
        ++slips;
        EXPECT_EQ(s.cardId, asha);
        EXPECT_EQ(s.bookId, atlas);
    });
    startWith("11", "100");
    EXPECT_EQ(box("txtName")->text(), "Asha");
    EXPECT_EQ(box("txtTitle")->text(), "Atlas");
    // Serial 1 is proposed at the look-up, before any save.
    EXPECT_EQ(box("txtSrNo")->text(), "1");
    EXPECT_TRUE(responder->boxes.isEmpty());
    EXPECT_EQ(focused(), "cmdAdd") << "Enter moves on once the look-up passed";

    click("cmdAdd");
    ASSERT_EQ(responder->texts(), QStringList{"Book has been issued successfully.\n"});
    EXPECT_EQ(responder->last().style, ui::Information);
    // The success message has an empty title, while refusals carry Tomevale, as
    // ChecksRunInOrderWithTheirBoxAndFocus shows.
    EXPECT_EQ(responder->last().title, "");
    EXPECT_EQ(slips, 1);
    // After a save the screen goes back to idle: the button reads &Add, the boxes are cleared and
    // the form is disabled.
    EXPECT_EQ(button("cmdAdd")->text(), "&Add");
    EXPECT_TRUE(box("txtCardNo")->text().isEmpty());
    EXPECT_FALSE(mustFind<QGroupBox>(screen, "fraForm")->isEnabled());

    EXPECT_EQ(testdata::voucherField(1, "TransactionType").toString(), "Issue");
    EXPECT_EQ(testdata::voucherField(1, "CardID").toLongLong(), asha);
    // ON1 follows the group's MaxDays at the time of the save;
    // AVoucherIsRewrittenOnlyAfterItsCopyCameBack sees it become 30.
    EXPECT_EQ(testdata::voucherField(1, "ON1").toLongLong(), 14);
    // The voucher stores the date in ISO form, while the copy's IssueDate is kept as dd-MM-yyyy
    // text.
    EXPECT_EQ(testdata::voucherField(1, "Date").toString(), "2026-03-05");
    EXPECT_EQ(testdata::bookField(atlas, "Status").toString(), "Issue");
    EXPECT_EQ(testdata::bookField(atlas, "IssueID").toLongLong(), 1);
    EXPECT_EQ(testdata::bookField(atlas, "IssueDate").toString(), "05-03-2026");

    responder->clear();
    startWith("12", "100");
    // The look-up for card 12 refuses the copy Asha holds, names her card and issue date, and
    // keeps focus on the copy's box.
    EXPECT_EQ(responder->texts(), QStringList{"Book has been already issued to: \nAsha\nCard No:11\nAs on: 05-03-2026"});
    EXPECT_EQ(focused(), "txtAccessionNo");
    // Save repeats that refusal, making two boxes with the same text, and no second voucher is
    // stored.
    click("cmdAdd");
    EXPECT_EQ(responder->boxes.size(), 2);
    EXPECT_EQ(responder->last().text, responder->boxes.first().text);
    EXPECT_EQ(vouchers(), 1);
}

// A barcode scanner types the card number and then the copy's barcode, each
// with its Enter, faster than the screen moves on: each lands in its own box
// and the look-up finds both.
TEST_F(BookIssueScreen, ScannedNumbersTypedWithNoPauseLandInTheirOwnBoxes) {
    click("cmdAdd");
    box("txtCardNo")->setFocus();
    // takeTurn lets pending events run, so all the keys below arrive before the screen has reacted
    // to any of them.
    takeTurn();
    // Each number ends with its own Return. BC-100 must land in the accession box and be replaced
    // there by 100.
    keysAhead(screen, "11\rBC-100\r");
    takeTurn();
    EXPECT_EQ(box("txtCardNo")->text(), "11");
    EXPECT_EQ(box("txtAccessionNo")->text(), "100") << "the barcode gives way to the accession number";
    EXPECT_EQ(box("txtName")->text(), "Asha");
    EXPECT_EQ(box("txtTitle")->text(), "Atlas");
    EXPECT_EQ(focused(), "cmdAdd");
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(BookIssueScreen, ChecksRunInOrderWithTheirBoxAndFocus) {
    // Each case names a check, the steps that lead to it, and the box text, style and focus
    // expected. The table follows the order in which the save runs its checks, so each case passes
    // the earlier checks and fails only its own.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        QString text;
        int style;
        QString focus;
    };
    // Sets a box's text without typing, so no look-up runs for it.
    auto set = [this](const char* name, const QString& text) { box(name)->setText(text); };
    const QString book = QStringLiteral("Invalid Accession No.");
    // In "copy not looked up", the card is looked up and Enter on an empty accession box leaves it
    // unfilled. Then 101 is set without a look-up, so the save refuses with Invalid Accession No.
    // and sends focus there.
    const Case cases[] = {
        {"nothing looked up", [] {}, "Invalid Card No.", ui::Information, "txtCardNo"},
        {"card number erased", [&] { enter("txtCardNo", "11"); enter("txtAccessionNo", ""); set("txtCardNo", ""); },
         "Invalid Card No.", ui::Information, "txtCardNo"},
        {"no accession number", [&] { enter("txtCardNo", "11"); enter("txtAccessionNo", ""); }, book, ui::Information, "txtAccessionNo"},
        {"copy not looked up", [&] { enter("txtCardNo", "11"); enter("txtAccessionNo", ""); set("txtAccessionNo", "101"); },
         book, ui::Information, "txtAccessionNo"},
        {"unknown card number", [&] { enter("txtCardNo", "11"); enter("txtAccessionNo", "101"); set("txtCardNo", "77"); },
         "Card No. is not valid", ui::OKOnly, "txtCardNo"},
        {"barcode is not an accession number", [&] { enter("txtCardNo", "11"); enter("txtAccessionNo", "101"); set("txtAccessionNo", "BC-100"); },
         "Accession No. is not valid", ui::OKOnly, "txtAccessionNo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Whatever the previous case left, each case starts in Save mode. A second click is made
        // only when the first one left the button reading &Add.
        click("cmdAdd");
        if (button("cmdAdd")->text() == "&Add")
            click("cmdAdd");
        c.prepare();
        responder->clear();
        click("cmdAdd");
        ASSERT_EQ(responder->texts(), QStringList{c.text});
        EXPECT_EQ(responder->last().style, c.style);
        EXPECT_EQ(responder->last().title, "Tomevale");
        EXPECT_EQ(focused(), c.focus);
        EXPECT_EQ(button("cmdAdd")->text(), "&Save");
    }
    // No case stored a voucher.
    EXPECT_EQ(vouchers(), 0);
}

TEST_F(BookIssueScreen, TheGroupsBookLimitCountsTheCopiesTheCardHolds) {
    // With the group's limit of 2, the first two issues to card 11 both pass.
    issueTo(11, "100");
    responder->clear();
    issueTo(11, "101");
    EXPECT_EQ(vouchers(), 2) << "one held, the second goes through";

    responder->clear();
    startWith("11", "102");
    // The limit message, with its double space, is shown at the look-up and again at Save.
    const QString limit = "Max No. of Books Allowed against this Library Card is  2\n2 Books have already issued against this card";
    EXPECT_EQ(responder->texts(), QStringList{limit});
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), (QStringList{limit, limit}));
    EXPECT_EQ(vouchers(), 2);


    // Clearing MaxBooks removes the limit, and the same screen then saves without a new look-up.
    core::mainDb().execute("UPDATE Group1 SET MaxBooks = NULL");
    responder->clear();
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Book has been issued successfully.\n"}) << "no limit once it is cleared";
}

TEST_F(BookIssueScreen, EmptyLimitNeverRefusesAndZeroRefusesEveryIssue) {
    // A NULL limit lets card 11 take three copies.
    core::mainDb().execute("UPDATE Group1 SET MaxBooks = NULL");
    issueTo(11, "100");
    issueTo(11, "101");
    issueTo(11, "102");
    EXPECT_EQ(testdata::count("SELECT COUNT(*) FROM Book WHERE Status = 'Issue'"), 3);

    // A limit of 0 refuses even card 12, which holds no copy, at its look-up.
    core::mainDb().execute("UPDATE Group1 SET MaxBooks = 0");
    responder->clear();
    testdata::addBook("103", "Drama");
    startWith("12", "103");
    EXPECT_EQ(responder->texts(),
              QStringList{"Max No. of Books Allowed against this Library Card is  0\n0 Books have already issued against this card"});
}

TEST_F(BookIssueScreen, AScannedBarcodeBecomesTheAccessionNumber) {
    // The scanned BC-100 is replaced by its accession number 100 at the look-up, and that number
    // is stored.
    startWith("11", "BC-100");
    EXPECT_EQ(box("txtAccessionNo")->text(), "100");
    responder->clear();
    click("cmdAdd");
    EXPECT_EQ(testdata::voucherField(1, "AccessionNo").toString(), "100");
}

TEST_F(BookIssueScreen, AQuoteInTheAccessionBoxIsJustText) {
    click("cmdAdd");
    enter("txtCardNo", "11");
    // keyClicks sends the quote as a typed key, not as set text. No copy is numbered 10'0, so the
    // look-up refuses it.
    QTest::keyClicks(box("txtAccessionNo"), "10'0");
    EXPECT_EQ(box("txtAccessionNo")->text(), "10'0") << "typed quotes are kept";
    pressEnter(box("txtAccessionNo"));
    EXPECT_EQ(responder->texts(), QStringList{"Accession No. is not valid"});
}

TEST_F(BookIssueScreen, AChangedCardNumberWithoutALookUpIsNotIssuedToTheOldCard) {
    startWith("11", "100");
    box("txtCardNo")->setFocus();
    // Backspace and 2 turn 11 into 12 by typing, without Enter, so no look-up runs before Save.
    QTest::keyClick(box("txtCardNo"), Qt::Key_Backspace);
    QTest::keyClicks(box("txtCardNo"), "2");   // Ravi's number, not looked up
    responder->clear();
    click("cmdAdd");   // Save looks it up first
    EXPECT_EQ(responder->texts(), QStringList{"Book has been issued successfully.\n"});
    EXPECT_EQ(testdata::voucherField(1, "CardID").toLongLong(), ravi);
    EXPECT_EQ(testdata::voucherField(1, "Name").toString(), "Ravi");
    EXPECT_EQ(testdata::bookField(atlas, "CardID").toLongLong(), ravi);

    // A number set without typing (no look-up to run) is still refused.
    click("cmdAdd");
    enter("txtCardNo", "11");
    enter("txtAccessionNo", "101");
    // setText changes the card without typing. Save refuses it with Invalid Card No. rather than
    // issuing to either card, and Botany stays on the shelf.
    box("txtCardNo")->setText("12");
    responder->clear();
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Invalid Card No."});
    EXPECT_EQ(vouchers(), 1);
    EXPECT_EQ(testdata::bookField(botany, "Status").toString(), "Available");
}

// Tab or a click out of Card No. and Accession No., or Save pressed at once,
// looks up what was typed, as Return does; a valid card is never called invalid.
TEST_F(BookIssueScreen, LeavingTheBoxesOrSavingLooksUpWhatWasTyped) {
    // Each case types the card and then the copy (a barcode in the Tab case) and leaves by one
    // way. For BySave the leaving is the save itself, so only its result is checked.
    const struct {
        Leaving way;
        const char* card;
        const char* typed;   // an accession number or a barcode
        const char* name;
        const char* title;
        qint64 book;
    } cases[] = {{Leaving::ByTab, "11", "BC-100", "Asha", "Atlas", atlas},
                 {Leaving::ByClick, "12", "101", "Ravi", "Botany", botany},
                 {Leaving::BySave, "11", "102", "Asha", "Chemistry", chemistry}};
    for (const auto& c : cases) {
        SCOPED_TRACE(named(c.way));
        // typeAndLeave returns the name shown after the look-up.
        const QString shown = typeAndLeave(c.way, c.card, c.typed);
        if (c.way != Leaving::BySave) {
            EXPECT_EQ(shown, c.name);
            EXPECT_EQ(box("txtGroupName")->text(), "Class 5");
            EXPECT_EQ(box("txtTitle")->text(), c.title);
            EXPECT_EQ(box("txtAccessionNo")->text(), testdata::bookField(c.book, "AccessionNo").toString());
            EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join('|').toStdString();
            click("cmdAdd");
        }
        EXPECT_EQ(responder->texts(), QStringList{"Book has been issued successfully.\n"});
        const qint64 id = core::mainDb().scalar("SELECT Max(VoucherID) FROM Voucher").toLongLong();
        EXPECT_EQ(testdata::voucherField(id, "Name").toString(), c.name);
        EXPECT_EQ(testdata::voucherField(id, "BookID").toLongLong(), c.book);
        EXPECT_EQ(testdata::bookField(c.book, "Status").toString(), "Issue");
    }
    EXPECT_EQ(vouchers(), 3);

    // A card that does not exist is said to be so on leaving its box, once,
    // and Save then refuses it.
    click("cmdAdd");
    responder->clear();
    // Card 77 does not exist. Tab out names it and keeps focus on the card, a later click out adds
    // no second box, and Save refuses the card.
    type("txtCardNo", "77");
    leave("txtCardNo", Leaving::ByTab, "");
    EXPECT_EQ(responder->texts(), QStringList{"Card No. is not valid"});
    EXPECT_EQ(focused(), "txtCardNo");
    leave("txtCardNo", Leaving::ByClick, "txtAccessionNo");
    EXPECT_EQ(responder->boxes.size(), 1);
    click("cmdAdd");
    EXPECT_EQ(responder->texts().last(), "Invalid Card No.");
    EXPECT_EQ(vouchers(), 3);
}

TEST_F(BookIssueScreen, AFailedSaveStoresNothingAndKeepsTheScreen) {
    startWith("11", "100");
    responder->clear();
    // The first UPDATE Book of the save fails. The error box is the only message, and neither the
    // voucher nor the copy's status is stored.
    db::failStatementForTesting(1, "UPDATE Book");
    click("cmdAdd");
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.startsWith("Error No. : 3146\n"));
    EXPECT_EQ(vouchers(), 0);
    EXPECT_EQ(testdata::bookField(atlas, "Status").toString(), "Available");
    // The screen stays in Save mode with the looked-up details and no voucher id, so the person
    // can save again.
    EXPECT_EQ(button("cmdAdd")->text(), "&Save");
    EXPECT_EQ(box("txtName")->text(), "Asha");
    EXPECT_TRUE(box("txtVoucherId")->text().isEmpty());
}

TEST_F(BookIssueScreen, AVoucherIsRewrittenOnlyAfterItsCopyCameBack) {
    issueTo(11, "100");
    // The recordset for voucher 1 is set before the new screen loads, and ModifyMode 1 makes
    // Form_Load show that voucher for update.
    core::ModifyVoucherRecordset = std::make_shared<db::Recordset>(core::mainDb(), "SELECT * FROM Voucher WHERE VoucherID = 1");
    delete screen;
    auto* s = open<frmBookIssue>();
    core::ModifyMode = 1;
    s->Form_Load();
    EXPECT_EQ(button("cmdAdd")->text(), "&Update");
    EXPECT_EQ(box("txtVoucherId")->text(), "1");
    EXPECT_EQ(box("txtName")->text(), "Asha");
    responder->clear();
    // Update is refused while Atlas is still out under this issue.
    click("cmdAdd");
    EXPECT_TRUE(responder->texts().first().startsWith("Book has been already issued to: "));

    // With the copy back and MaxDays raised to 30, the update stores the remarks and an ON1 of 30,
    // and it does not mark the copy out again.
    core::mainDb().execute("UPDATE Group1 SET MaxDays = 30");
    core::mainDb().execute("UPDATE Book SET Status = 'Available', IssueID = 0, CardID = 0 WHERE BookID = ?", {atlas});
    responder->clear();
    box("txtRemarks")->setText("rewritten");
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Entry updated"});
    EXPECT_EQ(testdata::voucherField(1, "Remarks").toString(), "rewritten");
    EXPECT_EQ(testdata::voucherField(1, "ON1").toLongLong(), 30);
    EXPECT_EQ(testdata::bookField(atlas, "Status").toString(), "Available");
}

TEST_F(BookIssueScreen, DeleteFreesTheCopyOnlyWhileItIsOut) {
    issueTo(11, "100");
    issueTo(11, "101");
    // Botany goes back on the shelf with its own remarks before its issue voucher is deleted.
    core::mainDb().execute("UPDATE Book SET Status = 'Available', IssueID = 0, CardID = 0 WHERE BookID = ?", {botany});
    core::mainDb().execute("UPDATE Book SET Remarks = 'kept' WHERE BookID = ?", {botany});

    // Each voucher is chosen by its id and deleted after Yes to a question naming its title and
    // card holder.
    for (qint64 id : {1, 2}) {
        box("txtVoucherId")->setText(QString::number(id));
        responder->clear();
        responder->answer(ui::Yes);
        click("cmdDelete");
        EXPECT_EQ(responder->texts().first(), QString("Title: %1\nName: Asha\n\nAre you sure you want to Delete this Contact?")
                                                  .arg(id == 1 ? "Atlas" : "Botany"));
        EXPECT_EQ(responder->texts().last(), "Book Issue Entry Deleted.");
    }
    EXPECT_EQ(vouchers(), 0);
    // Deleting voucher 1 freed Atlas, which was still out. Deleting voucher 2 left Botany's row
    // untouched, so its remarks are kept.
    EXPECT_EQ(testdata::bookField(atlas, "Status").toString(), "Available");
    EXPECT_EQ(testdata::bookField(botany, "Remarks").toString(), "kept");

    responder->clear();
    // With both vouchers gone, Delete finds nothing to remove.
    click("cmdDelete");
    EXPECT_EQ(responder->texts(), QStringList{"No Entry to delete."});
}

TEST_F(BookIssueScreen, TheSlipIsOfferedWhenTheSettingsAskForIt) {
    // OT5 set to Y makes the save ask about printing a slip.
    core::mainDb().execute("UPDATE Options SET OT5 = 'Y'");
    int slips = 0;
    circulation::setIssueSlipWriter([&](const circulation::IssueSlip&) { ++slips; });
    startWith("11", "100");
    responder->clear();
    // OK answers the success message and No answers the print question. The slip data is written
    // either way, but ReportNo stays 0.
    responder->answer(ui::OK);
    responder->answer(ui::No);
    click("cmdAdd");
    EXPECT_EQ(responder->texts().last(), "Do You want to Print Slip");
    EXPECT_EQ(responder->last().title, "Slip Print");
    EXPECT_EQ(slips, 1) << "the slip data is written either way";
    EXPECT_EQ(core::ReportNo, 0);

    startWith("12", "101");
    responder->answer(ui::OK);
    responder->answer(ui::Yes);
    click("cmdAdd");
    // Yes to the print question sets core::ReportNo to 1002.
    EXPECT_EQ(core::ReportNo, 1002);
}

TEST_F(BookIssueScreen, TheSmsAnswerFollowsTheSuccessMessage) {
    // A sender that throws AppError 5 produces an info box before the success message, and the
    // voucher is still stored.
    circulation::setIssueSmsSender([](const circulation::IssueSms&, const circulation::SmsReply&) { throw AppError(5, "gateway down"); });
    startWith("11", "100");
    responder->clear();
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), (QStringList{"Info No. : 5\n\ngateway down", "Book has been issued successfully.\n"}));
    EXPECT_EQ(vouchers(), 1);
    // A reply text from the sender is added to the success message after its newline.
    circulation::setIssueSmsSender([](const circulation::IssueSms&, const circulation::SmsReply& reply) { reply("Unable to Send SMS"); });
    responder->clear();
    issueTo(12, "101");
    EXPECT_EQ(responder->texts(), QStringList{"Book has been issued successfully.\nUnable to Send SMS"});
}

// The serial is proposed at Add and another desk may save under it before this
// one does: the proposal is then replaced at the save, and the slip and the
// message carry the serial stored. A serial the user typed is stored as typed.
TEST_F(BookIssueScreen, AProposedSerialAnotherDeskTookMeanwhileIsReplacedAtTheSave) {
    QStringList slipSerials, smsSerials;
    circulation::setIssueSlipWriter([&](const circulation::IssueSlip& s) { slipSerials << s.srNo; });
    circulation::setIssueSmsSender([&](const circulation::IssueSms& sms, const circulation::SmsReply& reply) {
        smsSerials << sms.srNo;
        reply(QString());
    });
    // SecondDesk opens the same database file on its own, so its rows are written outside this
    // screen.
    SecondDesk other(core::mainDb().path());

    startWith("11", "100");
    EXPECT_EQ(box("txtSrNo")->text(), "1");
    // The other desk takes serial 1 after the look-up proposed it, so the save stores voucher 41
    // with serial 2.
    other.run("INSERT INTO Voucher (VoucherID, TransactionType, SrNo) VALUES (40, 'Issue', 1)");
    responder->clear();
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Book has been issued successfully.\n"});

    startWith("11", "101");
    // The next proposal is 3, one past the highest serial stored. The typed 2 is stored as typed,
    // as voucher 42.
    EXPECT_EQ(box("txtSrNo")->text(), "3");
    box("txtSrNo")->setText("2");
    click("cmdAdd");

    startWith("12", "102");
    // Here the other desk stores serial 9, which does not clash with the proposed 3, so voucher 51
    // keeps 3. The slip and the SMS carry 2, 2 and 3.
    other.run("INSERT INTO Voucher (VoucherID, TransactionType, SrNo) VALUES (50, 'Issue', 9)");
    click("cmdAdd");

    EXPECT_EQ(slipSerials, (QStringList{"2", "2", "3"}));
    EXPECT_EQ(smsSerials, slipSerials);
    // Counting only rows with a card leaves out the other desk's bare rows.
    EXPECT_EQ(testdata::count("SELECT COUNT(*) FROM Voucher WHERE CardID > 0"), 3);
    EXPECT_EQ(testdata::voucherField(41, "SrNo").toString(), "2");
    EXPECT_EQ(testdata::voucherField(42, "SrNo").toString(), "2");
    EXPECT_EQ(testdata::voucherField(51, "SrNo").toString(), "3");
}

TEST_F(BookIssueScreen, LookedUpDetailsReadInNormalColoursThoughTheyCannotBeTyped) {
    startWith("11", "100");
    for (const char* name : {"txtName", "txtTitle"}) {
        QLineEdit* shown = box(name);
        EXPECT_FALSE(shown->isEnabled()) << name;
        const QPalette p = shown->palette();
        // The disabled boxes must use the active text and base colours, so the looked-up name and
        // title read normally.
        EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Text), p.color(QPalette::Active, QPalette::Text)) << name;
        EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Base), p.color(QPalette::Active, QPalette::Base)) << name;
    }
}

// Another desk holds the file past the wait: the issue cannot even begin and
// is refused. Once that desk is gone, an issue that fails half-way still
// stores nothing: the refused save left no transaction half-counted behind.
class BookIssueAfterAnotherDesk : public BookIssueScreen {
protected:
    void SetUp() override {
        db::setBusyTimeoutForTesting(200);
        BookIssueScreen::SetUp();
    }
    void TearDown() override {
        BookIssueScreen::TearDown();
        db::setBusyTimeoutForTesting(0);
    }
};

TEST_F(BookIssueAfterAnotherDesk, AnIssueRefusedForTheOtherDeskLeavesTheNextFailedIssueStoringNothing) {
    startWith("11", "100");
    responder->clear();
    {
        SecondDesk other(core::mainDb().path());
        // BEGIN IMMEDIATE holds the write lock through the click, so the save is refused with the
        // other-desk message. The rollback and the end of the block release the lock.
        other.run("BEGIN IMMEDIATE");
        click("cmdAdd");
        other.run("ROLLBACK");
    }
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.contains("in use by another desk")) << responder->last().text.toStdString();
    EXPECT_EQ(vouchers(), 0);

    responder->clear();
    // The next save fails at UPDATE Book. No voucher may be left behind, either from it or from
    // the refused save.
    db::failStatementForTesting(1, "UPDATE Book");
    click("cmdAdd");
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.startsWith("Error No. : 3146\n")) << responder->last().text.toStdString();
    EXPECT_EQ(vouchers(), 0) << "the voucher of an issue whose copy could not be marked out was kept";
    EXPECT_EQ(testdata::bookField(atlas, "Status").toString(), "Available");

    responder->clear();
    // With nothing armed, the same screen finally saves, leaving exactly one voucher.
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Book has been issued successfully.\n"});
    EXPECT_EQ(vouchers(), 1);
}
