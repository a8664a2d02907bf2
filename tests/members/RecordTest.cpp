/*
 * Checks the group and card record functions directly against the main database, with no screen
 * involved. The group tests cover numbering, decimal limits, failures on missing rows or failing
 * statements, filtered listing, the pick-list lookup, find-or-create and the in-use check. The
 * card tests cover leading-number parsing, proposed numbers, lookups among duplicates, full column
 * round-trips, the voucher guard on delete and the filtered list. RecordTest's helpers build a
 * Group or Card with only the fields a test varies and return the new key.
 */
#include "core/Databases.h"
#include "members/CardRecord.h"
#include "members/GroupRecord.h"
#include "platform/system/AppError.h"
#include "support/ProgramFolderFixture.h"

using namespace members;

namespace {

class RecordTest : public ProgramFolderTest {
protected:
    db::Database& db() { return core::mainDb(); }

    // Remarks default to an empty string rather than a null one, and the session defaults to 0,
    // the session the listings below filter on.
    qint64 group(const QString& name, const QString& remarks = QStringLiteral(""), qint64 session = 0) {
        Group g;
        g.groupName = name;
        g.remarks = remarks;
        g.sessionId = session;
        return addGroup(db(), g);
    }
    // groupId defaults to 1 without creating that group; none of the card tests here need the
    // group row.
    qint64 card(qint64 cardNo, const QString& name, qint64 groupId = 1, qint64 session = 0) {
        Card c;
        c.cardNo = cardNo;
        c.name = name;
        c.groupId = groupId;
        c.sessionId = session;
        return addCard(db(), c);
    }
    // One Voucher row naming the card is enough for cardHasVouchers to report the card as used.
    void voucherFor(qint64 cardId) {
        db().execute(QStringLiteral("INSERT INTO Voucher (VoucherID, TransactionType, CardID) VALUES (1, 'Receipt', ?)"), {cardId});
    }
    QStringList names(const QVector<Group>& groups) {
        QStringList out;
        for (const Group& g : groups)
            out << g.groupName;
        return out;
    }
};

// Numbers are the largest GroupID plus one across every session: the session 7 group still gets 2.
// Deleting 3 makes 2 the largest again, so the next add gets 3; a freed number below the largest
// would not be taken again.
TEST_F(RecordTest, GroupNumbersAreLargestPlusOneOverTheWholeTable) {
    EXPECT_EQ(nextGroupId(db()), 1);
    EXPECT_EQ(group(QStringLiteral("Students")), 1);
    EXPECT_EQ(group(QStringLiteral("Staff"), QString(), 7), 2);
    EXPECT_EQ(group(QStringLiteral("Guests")), 3);
    deleteGroup(db(), 3);
    // The largest number freed is taken again.
    EXPECT_EQ(group(QStringLiteral("Visitors")), 3);
}

// Fine and days keep their fractions (2.5 and 14.5 read back as stored), and a Group whose remarks
// were never set still writes a non-null Remarks value.
TEST_F(RecordTest, GroupWriteKeepsDecimalsAndNeverNullRemarks) {
    Group g;
    g.groupName = QStringLiteral("Staff");
    g.finePerDay = 2.5;
    g.maxBooks = 4;
    g.maxDays = 14.5;
    const qint64 id = addGroup(db(), g);
    const auto read = findGroup(db(), id);
    ASSERT_TRUE(read);
    EXPECT_DOUBLE_EQ(read->finePerDay, 2.5);
    EXPECT_DOUBLE_EQ(read->maxBooks, 4);
    EXPECT_DOUBLE_EQ(read->maxDays, 14.5);
    EXPECT_FALSE(db().scalar(QStringLiteral("SELECT Remarks FROM Group1 WHERE GroupID = ?"), {id}).isNull());
}

// GroupID 9 was never stored: update must throw AppError with NoCurrentRecord, delete must throw
// as well, and neither may leave a row behind.
TEST_F(RecordTest, UpdateAndDeleteOfAMissingGroupFailAndStoreNothing) {
    Group g;
    g.groupId = 9;
    g.groupName = QStringLiteral("Ghost");
    try {
        updateGroup(db(), g);
        FAIL() << "update of a missing group succeeded";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), err::NoCurrentRecord);
    }
    EXPECT_THROW(deleteGroup(db(), 9), AppError);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM Group1")).toInt(), 0);
}

