#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QVector>
#include <optional>

namespace members {

// A member group and its loan rules (table Group1). The limits may carry decimals.
struct Group {
    qint64 groupId = 0;
    QString groupName;
    double finePerDay = 0;
    double maxBooks = 0;
    double maxDays = 0;
    QString remarks;
    qint64 sessionId = 0;
    QString sessionName;
};

// The number a new group gets: the largest GroupID over the whole table plus one, 1 when empty.
qint64 nextGroupId(db::Database& db);

// Adds the group under the next number (its own groupId is ignored) and returns that number.
qint64 addGroup(db::Database& db, Group group);
// Rewrites every column of the group whose number it carries; AppError 3021 when it is gone.
void updateGroup(db::Database& db, const Group& group);
// Deletes the group; AppError 3021 when it is gone. Check groupInUse first.
// False, deleting nothing, when a card refers to the group by then.
bool deleteGroup(db::Database& db, qint64 groupId);
// True while any library card points to the group (vouchers do not count).
bool groupInUse(db::Database& db, qint64 groupId);

// The group with that number, whatever its session: the loan rules of a card's group.
std::optional<Group> findGroup(db::Database& db, qint64 groupId);
// The group with that number within one session (what the group screen opens).
std::optional<Group> findGroupInSession(db::Database& db, qint64 sessionId, qint64 groupId);
// The group of a library card, by the card's key.
std::optional<Group> groupOfCard(db::Database& db, qint64 cardId);

// The groups of a session whose name and remarks start with the given texts
// (the old wildcards * ? # [..] keep their meaning; a Null remark never matches),
// ordered by name.
QVector<Group> listGroups(db::Database& db, qint64 sessionId, const QString& nameStart, const QString& remarksStart);
// Every group, of every session, whose name starts with the text; ordered by name.
QVector<Group> groupsStartingWith(db::Database& db, const QString& nameStart);

// The first group with this name, letter case aside (any session).
std::optional<Group> groupNamed(db::Database& db, const QString& name);

// The number of the first group with exactly this name (any session); when there
// is none, a group of that name with limits 0 and empty remarks is added first.
qint64 findOrCreateGroup(db::Database& db, const QString& name, qint64 sessionId, const QString& sessionName);

}
