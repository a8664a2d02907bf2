/*
 * Tests the magazine entry screen frmMagazine. The tests cover how serial numbers are proposed and
 * stored, updates and deletes, listing, searches over the numeric serial column, duplicate checks,
 * suggestions and layout. As with books, tests store rows with insertMagazine, open the screen and
 * drive its widgets. One test also hooks SQLite's statement trace on the database connection to
 * capture the list query and read its query plan.
 */
#include "CatalogueScreenFixture.h"
#include "support/Pictures.h"
#include "support/Tidy.h"

#include "platform/db/SqlFunctions.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QSqlQuery>

#include <sqlite3.h>

class frmMagazineTest : public CatalogueScreenTest {};

TEST_F(frmMagazineTest, AddProposesSerialNumbersAndSaveStoresTheEntry) {
    core::CurrentSessionID = 2;
    core::CurrentSessionName = "2026-27";
    open("frmMagazine");
    click("cmdAdd");
    // With no magazines, the first proposal is 1. The typed 12A is stored as 12.
    EXPECT_EQ(edit("txtAccessionNo")->text(), "1");
    edit("txtAccessionNo")->setText("12A");
    edit("txtTitle")->setText("Science Digest");
    edit("txtOT1")->setText("12");
    click("cmdAdd");
    expectStored("Magazine", 1, {{"AccessionNo", "12"}, {"Title", "Science Digest"}, {"OT11", "12"}, {"Status", "Available"},
                                 {"IssueID", "0"}, {"RollNo", "0"}, {"SessionID", "2"}});

    click("cmdAdd");
    // The next proposal is 13, one past the stored 12. A12 has no leading digits, so its serial is
    // stored as 0.
    EXPECT_EQ(edit("txtAccessionNo")->text(), "13");
    edit("txtAccessionNo")->setText("A12");
    edit("txtTitle")->setText("Nature");
    click("cmdAdd");
    EXPECT_EQ(storedText("Magazine", 2, "AccessionNo"), "0");
}

TEST_F(frmMagazineTest, DeleteIsNotBlockedByABookVoucherWithTheSameKey) {
    insertBook(1, "1", "Kim");
    // Voucher 1 points at BookID 1, and magazine 1 has the same key. The magazine delete must
    // ignore book vouchers and go ahead after the Yes answer.
    insertRow("Voucher", {{"VoucherID", 1}, {"TransactionType", "Issue"}, {"BookID", 1}});
    insertMagazine(1, 5, "Nature", {{"Author", "Editors"}});
    open("frmMagazine");
    openListed("1");
    responder->answer(ui::Yes);
    click("cmdDelete");
    EXPECT_EQ(responder->texts(), (QStringList{"Title: Nature\rAuthor: Editors\r\rAre you sure you want to Delete this Magazine?",
                                               "Magazine deleted."}));
    EXPECT_EQ(cell("SELECT COUNT(*) FROM Magazine").toInt(), 0);
    EXPECT_EQ(button("cmdAdd")->text(), "&Add");
}

TEST_F(frmMagazineTest, ListFollowsTheFirstField) {
    insertMagazine(1, 3, "Nature", {{"Subject", "S-1"}});
    insertMagazine(2, 1, "Science Digest", {{"Subject", ""}});
    insertMagazine(3, 2, "Arts Monthly", {{"SessionID", 9}});
    insertMagazine(4, 4, "Arts Weekly", {{"Subject", QVariant()}});
    open("frmMagazine");
    // Arts Monthly belongs to session 9 and is left out. The other titles are listed in title
    // order.
    EXPECT_EQ(listColumn(2), (QStringList{"Arts Weekly", "Nature", "Science Digest"}));
    mustFind<QComboBox>(screen, "cboSearch")->setCurrentIndex(1);
    click("cmdSearch");
    // Choosing the first combo's second field lists in serial order, including magazine 2 with its
    // empty subject.
    EXPECT_EQ(listColumn(1), (QStringList{"1", "3", "4"}));
    mustFind<QComboBox>(screen, "cboSearch1")->setCurrentText("Subject");
    click("cmdSearch");
    // With Subject chosen in the second combo and both boxes empty, the empty subject of serial 1
    // is still listed.
    EXPECT_EQ(listColumn(1), (QStringList{"1", "3"}));  // a Null subject is never listed
}

