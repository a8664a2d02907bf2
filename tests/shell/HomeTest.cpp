/*
 * Drives the home screen's book look-up, its status panel and its launcher buttons over a program
 * folder holding five Book rows, some with Null columns. A look-up fills the LV1 tree view through
 * a QueryListModel whose rows are fetched as the view needs them, which is why listed calls
 * fetchAll before reading. Selecting a row fills the LV2 panel from the loan columns of the Book
 * row, the group's MaxDays and the issue voucher. Launcher buttons open screens through the
 * registry, whose factories append the name and the ModifyMode seen at load to shown. BrandingTest
 * rewrites the Develop row of Package.mdb and then opens a new screen, which reads it.
 */
#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/db/Database.h"
#include "platform/ui/QueryListModel.h"
#include "platform/ui/ScreenRegistry.h"
#include "shell/BookLookup.h"
#include "shell/MdiMain.h"
#include "shell/frmHome.h"
#include "support/Find.h"
#include "support/ProgramFolderFixture.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

using shell::frmHome;

namespace {

// Cleared in each SetUp; an entry such as "frmBook:1" holds the screen name and the ModifyMode at
// load.
QStringList shown;   // stand-in screens note their loads here (the registry outlives a test)

void registerStandIn(const QString& name) {
    ui::registerScreen(name, [name] {
        // ModifyMode is read when the screen is built, so the entry records the mode the launcher
        // left in place.
        shown << QStringLiteral("%1:%2").arg(name).arg(core::ModifyMode);
        return new QWidget;
    });
}

class HomeTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        shown.clear();
        for (const char* name : {"frmBook", "frmLibraryCard", "frmGroup", "frmUsers", "frmBooksList",
                                 "frmBookIssueRegister", "frmBookReceiptRegister", "frmLedger", "frmBookIssue",
                                 "frmBookReceipt"})
            registerStandIn(QString::fromLatin1(name));
        // Title, author, subject and status of some copies are Null on purpose.
        addBook(1, "12", "The Hobbit", "Tolkien", "Fiction", "Available", "BC-9");
        // As text the accession numbers sort 12, 120, 121, 3, 7, the order every accession look-up
        // below expects.
        addBook(2, "120", "algebra", "Baker", "Maths", "Issue", "BC-1");
        addBook(3, "7", "O'Brien's Tales", "O'Brien", QVariant(), "Available", "BC-5");
        addBook(4, "121", QVariant(), "Adams", "Maths", QVariant(), "BC-7");
        addBook(5, "3", "the hobbit", QVariant(), "Fiction", "Lost", "XB-2");
    }
    void addBook(int id, const char* acc, const QVariant& title, const QVariant& author, const QVariant& subject,
                 const QVariant& status, const char* barcode) {
        // The barcode goes into OT14, the column the barcode tab searches: "BC" finds BC-1, BC-5,
        // BC-7 and BC-9 but not XB-2.
        core::mainDb().execute("INSERT INTO Book (BookID, AccessionNo, Title, Author, Subject, Status, OT14) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?)",
                                    {id, acc, title, author, subject, status, barcode});
    }
    frmHome* open() {
        auto* screen = new frmHome;
        screen->show();
        QApplication::setActiveWindow(screen);
        return screen;
    }
    static ui::QueryListModel* hits(frmHome* screen) {
        // The look-up result lives in LV1's model; the cast checks it is a QueryListModel, which
        // the tests need for fetchAll and clear.
        auto* model = qobject_cast<ui::QueryListModel*>(mustFind<QTreeView>(screen, "LV1")->model());
        EXPECT_NE(model, nullptr);
        return model;
    }
    // Every row of the result, read as the view reads them.
    QStringList listed(frmHome* screen, int column = 1) {
        QStringList texts;
        ui::QueryListModel* model = hits(screen);
        // Rows arrive as the view scrolls, so without fetchAll a large result would list only the
        // rows read so far.
        model->fetchAll();
        for (int i = 0; i < model->rowCount(); ++i)
            texts << model->index(i, column).data().toString();
        return texts;
    }
    QStringList status(frmHome* screen) {
        QStringList texts;
        auto* panel = mustFind<QTreeWidget>(screen, "LV2");
        for (int i = 0; i < panel->topLevelItemCount(); ++i)
            texts << panel->topLevelItem(i)->text(0) + " = " + panel->topLevelItem(i)->text(1);
        return texts;
    }
    void select(frmHome* screen, int row) {
        auto* list = mustFind<QTreeView>(screen, "LV1");
        // Column 1 holds the accession number; LV1_Click is then called as a mouse click would, so
        // the panel shows the chosen row.
        list->setCurrentIndex(list->model()->index(row, 1));
        screen->LV1_Click();
    }
    void issue(int bookId, int cardId, int voucherId, const char* voucherDate, int maxDays) {
        // Card and group share one id and the card number is 501; the voucher row is optional so a
        // loan can exist without an issue voucher.
        core::mainDb().execute("INSERT INTO Group1 (GroupID, GroupName, MaxDays) VALUES (?, 'Class 5', ?)", {cardId, maxDays});
        core::mainDb().execute("INSERT INTO Card (CardID, CardNo, GroupID, Name) VALUES (?, 501, ?, 'Asha Rao')",
                                    {cardId, cardId});
        if (voucherDate)
            core::mainDb().execute("INSERT INTO Voucher (VoucherID, Date, TransactionType) VALUES (?, ?, 'Issue')",
                                        {voucherId, voucherDate});
        // IssueID links the book to its voucher, whose Date plus the group's MaxDays gives the due
        // date in the panel.
        core::mainDb().execute("UPDATE Book SET Status = 'Issue', CardID = ?, CardNo = 501, Name = 'Asha Rao', "
                                    "IssueDate = '28-01-2024', IssueID = ? WHERE BookID = ?",
                                    {cardId, voucherId, bookId});
    }
};

