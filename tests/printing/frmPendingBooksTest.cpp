/*
 * Tests the pending-books screen: which issued copies it lists and in what order, how its two
 * search boxes filter them, printing the shown rows to a report, opening a copy's issue voucher
 * from the list, and opening it in the main window. The fixture registers the printing screens,
 * names the library, and registers a plain widget called frmBookIssue so the tests can see when
 * the issue screen opens. Each test seeds Book rows with add, then opens the screen with open. It
 * reads the list through column and count, and finds visible windows with opened.
 */
#include "PrintTestData.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/db/Recordset.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/QueryListModel.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/PrintingScreens.h"
#include "printing/frmPendingBooks.h"
#include "support/Find.h"
#include "support/PdfText.h"
#include "support/ProgramFolderFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace {

// One Book row for add. The id, accession, status and name have no defaults; issue and session IDs
// start at 0, and the title is non-empty unless a test passes a Null QVariant.
struct Copy {
    qint64 id;
    QString accession;
    // A QVariant, so a test can store a word, empty text or a Null status. The first test shows
    // that empty text is listed and Null is not.
    QVariant status;
    QString name;
    qint64 issueId = 0;
    int session = 0;
    QVariant title = QStringLiteral("Some Title");
};

class PendingBooksTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        printing::registerScreens();
        // This name is expected in the print's c1 field and in the printed PDF text.
        setLibrary(core::mainDb(), QStringLiteral("Riverside School Library"));
        // The issue screen belongs to another part of the program; a stand-in shows what opened.
        ui::registerScreen(QStringLiteral("frmBookIssue"), [] {
            auto* w = new QWidget;
            w->setObjectName(QStringLiteral("frmBookIssue"));
            return w;
        });
    }
    // Author, subject, card number 104, issue date and roll number are fixed for every copy. The
    // tests read card 104 and the date back in list columns 6 and 7 and in print fields T6 and T7.
    static void add(const Copy& c) {
        core::mainDb().execute(
            QStringLiteral("INSERT INTO Book (BookID, AccessionNo, Title, Author, Subject, Name, CardNo, IssueDate, "
                           "Status, IssueID, SessionID, RollNo) VALUES (?, ?, ?, 'Ruskin Bond', 'Fiction', ?, 104, "
                           "'02-03-2026', ?, ?, ?, 'R1')"),
            {c.id, c.accession, c.title, c.name, c.status, c.issueId, c.session});
    }
    // Only IssueIDs that have a Voucher row here are expected to load ModifyVoucherRecordset when
    // their row is opened.
    static void addVoucher(qint64 id) {
        core::mainDb().execute(QStringLiteral("INSERT INTO Voucher (VoucherID, TransactionType, SessionID) VALUES (?, 'Issue', 0)"),
                               {id});
    }
    // Showing the screen alone does not finish the job. It is made the active window and events
    // are processed, because the list fills on activation.
    frmPendingBooks* open() {
        auto* screen = qobject_cast<frmPendingBooks*>(ui::showScreen(QStringLiteral("frmPendingBooks")));
        screen->show();
        QApplication::setActiveWindow(screen);
        QCoreApplication::processEvents();
        return screen;
    }
    // fetchAll comes first, so rowCount covers every record and not only those fetched so far.
    static QStringList column(frmPendingBooks* s, int c) {
        s->rows()->fetchAll();
        QStringList values;
        for (int i = 0; i < s->rows()->rowCount(); ++i)
            values << s->rows()->text(i, c);
        return values;
    }
    static int count(frmPendingBooks* s) { return s->rows()->recordCount(); }
    // Returns nullptr when no visible top-level widget has that object name. The tests use this to
    // tell whether the report window appeared.
    static QWidget* opened(const QString& name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return w;
        return nullptr;
    }
};

}