// The serial number is a number column: a search finds every serial written
// with the typed digits at its start, in either box.
TEST_F(frmMagazineTest, ASerialNumberSearchFindsEverySerialBeginningWithTheDigits) {
    int id = 0;
    // The serials include 101, 1200, 21 and 31, so prefix, single-character and leading-star
    // patterns give different results.
    for (double serial : {1, 10, 12, 120, 1200, 2, 21, 101, 31})
        insertMagazine(++id, serial, QStringLiteral("Issue %1").arg(serial));
    open("frmMagazine");
    // 1? needs at least two characters after the 1, so 1 itself drops. 1?0 matches 120 and 1200
    // but not 101, whose third digit is 1. *1 adds 21 and 31. 0 and 5 match nothing, since no
    // serial starts with them.
    const std::pair<const char*, QStringList> cases[] = {
        {"1", {"1", "10", "12", "101", "120", "1200"}}, {"1*", {"1", "10", "12", "101", "120", "1200"}},
        {"1?", {"10", "12", "101", "120", "1200"}},    {"12", {"12", "120", "1200"}},
        {"1?0", {"120", "1200"}},                       {"*1", {"1", "10", "12", "21", "101", "120", "1200", "31"}},
        {"2", {"2", "21"}},                             {"5", {}},
        {"0", {}},
    };
    // Each combo in turn is set to AccessionNo, and only its own box is typed. Afterwards it is
    // moved to Title or Author, so the next pass searches by the other box alone.
    for (const char* combo : {"cboSearch", "cboSearch1"}) {
        const QString box = combo == QLatin1String("cboSearch") ? "txtSearch" : "txtSearch1";
        mustFind<QComboBox>(screen, combo)->setCurrentText("AccessionNo");
        for (const auto& [typed, serials] : cases) {
            edit("txtSearch")->clear();
            edit("txtSearch1")->clear();
            type(box, typed);
            click("cmdSearch");
            QStringList found = listColumn(1);
            // Both lists are sorted as text before comparing, so the check does not depend on the
            // screen's order.
            found.sort();
            QStringList want = serials;
            want.sort();
            EXPECT_EQ(found, want) << box.toStdString() << " typed " << typed;
        }
        mustFind<QComboBox>(screen, combo)->setCurrentText(combo == QLatin1String("cboSearch") ? "Title" : "Author");
    }
}

TEST_F(frmMagazineTest, ShowingAnEntryReplacesEveryBox) {
    insertMagazine(1, 3, "Nature", {{"OT12", "Cheque"}, {"Cost", 4}});
    insertMagazine(2, 4, "Arts", {{"OT12", QVariant()}, {"Cost", QVariant()}});
    open("frmMagazine");
    openListed("1");
    // Entry 1 fills the OT2 and cost boxes. Entry 2 has both Null, so showing it must empty them
    // before the update stores its new title.
    EXPECT_EQ(edit("txtOT2")->text(), "Cheque");
    EXPECT_EQ(edit("txtCost")->text(), "4");
    openListed("2");
    EXPECT_EQ(edit("txtTitle")->text(), "Arts");
    EXPECT_EQ(edit("txtOT2")->text(), "");
    EXPECT_EQ(edit("txtCost")->text(), "");
    EXPECT_EQ(button("cmdAdd")->text(), "&Update");
    edit("txtTitle")->setText("Arts Today");
    click("cmdAdd");
    EXPECT_EQ(responder->texts(), QStringList{"Magazine has been Updated Successfully"});
    EXPECT_EQ(storedText("Magazine", 2, "Title"), "Arts Today");
}

TEST_F(frmMagazineTest, SerialNumbersCompareAsNumbersWhileAdding) {
    insertMagazine(1, 10, "Nature");
    open("frmMagazine");
    click("cmdAdd");
    // Serial 10 is stored, and the typed 010 is the same number. Leaving the box therefore warns
    // under the Tomevale title and keeps focus there.
    type("txtAccessionNo", "010");
    edit("txtTitle")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(responder->texts(), QStringList{"Accession No. already Exists"});
    EXPECT_EQ(responder->titles(), QStringList{"Tomevale"});
    EXPECT_TRUE(edit("txtAccessionNo")->hasFocus());
}

