/*
 * Tests the catalogue record functions directly against the program folder's main database. They
 * cover proposed accession numbers, saving and updating rows, refusing unknown column names, the
 * catalogue clipboard, and the list search with its wildcard starts and query plan. Rows are
 * written straight into the tables with insertBook and insertRow, and each function's result or
 * the stored cells read back through cell are then checked. ListSearchTest adds six fixed copies
 * that every list case filters.
 */
#include "catalogue/CatalogueRecords.h"

#include "CatalogueTestRows.h"
#include "support/ProgramFolderFixture.h"

#include <QRegularExpression>
#include <QSqlQuery>

using namespace catalogue;

class CatalogueRecordsTest : public ProgramFolderTest {
protected:
    // Every function under test takes the database explicitly; the fixture hands them the
    // program's main one, the same one insertBook and cell write and read.
    db::Database& db() { return core::mainDb(); }
};

TEST_F(CatalogueRecordsTest, ProposedAccessionNumberFollowsTheGreatestNumericValue) {
    EXPECT_EQ(proposedAccessionNo(db()), "1");
    insertBook(1, "abc", "T");
    EXPECT_EQ(proposedAccessionNo(db()), "1");  // non-numeric counts as 0
    insertBook(2, "125", "T");
    insertBook(3, "99", "T");
    insertBook(4, "", "T");
    EXPECT_EQ(proposedAccessionNo(db()), "126");
    insertBook(5, "125.5", "T");
    EXPECT_EQ(proposedAccessionNo(db()), "126");  // 126.5 rounds to the even 126
    // "12.5e1" reads as 125 and leaves the greatest at 125.5; "126.5" then raises it, and 126.5 +
    // 1 gives the 127.5 below.
    insertBook(6, "12.5e1", "T");
    insertBook(7, "126.5", "T");
    EXPECT_EQ(proposedAccessionNo(db()), "128");  // 127.5 rounds to 128
}

TEST_F(CatalogueRecordsTest, PastedAccessionNumberReadsTheWholeText) {
    EXPECT_EQ(proposedPastedAccessionNo(db()), "1");
    insertBook(1, "12.5", "T");
    // Unlike proposedAccessionNo, the pasted proposal keeps the fraction: 12.5 + 1 gives 13.5 with
    // no rounding.
    EXPECT_EQ(proposedPastedAccessionNo(db()), "13.5");
    insertBook(2, "1,234", "T");
    EXPECT_EQ(proposedPastedAccessionNo(db()), "13.5");  // VAL stops at the comma, so 12.5 stays the greatest
    // Emptying the table leaves "1,234" as the only number, so its whole reading shows: 1234 + 1 =
    // 1235.
    db().execute("DELETE FROM Book");
    insertBook(3, "1,234", "T");
    EXPECT_EQ(proposedPastedAccessionNo(db()), "1235");  // read whole, the separator is accepted
    db().execute("DELETE FROM Book");
    insertBook(5, "40B", "T");
    // "40B" cannot be read whole, so the proposal reads it as Add does, stopping at the letter: 40
    // + 1 = 41.
    EXPECT_EQ(proposedPastedAccessionNo(db()), "41");  // not a whole number: as Add proposes
}

TEST_F(CatalogueRecordsTest, SaveAllocatesKeysOverAllSessionsAndStampsTheSession) {
    // The existing copy is in session 3, yet the next key is 41, so keys are counted across every
    // session; two saves of the same values get 41 and then 42.
    insertBook(40, "1", "Older session", {{"SessionID", 3}});
    Record values{{"Title", "Kim"}, {"AccessionNo", "2"}};
    EXPECT_EQ(saveNew(db(), Kind::Book, values, 7, "2026-27"), 41);
    EXPECT_EQ(saveNew(db(), Kind::Book, values, 7, "2026-27"), 42);
    // The new row takes the session id and name passed to saveNew.
    EXPECT_EQ(cell("SELECT SessionID FROM Book WHERE BookID = 42").toInt(), 7);
    EXPECT_EQ(cell("SELECT SessionName FROM Book WHERE BookID = 42").toString(), "2026-27");
    // Magazine is empty, so its first key is 1 although Book already holds keys up to 42.
    EXPECT_EQ(saveNew(db(), Kind::Magazine, {{"Title", "Digest"}}, 7, "x"), 1);  // periodicals count their own keys
}

