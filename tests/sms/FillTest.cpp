/*
 * Tests the SMS template fill functions, which replace brace-enclosed names with values from a
 * card, its group, a copy, a voucher, the screen's voucher boxes or the clock. addLibrary inserts
 * one of each with distinct values, and the QMaps list what each name should give for each source.
 * expectNames checks that a fill variant fills every name it knows and leaves the rest as bare
 * names. SetUp fixes the clock, so Current Date and Current Time are predictable. The file also
 * checks the offeredNames lists, the one-pass parsing, rows that are missing and twelveHourTime.
 */
#include "SmsFixture.h"

#include "core/Databases.h"
#include "platform/db/Database.h"
#include "sms/TemplateFill.h"
#include "sms/TemplateStore.h"

#include <QMap>

using namespace sms;

namespace {

// One group, card, copy and voucher whose every value differs from the others.
struct Library {
    // The voucher key is written explicitly in addLibrary; the other three keys are taken from
    // lastInsertId.
    qint64 group = 0, card = 0, book = 0, voucher = 40000;
};

Library addLibrary() {
    auto& db = core::mainDb();
    Library l;
    db.execute("INSERT INTO Group1 (GroupName, MaxBooks, MaxDays, FinePerDay, Remarks) VALUES ('Class 5', 3, 14, 2.5, 'group rem')");
    l.group = db.lastInsertId();
    // OD1 is stored as 2025-03-31 and is expected back as 31-03-2025 for Valid Upto.
    db.execute("INSERT INTO Card (CardNo, GroupID, GroupName, Name, RollNo, OD1, OT11, OT12, OT13, OT14, Contact1, Contact2, Remarks) "
               "VALUES (11, ?, 'Class 5', 'Asha', 'R-11', '2025-03-31', 'Ramesh', 'Street 1', 'Lakeside', 'Northdist', '9811', "
               "'9822', 'card rem')",
               {l.group});
    l.card = db.lastInsertId();
    db.execute("INSERT INTO Book (AccessionNo, Title, Author, Subject, Publisher, Edition, \"Year\", Pages, Vol, OT12, OT13, OT14, "
               "OT15, OT16, CardID, IssueDate, Status) VALUES ('A-100', 'Atlas', 'Mercator', 'Geography', 'Maps Ltd', '2nd', "
               "'2020', '300', 'II', 'Maps', 'ISBN-1', 'BC-100', 'Reference', 'Science', ?, '01-03-2026', 'Issue')",
               {l.card});
    l.book = db.lastInsertId();
    // Every voucher value differs from the matching box value in boxes, so a result shows which
    // source filled Date, Sr. No. and the fine fields.
    db.execute("INSERT INTO Voucher (VoucherID, TransactionType, \"Date\", SrNo, CardID, CardNo, BookID, AccessionNo, "
               "DaysDelayed, TotalFine, FineReceiptNo, Remarks) VALUES (?, 'Receipt', '2026-03-01', 7, ?, 11, ?, 'A-100', "
               "4, 10, 'F-9', 'voucher rem')",
               {l.voucher, l.card, l.book});
    return l;
}

// Includes the group's values, reached through GroupID, and the clock values fixed in SetUp.
const QMap<QString, QString> memberValues{
    {"Member Name", "Asha"}, {"Card No.", "11"}, {"Group", "Class 5"}, {"Roll No.", "R-11"}, {"Valid Upto", "31-03-2025"},
    {"Father Name", "Ramesh"}, {"Address", "Street 1"}, {"City", "Lakeside"}, {"Distt", "Northdist"},
    {"Contact No. 1", "9811"}, {"Contact No. 2", "9822"}, {"Remarks", "card rem"}, {"Max Books", "3"}, {"Max Days", "14"},
    {"Fine Per Day", "2.5"}, {"Group Remarks", "group rem"}, {"Current Date", "05-03-2026"}, {"Current Time", "02:07:09 PM"}};
const QMap<QString, QString> copyValues{
    {"Title", "Atlas"}, {"Author", "Mercator"}, {"Subject", "Geography"}, {"Publisher", "Maps Ltd"}, {"Edition", "2nd"},
    {"Year", "2020"}, {"Pages", "300"}, {"Vol", "II"}, {"Topic", "Maps"}, {"ISBN", "ISBN-1"}, {"Barcode", "BC-100"},
    {"Category", "Reference"}, {"Stream", "Science"}};
// The screen's boxes and the stored voucher differ on purpose.
const VoucherBoxes boxes{QDate(2026, 3, 2), "S-8", "5", "12.5", "F-10", "box rem"};
const QMap<QString, QString> boxValues{{"Date", "02-03-2026"},         {"Sr. No.", "S-8"},     {"No. of Days Delayed", "5"},
                                       {"Total Fine", "12.5"},         {"Fine Receipt No.", "F-10"}, {"Book Receive Remarks", "box rem"}};
const QMap<QString, QString> voucherValues{{"Date", "01-03-2026"},     {"Sr. No.", "7"},     {"No. of Days Delayed", "4"},
                                           {"Total Fine", "10"},       {"Fine Receipt No.", "F-9"}, {"Book Receive Remarks", "voucher rem"}};

// Later maps replace earlier values for the same key, as QMap::insert does, so an issue map's Date
// overrides nothing but adds to the member and copy names.
QMap<QString, QString> merged(std::initializer_list<QMap<QString, QString>> maps) {
    QMap<QString, QString> all;
    for (const auto& m : maps)
        all.insert(m);
    return all;
}

// Every name the variant knows gives its value; the others show their bare name.
void expectNames(const std::function<QString(const QString&)>& fill, const QMap<QString, QString>& known,
                 const QStringList& bare) {
    for (auto it = known.begin(); it != known.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // The angle brackets around each placeholder show that the text outside the braces is left
        // untouched.
        EXPECT_EQ(fill("<{" + it.key() + "}>"), "<" + it.value() + ">");
    }
    for (const QString& name : bare) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(fill("<{" + name + "}>"), "<" + name + ">");
    }
}