TEST_F(frmMagazineTest, SuggestionsKeepEmptyValuesAsABlankFirstRow) {
    insertMagazine(1, 1, "Nature", {{"Subject", ""}});
    insertMagazine(2, 2, "Arts", {{"Subject", "SUB-7 of 2025"}});
    open("frmMagazine");
    click("cmdAdd");
    type("txtSubject", "x");
    edit("txtSubject")->clear();
    auto* list = mustFind<QTreeView>(screen, "lvwTemp");
    ASSERT_EQ(shownTexts(list).size(), 2);
    // Unlike the book screen, the magazine suggestions keep the empty subject, as a blank first
    // row.
    EXPECT_EQ(shownTexts(list).first(), "");
    edit("txtSubject")->setText("S");
    key(edit("txtSubject"), Qt::Key_Down);
    list->setCurrentIndex(list->model()->index(0, 0));
    edit("txtSubject")->clear();
    key(edit("txtSubject"), Qt::Key_Down);
    // With the box cleared and the list reopened, Right takes the blank row, leaving the box empty
    // and hiding the list.
    key(list, Qt::Key_Right);
    EXPECT_EQ(edit("txtSubject")->text(), "");
    EXPECT_FALSE(list->isVisible());
}

TEST_F(frmMagazineTest, RendersTidily) {
    insertMagazine(1, 1, "Nature", {{"Publisher", "NPG"}});
    open("frmMagazine");
    click("cmdAdd");
    // N is typed into the publisher box so that the suggestion list is open in the saved picture.
    type("txtPublisher", "N");
    savePicture(screen, "frmMagazine-details");
    expectTidy(screen);
}

namespace {

// Trace callback for SQLITE_TRACE_STMT, where the statement argument is the prepared statement. It
// expands the statement's SQL with its bound values and keeps the text in the list passed as
// context, but only for Magazine queries with a LIMIT. The expanded text is freed with
// sqlite3_free, and the callback returns 0 as trace callbacks should.
int keepListStatement(unsigned, void* kept, void* statement, void*) {
    auto* sql = static_cast<QStringList*>(kept);
    if (char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement))) {
        const QString text = QString::fromUtf8(expanded);
        if (text.contains("FROM Magazine") && text.contains(" LIMIT "))
            *sql << text;
        sqlite3_free(expanded);
    }
    return 0;
}

}

// A list's first page under a limit makes SQLite prefer walking the serial
// order's index over the typed start's ranges, however few serials match:
// the list reads the ranges and sorts what they hold.
TEST_F(frmMagazineTest, ASerialSearchReadsItsRangesAndNeverWalksTheSerialOrder) {
    // 300 serials give SQLite enough rows to prefer the index walk. The search for 29 matches 29
    // and 290 to 299.
    for (int id = 1; id <= 300; ++id)
        insertMagazine(id, id, QStringLiteral("Issue %1").arg(id));
    open("frmMagazine");
    sqlite3* handle = db::sqliteHandle(core::mainDb().connection());
    ASSERT_TRUE(handle);
    QStringList run;
    // Tracing covers only the search click, so the captured statements are the ones the search
    // runs.
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, keepListStatement, &run);
    mustFind<QComboBox>(screen, "cboSearch")->setCurrentText("AccessionNo");
    type("txtSearch", "29");
    click("cmdSearch");
    // A zero mask with no callback stops tracing before the run list goes out of scope.
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    EXPECT_EQ(listColumn(1), (QStringList{"29", "290", "291", "292", "293", "294", "295", "296", "297", "298", "299"}));
    ASSERT_FALSE(run.isEmpty());
    // The last captured list query is explained with its values already expanded; column 3 of
    // EXPLAIN QUERY PLAN holds each line's detail text.
    QSqlQuery q = core::mainDb().query("EXPLAIN QUERY PLAN " + run.last());
    QString plan;
    while (q.next())
        plan += q.value(3).toString() + "\n";
    // A temp B-tree for ORDER BY shows the rows were sorted after reading. The absence of any line
    // starting with SCAN shows that nothing was walked in full.
    EXPECT_TRUE(plan.contains("USE TEMP B-TREE FOR ORDER BY")) << plan.toStdString();
    EXPECT_FALSE(plan.contains(QRegularExpression("^SCAN", QRegularExpression::MultilineOption))) << plan.toStdString();
}
