// A scanner at the counter: a burst of keys ended by Return is a card or a
// copy, whatever control has the keyboard; refusals leave the named box ready
// for the rescan; the date is asked about at the save; Esc and access keys.
#include "CirculationData.h"
#include "VoucherScreenFixture.h"
#include "circulation/CirculationSeams.h"
#include "circulation/VoucherRecord.h"
#include "circulation/frmBookIssue.h"
#include "circulation/frmBookReceipt.h"
#include "core/Databases.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenFocus.h"
#include "support/Pictures.h"

#include <QDateEdit>
#include <QLabel>
#include <QPointer>

using circulation::frmBookIssue;
using circulation::frmBookReceipt;

namespace {

class CounterScan : public VoucherScreenTest {
protected:
    void TearDown() override {
        circulation::setIssueSmsSender({});
        circulation::setReceiptSmsSender({});
        VoucherScreenTest::TearDown();
    }
    QDateEdit* date() { return mustFind<QDateEdit>(screen, "dtpDate"); }
    qint64 vouchers(const char* kind) {
        return testdata::count(QString("SELECT COUNT(*) FROM Voucher WHERE TransactionType = '%1'").arg(kind));
    }
    // A scanner's burst into whatever has the keyboard.
    void scan(const QString& number) {
        at += 1000;
        keysAt(number + "\r", at, 4);
    }
    quint64 at = 0;
};

}

// Idle, after Add, after a save, from the date, Sr No. or a button: the card
// goes to Card No. and the copy to Accession No.; with both on the screen a
// scan is refused where it landed, and its Return saves nothing.
TEST_F(CounterScan, OnTheIssueScreenAScanIsTheCardOrTheCopyAwaited) {
    open<frmBookIssue>();
    button("cmdAdd")->setFocus();
    scan("11");
    EXPECT_EQ(button("cmdAdd")->text(), "&Save") << "the scan begins the issue as Add does";
    EXPECT_EQ(box("txtSrNo")->text(), "1");
    EXPECT_EQ(box("txtCardNo")->text(), "11");
    EXPECT_EQ(box("txtName")->text(), "Asha");
    EXPECT_EQ(focused(), "txtAccessionNo");

    date()->setFocus();
    scan("100");
    EXPECT_EQ(date()->date(), QDate(2026, 3, 5)) << "the date keeps its day";
    EXPECT_EQ(box("txtAccessionNo")->text(), "100");
    EXPECT_EQ(box("txtTitle")->text(), "Atlas");
    EXPECT_EQ(focused(), "cmdAdd");
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join('|').toStdString();

    scan("12");   // the next card, before the save
    EXPECT_EQ(responder->texts(), QStringList{"Save does not take a scan.\nSave this issue first, then scan the next card or book."});
    EXPECT_EQ(vouchers("Issue"), 0) << "the scanner's Return pressed no Save";
    EXPECT_EQ(box("txtCardNo")->text(), "11");
    savePicture(screen, "issue-scan-refused");

    responder->clear();
    click("cmdAdd");
    ASSERT_EQ(responder->texts(), QStringList{"Book has been issued successfully.\n"});
    EXPECT_EQ(vouchers("Issue"), 1);
    responder->clear();
    button("cmdAdd")->setFocus();
    scan("12");
    EXPECT_EQ(button("cmdAdd")->text(), "&Save");
    EXPECT_EQ(box("txtName")->text(), "Ravi");
    EXPECT_EQ(box("txtSrNo")->text(), "2");
    box("txtSrNo")->setFocus();
    scan("101");
    EXPECT_EQ(box("txtSrNo")->text(), "2") << "Sr No. keeps its serial";
    EXPECT_EQ(box("txtTitle")->text(), "Botany");
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join('|').toStdString();

    // Typed at a person's pace, the same keys are the Sr No. typed.
    box("txtSrNo")->setFocus();
    box("txtSrNo")->selectAll();
    keysAt("7", at += 1000, 200);
    EXPECT_EQ(box("txtSrNo")->text(), "7");
}

