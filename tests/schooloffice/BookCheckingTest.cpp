/*
 * Exercises the book-checking screen from end to end. A fixture inserts Book rows, opens
 * "frmBookChecking" through the screen registry and drives the screen's combos, line edits, check
 * box and buttons. It then reads the LV1 tree's model, the status label, the Printing table and
 * the Cake table of the barcode database. open() must run before search, column, click or status,
 * because those helpers look their controls up under the screen field. Every time a report is
 * shown, the frmCRViewer registration records the current core::ReportNo in viewer, so a test can
 * tell which report was asked for, or that none was.
 */
#include "support/Find.h"
#include "support/ProgramFolderFixture.h"
#include "support/QueryRows.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/db/Database.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/QueryListModel.h"
#include "schooloffice/SchoolofficeScreens.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTreeView>

// The book-checking screen over a few copies of session 1, opened through the
// registry beside a main window's MDI area; the report viewer is a stand-in.
class BookCheckingTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Session 1 matches the SessionID that book() gives by default. The session-2 copy in the
        // first test is never listed.
        core::CurrentSessionID = 1;
        area = new QMdiArea;
        ui::setMdiArea(area);
        schooloffice::registerScreens();
        // NewEachTime makes the factory run on every show, so each report shown adds exactly one
        // number to viewer.
        ui::registerScreen("frmCRViewer", [this] {
            viewer << core::ReportNo;
            return new QWidget;
        }, ui::Instance::NewEachTime);
    }
    // The caller's values override the defaults key by key, and a QVariant() value stores NULL.
    // For example, book({{"AccessionNo", "12"}}) inserts all ten default columns with AccessionNo
    // set to "12". The result is lastInsertId, which the print test expects back as N1.
    qint64 book(const QVariantMap& values) {
        QVariantMap row = {{"AccessionNo", "1"}, {"Title", "A Title"}, {"Author", "Au"}, {"Subject", "Sci"},
                           {"Publisher", "Pub"}, {"Edition", "1st"}, {"Year", "2020"}, {"Status", "Available"},
                           {"SessionID", 1}, {"Cost", 10.0}};
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            row.insert(it.key(), it.value());
        // Both loops walk the same map in its key order, so each quoted name lines up with its
        // value in row.values(). The quotes also keep names such as Year as plain identifiers.
        QStringList names, marks;
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            names << QLatin1Char('"') + it.key() + QLatin1Char('"');
            marks << "?";
        }
        core::mainDb().execute(QStringLiteral("INSERT INTO Book (%1) VALUES (%2)").arg(names.join(','), marks.join(',')),
                               row.values());
        return core::mainDb().lastInsertId();
    }
    QWidget* open() {
        screen = ui::showScreen("frmBookChecking");
        return screen;
    }
    // Returns the display text of column c for every row. The tests read accession numbers from
    // column 1 and editions from column 6.
    QStringList column(int c) {
        QAbstractItemModel* m = mustFind<QTreeView>(screen, "LV1")->model();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, c).data().toString();
        return out;
    }
    void search(const QString& item, const QString& text, const QString& item1 = "Title", const QString& text1 = "") {
        mustFind<QComboBox>(screen, "cboSearch")->setCurrentText(item);
        mustFind<QLineEdit>(screen, "txtSearch")->setText(text);
        mustFind<QComboBox>(screen, "cboSearch1")->setCurrentText(item1);
        mustFind<QLineEdit>(screen, "txtSearch1")->setText(text1);
        mustFind<QPushButton>(screen, "cmdOK")->click();
    }
    // Clicks the centre of the row's column-2 cell. The status test relies on this click to
    // refresh lblStatus.
    void click(int row) {
        QTreeView* lv = mustFind<QTreeView>(screen, "LV1");
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, lv->visualRect(lv->model()->index(row, 2)).center());
    }
    QString status() { return mustFind<QLabel>(screen, "lblStatus")->text(); }

    QMdiArea* area = nullptr;
    QWidget* screen = nullptr;
    // Report numbers in the order the viewer was shown. It stays empty when no report opens.
    QList<int> viewer;
};