class FillTest : public SmsTest {
protected:
    void SetUp() override {
        SmsTest::SetUp();
        setNow(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
        lib = addLibrary();
    }
    Library lib;
};

}

TEST_F(FillTest, EachVariantKnowsExactlyItsNames) {
    expectNames([&](const QString& t) { return fillMemberTemplate(t, lib.card); }, memberValues,
                {"Title", "Date", "Sr. No.", "Total Fine", "Issue Date", "AccessionNo"});
    // The issue variant takes only Date and Sr. No. from the boxes. The receipt variant takes all
    // six box values, the register variant takes the stored voucher's values, and the pending
    // variant adds Issue Date and AccessionNo.
    expectNames([&](const QString& t) { return fillIssueTemplate(t, lib.card, lib.book, boxes); },
                merged({memberValues, copyValues, {{"Date", "02-03-2026"}, {"Sr. No.", "S-8"}}}),
                {"No. of Days Delayed", "Total Fine", "Fine Receipt No.", "Book Receive Remarks", "Issue Date", "AccessionNo"});
    expectNames([&](const QString& t) { return fillReceiptTemplate(t, lib.card, lib.book, boxes); },
                merged({memberValues, copyValues, boxValues}), {"Issue Date", "AccessionNo"});
    expectNames([&](const QString& t) { return fillRegisterTemplate(t, lib.voucher); },
                merged({memberValues, copyValues, voucherValues}), {"Issue Date", "AccessionNo"});
    expectNames([&](const QString& t) { return fillPendingTemplate(t, lib.book); },
                merged({memberValues, copyValues, {{"Issue Date", "01-03-2026"}, {"AccessionNo", "A-100"}}}),
                {"Date", "Sr. No.", "Total Fine"});
}