// A finder's box searches by what is scanned into it.
TEST_F(CounterScan, AScanIntoTheBookFinderSearchesThere) {
    open<frmBookIssue>();
    click("cmdAdd");
    QTest::mouseClick(mustFind<QLabel>(screen, "Label16"), Qt::LeftButton);
    auto* panel = mustFind<QWidget>(screen, "fraSearch1");
    ASSERT_TRUE(panel->isVisible());
    auto* search = mustFind<QLineEdit>(panel, "txtSearch");
    search->setFocus();
    scan("100");
    EXPECT_EQ(search->text(), "100");
    EXPECT_EQ(box("txtCardNo")->text(), "");
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join('|').toStdString();
}

// On the receipt screen the fine's boxes and the remark refuse a scan and keep
// their text; after the save the next card's scan begins the next receipt.
TEST_F(CounterScan, OnTheReceiptScreenTheFineBoxesRefuseAScanAndTheNextCardBeginsAReceipt) {
    lend(1, asha, atlas, QDate(2026, 2, 1));
    lend(2, ravi, botany, QDate(2026, 2, 25));
    open<frmBookReceipt>();
    button("cmdAdd")->setFocus();
    scan("11");
    scan("BC-100");
    EXPECT_EQ(box("txtAccessionNo")->text(), "100");
    EXPECT_EQ(box("txtDaysDelayed")->text(), "18");
    for (const char* name : {"txtFineReceiptNo", "txtRemarks1"}) {
        SCOPED_TRACE(name);
        box(name)->setText("R-7");
        box(name)->setFocus();
        responder->clear();
        scan("12");
        ASSERT_EQ(responder->boxes.size(), 1);
        EXPECT_TRUE(responder->texts()[0].endsWith(" does not take a scan.\nSave this receipt first, then scan the next card or book."))
            << responder->texts()[0].toStdString();
        EXPECT_EQ(box(name)->text(), "R-7");
    }
    EXPECT_EQ(vouchers("Receipt"), 0);
    responder->clear();
    click("cmdAdd");
    ASSERT_EQ(responder->texts(), QStringList{"Book has been received successfully\n"});
    EXPECT_EQ(testdata::voucherField(3, "FineReceiptNo").toString(), "R-7");
    responder->clear();
    button("cmdClose")->setFocus();
    scan("12");
    scan("101");
    EXPECT_EQ(button("cmdAdd")->text(), "&Save");
    EXPECT_EQ(box("txtName")->text(), "Ravi");
    EXPECT_EQ(box("txtTitle")->text(), "Botany");
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join('|').toStdString();
}

