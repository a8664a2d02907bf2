/*
 * Checks the SMS template store against the Category table of the main database. It covers the
 * fixed type list, ids taken as the largest plus one, one default mark (ON1) per type, the send
 * mark (ON2), saves that throw AppError and store nothing when a statement fails, list order, and
 * the automatic pick among templates marked for sending.
 */
#include "SmsFixture.h"

#include "core/Databases.h"
#include "platform/db/Database.h"
#include "platform/system/AppError.h"
#include "sms/TemplateStore.h"

using namespace sms;

namespace {
QList<qint64> ids(const QList<SmsTemplate>& list) {
    QList<qint64> out;
    for (const auto& t : list)
        out << t.id;
    return out;
}
// The column name is pasted into the SQL text and only the id is bound.
QVariant mark(qint64 id, const char* column) {
    return core::mainDb().scalar(QStringLiteral("SELECT %1 FROM Category WHERE CategoryID = ?").arg(QLatin1String(column)), {id});
}
}

TEST_F(SmsTest, TheSevenTypesInTheirOrder) {
    EXPECT_EQ(messageTypes(), (QStringList{"New Member Entry", "List of Members", "Book Issue", "Book Receive",
                                           "Book Issue Register", "Book Receive Register", "Pending Books List"}));
}

// Saves with id 0 insert new templates and get ids 1, 2 and 3. After id 3 is deleted the largest
// id is 2, so the next save gets 3 again. After id 2 is deleted the largest is still 3, so the
// next id is 4. Saving to the deleted id 2 throws instead of inserting.
TEST_F(SmsTest, IdsAreTheLargestPlusOne) {
    auto& db = core::mainDb();
    EXPECT_EQ(nextTemplateId(db), 1);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(saveTemplate(db, 0, QStringLiteral("Book Issue"), QStringLiteral("t%1").arg(i), false), i);
    deleteTemplate(db, 3);
    EXPECT_EQ(saveTemplate(db, 0, QStringLiteral("Book Issue"), QStringLiteral("again"), false), 3);
    deleteTemplate(db, 2);
    EXPECT_EQ(nextTemplateId(db), 4);
    deleteTemplate(db, 2);   // gone already: nothing changes
    EXPECT_THROW(saveTemplate(db, 2, QStringLiteral("Book Issue"), QStringLiteral("lost"), false), AppError);
    EXPECT_EQ(ids(templatesOfType(db, QStringLiteral("Book Issue"))), (QList<qint64>{1, 3}));
}

TEST_F(SmsTest, OneDefaultPerTypeAndOtherTypesUntouched) {
    auto& db = core::mainDb();
    addTemplate(QStringLiteral("Book Issue"), QStringLiteral("a"));
    const qint64 oldDefault = addTemplate(QStringLiteral("Book Issue"), QStringLiteral("b"), 1);
    const qint64 otherType = addTemplate(QStringLiteral("Book Receive"), QStringLiteral("c"), 1);
    // A save with the default flag clears ON1 on the type's old default only, and leaves ON2 NULL.
    const qint64 fresh = saveTemplate(db, 0, QStringLiteral("Book Issue"), QStringLiteral("O'Brien's {Title}"), true);

    EXPECT_EQ(mark(oldDefault, "ON1").toInt(), 0);
    EXPECT_EQ(mark(fresh, "ON1").toInt(), 1);
    EXPECT_EQ(mark(otherType, "ON1").toInt(), 1);
    EXPECT_TRUE(mark(fresh, "ON2").isNull());
    EXPECT_EQ(templatesOfType(db, QStringLiteral("Book Issue")).first().text, QStringLiteral("O'Brien's {Title}"));

    setSendMark(db, fresh, true);
    EXPECT_EQ(mark(fresh, "ON2").toInt(), 1);
    setSendMark(db, fresh, false);
    EXPECT_EQ(mark(fresh, "ON2").toInt(), 0);
}

TEST_F(SmsTest, AFailedSaveStoresNothing) {
    auto& db = core::mainDb();
    const qint64 oldDefault = addTemplate(QStringLiteral("Book Issue"), QStringLiteral("b"), 1);
    // The statement that sets the default fails, so the insert is undone as well and the old
    // default keeps its mark.
    db::failStatementForTesting(1, QStringLiteral("ON1 = 1"));
    EXPECT_THROW(saveTemplate(db, 0, QStringLiteral("Book Issue"), QStringLiteral("new"), true), AppError);
    db::failStatementForTesting(0);
    EXPECT_EQ(ids(templatesOfType(db, QStringLiteral("Book Issue"))), (QList<qint64>{oldDefault}));
    EXPECT_EQ(mark(oldDefault, "ON1").toInt(), 1);
}

// Row 1 belongs to another type and is left out. Id 9 has ON1 = 1 and comes first, then ids 2 and
// 3 (ON1 = 0) and id 4 (ON1 NULL) in id order.
TEST_F(SmsTest, ListsPutTheDefaultFirstThenById) {
    auto& db = core::mainDb();
    const QString type = QStringLiteral("Pending Books List");
    for (qint64 id : {1, 2, 3, 4, 9})
        db.execute(QStringLiteral("INSERT INTO Category (CategoryID, CategoryName, OM1, ON1, ON2) VALUES (?, ?, ?, ?, 0)"),
                   {id, id == 1 ? QStringLiteral("Book Issue") : type, QStringLiteral("t"),
                    id == 9 ? QVariant(1) : id == 4 ? QVariant() : QVariant(0)});
    EXPECT_EQ(ids(templatesOfType(db, type)), (QList<qint64>{9, 2, 3, 4}));
}

// Only templates with ON2 = 1 are picked, so an inactive default is never chosen. Among active
// templates, ON1 = 1 wins over 0, 0 wins over NULL, and equal marks go to the lower id.
TEST_F(SmsTest, TheAutomaticPickTakesActiveTemplatesOnly) {
    auto& db = core::mainDb();
    const QString issue = QStringLiteral("Book Issue");
    EXPECT_FALSE(automaticTemplate(db, issue));
    addTemplate(issue, QStringLiteral("inactive default"), 1, 0);
    const qint64 unset = addTemplate(issue, QStringLiteral("unset"), QVariant(), 1);
    EXPECT_EQ(automaticTemplate(db, issue)->id, unset);
    const qint64 zero = addTemplate(issue, QStringLiteral("zero"), 0, 1);
    addTemplate(issue, QStringLiteral("zero too"), 0, 1);
    EXPECT_EQ(automaticTemplate(db, issue)->id, zero);
    const qint64 active = addTemplate(issue, QStringLiteral("active default"), 1, 1);
    EXPECT_EQ(automaticTemplate(db, issue)->text, QStringLiteral("active default"));
    EXPECT_EQ(automaticTemplate(db, issue)->id, active);
    EXPECT_FALSE(automaticTemplate(db, QStringLiteral("Book Receive")));
}