TEST_F(CatalogueRecordsTest, UpdateOfACopyIssuedMeanwhileKeepsTheLoan) {
    insertBook(5, "10", "Kim", {{"Status", "Available"}});
    // The screen showed the copy as available; circulation then issued it.
    db().execute("UPDATE Book SET Status = 'Issue', IssueID = 9, Name = 'Asha', RollNo = '12', CardID = 3, "
                 "CardNo = 301, IssueDate = '05-03-2026' WHERE BookID = 5");
    // Only Title and AccessionNo are passed; the loan columns written meanwhile must come through
    // the update unchanged.
    updateRow(db(), Kind::Book, 5, {{"Title", "Kim (2nd ed.)"}, {"AccessionNo", "10"}}, 0, "");
    EXPECT_EQ(cell("SELECT Title FROM Book WHERE BookID = 5").toString(), "Kim (2nd ed.)");
    EXPECT_EQ(cell("SELECT Status FROM Book WHERE BookID = 5").toString(), "Issue");
    EXPECT_EQ(cell("SELECT IssueID FROM Book WHERE BookID = 5").toInt(), 9);
    EXPECT_EQ(cell("SELECT Name FROM Book WHERE BookID = 5").toString(), "Asha");
}

TEST_F(CatalogueRecordsTest, UpdateOfADeletedRowStoresNothing) {
    try {
        // Key 77 has no row: the update must raise NoCurrentRecord rather than insert one, as the
        // zero count below confirms.
        updateRow(db(), Kind::Book, 77, {{"Title", "Gone"}}, 0, "");
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), err::NoCurrentRecord);
    }
    EXPECT_EQ(cell("SELECT COUNT(*) FROM Book").toInt(), 0);
}

TEST_F(CatalogueRecordsTest, AFailingWriteStoresNothing) {
    // Arms a failure on the insert into Book, so saveNew throws partway; the count afterwards
    // shows no partial row was kept.
    db::failStatementForTesting(1, "INSERT INTO Book");
    EXPECT_THROW(saveNew(db(), Kind::Book, {{"Title", "Kim"}}, 0, ""), AppError);
    // The failure is switched off again before the count is read.
    db::failStatementForTesting(0);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM Book").toInt(), 0);
}

TEST_F(CatalogueRecordsTest, ColumnsOutsideTheTableNeverReachTheDatabase) {
    try {
        // The key appends a second statement to a quoted name; saveNew must refuse it as
        // NoSuchColumn instead of building SQL from it, and Book must still exist afterwards.
        saveNew(db(), Kind::Book, {{"Title\" = 1; DROP TABLE Book; --", "x"}}, 0, "");
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), err::NoSuchColumn);
    }
    EXPECT_TRUE(db().tableExists("Book"));
}

TEST_F(CatalogueRecordsTest, VouchersOfAnyKindGuardACopy) {
    insertBook(1, "1", "A");
    insertBook(2, "2", "B");
    // The voucher is a Receipt, yet it still guards copy 2; copy 1 has no voucher at all.
    insertRow("Voucher", {{"VoucherID", 1}, {"TransactionType", "Receipt"}, {"BookID", 2}});
    EXPECT_FALSE(bookHasVouchers(db(), 1));
    EXPECT_TRUE(bookHasVouchers(db(), 2));
}

TEST_F(CatalogueRecordsTest, TheClipboardBelongsToTheScreenThatCopied) {
    // A class row is stored first so the test can show the clipboard leaves Class alone.
    insertRow("Class", {{"ClassID", 1}, {"ClassName", "Grade 1"}});
    EXPECT_FALSE(clipboardKey(db(), Kind::Book));
    copyToClipboard(db(), Kind::Book, 12);
    EXPECT_EQ(clipboardKey(db(), Kind::Book), 12);
    EXPECT_FALSE(clipboardKey(db(), Kind::Magazine));
    // Copying a magazine replaces the book's clipboard entry: clipboardKey answers only for the
    // kind that copied last.
    copyToClipboard(db(), Kind::Magazine, 4);
    EXPECT_FALSE(clipboardKey(db(), Kind::Book));
    EXPECT_EQ(clipboardKey(db(), Kind::Magazine), 4);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM CatalogueClipboard").toInt(), 1);
    EXPECT_EQ(cell("SELECT ClassName FROM Class").toString(), "Grade 1");  // the class list is untouched
}

