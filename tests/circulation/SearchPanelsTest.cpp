/*
 * Drives the member and copy finders of the issue and receipt screens. F4 in the card or accession
 * box opens a search panel. Typing in its boxes refills a list that loads a page at a time, and a
 * double-click or Enter copies the picked row back into the voucher. Several tests also call
 * memberFinder and bookFinder directly. Given a database, these may choose how to read: walk the
 * name or accession order, or read a small set by key and sort it. The tests check which way was
 * chosen through EXPLAIN or the statement text, and that the keys listed equal those of the
 * statement built without a database.
 */
#include "CirculationData.h"
#include "VoucherScreenFixture.h"
#include "support/Pictures.h"
#include "support/SecondDesk.h"
#include "circulation/CirculationSearch.h"
#include "circulation/frmBookIssue.h"
#include "circulation/frmBookReceipt.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/db/Database.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/AppError.h"
#include "platform/ui/QueryListModel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QSet>
#include <QSqlQuery>
#include <QTreeView>

#include <algorithm>
#include <vector>

// Helpers over the open screen, each finding its widget by object name.
class SearchPanels : public VoucherScreenTest {
protected:
    QTreeView* list(const char* name) { return mustFind<QTreeView>(screen, name); }
    QStringList column(const char* listName, int col) {
        QStringList texts;
        QAbstractItemModel* rows = list(listName)->model();
        // The model hands out rows a page at a time. Every page is fetched before reading, or only
        // the first page would be compared.
        while (rows->canFetchMore({}))
            rows->fetchMore({});
        for (int i = 0; i < rows->rowCount(); ++i)
            texts << rows->index(i, col).data().toString();
        return texts;
    }
    void doubleClick(const char* listName, int row) {
        QTreeView* l = list(listName);
        // A negative row leaves the current index untouched, so the double-click can land on a
        // list with nothing chosen.
        if (row >= 0)
            l->setCurrentIndex(l->model()->index(row, 0));
        // The double-click always hits the viewport's top-left corner. The later pick of row 250
        // shows the handler reads the current index, not the row under the point.
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    QWidget* panel(const char* name) { return mustFind<QGroupBox>(screen, name); }
};

TEST_F(SearchPanels, MemberTypingFiltersByPrefixAndSkipsCardsWithMissingValues) {
    testdata::addCard(13, "arjun", group);
    const qint64 noCity = testdata::addCard(14, "Anil", group);
    // A card with a NULL city must drop out, even though its name starts with "a".
    core::mainDb().execute("UPDATE Card SET OT13 = NULL WHERE CardID = ?", {noCity});
    testdata::addCard(15, "O'Brien", group);
    open<circulation::frmBookIssue>();
    click("cmdAdd");
    box("txtCardNo")->setFocus();
    QTest::keyClick(box("txtCardNo"), Qt::Key_F4);
    EXPECT_TRUE(panel("fraSearch")->isVisible());
    EXPECT_EQ(focused(), "txtSrch_0");

    // Matching is by the start of the name and ignores case: "a" finds arjun and Asha but not the
    // city-less Anil.
    QTest::keyClicks(box("txtSrch_0"), "a");
    EXPECT_EQ(column("lvSearch", 1), (QStringList{"arjun", "Asha"}));
    // With the box empty, every card with its values present is listed, by name.
    QTest::keyClick(box("txtSrch_0"), Qt::Key_Backspace);
    EXPECT_EQ(column("lvSearch", 1), (QStringList{"arjun", "Asha", "O'Brien", "Ravi"}));
    // The quote is matched as text and raises no message box.
    QTest::keyClicks(box("txtSrch_0"), "O'");
    EXPECT_EQ(column("lvSearch", 1), QStringList{"O'Brien"});
    EXPECT_TRUE(responder->boxes.isEmpty());
    // setText refills the list too. Column 4 is the card number, here Ravi's 12.
    box("txtSrch_0")->setText("R");
    EXPECT_EQ(column("lvSearch", 4), QStringList{"12"});
}

TEST_F(SearchPanels, AFinderReadsItsFirstRowsAtOnceAndTheRestAsTheListScrolls) {
    {
        db::Transaction t(core::mainDb());
        // Names run in reverse of card numbers: card 1000 is "Zed 299" and card 1299 is "Zed 000".
        for (int i = 0; i < 300; ++i)
            testdata::addCard(1000 + i, QString("Zed %1").arg(299 - i, 3, 10, QChar('0')), group);
        t.commit();
    }
    open<circulation::frmBookIssue>();
    click("cmdAdd");
    box("txtCardNo")->setFocus();
    QTest::keyClick(box("txtCardNo"), Qt::Key_F4);
    QTest::keyClicks(box("txtSrch_0"), "z");
    QAbstractItemModel* rows = list("lvSearch")->model();
    // The first read stops at a page, so fewer than 300 rows are present yet more can be fetched.
    EXPECT_LT(rows->rowCount(), 300) << "one page, not every card";
    EXPECT_TRUE(rows->canFetchMore({}));
    QStringList names;
    for (int i = 0; i < 300; ++i)
        names << QString("Zed %1").arg(i, 3, 10, QChar('0'));
    EXPECT_EQ(column("lvSearch", 1), names) << "by name, each once, wherever a page ends";
    // The name order starts at "Zed 000", which is card 1299.
    EXPECT_EQ(column("lvSearch", 4).first(), "1299");
    // Row 250 is "Zed 250", made at i = 49, so it is card 1000 + 49 = 1049.
    doubleClick("lvSearch", 250);
    EXPECT_EQ(box("txtCardNo")->text(), "1049");
}

TEST_F(SearchPanels, AMemberPickedByEnterFillsTheCardAndMovesOnToTheCopy) {
    open<circulation::frmBookReceipt>();
    click("cmdAdd");
    box("txtCardNo")->setFocus();
    QTest::keyClick(box("txtCardNo"), Qt::Key_F4);
    QTest::keyClicks(box("txtSrch_0"), "Ra");
    // Down moves focus from the search box into the list.
    QTest::keyClick(box("txtSrch_0"), Qt::Key_Down);
    EXPECT_EQ(focused(), "lvSearch");
    list("lvSearch")->setCurrentIndex(list("lvSearch")->model()->index(0, 0));
    // Enter picks like a double-click. The card's number, key, name, group and contact fill in,
    // the panel hides, and focus moves on to the accession box.
    pressEnter(list("lvSearch"));
    EXPECT_FALSE(panel("fraSearch")->isVisible());
    EXPECT_EQ(box("txtCardNo")->text(), "12");
    EXPECT_EQ(box("txtCardID")->text(), QString::number(ravi));
    EXPECT_EQ(box("txtName")->text(), "Ravi");
    EXPECT_EQ(box("txtGroupID")->text(), QString::number(group));
    EXPECT_EQ(box("txtContact1")->text(), "98765");
    EXPECT_EQ(focused(), "txtAccessionNo");
}

TEST_F(SearchPanels, BooksOfTheSessionComeInAccessionValueOrder) {
    testdata::addBook("10", "Zoology");
    testdata::addBook("9", "Yoga");
    // A lettered accession number has value 0 in the finder's order, so B7 comes before every
    // number.
    testdata::addBook("B7", "Xylem");
    // Two copies share "9" and are then ordered by title, Yarn before Yoga. This one has no author
    // and no OT12.
    const qint64 noAuthor = testdata::addBook("9", "Yarn");
    core::mainDb().execute("UPDATE Book SET Author = NULL, OT12 = NULL WHERE BookID = ?", {noAuthor});
    const qint64 other = testdata::addBook("11", "Other session");
    // This copy is moved to session 2 and must be left out, as the finder asks for session 0.
    core::mainDb().execute("UPDATE Book SET SessionID = 2 WHERE BookID = ?", {other});
    ui::QueryListModel hits;
    hits.setColumns(circulation::bookFinderColumns());
    // With both typed values empty, bookFinder lists every copy of session 0, and runFinder
    // executes it into hits.
    circulation::runFinder(hits, core::mainDb(), circulation::bookFinder(core::mainDb(), 0, "AccessionNo", "", "Title", ""));
    hits.fetchAll();
    QStringList order;
    for (int r = 0; r < hits.rowCount(); ++r)
        order << hits.text(r, 1);
    // The fixture's copies 100, 101 and 102 follow the added ones by value.
    EXPECT_EQ(order, (QStringList{"B7", "9", "9", "10", "100", "101", "102"}));
    EXPECT_EQ(hits.text(2, 2), "Yoga") << "equal values by title";
    EXPECT_EQ(hits.text(1, 3), "") << "a missing value shows empty and the list goes on";
    // bookSearchColumn turns a combo's text into a column name: the empty item gives OT13.
    EXPECT_EQ(circulation::bookSearchColumn("", ""), "OT13") << "the empty ISBN item";
    EXPECT_EQ(circulation::bookSearchColumn("Topic", "ISBN"), "OT12");
    // A text it does not know throws AppError.
    EXPECT_THROW(circulation::bookSearchColumn("Title; DROP", "ISBN"), AppError);
}

TEST_F(SearchPanels, ABookPickRepeatsTheIssueChecks) {
    // OT4 in Options is the label that shows as item 10 of the copy search combo.
    core::mainDb().execute("UPDATE Options SET OT4 = 'ISBN No.'");
    // Botany is stored as issued to Asha, so a later pick of it must be refused.
    core::mainDb().execute("UPDATE Book SET Status = 'Issue', Name = 'Asha', CardNo = 11, IssueDate = '01-03-2026' WHERE BookID = ?", {botany});
    open<circulation::frmBookIssue>();
    EXPECT_EQ(mustFind<QComboBox>(screen, "cboSearch")->itemText(10), "ISBN No.");
    EXPECT_EQ(mustFind<QComboBox>(screen, "cboSearch1")->currentText(), "Title");
    click("cmdAdd");
    box("txtAccessionNo")->setFocus();
    QTest::keyClick(box("txtAccessionNo"), Qt::Key_F4);
    EXPECT_TRUE(panel("fraSearch1")->isVisible());

    // The value is read so that 0x00FFFF shows the focused box yellow, as asserted.
    core::FocusBackColor = 0x00FFFF;
    box("txtSearch")->setFocus();
    EXPECT_EQ(box("txtSearch")->palette().color(QPalette::Base), QColor(Qt::yellow)) << "the focus colour";
    box("txtSearch")->setText("10");
    EXPECT_EQ(column("lvSearch1", 1), (QStringList{"100", "101", "102"}));
    doubleClick("lvSearch1", 0);   // an available copy, no card yet: no group to check against
    ASSERT_EQ(responder->boxes.size(), 1);
    // The single box ends with the vendor text. The title is filled anyway, and the panel stays
    // open for another pick.
    EXPECT_TRUE(responder->last().text.endsWith("Program vendor. "));
    EXPECT_EQ(box("txtTitle")->text(), "Atlas");
    EXPECT_TRUE(panel("fraSearch1")->isVisible());

    box("txtCardNo")->setText("11");
    // Leaving the accession box empty with a card number set runs the look-up that fills the
    // member.
    enter("txtAccessionNo", "");   // the look-up brings the card
    ASSERT_EQ(box("txtName")->text(), "Asha");
    responder->clear();
    // With a member present, the issued copy is refused with the holder's name, card and date, and
    // the panel stays open.
    doubleClick("lvSearch1", 1);
    EXPECT_EQ(responder->texts(), QStringList{"Book has been already issued to: \nAsha\nCard No:11\nAs on: 01-03-2026"});
    EXPECT_TRUE(panel("fraSearch1")->isVisible());

    responder->clear();
    // The available chemistry copy passes with no box. The panel hides and the copy's number and
    // key fill in.
    doubleClick("lvSearch1", 2);
    EXPECT_TRUE(responder->boxes.isEmpty());
    EXPECT_FALSE(panel("fraSearch1")->isVisible());
    EXPECT_EQ(box("txtAccessionNo")->text(), "102");
    EXPECT_EQ(box("txtBookID")->text(), QString::number(chemistry));
    EXPECT_EQ(box("txtName")->text(), "Asha") << "the member stays";
}

TEST_F(SearchPanels, CloseHidesTheOpenPanelsBeforeTheScreen) {
    open<circulation::frmBookIssue>();
    click("cmdAdd");
    box("txtCardNo")->setFocus();
    QTest::keyClick(box("txtCardNo"), Qt::Key_F4);
    box("txtAccessionNo")->setFocus();
    QTest::keyClick(box("txtAccessionNo"), Qt::Key_F4);
    ASSERT_TRUE(panel("fraSearch")->isVisible());
    ASSERT_TRUE(panel("fraSearch1")->isVisible());
    // Close hides the last opened panel first, then the other. Only the third Close closes the
    // screen.
    click("cmdClose");
    EXPECT_FALSE(panel("fraSearch1")->isVisible());
    EXPECT_TRUE(panel("fraSearch")->isVisible());
    click("cmdClose");
    EXPECT_FALSE(panel("fraSearch")->isVisible());
    EXPECT_TRUE(screen->isVisible());
    click("cmdClose");
    EXPECT_FALSE(screen->isVisible());
}

TEST_F(SearchPanels, ADoubleClickOnAnEmptyListHidesThePanelAndFillsNothing) {
    open<circulation::frmBookIssue>();
    click("cmdAdd");
    box("txtCardNo")->setFocus();
    QTest::keyClick(box("txtCardNo"), Qt::Key_F4);
    // With no current row, the panel just hides: no card is filled and focus returns to the card
    // box.
    doubleClick("lvSearch", -1);
    EXPECT_FALSE(panel("fraSearch")->isVisible());
    EXPECT_TRUE(box("txtCardID")->text().isEmpty());
    EXPECT_EQ(focused(), "txtCardNo");
}

TEST_F(SearchPanels, KeyFiltersOfTheVoucherBoxes) {
    open<circulation::frmBookIssue>();
    click("cmdAdd");
    box("txtCardNo")->setFocus();
    // The card box keeps digits and the point only, so "1a'2.5" becomes "12.5".
    QTest::keyClicks(box("txtCardNo"), "1a'2.5");
    EXPECT_EQ(box("txtCardNo")->text(), "12.5");
    box("txtAccessionNo")->setFocus();
    // The accession box keeps every one of these characters, brackets, # and quote included.
    QTest::keyClicks(box("txtAccessionNo"), "A[1]#'-b");
    EXPECT_EQ(box("txtAccessionNo")->text(), "A[1]#'-b");
}

TEST_F(SearchPanels, PanelsLieOverTheDetailsAndLeaveTheScreenItsSize) {
    // Pass 0 opens the issue screen's member panel, pass 1 its copy panel, and pass 2 the receipt
    // screen's member panel.
    for (int which = 0; which < 3; ++which) {
        if (which < 2)
            open<circulation::frmBookIssue>();
        else
            open<circulation::frmBookReceipt>();
        click("cmdAdd");
        // Events are processed so the layout has settled before sizes are taken.
        QApplication::processEvents();
        const int height = screen->layout()->minimumSize().height();
        const QRect details = panel("Frame2")->geometry();
        const char* boxName = which == 1 ? "txtAccessionNo" : "txtCardNo";
        box(boxName)->setFocus();
        QTest::keyClick(box(boxName), Qt::Key_F4);
        QApplication::processEvents();
        QWidget* shown = panel(which == 1 ? "fraSearch1" : "fraSearch");
        ASSERT_TRUE(shown->isVisible()) << which;
        // The panel lies over Frame2 instead of joining the layout. So the screen's minimum height
        // and Frame2's geometry stay as they were.
        EXPECT_EQ(screen->layout()->minimumSize().height(), height) << which;
        EXPECT_EQ(panel("Frame2")->geometry(), details) << "the frames under the panel keep their shape " << which;
        EXPECT_TRUE(shown->geometry().intersects(details)) << which;
        QTreeView* found = list(which == 1 ? "lvSearch1" : "lvSearch");
        // The list must show at least four lines of text.
        EXPECT_GE(found->viewport()->height(), 4 * found->fontMetrics().height()) << which;
        screen->close();
    }
}

// A quote is only a character in both finders, and the Like's wildcards keep
// their meaning: "*" any run, "?" one character, "#" one digit, "[...]" one of
// a set; a bracket that no "]" closes is itself.
TEST_F(SearchPanels, QuotesAreTextAndTheWildcardsKeepTheirMeaning) {
    // Only this card has a quote after the D, so "d'S" must find it alone, ignoring case.
    testdata::addCard(21, "D'Souza Priya", group);
    testdata::addCard(22, "Dsouza Ravi", group);
    testdata::addCard(23, "D Sharma", group);
    testdata::addBook("500", "[Revised] Atlas");
    testdata::addBook("501", "Revised Atlas");
    testdata::addBook("502", "*Stars and #1 Hits?");
    testdata::addBook("503", "Stars and Hits");
    open<circulation::frmBookIssue>();
    click("cmdAdd");
    box("txtCardNo")->setFocus();
    QTest::keyClick(box("txtCardNo"), Qt::Key_F4);
    QTest::keyClicks(box("txtSrch_0"), "d'S");
    EXPECT_EQ(column("lvSearch", 1), QStringList{"D'Souza Priya"});

    box("txtAccessionNo")->setFocus();
    QTest::keyClick(box("txtAccessionNo"), Qt::Key_F4);
    // Each pattern is matched against the start of the title. "[" and "[r" have no closing bracket
    // and so are literal. "[r]" is a set, "[[]" matches a bracket, "[!a-r]" excludes a range, and
    // "x?" needs a second character after x.
    for (const auto& [typed, titles] :
         {std::pair<QString, QStringList>{"[", {"[Revised] Atlas"}},
          {"[r", {"[Revised] Atlas"}},
          {"[r]", {"Revised Atlas"}},
          {"[[]r", {"[Revised] Atlas"}},
          {"*atlas", {"Atlas", "[Revised] Atlas", "Revised Atlas"}},
          {"*and #", {}},   // "#" is a digit
          {"*and [#]#", {"*Stars and #1 Hits?"}},
          {"[*]stars and [#]1 hits[?]", {"*Stars and #1 Hits?"}},
          {"?tars", {"Stars and Hits"}},
          {"??tars", {"*Stars and #1 Hits?"}},
          {"[!a-r]", {"[Revised] Atlas", "*Stars and #1 Hits?", "Stars and Hits"}},
          {"x?", {}}}) {
        SCOPED_TRACE(typed.toStdString());
        // The box is emptied by keys so each pattern is typed from an empty box.
        box("txtSearch1")->selectAll();
        QTest::keyClick(box("txtSearch1"), Qt::Key_Delete);
        QTest::keyClicks(box("txtSearch1"), typed);
        // Every wildcard character stays in the box as typed.
        EXPECT_EQ(box("txtSearch1")->text(), typed);
        EXPECT_EQ(column("lvSearch1", 2), titles);
    }
    EXPECT_TRUE(responder->boxes.isEmpty());
}

// However a typed start is read (walking the accession order for a common
// start, sorting the copies of a rare one), the list holds the same copies in
// the same order: the accession number's value, then title, then key.
TEST_F(SearchPanels, CommonAndRareStartsListTheSameCopiesInTheSameOrder) {
    // Each Copy holds what the expected order is built from: value, title and key.
    struct Copy {
        double value;
        QString title;
        qint64 key;
        QString accession;
    };
    // The fixture's own copies are dropped from the listed keys before comparing.
    const QList<qint64> known = [] {   // the fixture's own copies
        QList<qint64> keys;
        QSqlQuery q = core::mainDb().query("SELECT BookID FROM Book");
        while (q.next())
            keys << q.value(0).toLongLong();
        return keys;
    }();
    std::vector<Copy> copies;
    {
        db::Transaction t(core::mainDb());
        for (int i = 0; i < 3000; ++i) {
            // Many "The ..." titles, few "Quiet ..." ones; accession numbers out of title order, some repeated or lettered.
            const QString title = (i % 40 == 0 ? QString("Quiet %1") : i % 3 ? QString("The %1") : QString("Other %1"))
                                      .arg((i * 7919) % 1000);
            // Every 97th accession is lettered, so its value is 0. The others wrap at 2500, so
            // some numbers repeat across the 3000 copies.
            const QString accession = i % 97 == 0 ? QString("R-%1").arg(i) : QString::number((i * 31) % 2500);
            const qint64 key = testdata::addBook(accession, title);
            // db::Val supplies the accession value that the expected order sorts on.
            copies.push_back({db::Val(accession), title, key, accession});
        }
        t.commit();
    }
    // ANALYZE gives the planner counts, so common and rare starts can be read different ways. Of
    // the 3000 titles, 75 are Quiet (every 40th), 1950 The and 975 Other.
    core::mainDb().execute("ANALYZE");
    for (const QString typed : {"t", "th", "The 1", "q", "quiet 12", "o"}) {
        SCOPED_TRACE(typed.toStdString());
        std::vector<Copy> want;
        for (const Copy& c : copies)
            if (c.title.startsWith(typed, Qt::CaseInsensitive))
                want.push_back(c);
        // Expected order: value, then title ignoring case, then key.
        std::sort(want.begin(), want.end(), [](const Copy& a, const Copy& b) {
            if (a.value != b.value)
                return a.value < b.value;
            const int t = QString::compare(a.title, b.title, Qt::CaseInsensitive);
            return t != 0 ? t < 0 : a.key < b.key;
        });
        ui::QueryListModel hits;
        hits.setColumns(circulation::bookFinderColumns());
        circulation::runFinder(hits, core::mainDb(),
                               circulation::bookFinder(core::mainDb(), 0, "AccessionNo", "", "Title", typed));
        hits.fetchAll();
        QList<qint64> got, expected;
        for (int r = 0; r < hits.rowCount(); ++r)
            if (!known.contains(hits.keyAt(r)))
                got << hits.keyAt(r);
        for (const Copy& c : want)
            expected << c.key;
        EXPECT_EQ(got, expected);
    }
}

namespace {

// The member finder's cards for `boxes` as its statement lists them without
// the program's choice of plan.
QStringList plainMemberFinderKeys(const QStringList& boxes) {
    ui::QueryListModel plain;
    plain.setColumns(circulation::memberFinderColumns());
    // Without a database, memberFinder builds its statement with no choice of index.
    circulation::runFinder(plain, core::mainDb(), circulation::memberFinder(boxes));
    plain.fetchAll();
    QStringList keys;
    for (int r = 0; r < plain.rowCount(); ++r)
        keys << QString::number(plain.keyAt(r));
    return keys;
}

}

// A start in the member finder's other boxes that few cards have is read by
// that box's index and sorted by name; one that many have walks the names,
// rather than reading and sorting every card it finds. The list is the same.
TEST_F(SearchPanels, AMemberFinderStartThatManyCardsHaveWalksTheNames) {
    {
        db::Transaction t(core::mainDb());
        for (int i = 0; i < 3000; ++i) {
            // Every 500th card, 6 in all, gets a lettered roll number R-i and the city Nashik. The
            // other 2994 get rolls "10" to "159" and Pune.
            const qint64 card = testdata::addCard(5000 + i, QString("Pupil %1").arg((i * 7919) % 3000), group);
            core::mainDb().execute("UPDATE Card SET RollNo = ?, OT13 = ? WHERE CardID = ?",
                                   {i % 500 ? QString("1%1").arg(i % 60) : QString("R-%1").arg(i),
                                    i % 500 ? "Pune" : "Nashik", card});
        }
        t.commit();
    }
    open<circulation::frmBookIssue>();
    click("cmdAdd");
    box("txtCardNo")->setFocus();
    QTest::keyClick(box("txtCardNo"), Qt::Key_F4);
    const auto indexOf = [](const circulation::FinderQuery& q) {
        // EXPLAIN QUERY PLAN runs with the list's own order and a page limit. Column 3 is the
        // detail text naming each index used.
        QSqlQuery plan = core::mainDb().query("EXPLAIN QUERY PLAN " + q.statement.select + " ORDER BY Name, CardID LIMIT 64",
                                              q.statement.params);
        QString used;
        while (plan.next())
            used += plan.value(3).toString() + "; ";
        return used;
    };
    const struct {
        int box;
        QString start;
        const char* index;
    } cases[] = {{3, "1", "idx_Card_Name"}, {3, "R", "idx_Card_RollNo"}, {4, "P", "idx_Card_Name"}, {4, "Na", "idx_Card_OT13"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.toStdString());
        QStringList boxes(5);
        boxes[c.box] = c.start;
        for (int i = 0; i < 5; ++i)
            box(QString("txtSrch_%1").arg(i).toLatin1())->clear();
        QTest::keyClicks(box(QString("txtSrch_%1").arg(c.box).toLatin1()), c.start);
        // Given the database, memberFinder chooses the plan whose index is checked.
        const circulation::FinderQuery query = circulation::memberFinder(boxes, &core::mainDb());
        EXPECT_TRUE(indexOf(query).contains(c.index)) << indexOf(query).toStdString();
        // As the planner lists it, left to itself.
        const QStringList expected = plainMemberFinderKeys(boxes);
        // The list on screen must equal the start of the plain statement's keys, for as many rows
        // as it shows.
        EXPECT_EQ(column("lvSearch", 0), expected.mid(0, column("lvSearch", 0).size()));
        EXPECT_FALSE(column("lvSearch", 0).isEmpty());
    }
}

// A word anywhere in a finder's box is looked up in the cards' or copies'
// word index: few found are read by key and sorted, many walk the list's
// order; the rows and their order are the finder's own either way, and
// another desk's change shows at the next key.
TEST_F(SearchPanels, AWordAnywhereListsWhatTheFinderListsAndFollowsAnotherDesk) {
    {
        db::Transaction t(core::mainDb());
        for (int i = 0; i < 400; ++i) {
            const qint64 card = testdata::addCard(2000 + i, QString("%1 %2").arg(i % 3 ? "Zara" : "Aman").arg((i * 37) % 400), group);
            // Every ninth card has a roll "Sh-i". Three in four have the father Ramesh Shah. Cards
            // at odd multiples of 25 are in Nashik, and multiples of 50 have no city.
            core::mainDb().execute("UPDATE Card SET RollNo = ?, OT11 = ?, OT13 = ? WHERE CardID = ?",
                                   {i % 9 ? QString::number(i) : QString("Sh-%1").arg(i), i % 4 ? "Ramesh Shah" : "Vikram Rao",
                                    i % 25 ? QVariant("Pune") : i % 50 ? QVariant("Nashik") : QVariant(), card});
            // Every 13th copy has an "H-i" accession, and titles cycle over 17 values.
            testdata::addBook(i % 13 ? QString::number((i * 7) % 500) : QString("H-%1").arg(i), QString("Title %1").arg(i % 17));
        }
        t.commit();
    }
    open<circulation::frmBookIssue>();
    click("cmdAdd");
    box("txtCardNo")->setFocus();
    QTest::keyClick(box("txtCardNo"), Qt::Key_F4);
    // The keys the finder lists without the word index.
    const auto keysOf = [](const circulation::FinderQuery& query) {
        ui::QueryListModel hits;
        hits.setColumns(query.key == "CardID" ? circulation::memberFinderColumns() : circulation::bookFinderColumns());
        circulation::runFinder(hits, core::mainDb(), query);
        hits.fetchAll();
        QStringList keys;
        for (int r = 0; r < hits.rowCount(); ++r)
            keys << QString::number(hits.keyAt(r));
        return keys;
    };
    struct Case {
        QStringList boxes;   // name, group, father, roll number, city
        bool few;            // read by key
    };
    // few is true where the word is rare enough to be read by key. For example, "*sh" in the roll
    // box matches only the Sh- rolls, while in the father box it matches three cards in four and
    // is walked.
    const Case cards[] = {{{"", "", "", "*sh"}, true},      {{"", "", "", "*h-1"}, true},   {{"", "", "*sh"}, false},
                          {{"", "", "", "", "*ik"}, true},  {{"", "", "", "", "*e"}, false}, {{"z", "", "", "*"}, false},
                          {{"*n 1", "", "", "", "*u"}, true}, {{"", "", "", "", "*shi"}, true}, {{"", "*", "", "*q"}, true}};
    for (const Case& c : cards) {
        SCOPED_TRACE(c.boxes.join(" / ").toStdString());
        for (int i = 0; i < 5; ++i)
            box(QString("txtSrch_%1").arg(i).toLatin1())->clear();
        for (int i = 0; i < c.boxes.size(); ++i)
            QTest::keyClicks(box(QString("txtSrch_%1").arg(i).toLatin1()), c.boxes[i]);
        // The screen's list must equal the plain statement's keys, row for row.
        EXPECT_EQ(column("lvSearch", 0), keysOf(circulation::memberFinder(c.boxes)));
        const QString select = circulation::memberFinder(c.boxes, &core::mainDb()).statement.select;
        // A statement that reads by key names a words_ table or json_each.
        EXPECT_EQ(select.contains("words_") || select.contains("json_each"), c.few);
    }
    // The last case's "*q" matches no roll number, so the list is left empty.
    EXPECT_EQ(column("lvSearch", 0), QStringList{});
    box("txtSrch_1")->clear();
    box("txtSrch_3")->clear();
    QTest::keyClicks(box("txtSrch_3"), "*sh-1");
    ASSERT_EQ(column("lvSearch", 0), keysOf(circulation::memberFinder({"", "", "", "*sh-1"})));
    {
        SecondDesk desk(core::mainDb().path());
        // A second connection turns card 2001's roll "1" into "SH-100" and is closed before the
        // next key.
        desk.run("UPDATE Card SET RollNo = 'SH-100' WHERE CardNo = 2001");
    }
    // Typing 0 makes "*sh-10". Ignoring case, it matches Sh-108 of card 2108 and the new SH-100 of
    // card 2001: two cards.
    QTest::keyClick(box("txtSrch_3"), '0');
    const QStringList found = column("lvSearch", 0);
    EXPECT_EQ(found, keysOf(circulation::memberFinder({"", "", "", "*sh-10"})));
    EXPECT_EQ(found.size(), 2) << "another desk's change";

    box("txtAccessionNo")->setFocus();
    QTest::keyClick(box("txtAccessionNo"), Qt::Key_F4);
    ASSERT_TRUE(panel("fraSearch1")->isVisible());
    // A title without a run the word index looks up ("*x") is walked: the
    // walk's index holds the title, so it passes the other copies by their entries.
    const Case copies[] = {{{"*h", ""}, true}, {{"", "*le"}, false}, {{"*-2", "t"}, true}, {{"*", "*le"}, false},
                           {{"*9", "*le 3"}, true}, {{"", "*x"}, false}, {{"*h-2", "t"}, true}};
    for (const Case& c : copies) {
        SCOPED_TRACE(c.boxes.join(" / ").toStdString());
        box("txtSearch")->clear();
        box("txtSearch1")->clear();
        // Both boxes are typed key by key, so the list is rebuilt as each finder box changes.
        QTest::keyClicks(box("txtSearch"), c.boxes[0]);
        QTest::keyClicks(box("txtSearch1"), c.boxes[1]);
        EXPECT_EQ(column("lvSearch1", 0),
                  keysOf(circulation::bookFinder(core::mainDb(), 0, "AccessionNo", c.boxes[0], "Title", c.boxes[1])));
        const QString select =
            circulation::bookFinder(core::mainDb(), 0, "AccessionNo", c.boxes[0], "Title", c.boxes[1]).statement.select;
        // Whether the copy finder reads by key must match the case's few.
        EXPECT_EQ(select.contains("words_") || select.contains("json_each"), c.few);
    }
    box("txtSearch1")->clear();
    box("txtSearch")->setText("*h-3");
    {
        SecondDesk desk(core::mainDb().path());
        // The other desk adds copy h-399 in session 0, and the next key must list it.
        desk.run("INSERT INTO Book (AccessionNo, AccessionValue, Title, SessionID) VALUES ('h-399', 0, 'New', 0)");
    }
    // The added 9 makes "*h-39", which matches H-39, H-390 and the new h-399, ignoring case.
    QTest::keyClick(box("txtSearch"), '9');
    EXPECT_EQ(column("lvSearch1", 0), keysOf(circulation::bookFinder(core::mainDb(), 0, "AccessionNo", "*h-39", "Title", "")));
    EXPECT_TRUE(column("lvSearch1", 1).contains("h-399")) << "another desk's copy";
    EXPECT_TRUE(responder->boxes.isEmpty());
}

// A class's roll numbers are given in the order of its names, so the cards
// that a word in the Roll No. box finds may lie together far along the
// names: a walk of the names would pass most cards before its page is full.
// Below the sort's limit they are read by key and sorted, however many more
// than a page they are; above it the names are walked. The list is the
// finder's own either way.
TEST_F(SearchPanels, ARollNumberWordBelowTheSortsLimitIsReadByKeyWhereverItsCardsLie) {
    {
        db::Transaction t(core::mainDb());
        for (int i = 0; i < 5000; ++i) {
            // 400 cards whose roll numbers hold "12", named after all the others.
            const bool twelve = i % 25 < 2;
            const qint64 card =
                testdata::addCard(7000 + i, QString(twelve ? "Zoya %1" : "Aarav %1").arg((i * 7919) % 5000), group);
            core::mainDb().execute("UPDATE Card SET RollNo = ? WHERE CardID = ?",
                                   {twelve ? QString(i % 2 ? "12" : "7B-12") : QString::number(i % 11), card});
        }
        t.commit();
    }
    open<circulation::frmBookIssue>();
    click("cmdAdd");
    box("txtCardNo")->setFocus();
    QTest::keyClick(box("txtCardNo"), Qt::Key_F4);
    const struct {
        QString typed;
        bool few;   // read by key
        int found;   // of the cards made here; the fixture's own may add a few
    } cases[] = {{"*12", true, 400}, {"*7b", true, 200}, {"*1", false, 1236}, {"*99", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        box("txtSrch_3")->clear();
        QTest::keyClicks(box("txtSrch_3"), c.typed);
        const QStringList boxes{"", "", "", c.typed};
        const QString select = circulation::memberFinder(boxes, &core::mainDb()).statement.select;
        // Only the read by key names json_each in its statement.
        EXPECT_EQ(select.contains("json_each"), c.few) << select.toStdString();
        const QStringList expected = plainMemberFinderKeys(boxes);
        EXPECT_EQ(column("lvSearch", 0), expected);
        EXPECT_GE(expected.size(), c.found);
        EXPECT_LE(expected.size(), c.found + 5);
        // A picture of the screen is saved for each pattern, named after it without the star.
        savePicture(screen, "member-finder-roll-number-" + QString(c.typed).remove('*'));
    }
    EXPECT_TRUE(responder->boxes.isEmpty());
}

// Copies whose accession numbers begin with a letter come first in the book
// finder's order (their value is 0): a word that only they hold is found by
// the walk at once, however few they are, where a read of every number
// would find them last. A word as rare that lies far along the walk is read
// by key and sorted. The list is the finder's own either way.
TEST_F(SearchPanels, ACopyWordThatTheFindersWalkMeetsFirstIsWalked) {
    {
        db::Transaction t(core::mainDb());
        for (int i = 0; i < 3000; ++i)
            testdata::addBook(i % 16 == 0 ? QString("R-%1").arg(i) : i % 16 == 1 ? QString("%1qq").arg(90000 + i)
                                                                                 : QString::number(i),
                              QString("Title %1").arg(i % 37));
        t.commit();
    }
    const struct {
        QString typed;
        bool few;   // read by key
    } cases[] = {{"*r", false}, {"*qq", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const circulation::FinderQuery query = circulation::bookFinder(core::mainDb(), 0, "AccessionNo", c.typed, "Title", "");
        // "*r" matches the value-0 copies met first and is walked. "*qq" lies far along the walk
        // and is read by key.
        EXPECT_EQ(query.statement.select.contains("json_each"), c.few) << query.statement.select.toStdString();
        ui::QueryListModel hits, plain;
        for (ui::QueryListModel* list : {&hits, &plain})
            list->setColumns(circulation::bookFinderColumns());
        circulation::runFinder(hits, core::mainDb(), query);
        circulation::runFinder(plain, core::mainDb(), circulation::bookFinder(core::mainDb(), 0, "AccessionNo", "", "Title", ""));
        hits.fetchAll();
        plain.fetchAll();
        QList<qint64> got, expected;
        for (int r = 0; r < hits.rowCount(); ++r)
            got << hits.keyAt(r);
        // Expected keys: the full list's rows whose accession holds the word without its star,
        // ignoring case, in the full list's order.
        for (int r = 0; r < plain.rowCount(); ++r)
            if (plain.index(r, 1).data().toString().contains(c.typed.mid(1), Qt::CaseInsensitive))
                expected << plain.keyAt(r);
        EXPECT_EQ(got, expected);
        // 188 copies match each word.
        EXPECT_EQ(got.size(), 188);
    }
}

// The book finder lists what the Like over every copy lists, each copy once
// and in the finder's order, whatever the copies hold: titles whose bytes are
// not UTF-8 (pages of lettered accession numbers, whose values tie, end on
// them), a title typed with a NUL, and a title that begins with the Kelvin
// sign, which no "k" finds, in a set or alone.
TEST_F(SearchPanels, TheBookFinderListsEachCopyTheLikeFindsOnceWhateverItsTitleHolds) {
    // These byte strings go into titles unchanged through CAST AS TEXT.
    const QList<QByteArray> oddities = {"\xFF", "\xC3", "\xEF\xBF\xBD", "\xEF\xBF\xBE", "", "\xFE"};
    {
        db::Transaction t(core::mainDb());
        for (int i = 0; i < 600; ++i) {
            // Each title is "a" or "A", one oddity, a digit 0..3 and a second oddity chosen by i /
            // 6, so neighbouring titles differ in their tails.
            const QByteArray title = QByteArray(i % 2 ? "a" : "A") + oddities[i % oddities.size()] +
                                     QByteArray::number(i % 4) + oddities[(i / 6) % oddities.size()];
            // Accessions cycle h, m, x by i % 3, 200 each. Being lettered, they tie on value and
            // are ordered by title.
            core::mainDb().execute("INSERT INTO Book (AccessionNo, Title, SessionID) VALUES (?, CAST(? AS TEXT), 0)",
                                   {QString("%1-%2").arg(i % 3 == 0 ? "h" : i % 3 == 1 ? "m" : "x").arg(i), title});
        }
        // This title holds a NUL inside it.
        testdata::addBook("h-900", QString("ab") + QChar(0) + "quokkanul");
        testdata::addBook("h-901", "\u212Aelvin");
        testdata::addBook("h-902", "Kelvin");
        t.commit();
    }
    // The reference is the Like over every session-0 copy, with a trailing * on each box, ordered
    // by value, title and key.
    const auto plain = [](const QString& accession, const QString& title) {
        QStringList keys;
        QSqlQuery q = core::mainDb().query("SELECT BookID FROM Book WHERE SessionID = 0 AND AccessionNo LIKE ? AND "
                                           "Title LIKE ? ORDER BY AccessionValue, Title, BookID",
                                           {accession + "*", title + "*"});
        while (q.next())
            keys << q.value(0).toString();
        return keys;
    };
    open<circulation::frmBookIssue>();
    click("cmdAdd");
    box("txtAccessionNo")->setFocus();
    QTest::keyClick(box("txtAccessionNo"), Qt::Key_F4);
    ASSERT_TRUE(panel("fraSearch1")->isVisible());
    struct Case {
        const char* accession;
        const char* title;
        int copies;
    };
    // "*[hm]" lists 200 h, 200 m and h-900 to h-902, for 403. "h" lists 200 + 3 = 203.
    for (const Case& c : {Case{"*[hm]", "", 403}, Case{"h", "", 203}, Case{"*[hm]", "a?2", 50},
                          Case{"", "*quokka", 1}, Case{"", "*[kx]elvin", 1}, Case{"", "*[\u212Ax]elvin", 1},
                          Case{"*-9", "*[!k]elvin", 1}}) {
        SCOPED_TRACE(std::string(c.accession) + " / " + c.title);
        box("txtSearch")->clear();
        box("txtSearch1")->clear();
        // Keys for ASCII; a letter beyond it is pasted, as no key of the test's gives it.
        for (const auto& [name, text] : {std::pair{"txtSearch", c.accession}, std::pair{"txtSearch1", c.title}})
            for (const QChar ch : QString::fromUtf8(text)) {
                if (ch.unicode() < 128)
                    QTest::keyClick(box(name), ch.toLatin1());
                else
                    box(name)->insert(ch);
            }
        const QStringList listed = column("lvSearch1", 0);
        // The listed keys must equal the reference exactly, so no row is lost or repeated where a
        // page ends.
        EXPECT_EQ(listed, plain(QString::fromUtf8(c.accession), QString::fromUtf8(c.title)));
        EXPECT_EQ(listed.size(), c.copies);
        EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()).size(), listed.size()) << "each copy once";
    }
    EXPECT_TRUE(responder->boxes.isEmpty());
}