TEST_F(HomeTest, EachTabLooksUpByItsColumnInItsOrder) {
    auto* screen = open();
    struct Case { const char* box; const char* button; const char* text; QStringList accessionNos; };
    // Accession look-ups list in accession order, title look-ups in title order, author and
    // barcode look-ups in author order; text matches as a prefix and ignores case, so "THE " finds
    // both "The Hobbit" and "the hobbit".
    const Case cases[] = {
        {"txtAccessionNo", "cmdOK", "", {"12", "120", "121", "3", "7"}},
        {"txtAccessionNo", "cmdOK", "12", {"12", "120", "121"}},
        {"txtTitle", "cmdOK1", "THE ", {"12", "3"}},
        // A Null never matches, as in every look-up of the program.
        {"txtTitle", "cmdOK1", "", {"120", "7", "12", "3"}},
        {"txtAuthor", "cmdOK2", "", {"121", "120", "7", "12"}},
        {"txtAuthor", "cmdOK2", "o'b", {"7"}},
        {"txtBarcode", "cmdOK3", "BC", {"121", "120", "7", "12"}},
        {"txtTitle", "cmdOK1", "[", {}},
        // The Like's wildcards keep their meaning.
        {"txtTitle", "cmdOK1", "?he*", {"12", "3"}},
        {"txtAccessionNo", "cmdOK", "1#", {"12", "120", "121"}},
        {"txtAccessionNo", "cmdOK", "1[!2]", {}},
    };
    // Empty text lists every row whose searched column is not Null: title skips book 4, author
    // skips book 5. "1[!2]" finds nothing because 12, 120 and 121 all have 2 after the 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " '" + c.text + "'");
        mustFind<QLineEdit>(screen, c.box)->setText(c.text);
        mustFind<QPushButton>(screen, c.button)->click();
        EXPECT_EQ(listed(screen).join(","), c.accessionNos.join(","));
    }
    // The lone "[" and the unmatched patterns give empty lists, not error boxes.
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
}