class ListSearchTest : public CatalogueRecordsTest {
protected:
    void SetUp() override {
        CatalogueRecordsTest::SetUp();
        // Accession values order these as B-7 (0), 9, 10, 11; book 5 has a Null accession and book
        // 6 is in session 2, so neither is ever listed below.
        insertBook(1, "10", "Kim", {{"Author", "Kipling"}, {"OT12", "Novels"}});
        insertBook(2, "9", "O'Brien's Tales", {{"Author", "O'Brien"}});
        insertBook(3, "B-7", "Kidnapped", {{"Author", "Stevenson"}, {"OT12", "Adventure novels"}});
        insertBook(4, "11", "Treasure Island", {{"Author", QVariant()}});
        insertBook(5, QString(), "No number", {{"AccessionNo", QVariant()}});
        insertBook(6, "1", "Kim", {{"SessionID", 2}});
    }
    // Returns the first column, BookID, of each row listRows gives for two field and start pairs,
    // in listed order; the filter's first member is 0, the session every fixed copy but book 6 is
    // in, and the second pair defaults to AccessionNo with an empty start.
    QStringList ids(const QString& f1, const QString& t1, const QString& f2 = "AccessionNo", const QString& t2 = {}) {
        QStringList out;
        for (const QStringList& row : listRows(db(), Kind::Book, {0, f1, t1, f2, t2, {}}, {"BookID"}))
            out << row.first();
        return out;
    }
};

TEST_F(ListSearchTest, TwoPrefixFieldsOverTheSessionInAccessionOrder) {
    struct Case { const char* f1; const char* t1; const char* f2; const char* t2; QStringList want; };
    const Case cases[] = {
        {"Title", "", "AccessionNo", "", {"3", "2", "1", "4"}},   // Null accession left out; B-7 counts 0
        {"Title", "ki", "AccessionNo", "", {"3", "1"}},
        {"Title", "Ki", "AccessionNo", "1", {"1"}},
        {"Author", "", "AccessionNo", "", {"3", "2", "1"}},       // a Null author is never listed
        {"OT12", "nov", "AccessionNo", "", {"1"}},
        {"OT12", "*nov", "AccessionNo", "", {"3", "1"}},           // * finds the word anywhere
        {"Title", "O'Brien", "AccessionNo", "", {"2"}},            // a quote is just a character
        {"Author", "o'", "Author", "O'B", {"2"}},
        {"Title", "K?m", "AccessionNo", "", {"1"}},
        {"AccessionNo", "#", "AccessionNo", "", {"2", "1", "4"}},
        {"Title", "[!k]", "AccessionNo", "1", {"4"}},
    };
    // Starts match in either case ("ki" finds Kidnapped and Kim), ? stands for one character, #
    // for a digit so "#" drops B-7, and [!k] for any first letter but k, so with accession start
    // "1" only Treasure Island (11) is left.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.f1) + " " + c.t1 + " / " + c.f2 + " " + c.t2);
        EXPECT_EQ(ids(c.f1, c.t1, c.f2, c.t2), c.want);
    }
}