TEST_F(BookCheckingTest, AWindowOfItsOwnThatSearchesBothCriteria) {
    book({{"AccessionNo", "12"}, {"Title", "O'Neil's Atlas"}, {"OT15", "Ref"}});
    book({{"AccessionNo", "13"}, {"Title", "Botany"}, {"OT15", "Gen"}});
    book({{"AccessionNo", "14"}, {"Title", "Chemistry"}, {"OT15", QVariant()}});
    book({{"AccessionNo", "15"}, {"Title", "Drama"}, {"OT15", "Ref"}, {"SessionID", 2}});
    open();
    EXPECT_TRUE(screen->isWindow());
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_EQ(screen->windowTitle(), "Book Checking Utility");
    EXPECT_EQ(mustFind<QLabel>(screen, "Label11")->text(), "BOOK CHECKING UTILITY");
    EXPECT_EQ(mustFind<QComboBox>(screen, "cboSearch")->currentText(), "AccessionNo");
    EXPECT_EQ(mustFind<QComboBox>(screen, "cboSearch1")->currentText(), "Title");
    EXPECT_EQ(mustFind<QPushButton>(screen, "cmdOK")->text(), "&Search");
    EXPECT_TRUE(column(1).isEmpty());
    struct Case {
        const char* item;
        const char* text;
        const char* item1;
        const char* text1;
        QStringList want;
    };
    // In the last case, "1[!3]" matches accession numbers that start with 1 and whose second
    // character is not 3. That keeps 12 and 14 and drops 13.
    const Case cases[] = {
        {"AccessionNo", "1", "Title", "", {"12", "13", "14"}},
        {"AccessionNo", "1", "Category", "", {"12", "13"}},   // an empty text leaves out the Null category
        {"AccessionNo", "", "Category", "R", {"12"}},
        {"Title", "O'N", "Title", "", {"12"}},
        {"Title", "%", "Title", "", {}},                      // % is only a character
        {"Title", "?o", "Title", "", {"13"}},                 // the Like's wildcards keep their meaning
        {"AccessionNo", "1[!3]", "Title", "*s", {"12", "14"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + "/" + c.text1);
        search(c.item, c.text, c.item1, c.text1);
        EXPECT_EQ(column(1), c.want);
        // txtNetFees shows the number of rows listed.
        EXPECT_EQ(mustFind<QLineEdit>(screen, "txtNetFees")->text(), QString::number(c.want.size()));
    }
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(BookCheckingTest, ANullShowsEmptyAndEveryRowIsListedAndTicked) {
    for (int i = 1; i <= 5; ++i)
        book({{"AccessionNo", QString::number(i)}, {"Edition", i == 2 ? QVariant() : QVariant("2nd")}});
    open();
    // Select-all is ticked before the search, and the rows the search lists still come up ticked,
    // as the check on row 4 shows.
    mustFind<QCheckBox>(screen, "chkSelectAll")->click();
    search("AccessionNo", "");
    EXPECT_EQ(column(1).size(), 5);
    // Row 1 is copy 2, whose Edition is NULL. It shows as empty text.
    EXPECT_EQ(column(6)[1], "");
    EXPECT_EQ(mustFind<QLineEdit>(screen, "txtNetFees")->text(), "5");
    QAbstractItemModel* m = mustFind<QTreeView>(screen, "LV1")->model();
    EXPECT_EQ(m->index(4, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(BookCheckingTest, StatusLines) {
    core::mainDb().execute("INSERT INTO Group1 (GroupID, GroupName, MaxDays) VALUES (3, 'X-A', 14)");
    core::mainDb().execute("INSERT INTO Card (CardID, CardNo, Name, GroupID) VALUES (8, 77, 'Asha', 3)");
    core::mainDb().execute("INSERT INTO Voucher (VoucherID, TransactionType, \"Date\", SessionID) VALUES (5, 'Issue', '2026-03-05', 1)");
    auto issued = [](const char* acc, qint64 voucher) {
        return QVariantMap{{"AccessionNo", acc}, {"Status", "Issue"}, {"CardID", 8}, {"CardNo", 77},
                           {"Name", "Asha"}, {"IssueDate", "05-03-2026"}, {"IssueID", voucher}};
    };
    book(issued("1", 5));
    book({{"AccessionNo", "2"}, {"Status", QVariant()}});
    book({{"AccessionNo", "3"}, {"Status", "Lost"}});
    book(issued("4", 99));
    // An explicit BookID of 40000 puts this copy far past the others' ids. It is still listed in
    // fifth place and reads "Available".
    core::mainDb().execute("INSERT INTO Book (BookID, AccessionNo, Title, Status, SessionID) VALUES (40000, '5', 'Big', 'Available', 1)");
    // The card's group is gone.
    core::mainDb().execute("INSERT INTO Card (CardID, CardNo, Name, GroupID) VALUES (9, 78, 'Ravi', 999)");
    // The orphan copy points to card 9, whose group 999 has no Group1 row. Clicking it raises the
    // 3021 error box and leaves the status line unchanged.
    QVariantMap orphan = issued("6", 5);
    orphan["CardID"] = 9;
    book(orphan);
    open();
    search("AccessionNo", "");
    // The due date comes from the issue date plus group 3's MaxDays: 05-03-2026 plus 14 days gives
    // 19-03-2026. Copy 4 points to voucher 99, which has no Voucher row, so its line has no due
    // date.
    const QStringList want = {"Issued to Card No. : 77 Asha (On 05-03-2026) (Due On = 19-03-2026)", "Available",
                              "Available",   // another status leaves the line as it was
                              "Issued to Card No. : 77 Asha (On 05-03-2026)", "Available",
                              "Available"};   // so does the error box
    for (int r = 0; r < want.size(); ++r) {
        SCOPED_TRACE(r);
        click(r);
        EXPECT_EQ(status(), want[r]);
    }
    // Of the six clicks, only the orphan card's click opens a box.
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.startsWith("Error No. : 3021"));
}

TEST_F(BookCheckingTest, PrintWritesEveryRowWithTheCount) {
    core::mainDb().execute("UPDATE Company SET CompanyName = 'Lakeside Library'");
    const qint64 first = book({{"AccessionNo", "1"}, {"OT13", "978-1"}, {"OT14", "BC1"}});
    book({{"AccessionNo", "2"}});
    open();
    // With the list still empty, nothing is written and no viewer opens.
    mustFind<QPushButton>(screen, "cmdPrint")->click();   // an empty list does nothing
    EXPECT_TRUE(viewer.isEmpty());
    search("AccessionNo", "");
    // Only row 1 is ticked, yet Printing receives both listed rows. Each row carries the count 2
    // in T25 and the company name in c1.
    mustFind<QTreeView>(screen, "LV1")->model()->setData(mustFind<QTreeView>(screen, "LV1")->model()->index(1, 0),
                                                          Qt::Checked, Qt::CheckStateRole);
    mustFind<QPushButton>(screen, "cmdPrint")->click();
    EXPECT_EQ(queryRows(core::mainDb(), "SELECT N1, T1, T2, T20, T21, T25, T26, c1 FROM Printing ORDER BY rowid"),
              (QStringList{QString::number(first) + "|1|A Title|978-1|BC1|2|<null>|Lakeside Library",
                           QString::number(first + 1) + "|2|A Title|||2|<null>|Lakeside Library"}));
    // Report 29 is the one shown for this print.
    EXPECT_EQ(viewer, QList<int>{29});

    // Without a Company row: the box, no viewer, the table as it was.
    viewer.clear();
    responder->clear();
    // With no Company row the print stops at the box. No viewer opens and Printing keeps the two
    // rows from the earlier print.
    core::mainDb().execute("DELETE FROM Company");
    mustFind<QPushButton>(screen, "cmdPrint")->click();
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->texts()[0].endsWith("Program vendor. "));
    EXPECT_TRUE(viewer.isEmpty());
    EXPECT_EQ(core::mainDb().scalar("SELECT COUNT(*) FROM Printing").toInt(), 2);
}

TEST_F(BookCheckingTest, StickersForTheTickedCopiesAfterTheFreePositionsAndOneClosingBlank) {
    book({{"AccessionNo", "21"}, {"Title", "Atlas"}, {"OT14", "BC-21"}});
    book({{"AccessionNo", "22"}, {"Title", "Botany"}});
    book({{"AccessionNo", "23"}, {"Title", "Chemistry"}});
    open();
    search("AccessionNo", "");
    QAbstractItemModel* m = mustFind<QTreeView>(screen, "LV1")->model();
    ASSERT_EQ(m->rowCount(), 3);
    // Rows 2 and 0 are ticked, but their stickers come out in list order.
    for (int row : {2, 0})
        m->setData(m->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    mustFind<QLineEdit>(screen, "txtBlank")->setText("2");
    mustFind<QPushButton>(screen, "cmdSticker")->click();
    EXPECT_EQ(core::ReportNo, 2001);
    auto cake = db::Database::open(file("BarDB/dbCake.mdb"), core::barcodeDatabasePassword());
    QSqlQuery q = cake->query("SELECT CakeName FROM Cake ORDER BY rowid");
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    // The expected names start with two blanks for the free positions from txtBlank. Next comes
    // copy 21 under its OT14 barcode, then copy 23, which has no OT14 and so appears as its
    // accession number, and finally one closing blank.
    EXPECT_EQ(names, (QStringList{"", "", "BC-21", "23", ""}));
}

TEST_F(BookCheckingTest, AStickerCarriesTheCopysTextsInTheSheetsColumns) {
    book({{"AccessionNo", "31"}, {"Title", "Atlas"}, {"Author", "Mercator"}, {"OT11", "Shelf 4"}, {"OT12", "Maps"},
          {"OT13", "978-3"}, {"OT14", "BC-31"}});
    open();
    search("AccessionNo", "");
    QAbstractItemModel* m = mustFind<QTreeView>(screen, "LV1")->model();
    ASSERT_EQ(m->rowCount(), 1);
    m->setData(m->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    mustFind<QPushButton>(screen, "cmdSticker")->click();
    auto cake = db::Database::open(file("BarDB/dbCake.mdb"), core::barcodeDatabasePassword());
    // The Cake row is found by its CakeName, which is the copy's OT14 barcode.
    QSqlQuery q = cake->query("SELECT OT1, OT2, OT3, OT18, OT19, OT20 FROM Cake WHERE CakeName = 'BC-31'");
    ASSERT_TRUE(q.next());
    QStringList texts;
    for (int i = 0; i < 6; ++i)
        texts << q.value(i).toString();
    // Accession number, title and author go to OT1 to OT3, and the copy's OT11 to OT13 go to OT18
    // to OT20.
    EXPECT_EQ(texts.join('|'), "31|Atlas|Mercator|Shelf 4|Maps|978-3");
    EXPECT_TRUE(responder->boxes.isEmpty());
}