TEST_F(HomeTest, NullColumnsListAsEmptyAndTheListGoesOn) {
    auto* screen = open();
    screen->cmdOK_Click();
    // Column 0 holds BookID: in accession order 12, 120, 121, 3, 7 are books 1, 2, 4, 5, 3. Book
    // 4's Null title and status read as empty strings and later rows still follow.
    EXPECT_EQ(listed(screen, 0), (QStringList{"1", "2", "4", "5", "3"}));
    EXPECT_EQ(listed(screen, 2), (QStringList{"The Hobbit", "algebra", "", "the hobbit", "O'Brien's Tales"}));
    EXPECT_EQ(listed(screen, 5), (QStringList{"Available", "Issue", "", "Lost", "Available"}));
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(HomeTest, EnterSearchesInThreeBoxesButNotInTheBarcodeBox) {
    auto* screen = open();
    // Expected counts follow each column's Null rule on empty text: five by accession, four by
    // title or author; 0 for the barcode box means Enter there starts no look-up.
    const QPair<const char*, int> boxes[] = {{"txtAccessionNo", 5}, {"txtTitle", 4}, {"txtAuthor", 4}, {"txtBarcode", 0}};
    for (const auto& [box, rows] : boxes) {
        SCOPED_TRACE(box);
        // The model is emptied first so a count can only come from the Enter in this box.
        hits(screen)->clear();
        auto* edit = mustFind<QLineEdit>(screen, box);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(listed(screen).size(), rows);
    }
}

TEST_F(HomeTest, StatusPanelShowsTheLoanAndItsDueDate) {
    // Book 2 gets an issue voucher and a group with MaxDays 7; book 4 is issued with no voucher
    // row.
    issue(2, 8, 40, "2024-01-28", 7);
    issue(4, 9, 41, nullptr, 7);
    auto* screen = open();
    screen->cmdOK_Click();   // 12, 120, 121, 3, 7
    select(screen, 0);
    EXPECT_EQ(status(screen), QStringList{"Status = Available"});
    select(screen, 1);
    // The due date is the voucher's date plus the 7 days; the issue date is the Book row's own
    // IssueDate text.
    EXPECT_EQ(status(screen), (QStringList{"Status = Issued to Card No. : 501", "Name = Asha Rao",
                                           "Issued On = 28-01-2024", "Due Date = 04-02-2024"}));
    select(screen, 2);
    // Row 2 is book 4, accession 121.
    EXPECT_EQ(status(screen).size(), 3) << "no issue voucher, no due date";
    select(screen, 3);
    // Row 3 is book 5, whose Lost status leaves the panel empty.
    EXPECT_TRUE(status(screen).isEmpty()) << "another status";
    // The panel rereads the copy on each selection, so a row deleted after the look-up shows
    // nothing and raises no box.
    core::mainDb().execute("DELETE FROM Book WHERE BookID = 1");
    select(screen, 0);
    EXPECT_TRUE(status(screen).isEmpty()) << "deleted since the look-up";
    EXPECT_TRUE(responder->boxes.isEmpty());

    select(screen, 3);
    // From row 3 the Down key reaches row 4: accession 7, book 3, which is Available.
    QTest::keyClick(mustFind<QTreeView>(screen, "LV1"), Qt::Key_Down);
    EXPECT_EQ(status(screen).join("|"), "Status = Available") << "the arrow keys move the panel along";
}

TEST_F(HomeTest, TheFourLinesOfALoanAreInSightWithoutScrolling) {
    issue(2, 8, 40, "2024-01-28", 7);
    auto* screen = open();
    screen->cmdOK_Click();
    select(screen, 1);
    QApplication::processEvents();
    auto* panel = mustFind<QTreeWidget>(screen, "LV2");
    ASSERT_EQ(panel->topLevelItemCount(), 4);
    // visualItemRect is in viewport coordinates, so the fourth line is in sight when it lies
    // between 0 and the viewport's bottom.
    const QRect dueDate = panel->visualItemRect(panel->topLevelItem(3));
    EXPECT_GE(dueDate.top(), 0);
    EXPECT_LE(dueDate.bottom(), panel->viewport()->rect().bottom()) << "the due date line is cut off";
    // The result list must also have room for at least four rows of the panel's row height.
    EXPECT_GE(mustFind<QTreeView>(screen, "LV1")->viewport()->height(), 4 * panel->sizeHintForRow(0));
}

TEST_F(HomeTest, AMissingGroupIsReportedAndKeepsTheRowsFound) {
    issue(2, 8, 40, "2024-01-28", 7);
    // Removing every Group1 row leaves the loan's group unresolved while the card, voucher and
    // book rows remain.
    core::mainDb().execute("DELETE FROM Group1");
    auto* screen = open();
    screen->ShowBookStatus(2);
    // The lines read before the failure stay: status, name and issue date, without the due date,
    // plus one error box.
    EXPECT_EQ(status(screen).size(), 3);
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.startsWith("Error No. : 3021\n"));
    EXPECT_TRUE(responder->last().text.endsWith("Program vendor. "));
}