// A start that most copies share walks the accession order's index, one few
// copies have is read by its own index and sorted: both give the session's
// matching copies in accession order, whatever the case typed.
TEST_F(ListSearchTest, CommonAndRareStartsListTheSameWayWhicheverPlanReadsThem) {
    db::Transaction tx(db());
    // (i * 37) % 400 + 20 gives each accession from 20 to 419 exactly once, since 37 and 400 share
    // no factor; odd i get "The Hobbit", even i "the Road", and every fifth copy, 80 in all, goes
    // to session 2.
    for (int i = 0; i < 400; ++i)
        insertBook(100 + i, QString::number((i * 37) % 400 + 20), i % 2 ? "The Hobbit" : "the Road",
                   {{"SessionID", i % 5 == 0 ? 2 : 0}});
    tx.commit();
    struct Case { const char* field; const char* start; };
    // "th" and "THE H" are common starts among the 400 copies; "ki" and "o'" are rare ones matched
    // only by the fixed copies.
    for (const Case& c : {Case{"Title", "th"}, Case{"Title", "THE H"}, Case{"Title", "ki"}, Case{"Author", "o'"}}) {
        SCOPED_TRACE(std::string(c.field) + " " + c.start);
        QStringList expected;
        // The expected list comes from the database's own LIKE with the start followed by *,
        // ordered by AccessionValue then BookID, so either plan is checked against one reading.
        QSqlQuery q = db().query(QStringLiteral("SELECT BookID FROM Book WHERE SessionID = 0 AND %1 LIKE ? AND AccessionNo "
                                                "IS NOT NULL ORDER BY AccessionValue, BookID")
                                     .arg(QLatin1String(c.field)),
                                 {QLatin1String(c.start) + QLatin1Char('*')});
        while (q.next())
            expected << q.value(0).toString();
        EXPECT_EQ(ids(c.field, c.start), expected);
    }
    // 400 copies less the 80 in session 2 leave 320, all starting with "th" in one case or the
    // other, and no fixed copy starts so.
    EXPECT_EQ(ids("Title", "th").size(), 320);
}

// A common start walks an index of the accession order that holds the session
// and the title, so a copy of another title is passed by its index entry and
// only the listed rows are read: also in a file that SQLite has gathered
// statistics on, where the narrower index of the order looked cheaper.
TEST_F(ListSearchTest, ACommonStartWalksAnIndexThatHoldsTheTitle) {
    db::Transaction tx(db());
    for (int i = 0; i < 3000; ++i)
        insertBook(100 + i, QString::number(i % 1500), i % 4 ? "The Hobbit" : "Kim");
    tx.commit();
    for (const bool statistics : {false, true}) {
        SCOPED_TRACE(statistics ? "with statistics" : "without");
        // The second pass runs ANALYZE so SQLite plans the query with gathered statistics.
        if (statistics)
            db().execute("ANALYZE");
        // listQuery returns the select and its parameters without running them, so the plan can be
        // asked for with the list's order and a LIMIT added.
        const ListQuery list = listQuery(db(), Kind::Book, {0, "Title", "th", "AccessionNo", {}, {}}, {"BookID", "Title"});
        QSqlQuery q = db().query("EXPLAIN QUERY PLAN " + list.select + " ORDER BY AccessionValue, BookID LIMIT 64", list.params);
        QString plan;
        // Column 3 of each EXPLAIN QUERY PLAN row is its detail text, which names any index used.
        while (q.next())
            plan += q.value(3).toString() + "\n";
        // Either index passes; both hold the session and the title beside the accession order.
        EXPECT_TRUE(plan.contains(QRegularExpression(
            "USING INDEX idx_Book_(AccessionValue_BookID_SessionID_Title|SessionID_AccessionValue_Title_BookID)\\b")))
            << plan.toStdString();
    }
}

TEST_F(ListSearchTest, AnUnknownFieldIsRefused) {
    // The field name carries a second statement; it is refused with AppError and the six fixed
    // copies remain.
    EXPECT_THROW(ids("Title; DELETE FROM Book", ""), AppError);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM Book").toInt(), 6);
}

TEST(CatalogueTexts, NumbersShowInTheirShortestForm) {
    // A double with no fraction shows without a decimal part, and a Null shows as an empty text.
    EXPECT_EQ(displayText(QVariant(12.0)), "12");
    EXPECT_EQ(displayText(QVariant(12.5)), "12.5");
    EXPECT_EQ(displayText(QVariant()), "");
    EXPECT_EQ(displayText(QVariant(qint64(301))), "301");
    // The barcode is the prefix followed by the accession number, or the number alone when the
    // prefix is empty.
    EXPECT_EQ(proposedBarcode("BK", "126"), "BK126");
    EXPECT_EQ(proposedBarcode("", "126"), "126");
}
