/*
 * Reads and writes rows of table Group1 through the members::detail row helpers. Every read
 * selects the columns in GroupColumns and turns each row into a Group with readGroup; single-row
 * lookups go through firstGroup and lists through groups. Writes turn a Group into values with
 * groupValues, whose order must match GroupColumns, so the two change together. Adding,
 * find-or-create, updating and deleting each run inside a transaction.
 */
#include "members/GroupRecord.h"

#include "members/RecordQuery.h"
#include "platform/db/PrefixCondition.h"

namespace members {
namespace {

// This one column list serves SELECT, INSERT and UPDATE, and updateRow splits it on ", ", so the
// names must stay separated by exactly a comma and one space.
const QString GroupColumns = QStringLiteral("GroupID, GroupName, FinePerDay, MaxBooks, MaxDays, Remarks, SessionID, SessionName");

Group readGroup(const QSqlQuery& q) {
    Group g;
    g.groupId = detail::integerOf(q, "GroupID");
    g.groupName = detail::textOf(q, "GroupName");
    g.finePerDay = detail::numberOf(q, "FinePerDay");
    g.maxBooks = detail::numberOf(q, "MaxBooks");
    g.maxDays = detail::numberOf(q, "MaxDays");
    g.remarks = detail::textOf(q, "Remarks");
    g.sessionId = detail::integerOf(q, "SessionID");
    g.sessionName = detail::textOf(q, "SessionName");
    return g;
}

// Inserts `where` into the statement text and binds `params` to its marks; when several rows
// match, the lowest GroupID wins, and no match gives nullopt.
std::optional<Group> firstGroup(db::Database& db, const QString& where, const QVariantList& params) {
    QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM Group1 WHERE %2 ORDER BY GroupID LIMIT 1").arg(GroupColumns, where), params);
    if (!q.next())
        return std::nullopt;
    return readGroup(q);
}

QVector<Group> groups(db::Database& db, const QString& sql, const QVariantList& params) {
    QVector<Group> out;
    QSqlQuery q = db.query(sql, params);
    while (q.next())
        out << readGroup(q);
    return out;
}

// The values come in GroupColumns order, GroupID first, so updateGroup also sets GroupID to its
// own value.
QVariantList groupValues(const Group& g) {
    // Remarks is never left Null: every writer stores empty text.
    return {g.groupId, g.groupName, g.finePerDay, g.maxBooks, g.maxDays, detail::nonNullText(g.remarks),
            g.sessionId, detail::nonNullText(g.sessionName)};
}

}

qint64 nextGroupId(db::Database& db) { return db.nextKey(QStringLiteral("Group1"), QStringLiteral("GroupID")); }

qint64 addGroup(db::Database& db, Group group) {
    // The next number is read and the row inserted inside one transaction; if the insert throws,
    // commit is never reached.
    db::Transaction tx(db);
    group.groupId = nextGroupId(db);
    detail::insertRow(db, QStringLiteral("Group1"), GroupColumns, groupValues(group));
    tx.commit();
    return group.groupId;
}

void updateGroup(db::Database& db, const Group& group) {
    detail::updateRow(db, QStringLiteral("Group1"), QStringLiteral("GroupID"), group.groupId, GroupColumns, groupValues(group));
}

bool deleteGroup(db::Database& db, qint64 groupId) {
    return detail::deleteUnreferencedRow(db, QStringLiteral("Group1"), QStringLiteral("GroupID"), groupId,
                                         QStringLiteral("SELECT 1 FROM Card WHERE GroupID = ? LIMIT 1"));
}

bool groupInUse(db::Database& db, qint64 groupId) {
    return db.query(QStringLiteral("SELECT 1 FROM Card WHERE GroupID = ? LIMIT 1"), {groupId}).next();
}

std::optional<Group> findGroup(db::Database& db, qint64 groupId) {
    return firstGroup(db, QStringLiteral("GroupID = ?"), {groupId});
}

std::optional<Group> findGroupInSession(db::Database& db, qint64 sessionId, qint64 groupId) {
    return firstGroup(db, QStringLiteral("SessionID = ? AND GroupID = ?"), {sessionId, groupId});
}

// A missing card, or a card whose GroupID matches no group, gives nullopt.
std::optional<Group> groupOfCard(db::Database& db, qint64 cardId) {
    return firstGroup(db, QStringLiteral("GroupID IN (SELECT GroupID FROM Card WHERE CardID = ?)"), {cardId});
}

QVector<Group> listGroups(db::Database& db, qint64 sessionId, const QString& nameStart, const QString& remarksStart) {
    // GroupID breaks ties between equal names, so the order stays stable.
    return groups(db,
                  QStringLiteral("SELECT %1 FROM Group1 WHERE SessionID = ? AND GroupName LIKE ? AND Remarks LIKE ? "
                                 "ORDER BY GroupName, GroupID")
                      .arg(GroupColumns),
                  {sessionId, db::likePrefix(nameStart), db::likePrefix(remarksStart)});
}

QVector<Group> groupsStartingWith(db::Database& db, const QString& nameStart) {
    return groups(db, QStringLiteral("SELECT %1 FROM Group1 WHERE GroupName LIKE ? ORDER BY GroupName, GroupID").arg(GroupColumns),
                  {db::likePrefix(nameStart)});
}

std::optional<Group> groupNamed(db::Database& db, const QString& name) {
    return firstGroup(db, QStringLiteral("GroupName = ?"), {name});
}

qint64 findOrCreateGroup(db::Database& db, const QString& name, qint64 sessionId, const QString& sessionName) {
    // The lookup and the add share this transaction; a found group returns before commit, having
    // written nothing.
    db::Transaction tx(db);
    if (auto found = groupNamed(db, name))
        return found->groupId;
    Group g;
    g.groupName = name;
    g.sessionId = sessionId;
    g.sessionName = sessionName;
    const qint64 id = addGroup(db, g);
    tx.commit();
    return id;
}

}