TEST_F(FillTest, OfferedNamesAreRecognisedByTheirVariant) {
    struct Case { const char* type; int count; std::function<QString(const QString&)> fill; };
    const Case cases[] = {
        {NewMemberEntry, 18, [&](const QString& t) { return fillMemberTemplate(t, lib.card); }},
        {ListOfMembers, 18, [&](const QString& t) { return fillMemberTemplate(t, lib.card); }},
        {BookIssue, 33, [&](const QString& t) { return fillIssueTemplate(t, lib.card, lib.book, boxes); }},
        {BookReceive, 37, [&](const QString& t) { return fillReceiptTemplate(t, lib.card, lib.book, boxes); }},
        {BookIssueRegister, 33, [&](const QString& t) { return fillRegisterTemplate(t, lib.voucher); }},
        {BookReceiveRegister, 37, [&](const QString& t) { return fillRegisterTemplate(t, lib.voucher); }},
        {PendingBooksList, 33, [&](const QString& t) { return fillPendingTemplate(t, lib.book); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QStringList names = offeredNames(c.type);
        // The member lists offer 18 names, and the issue and receive lists 33 and 37.
        // removeDuplicates returning 0 means no name is offered twice, and every offered name must
        // fill to something other than itself.
        EXPECT_EQ(names.size(), c.count);
        EXPECT_EQ(names.removeDuplicates(), 0);
        for (const QString& name : names)
            EXPECT_NE(c.fill("{" + name + "}"), name) << name.toStdString();
    }
    EXPECT_EQ(offeredNames(PendingBooksList).first(), "AccessionNo");
    EXPECT_EQ(offeredNames(BookIssue).mid(0, 4), (QStringList{"Date", "Sr. No.", "Card No.", "Title"}));
    EXPECT_TRUE(offeredNames("Something else").isEmpty());
}

TEST_F(FillTest, OneLeftToRightPass) {
    // The remark itself contains braces, so the cases below show that inserted values are not
    // scanned again.
    core::mainDb().execute("UPDATE Card SET Remarks = ? WHERE CardID = ?", {"near {City} and A{1}", lib.card});
    struct Case { const char* tpl; const char* want; };
    // Unmatched braces are dropped, names must match exactly in case and spacing, and a doubled
    // brace pair still fills the name inside it.
    const Case cases[] = {
        {"Dear {Member Name}, valid up to {Valid Upto}", "Dear Asha, valid up to 31-03-2025"},
        {"{Remarks}/{Group Remarks}", "near {City} and A{1}/group rem"},
        {"{Group Remarks}/{Remarks}", "group rem/near {City} and A{1}"},
        {"{Member Name} and {Member Name}", "Asha and Asha"},
        {"Hello {there", "Hello there"},
        {"{}", ""},
        {"}x{", "x"},
        {"{member name}|{Member  Name}", "member name|Member  Name"},
        {"a {{Member Name}} b", "a Asha b"},
        {"", ""},
        {"no braces at all", "no braces at all"},
        {"{Current Date} {Current Time}", "05-03-2026 02:07:09 PM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tpl);
        EXPECT_EQ(fillMemberTemplate(QString::fromUtf8(c.tpl), lib.card), QString::fromUtf8(c.want));
    }
    // In the register variant, Date comes from the stored voucher and Current Date from the clock.
    EXPECT_EQ(fillRegisterTemplate("{Date}/{Current Date}", lib.voucher), "01-03-2026/05-03-2026");
    EXPECT_EQ(fillReceiptTemplate("{Remarks}/{Book Receive Remarks}", lib.card, lib.book, boxes), "near {City} and A{1}/box rem");
}

TEST_F(FillTest, MissingRowsGiveEmptyValues) {
    // A missing card empties the whole result, not just its names. A missing copy, by contrast,
    // empties only Title.
    EXPECT_EQ(fillMemberTemplate("Dear {Member Name}", lib.card + 99), "");
    EXPECT_EQ(fillIssueTemplate("Dear {Member Name}", lib.card + 99, lib.book, boxes), "");
    EXPECT_EQ(fillPendingTemplate("Dear {Member Name}", 0), "");
    EXPECT_EQ(fillIssueTemplate("[{Title}]", lib.card, lib.book + 99, boxes), "[]");
    core::mainDb().execute("UPDATE Card SET OT11 = NULL, OD1 = NULL, GroupID = 999 WHERE CardID = ?", {lib.card});
    // Null columns and a group key with no group give empty values, while the card's own name
    // still fills.
    EXPECT_EQ(fillMemberTemplate("[{Father Name}|{Valid Upto}|{Max Books}|{Member Name}]", lib.card), "[|||Asha]");
    // A copy that is out to nobody: the member values are empty, the copy's are there.
    core::mainDb().execute("UPDATE Book SET CardID = 0 WHERE BookID = ?", {lib.book});
    EXPECT_EQ(fillPendingTemplate("[{Member Name}|{Title}]", lib.book), "[|Atlas]");
}

TEST_F(FillTest, RegisterFindsCardAndCopyByNumberWhenTheKeysAreMissing) {
    auto& db = core::mainDb();
    // A second card and copy with the same numbers but higher keys are never chosen.
    db.execute("INSERT INTO Card (CardNo, Name) VALUES (11, 'Later Asha')");
    db.execute("INSERT INTO Book (AccessionNo, Title) VALUES ('A-100', 'Later Atlas')");
    db.execute("UPDATE Voucher SET CardID = 0, BookID = NULL WHERE VoucherID = ?", {lib.voucher});
    // With CardID 0 and a null BookID, the card and copy are found by CardNo and AccessionNo, and
    // of two matches the one with the lower key is used.
    EXPECT_EQ(fillRegisterTemplate("{Member Name}: {Title}", lib.voucher), "Asha: Atlas");
    db.execute("UPDATE Voucher SET CardNo = 77, AccessionNo = 'none' WHERE VoucherID = ?", {lib.voucher});
    // Numbers that match nothing leave the member and copy names empty, while the voucher's own
    // Sr. No. still fills.
    EXPECT_EQ(fillRegisterTemplate("[{Member Name}|{Title}|{Sr. No.}]", lib.voucher), "[||7]");
}

TEST(SmsClock, TwelveHourTimes) {
    struct Case { QTime time; const char* want; };
    // Midnight reads as 12 AM and noon as 12 PM; the other hours count from 1 to 11 with a leading
    // zero.
    for (const Case& c : {Case{QTime(14, 7, 9), "02:07:09 PM"}, Case{QTime(0, 30, 0), "12:30:00 AM"},
                          Case{QTime(12, 0, 0), "12:00:00 PM"}, Case{QTime(11, 59, 59), "11:59:59 AM"},
                          Case{QTime(23, 5, 1), "11:05:01 PM"}}) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(twelveHourTime(c.time), QString::fromLatin1(c.want));
    }
}