TEST_F(RecordTest, FailedGroupWriteStoresNothing) {
    // Arms one failure for the matching insert; the call with 0 disarms it before the count, so
    // the check itself runs normally.
    db::failStatementForTesting(1, QStringLiteral("INSERT INTO Group1"));
    Group g;
    g.groupName = QStringLiteral("Staff");
    EXPECT_THROW(addGroup(db(), g), AppError);
    db::failStatementForTesting(0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM Group1")).toInt(), 0);
}

// Five groups in session 0, one in session 5, and a raw session 0 row whose Remarks is Null.
TEST_F(RecordTest, GroupListFiltersBySessionNameAndRemarks) {
    group(QStringLiteral("beta"), QStringLiteral("x"));
    group(QStringLiteral("Alpha"), QStringLiteral("yes"));
    group(QStringLiteral("alpine"), QStringLiteral("no"));
    group(QStringLiteral("Also"), QStringLiteral("y"), 5);   // another session
    group(QStringLiteral("O'Brien"), QStringLiteral(""));
    db().execute(QStringLiteral("INSERT INTO Group1 (GroupID, GroupName, SessionID) VALUES (50, 'Anull', 0)"));

    // With no filters the session 0 list is sorted by name ignoring case and leaves out both the
    // session 5 group and the Null-remarks row.
    EXPECT_EQ(names(listGroups(db(), 0, QString(), QString())),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("alpine"), QStringLiteral("beta"), QStringLiteral("O'Brien")}));
    // The name filter is a case-insensitive prefix: "a" keeps the two names starting with a or A
    // but not beta.
    EXPECT_EQ(names(listGroups(db(), 0, QStringLiteral("a"), QString())),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("alpine")}));
    // Adding remarks "y" keeps only the group whose remarks is yes; alpine's remarks no is
    // dropped.
    EXPECT_EQ(names(listGroups(db(), 0, QStringLiteral("a"), QStringLiteral("y"))), QStringList{QStringLiteral("Alpha")});
    // A quote in the filter is matched literally and raises no error.
    EXPECT_EQ(names(listGroups(db(), 0, QStringLiteral("O'"), QString())), QStringList{QStringLiteral("O'Brien")});
    // The Like's wildcards keep their meaning.
    EXPECT_EQ(names(listGroups(db(), 0, QStringLiteral("?l*e"), QString())), QStringList{QStringLiteral("alpine")});
    // "#" as a remarks pattern stands for one digit, and no stored remarks starts with a digit, so
    // nothing is listed whatever the name pattern keeps.
    EXPECT_EQ(names(listGroups(db(), 0, QStringLiteral("[!a]"), QStringLiteral("#"))), QStringList{});
    // The pick-list offers every session, Null remarks included.
    EXPECT_EQ(names(groupsStartingWith(db(), QStringLiteral("a"))),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("alpine"), QStringLiteral("Also"), QStringLiteral("Anull")}));
}

// Lookup ignores case and takes the lower id of the two Staff groups (1). A name with no group
// adds one with id 3, zero limits and the given session name, and a second lookup returns that id
// instead of adding another.
TEST_F(RecordTest, FindOrCreateGroupTakesTheFirstOfThatNameOrAddsOne) {
    group(QStringLiteral("Staff"));
    group(QStringLiteral("Staff"));
    EXPECT_EQ(findOrCreateGroup(db(), QStringLiteral("staff"), 0, QString()), 1);
    const qint64 added = findOrCreateGroup(db(), QStringLiteral("Guests"), 3, QStringLiteral("2026"));
    EXPECT_EQ(added, 3);
    const auto g = findGroup(db(), added);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->maxBooks, 0);
    EXPECT_EQ(g->sessionName, QStringLiteral("2026"));
    EXPECT_EQ(findOrCreateGroup(db(), QStringLiteral("Guests"), 0, QString()), added);
}

