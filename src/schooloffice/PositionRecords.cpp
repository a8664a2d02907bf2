/*
 * Stores user positions in the Position table and their rights in UserProfile, one profile row per
 * area with five Y/N flags. Writers put their statements through insertPosition and removePosition
 * inside one transaction each and commit only after every statement has run, so a statement that
 * throws leaves the transaction uncommitted. Profile rows are written under each area's first name
 * but read under any name kAreas lists for that area.
 */
#include "schooloffice/PositionRecords.h"

#include "platform/db/Database.h"
#include "platform/db/PrefixCondition.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace schooloffice {
namespace {

// The area written, and the names an older profile may carry for it.
const QStringList kAreas[] = {
    {QStringLiteral("Fees"), QStringLiteral("Sales")},
    {QStringLiteral("Student"), QStringLiteral("Purchase")},
    {QStringLiteral("User")},
    {QStringLiteral("Fees Plan"), QStringLiteral("Account Vouchers")},
};

// Writes one Position row, then four UserProfile rows. Each carries the position name, the area's
// first name and the area's five flags as "Y" or "N", seven values for the seven placeholders.
void insertPosition(db::Database& database, const Position& position, const Rights& rights) {
    database.execute(QStringLiteral("INSERT INTO Position (PositionID, PositionName) VALUES (?, ?)"),
                     {position.positionId, position.positionName});
    // The loop bound of 4 and the five flags per area must match the Rights array and kAreas.
    for (int area = 0; area < 4; ++area) {
        QVariantList params{position.positionName, kAreas[area].first()};
        for (bool flag : rights[area])
            params << (flag ? QStringLiteral("Y") : QStringLiteral("N"));
        database.execute(QStringLiteral("INSERT INTO UserProfile (Position, Entry, \"Add\", Modify, \"Delete\", View, "
                                        "Print) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         params);
    }
}

// Profile rows are matched by the position's name, not its number, because UserProfile stores the
// name.
void removePosition(db::Database& database, const Position& position) {
    database.execute(QStringLiteral("DELETE FROM Position WHERE PositionID = ?"), {position.positionId});
    database.execute(QStringLiteral("DELETE FROM UserProfile WHERE Position = ?"), {position.positionName});
}

}

// An empty prefix makes "? = ''" true and lists every position in stored order; otherwise only the
// LIKE pattern filters.
QVector<Position> listPositions(db::Database& database, const QString& prefix) {
    QSqlQuery q = database.query(QStringLiteral("SELECT PositionID, PositionName FROM Position "
                                                "WHERE ? = '' OR PositionName LIKE ? ORDER BY rowid"),
                                 {prefix, db::likePrefix(prefix)});
    QVector<Position> out;
    while (q.next())
        out << Position{q.value(0).toLongLong(), q.value(1).toString()};
    return out;
}

std::optional<Position> findPosition(db::Database& database, qint64 positionId) {
    QSqlQuery q = database.query(QStringLiteral("SELECT PositionID, PositionName FROM Position WHERE PositionID = ?"),
                                 {positionId});
    if (!q.next())
        return std::nullopt;
    return Position{q.value(0).toLongLong(), q.value(1).toString()};
}

bool positionNameExists(db::Database& database, const QString& name) {
    return database.scalar(QStringLiteral("SELECT COUNT(*) FROM Position WHERE PositionName = ?"), {name}).toLongLong() > 0;
}

bool positionInUse(db::Database& database, const QString& name) {
    return database.scalar(QStringLiteral("SELECT COUNT(*) FROM Users WHERE UserPosition = ?"), {name}).toLongLong() > 0;
}

// Each area's IN list gets one placeholder per name: area 0 becomes "Entry IN (?, ?)" with params
// Fees, Sales and then the position name. ORDER BY rowid LIMIT 1 takes the earliest stored match.
// A flag counts only when it equals "Y" exactly, so "y" reads false. An area without a row keeps
// the five false values of the zero-initialised array.
Rights readRights(db::Database& database, const QString& positionName) {
    Rights rights{};
    for (int area = 0; area < 4; ++area) {
        QStringList marks;
        QVariantList params;
        for (const QString& entry : kAreas[area]) {
            marks << QStringLiteral("?");
            params << entry;
        }
        params << positionName;
        QSqlQuery q = database.query(QStringLiteral("SELECT \"Add\", Modify, \"Delete\", View, Print FROM UserProfile "
                                                    "WHERE Entry IN (%1) AND Position = ? ORDER BY rowid LIMIT 1")
                                         .arg(marks.join(QStringLiteral(", "))),
                                     params);
        if (!q.next())
            continue;
        for (int flag = 0; flag < 5; ++flag)
            rights[area][flag] = q.value(flag).toString() == QLatin1String("Y");
    }
    return rights;
}

// The key is taken from tx before the inserts, and this copy of position carries it into
// insertPosition and the return value.
qint64 addPosition(db::Database& database, Position position, const Rights& rights) {
    db::Transaction tx(database);
    position.positionId = tx.newKey(QStringLiteral("Position"), QStringLiteral("PositionID"));
    insertPosition(database, position, rights);
    tx.commit();
    return position.positionId;
}

// Replacing means deleting and then inserting again in one transaction, so the profile rows are
// rewritten in full rather than edited.
void rewritePosition(db::Database& database, const Position& position, const Rights& rights) {
    db::Transaction tx(database);
    removePosition(database, position);
    insertPosition(database, position, rights);
    tx.commit();
}

void deletePosition(db::Database& database, const Position& position) {
    db::Transaction tx(database);
    removePosition(database, position);
    tx.commit();
}

}