TEST_F(HomeTest, DoubleClickOpensTheCopyInTheBookScreen) {
    auto* screen = open();
    // No look-up has run, so the list has no rows.
    screen->LV1_DblClick();
    EXPECT_TRUE(shown.isEmpty()) << "an empty list opens nothing";
    screen->cmdOK2_Click();   // by author: 4, 2, 3, 1
    auto* list = mustFind<QTreeView>(screen, "LV1");
    // Row 1 in author order is book 2, by Baker.
    list->setCurrentIndex(list->model()->index(1, 1));
    screen->LV1_DblClick();
    // The book screen loads once with ModifyMode 1, and ModifyRecordID holds the chosen BookID.
    EXPECT_EQ(shown, QStringList{"frmBook:1"});
    EXPECT_EQ(core::ModifyRecordID, 2);

    ui::closeScreen("frmBook");
    // Running the deferred deletes removes the closed book screen, so the next double click opens
    // it afresh.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Author Zeta sorts last, so the new copy is the bottom row; its BookID 40000 lies above
    // 32767, the largest signed 16-bit value.
    addBook(40000, "9", "Zoology", "Zeta", "Science", "Available", "BC-0");
    screen->cmdOK2_Click();
    list->setCurrentIndex(list->model()->index(list->model()->rowCount() - 1, 1));
    screen->LV1_DblClick();
    EXPECT_EQ(core::ModifyRecordID, 40000) << "record numbers are not cut to 16 bits";
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(HomeTest, ALookUpOverManyCopiesIsReadAsTheListScrolls) {
    // Titles run against the keys, so the list's order is not the table's.
    const int copies = 700;
    {
        db::Transaction tx(core::mainDb());
        // Book 1000 + i is titled Shelf (700 - i) padded to three digits: i = 0 gives Shelf 700
        // and i = 699 gives Shelf 001.
        for (int i = 0; i < copies; ++i)
            addBook(1000 + i, QByteArray::number(5000 + i).constData(), QStringLiteral("Shelf %1").arg(copies - i, 3, 10, QChar('0')),
                    "Kumar", "Maths", "Available", "SH");
        tx.commit();
    }
    auto* screen = open();
    // Lower-case "shelf" still matches the "Shelf" titles.
    mustFind<QLineEdit>(screen, "txtTitle")->setText("shelf");
    mustFind<QPushButton>(screen, "cmdOK1")->click();
    auto* list = mustFind<QTreeView>(screen, "LV1");
    ui::QueryListModel* model = hits(screen);
    EXPECT_GT(model->rowCount(), 0);
    EXPECT_LT(model->rowCount(), copies) << "the look-up read every hit at once";
    // Each scroll to the bottom lets the model fetch more rows; twenty rounds bound the loop if
    // fetching stops early.
    for (int i = 0; i < 20 && model->rowCount() < copies; ++i) {
        list->scrollToBottom();
        QApplication::processEvents();
    }
    ASSERT_EQ(model->rowCount(), copies) << "scrolling to the end shows every hit";
    // Row r must hold Shelf r+1, checked at both ends and on either side of 256.
    for (int row : {0, 255, 256, 699})
        EXPECT_EQ(model->index(row, 2).data().toString(), QStringLiteral("Shelf %1").arg(row + 1, 3, 10, QChar('0')));

    select(screen, 650);
    EXPECT_EQ(status(screen), QStringList{"Status = Available"});
    screen->LV1_DblClick();
    EXPECT_EQ(shown, QStringList{"frmBook:1"});
    // Row 650 shows Shelf 651, which came from i = 700 - 651 = 49, so BookID 1049.
    EXPECT_EQ(core::ModifyRecordID, 1000 + copies - 651);
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(HomeTest, LaunchersOpenTheirScreensAndResetTheEntryMode) {
    auto* screen = open();
    // The entry screens for book, card, group, issue and receipt load with ModifyMode 0; users,
    // lists, registers and ledger keep the 1 set before their click.
    const QStringList expected = {"frmBook:0", "frmLibraryCard:0", "frmGroup:0", "frmUsers:1", "frmBooksList:1",
                                  "frmBookIssueRegister:1", "frmBookReceiptRegister:1", "frmLedger:1",
                                  "frmBookIssue:0", "frmBookReceipt:0"};
    for (const char* name : {"Command1", "Command2", "Command3", "Command6", "Command7", "Command8", "Command9",
                             "Command10", "Command11", "Command12"}) {
        // Set before each click so each entry shows whether that launcher reset the mode.
        core::ModifyMode = 1;
        mustFind<QToolButton>(screen, name)->click();
    }
    EXPECT_EQ(shown, expected);
    core::ModifyMode = 1;
    mustFind<QToolButton>(screen, "Command4")->click();   // no pending-books list in this build yet
    // Command4 opens nothing and leaves ModifyMode as it was.
    EXPECT_EQ(core::ModifyMode, 1);
    EXPECT_TRUE(responder->boxes.isEmpty());
    EXPECT_EQ(mustFind<QToolButton>(screen, "Command5")->text(), "E&xit");
}

TEST_F(HomeTest, ExitEndsTheProgramWithoutAQuestion) {
    auto* main = new shell::MdiMain;
    main->show();
    // The fixture's SetUp does not register frmHome, so it is registered here and built through
    // the registry by showScreen.
    ui::registerScreen("frmHome", [] { return new frmHome; });
    QWidget* home = ui::showScreen("frmHome");
    ASSERT_TRUE(home);
    mustFind<QToolButton>(home, "Command5")->click();
    // Command5 hides the main window without asking, so no box is gathered.
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(responder->boxes.isEmpty());
}

class BrandingTest : public HomeTest {
protected:
    // Replaces the single Develop row: Product, Company, OT1 as the slogan and OT2 as the comments
    // feed the labels.
    void brand(const QVariant& product, const QVariant& company, const QVariant& ot1, const QVariant& ot2) {
        auto package = db::Database::open(file("Package.mdb"));
        package->execute("DELETE FROM Develop");
        package->execute("INSERT INTO Develop (Product, Company, OT1, OT2) VALUES (?, ?, ?, ?)", {product, company, ot1, ot2});
    }
    QString label(QWidget* screen, const char* name) { return mustFind<QLabel>(screen, name)->text(); }
};

TEST_F(BrandingTest, LabelsComeFromTheBrandingRow) {
    brand("tomevale pro", "Kestrel works ltd", "", "Reading for all");
    auto* screen = open();
    EXPECT_EQ(label(screen, "lblProductName"), "TOMEVALE PRO");
    // Company is upper-cased and split at its first space, the space kept on both sides: "Kestrel
    // works ltd" gives "KESTREL " and " WORKS LTD".
    EXPECT_EQ(label(screen, "lblCompany1"), "KESTREL ");
    EXPECT_EQ(label(screen, "lblCompany2"), " WORKS LTD");
    EXPECT_EQ(label(screen, "lblSlogan"), "Every book in its place") << "an empty slogan keeps the design text";
    EXPECT_EQ(label(screen, "lblComments"), "Reading for all");
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(BrandingTest, NoBrandingKeepsTheDesignTexts) {
    brand(QVariant(), "Kestrel", QVariant(), QVariant());
    auto* screen = open();
    // A Null product keeps the design text, and a company without a space fills only the first
    // label.
    EXPECT_EQ(label(screen, "lblProductName"), "TOMEVALE");
    EXPECT_EQ(label(screen, "lblCompany1"), "KESTREL");
    EXPECT_EQ(label(screen, "lblCompany2"), "");
    EXPECT_EQ(label(screen, "lblComments"), "A Complete Library Management System");

    // With no row the first company label reads "TOMEVALE "; with no file the design texts stay
    // and no box appears.
    db::Database::open(file("Package.mdb"))->execute("DELETE FROM Develop");
    EXPECT_EQ(label(open(), "lblCompany1"), "TOMEVALE ");
    QFile::remove(file("Package.mdb"));
    EXPECT_EQ(label(open(), "lblProductName"), "TOMEVALE");
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(BrandingTest, AnUnreadableBrandingFileIsReportedOnce) {
    // The file is replaced by bytes that are no database: opening must fail once, titled with the
    // program's name, and the labels keep their design texts.
    QFile::remove(file("Package.mdb"));
    QFile junk(file("Package.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database at all, just some bytes to read");
    junk.close();
    auto* screen = open();
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.startsWith("Error ")) << responder->last().text.toStdString();
    EXPECT_EQ(responder->last().title, "Tomevale");
    EXPECT_EQ(label(screen, "lblProductName"), "TOMEVALE");
}

TEST(BookLookup, LeadingNumberOfARowText) {
    // Reads the digits at the start and stops at the first other character; text that starts with
    // no digit, or is empty, gives 0.
    EXPECT_EQ(shell::leadingNumber("40000"), 40000);
    EXPECT_EQ(shell::leadingNumber("12ab"), 12);
    EXPECT_EQ(shell::leadingNumber("x12"), 0);
    EXPECT_EQ(shell::leadingNumber(""), 0);
}

}