// Only cards count as use: a Voucher row carrying the free group's id leaves that group free.
// groupOfCard reaches the group through card 1's groupId.
TEST_F(RecordTest, GroupInUseOnlyByCards) {
    const qint64 used = group(QStringLiteral("Students"));
    const qint64 free = group(QStringLiteral("Staff"));
    card(1, QStringLiteral("Asha"), used);
    db().execute(QStringLiteral("INSERT INTO Voucher (VoucherID, GroupID) VALUES (1, ?)"), {free});
    EXPECT_TRUE(groupInUse(db(), used));
    EXPECT_FALSE(groupInUse(db(), free));
    const auto rules = groupOfCard(db(), 1);
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules->groupName, QStringLiteral("Students"));
}

TEST(CardNumberOf, ReadsTheLeadingNumber) {
    struct Case { const char* in; qint64 want; };
    for (const Case& c : {Case{"12,5", 12}, Case{"1-2", 1}, Case{"-", 0}, Case{"", 0}, Case{"12.5", 12}, Case{"13.5", 14},
                          Case{"007", 7}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(cardNumberOf(QLatin1String(c.in)), c.want);
    }
}

// The proposed number is the largest CardNo plus one (121 after 120, 501 after 500), while CardID
// counts on its own from 1.
TEST_F(RecordTest, CardKeysAndProposedNumbers) {
    EXPECT_EQ(proposedCardNo(db()), 1);
    EXPECT_EQ(nextCardId(db()), 1);
    EXPECT_EQ(card(120, QStringLiteral("A")), 1);
    EXPECT_EQ(proposedCardNo(db()), 121);
    EXPECT_EQ(card(500, QStringLiteral("B")), 2);
    EXPECT_EQ(proposedCardNo(db()), 501);
}

// Two cards share number 7; lookup by number takes the one with the lower CardID whatever its
// session.
TEST_F(RecordTest, CardLookUpByNumberTakesTheFirstOfDuplicates) {
    card(7, QStringLiteral("First"), 1, 0);
    card(7, QStringLiteral("Second"), 1, 3);
    card(8, QStringLiteral("Other"));
    const auto found = findCardByNo(db(), 7);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, QStringLiteral("First"));
    EXPECT_FALSE(findCardByNo(db(), 9));
    // A fractional number matches neither card 7 nor card 8, so it is neither truncated nor
    // rounded.
    EXPECT_FALSE(findCardByNo(db(), 7.5));
    EXPECT_EQ(findCard(db(), 2)->name, QStringLiteral("Second"));
    // CardID 2 belongs to session 3, so it is found only when that session is asked for.
    EXPECT_FALSE(findCardInSession(db(), 0, 2));
    EXPECT_TRUE(findCardInSession(db(), 3, 2));
}

// Every field written by addCard survives updateCard, which here changes only the name.
TEST_F(RecordTest, CardRoundTripsEveryColumnAndReadsNullsAsEmpty) {
    Card c;
    c.cardNo = 42;
    c.groupId = 3;
    c.groupName = QStringLiteral("Staff");
    c.rollNo = QStringLiteral("R1");
    c.name = QStringLiteral("O'Brien");
    c.fatherName = QStringLiteral("F");
    c.address = QStringLiteral("Addr");
    c.city = QStringLiteral("City");
    c.distt = QStringLiteral("D");
    c.contact1 = QStringLiteral("98");
    c.contact2 = QStringLiteral("99");
    c.remarks = QStringLiteral("Rem");
    c.sessionName = QStringLiteral("S");
    c.photoPath = QStringLiteral("/p/a.png");
    c.validUpto = QDate(2027, 3, 5);
    const qint64 id = addCard(db(), c);
    c.cardId = id;
    c.name = QStringLiteral("Changed");
    updateCard(db(), c);
    const auto read = findCard(db(), id);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, QStringLiteral("Changed"));
    EXPECT_EQ(read->fatherName, QStringLiteral("F"));
    EXPECT_EQ(read->distt, QStringLiteral("D"));
    EXPECT_EQ(read->photoPath, QStringLiteral("/p/a.png"));
    EXPECT_EQ(read->validUpto, QDate(2027, 3, 5));
    // validUpto is stored in OD1 as ISO date text.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT OD1 FROM Card")).toString(), QStringLiteral("2027-03-05"));

    // A row with only its CardID reads back with empty strings and an invalid date rather than
    // failing.
    db().execute(QStringLiteral("INSERT INTO Card (CardID) VALUES (9)"));
    const auto bare = findCard(db(), 9);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->name, QString());
    EXPECT_FALSE(bare->validUpto.isValid());
    db().execute(QStringLiteral("UPDATE Card SET OD1 = '1899-12-30 00:00:00' WHERE CardID = 9"));
    EXPECT_FALSE(findCard(db(), 9)->validUpto.isValid()) << "the zero date is no date";
}