TEST_F(PendingBooksTest, ListsEveryCopyThatIsOutInTextOrderOfAccessionNumbers) {
    add({1, QStringLiteral("9"), QStringLiteral("Issue"), QStringLiteral("Asha")});
    add({2, QStringLiteral("10"), QStringLiteral("Issue"), QStringLiteral("Rahul"), 0, 4});
    add({3, QStringLiteral("11"), QString(QLatin1String("")), QStringLiteral("Meera")});
    add({4, QStringLiteral("12"), QVariant(), QStringLiteral("Null status")});
    add({5, QStringLiteral("13"), QStringLiteral("Available"), {}});
    add({6, QStringLiteral("14"), QStringLiteral("AVAILABLE"), {}});
    add({7, QStringLiteral("15"), QStringLiteral("available"), {}});
    add({8, QStringLiteral("10"), QStringLiteral("Issue"), QStringLiteral("Fatima"), 0, 0, QStringLiteral("A Title")});
    add({9, QStringLiteral("16"), QStringLiteral("Issue"), QStringLiteral("No title"), 0, 0, QVariant()});

    frmPendingBooks* screen = open();
    EXPECT_EQ(mustFind<QLabel>(screen, QStringLiteral("Label11"))->text(), QStringLiteral("PENDING / ISSUED BOOKS LIST"));
    EXPECT_EQ(screen->cboSearch->currentText(), QStringLiteral("Name"));
    EXPECT_EQ(screen->cboSearch1->currentText(), QStringLiteral("AccessionNo"));
    // Column 0 is the BookID. Copy 4 (Null status) and copies 5 to 7 ("Available" in three letter
    // cases) are left out. Copy 3 (empty status) and copy 2 (session 4) are listed.
    EXPECT_EQ(column(screen, 0), (QStringList{QStringLiteral("8"), QStringLiteral("2"), QStringLiteral("3"),
                                              QStringLiteral("9"), QStringLiteral("1")}));
    // Accession numbers compare as text, so "16" comes before "9".
    EXPECT_EQ(column(screen, 1), (QStringList{QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("11"),
                                              QStringLiteral("16"), QStringLiteral("9")}));
    // Row 3 is copy 9, whose Null title shows as empty text.
    EXPECT_EQ(screen->rows()->text(3, 2), QString()) << "a Null shows empty";
    EXPECT_EQ(screen->rows()->text(0, 6), QStringLiteral("104"));
    EXPECT_EQ(screen->rows()->text(0, 7), QStringLiteral("02-03-2026"));
    EXPECT_EQ(screen->rows()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    // A copy received meanwhile leaves the list at the next activation.
    core::mainDb().execute(QStringLiteral("UPDATE Book SET Status = 'Available' WHERE BookID = 1"));
    // Deactivating and reactivating refills the list, so the count drops from 5 to 4 once copy 1
    // is Available.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(screen);
    QCoreApplication::processEvents();
    EXPECT_EQ(count(screen), 4);
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(PendingBooksTest, BothFiltersMustMatchAndTypedTextIsOnlyText) {
    add({1, QStringLiteral("A1"), QStringLiteral("Issue"), QStringLiteral("Abha")});
    add({2, QStringLiteral("B1"), QStringLiteral("Issue"), QStringLiteral("abraham")});
    add({3, QStringLiteral("A2"), QStringLiteral("Issue"), QStringLiteral("Zoya")});
    add({4, QStringLiteral("A3"), QStringLiteral("Issue"), QStringLiteral("O'Brien")});
    frmPendingBooks* screen = open();
    struct Case { QString name; QString accession; QStringList ids; };
    // "ab" matches both Abha and abraham, ignoring case. Adding "a" keeps only A1, since both
    // boxes must match. "O'" finds O'Brien, so the apostrophe is plain text. "x" with "A" finds
    // nothing.
    for (const Case& c : {Case{QStringLiteral("ab"), QString(), {QStringLiteral("1"), QStringLiteral("2")}},
                          Case{QStringLiteral("ab"), QStringLiteral("a"), {QStringLiteral("1")}},
                          Case{QString(), QStringLiteral("A"), {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")}},
                          Case{QStringLiteral("O'"), QString(), {QStringLiteral("4")}},
                          Case{QStringLiteral("x"), QStringLiteral("A"), {}}}) {
        SCOPED_TRACE(c.name.toStdString() + " / " + c.accession.toStdString());
        screen->txtSearch->clear();
        screen->txtSearch1->clear();
        // keyClicks types one character at a time, so the filter reacts to each edit as it would
        // for a user.
        QTest::keyClicks(screen->txtSearch, c.name);
        QTest::keyClicks(screen->txtSearch1, c.accession);
        EXPECT_EQ(column(screen, 0), c.ids);
    }
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(PendingBooksTest, AFilteredPrintWritesExactlyTheRowsShown) {
    add({1, QStringLiteral("A1"), QStringLiteral("Issue"), QStringLiteral("Asha Verma")});
    add({2, QStringLiteral("A2"), QStringLiteral("Issue"), QStringLiteral("Rahul Singh")});
    add({3, QStringLiteral("A3"), QStringLiteral("Issue"), QStringLiteral("Asha Rao")});
    frmPendingBooks* screen = open();
    QTest::keyClicks(screen->txtSearch, QStringLiteral("asha"));
    // Typing "asha" leaves copies 1 and 3, so the print must hold exactly these two.
    ASSERT_EQ(count(screen), 2);
    screen->cmdPrint->click();
    core::OpenCompanyList();
    const auto rows = printRows(core::companyListDb());
    // There is one print row per shown copy. The second is copy 3 (N1 holds its BookID as 3.0).
    // The heading (T16), a Null T8 and the library name (c1) are read from the first row.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].value(QStringLiteral("N1")).toDouble(), 3.0);
    EXPECT_EQ(rows[1].value(QStringLiteral("T1")).toString(), QStringLiteral("A3"));
    EXPECT_EQ(rows[1].value(QStringLiteral("T5")).toString(), QStringLiteral("Asha Rao"));
    EXPECT_EQ(rows[1].value(QStringLiteral("T6")).toString(), QStringLiteral("104"));
    EXPECT_EQ(rows[1].value(QStringLiteral("T7")).toString(), QStringLiteral("02-03-2026"));
    EXPECT_EQ(rows[0].value(QStringLiteral("T16")).toString(), QStringLiteral("PENDING BOOKS LIST"));
    EXPECT_TRUE(rows[0].value(QStringLiteral("T8")).isNull());
    EXPECT_EQ(rows[0].value(QStringLiteral("c1")).toString(), QStringLiteral("Riverside School Library"));

    QWidget* report = opened(QStringLiteral("frmReportFile"));
    ASSERT_NE(report, nullptr);
    auto* preview = mustFind<report::ReportPreview>(report, QStringLiteral("CrystalReport1"));
    const QString pdf = outputFolder() + QStringLiteral("/Pending-Books.pdf");
    // The preview's report is written to a PDF and its text extracted. This checks the heading,
    // the library name and the shown copies, and that Rahul, filtered out, is absent.
    preview->report()->writePdf(pdf);
    const QString printed = pdfText(pdf);
    for (const char* expected : {"PENDING BOOKS LIST", "Riverside School Library", "Asha Verma", "Asha Rao", "A3"})
        EXPECT_TRUE(printed.contains(QLatin1String(expected))) << expected;
    EXPECT_FALSE(printed.contains(QStringLiteral("Rahul")));
    savePicture(preview->report()->pageImage(0, 110), QStringLiteral("Pending-Books-printed"));
}

TEST_F(PendingBooksTest, PrintingAnEmptyListDoesNothing) {
    frmPendingBooks* screen = open();
    // With an empty list, Print opens no report window and shows no message box.
    screen->cmdPrint->click();
    EXPECT_EQ(opened(QStringLiteral("frmReportFile")), nullptr);
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(PendingBooksTest, WithoutALibraryRowThePrintShowsTheErrorAndNoReport) {
    add({1, QStringLiteral("A1"), QStringLiteral("Issue"), QStringLiteral("Asha")});
    frmPendingBooks* screen = open();
    // The Company row is deleted only after the screen is open, so the failure appears at print
    // time. It must be one error box, with no report window.
    core::mainDb().execute(QStringLiteral("DELETE FROM Company"));
    screen->cmdPrint->click();
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->texts()[0].startsWith(QStringLiteral("Error No. : 3021")));
    EXPECT_TRUE(responder->texts()[0].endsWith(QStringLiteral("Program vendor. ")));
    EXPECT_EQ(opened(QStringLiteral("frmReportFile")), nullptr);
}

TEST_F(PendingBooksTest, ARowOpensItsCopysIssueVoucher) {
    addVoucher(40000);
    addVoucher(7);
    add({1, QStringLiteral("A1"), QStringLiteral("Issue"), QStringLiteral("Asha"), 40000});
    add({2, QStringLiteral("A2"), QStringLiteral("Issue"), QStringLiteral("Rahul"), 0});
    add({3, QStringLiteral("A3"), QStringLiteral("Issue"), QStringLiteral("Meera"), 7});
    frmPendingBooks* screen = open();
    // Copy 2 has IssueID 0 and no voucher, so opening it must leave the recordset null. The last
    // case repeats row 0 with Space instead of a double click.
    struct Case { int row; int how; qint64 voucher; };   // how: 0 double click, 1 Enter, 2 Space
    for (const Case& c : {Case{0, 0, 40000}, Case{1, 0, 0}, Case{2, 1, 7}, Case{0, 2, 40000}}) {
        SCOPED_TRACE(c.row);
        // The issue screen is closed and the recordset reset before each case, so a voucher or
        // window left by the previous case cannot satisfy this one.
        ui::closeScreen(QStringLiteral("frmBookIssue"));
        QApplication::processEvents();   // gone before the next opens a fresh one
        core::ModifyVoucherRecordset.reset();
        const QModelIndex item = screen->rows()->index(c.row, 1);
        screen->LV1->setCurrentIndex(item);
        if (c.how == 0) {
            emit screen->LV1->doubleClicked(item);
        } else {
            screen->LV1->setFocus();
            QTest::keyClick(screen->LV1, c.how == 1 ? Qt::Key_Return : Qt::Key_Space);
            QApplication::processEvents();   // the Tab that follows Enter
        }
        if (c.voucher == 0) {
            EXPECT_EQ(core::ModifyVoucherRecordset, nullptr);
        } else {
            ASSERT_NE(core::ModifyVoucherRecordset, nullptr);
            EXPECT_EQ(core::ModifyVoucherRecordset->integer(QStringLiteral("VoucherID")), c.voucher);
            // The voucher is loaded into the global recordset before the issue screen opens, and
            // both are checked.
            EXPECT_NE(ui::openScreen(QStringLiteral("frmBookIssue")), nullptr);
        }
    }
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(PendingBooksTest, TheScreenLooksRight) {
    // Twelve copies (A-2001 to A-2012) fill the list for the saved picture.
    for (int i = 1; i <= 12; ++i)
        add({i, QStringLiteral("A-%1").arg(2000 + i), QStringLiteral("Issue"), QStringLiteral("Member %1").arg(i)});
    frmPendingBooks* screen = open();
    EXPECT_EQ(screen->cmdOK->text(), QStringLiteral("&OK"));
    EXPECT_EQ(screen->cmdSMS->text(), QStringLiteral("&SMS"));
    screen->resize(screen->sizeHint());   // the offscreen desktop is smaller than the main window
    savePicture(screen, QStringLiteral("frmPendingBooks"));
    screen->cmdSMS->click();
    // The SMS button makes the SMS frame visible.
    EXPECT_TRUE(screen->fraSMS->isVisible());
    // The QPointer becomes null if Escape deletes the screen, so the check holds whether the
    // screen is deleted or only hidden.
    QPointer<frmPendingBooks> watch(screen);
    screen->txtSearch->setFocus();
    QTest::keyClick(screen->txtSearch, Qt::Key_Escape);
    EXPECT_TRUE(watch.isNull() || !watch->isVisible());
}

TEST_F(PendingBooksTest, InTheMainWindowEachOpeningIsANewWindowFilledWhenActivated) {
    add({1, QStringLiteral("A1"), QStringLiteral("Issue"), QStringLiteral("Asha")});
    // With an MDI area set, each showScreen call gives a new frmPendingBooks in its own subwindow,
    // so first and second differ.
    auto* area = new QMdiArea;
    area->resize(1200, 800);
    area->show();
    ui::setMdiArea(area);
    auto* first = qobject_cast<frmPendingBooks*>(ui::showScreen(QStringLiteral("frmPendingBooks")));
    auto* second = qobject_cast<frmPendingBooks*>(ui::showScreen(QStringLiteral("frmPendingBooks")));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    QCoreApplication::processEvents();
    // The second window, just activated, lists the one copy present when it opened.
    EXPECT_EQ(count(second), 1);
    add({2, QStringLiteral("A2"), QStringLiteral("Issue"), QStringLiteral("Ravi")});
    // parentWidget is the QMdiSubWindow wrapping the screen. Activating it refills the first
    // window with both copies, while the second, not reactivated, still counts 1.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(first->parentWidget()));
    QCoreApplication::processEvents();
    EXPECT_EQ(count(first), 2);
    EXPECT_EQ(count(second), 1);
}