// After a refusal the box it names has the keyboard with its text selected,
// so the rescan replaces it; the card refused leaves nothing of itself (or of
// the card before it) on the screen. A receipt's refusal says who holds the book.
TEST_F(CounterScan, ARefusalLeavesItsBoxReadyForTheRescanAndClearsTheCardRefused) {
    lend(1, asha, atlas, QDate(2026, 2, 1));
    struct Case {
        const char* screen;
        const char* card;
        const char* copy;
        QString refusal;
        const char* rescan;
        const char* name;
    };
    const Case cases[] = {
        {"issue", "99", nullptr, "Card No. is not valid", "12", "Ravi"},
        {"receipt", "99", nullptr, "Card No. is not valid", "11", "Asha"},
        {"receipt", "12", "100", "Book has not been issued to this person.\nIt is issued to Asha (Card No. 11).", "11", "Asha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.screen, c.refusal).toStdString());
        QPointer<QWidget> shown = QLatin1String(c.screen) == QLatin1String("issue") ? static_cast<QWidget*>(open<frmBookIssue>())
                                                                                     : open<frmBookReceipt>();
        button("cmdAdd")->setFocus();
        scan("12");   // a card shown before the refused one
        responder->clear();
        box("txtCardNo")->setFocus();
        box("txtCardNo")->selectAll();   // scanned over, as after a click and Shift+Home
        scan(c.card);
        if (c.copy)
            scan(c.copy);
        ASSERT_EQ(responder->texts(), QStringList{c.refusal});
        EXPECT_EQ(focused(), "txtCardNo");
        EXPECT_EQ(box("txtCardNo")->selectedText(), c.card);
        for (const char* name : {"txtName", "txtGroupName", "txtCardID", "txtGroupID"})
            EXPECT_EQ(box(name)->text(), "") << name;
        savePicture(screen, QString("%1-refused-%2").arg(c.screen, c.card));
        scan(c.rescan);
        EXPECT_EQ(box("txtCardNo")->text(), c.rescan);
        EXPECT_EQ(box("txtName")->text(), c.name);
        delete shown.data();
    }
}

// A return dated before its issue, and a voucher dated other than today, are
// named with both dates at the save and stored only on Yes.
TEST_F(CounterScan, AnUnusualDateIsNamedAtTheSaveAndStoredOnlyWhenConfirmed) {
    lend(1, asha, atlas, QDate(2026, 2, 1));
    struct Case {
        const char* screen;
        QDate date;
        QString question;
    };
    const Case cases[] = {
        {"issue", {2026, 7, 10},
         "The Date Of Issue, 10-07-2026, is not today's date, 05-03-2026.\n\n"
         "Do you want to Save this issue with the date 10-07-2026?"},
        {"receipt", {2026, 1, 20},
         "The Date Of Return, 20-01-2026, is before the Date Of Issue, 01-02-2026.\n"
         "The Date Of Return, 20-01-2026, is not today's date, 05-03-2026.\n\n"
         "Do you want to Save this receipt with the date 20-01-2026?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const bool issue = QLatin1String(c.screen) == QLatin1String("issue");
        QPointer<QWidget> shown = issue ? static_cast<QWidget*>(open<frmBookIssue>()) : open<frmBookReceipt>();
        const char* kind = issue ? "Issue" : "Receipt";
        const qint64 before = vouchers(kind);
        click("cmdAdd");
        date()->setDate(c.date);
        enter("txtCardNo", issue ? "12" : "11");
        enter("txtAccessionNo", issue ? "101" : "100");
        responder->clear();
        responder->answer(ui::No);
        click("cmdAdd");
        ASSERT_EQ(responder->texts(), QStringList{c.question});
        EXPECT_EQ(responder->last().style, ui::YesNo | ui::Question | ui::DefaultButton2);
        EXPECT_EQ(vouchers(kind), before);
        EXPECT_EQ(focused(), "dtpDate");
        EXPECT_EQ(button("cmdAdd")->text(), "&Save");

        responder->clear();
        responder->answer(ui::Yes);
        click("cmdAdd");
        EXPECT_EQ(responder->texts().size(), 2) << responder->texts().join('|').toStdString();
        EXPECT_EQ(vouchers(kind), before + 1);
        const qint64 id = core::mainDb().scalar("SELECT Max(VoucherID) FROM Voucher").toLongLong();
        EXPECT_EQ(testdata::voucherField(id, "Date").toDate(), c.date);
        delete shown.data();
    }
}

// Esc in Card No. or Sr No. (boxes that take only digits) is the screen's
// Esc: the receipt asks to cancel, the issue screen closes.
TEST_F(CounterScan, EscInTheDigitBoxesIsTheScreensEsc) {
    for (const char* name : {"txtCardNo", "txtSrNo"}) {
        SCOPED_TRACE(name);
        QPointer<QWidget> receipt = open<frmBookReceipt>();
        click("cmdAdd");
        box(name)->setFocus();
        responder->clear();
        responder->answer(ui::No);
        QTest::keyClick(box(name), Qt::Key_Escape);
        EXPECT_EQ(responder->texts(), QStringList{"Do you want to Cancel Transaction?"});
        delete receipt.data();

        QPointer<QWidget> issue = open<frmBookIssue>();
        click("cmdAdd");
        box(name)->setFocus();
        QTest::keyClick(box(name), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_TRUE(!issue || !issue->isVisible()) << "the issue screen closed";
        delete issue.data();
    }
}

// Alt+S saves at once: keys typed right after it reach the form only after
// the save has read it.
TEST_F(CounterScan, ASavesAccessKeyActsAtOnce) {
    ui::keepFocusInScreens();
    lend(1, asha, atlas, QDate(2026, 2, 1));
    open<frmBookReceipt>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    click("cmdAdd");
    enter("txtCardNo", "11");
    enter("txtAccessionNo", "100");
    ASSERT_EQ(focused(), "txtDaysDelayed");
    responder->clear();
    QTest::keyClick(box("txtDaysDelayed"), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(vouchers("Receipt"), 1) << "saved before anything else ran";
    EXPECT_EQ(responder->texts(), QStringList{"Book has been received successfully\n"});
    EXPECT_EQ(testdata::voucherField(2, "DaysDelayed").toLongLong(), 18);
}