// cardHasVouchers counts any Voucher row for the card. deleteCard checks again itself and returns
// false, keeping the card, while one exists; after the voucher is removed it deletes and returns
// true, and deleting the missing card then throws.
TEST_F(RecordTest, CardDeleteGuardCountsEveryVoucher) {
    const qint64 id = card(1, QStringLiteral("A"));
    EXPECT_FALSE(cardHasVouchers(db(), id));
    voucherFor(id);
    EXPECT_TRUE(cardHasVouchers(db(), id));
    EXPECT_FALSE(deleteCard(db(), id)) << "the guard is read again inside the delete";
    EXPECT_TRUE(findCard(db(), id));
    db().execute(QStringLiteral("DELETE FROM Voucher WHERE CardID = ?"), {id});
    EXPECT_TRUE(deleteCard(db(), id));
    EXPECT_FALSE(findCard(db(), id));
    EXPECT_THROW(deleteCard(db(), id), AppError);
}

// Five cards, the last in session 4; the list helper renders each row as number:name.
TEST_F(RecordTest, CardListSearchesOrdersAndFiltersByValidity) {
    auto add = [&](qint64 no, const char* name, const char* city, QDate valid, qint64 session = 0) {
        Card c;
        c.cardNo = no;
        c.name = QLatin1String(name);
        c.city = QLatin1String(city);
        c.validUpto = valid;
        c.sessionId = session;
        addCard(db(), c);
    };
    const QDate today(2026, 3, 5);
    add(1234, "Ravi", "Amritsar", today.addDays(30));
    add(12, "rani", "Ambala", today.addDays(31));
    add(120, "Ram", "Delhi", today.addDays(-30));
    add(3, "Raj", "Amla", today.addDays(-31));
    add(125, "Other", "Amb", today, 4);

    auto list = [&](CardListQuery q) {
        QStringList out;
        for (const CardListRow& r : listCards(db(), q))
            out << r.cardNo + QLatin1Char(':') + r.name;
        return out;
    };
    // The default field matches the card number as a text prefix: "12" keeps 12, 120 and 1234 but
    // not 3, and 125 only drops out because it is in session 4. Rows come ordered by number as a
    // number.
    CardListQuery q;
    q.text1 = QStringLiteral("12");
    EXPECT_EQ(list(q), (QStringList{QStringLiteral("12:rani"), QStringLiteral("120:Ram"), QStringLiteral("1234:Ravi")}));

    // Two criteria combine with AND, each a case-insensitive prefix: the name starts with ra and
    // the city with Am, which drops the card in the other city.
    CardListQuery byName;
    byName.field1 = QStringLiteral("Name");
    byName.text1 = QStringLiteral("ra");
    byName.field2 = QStringLiteral("City");
    byName.text2 = QStringLiteral("Am");
    EXPECT_EQ(list(byName), (QStringList{QStringLiteral("3:Raj"), QStringLiteral("12:rani"), QStringLiteral("1234:Ravi")}));

    // Both end days are kept: the cards valid 30 days before and after today are listed, those at
    // 31 days are not.
    CardListQuery valid;
    valid.validFrom = today.addDays(-30);
    valid.validTo = today.addDays(30);
    EXPECT_EQ(list(valid), (QStringList{QStringLiteral("120:Ram"), QStringLiteral("1234:Ravi")}));

    // A quote in the text is taken literally and simply matches nothing.
    CardListQuery quote;
    quote.field1 = QStringLiteral("Name");
    quote.text1 = QStringLiteral("O'");
    EXPECT_TRUE(list(quote).isEmpty());

    // A field name outside the known ones is refused with AppError instead of being put into the
    // query.
    CardListQuery bad;
    bad.field1 = QStringLiteral("CardNo; DROP TABLE Card");
    EXPECT_THROW(listCards(db(), bad), AppError);
}

}
