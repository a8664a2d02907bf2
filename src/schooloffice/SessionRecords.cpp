/*
 * Reads and writes the Session table. Columns fixes the column order that read decodes by index
 * and fields binds by position, so the three change together. Adding and updating can first mark
 * every session inactive inside the same transaction, which lets the saved row be the only active
 * one.
 */
#include "schooloffice/SessionRecords.h"

#include "platform/db/Database.h"
#include "platform/values/Dates.h"
#include "platform/db/PrefixCondition.h"

#include <QSqlQuery>
#include <QVariant>

namespace schooloffice {
namespace {

const QString Columns = QStringLiteral("SessionID, SessionName, StartDate, EndDate, Active");

// Decodes by position: 0 id, 1 name, 2 and 3 the dates, 4 the Active text, following Columns.
Session read(const QSqlQuery& q) {
    return {q.value(0).toLongLong(), q.value(1).toString(), values::dateFromIso(q.value(2)),
            values::dateFromIso(q.value(3)), q.value(4).toString()};
}

// Active is stored uppercased, so "y" is written as "Y".
QVariantList fields(const Session& s) {
    return {s.sessionId, s.sessionName, QVariant(s.startDate), QVariant(s.endDate), s.active.toUpper()};
}

// Clears every row, including the one about to be written; the insert or update that follows sets
// that row's own flag.
void markAllInactive(db::Database& database) { database.execute(QStringLiteral("UPDATE Session SET Active = 'N'")); }

}

// An empty prefix makes the first condition true and lists every session in stored order.
QVector<Session> listSessions(db::Database& database, const QString& prefix) {
    QSqlQuery q = database.query(
        QStringLiteral("SELECT %1 FROM Session WHERE ? = '' OR SessionName LIKE ? ORDER BY rowid").arg(Columns),
        {prefix, db::likePrefix(prefix)});
    QVector<Session> out;
    while (q.next())
        out << read(q);
    return out;
}

std::optional<Session> findSession(db::Database& database, qint64 sessionId) {
    QSqlQuery q = database.query(QStringLiteral("SELECT %1 FROM Session WHERE SessionID = ?").arg(Columns), {sessionId});
    if (!q.next())
        return std::nullopt;
    return read(q);
}

bool sessionNameExists(db::Database& database, const QString& name) {
    return database.scalar(QStringLiteral("SELECT COUNT(*) FROM Session WHERE SessionName = ?"), {name}).toLongLong() > 0;
}

qint64 addSession(db::Database& database, Session session, bool onlyActive) {
    db::Transaction tx(database);
    session.sessionId = tx.newKey(QStringLiteral("Session"), QStringLiteral("SessionID"));
    if (onlyActive)
        markAllInactive(database);
    database.execute(QStringLiteral("INSERT INTO Session (%1) VALUES (?, ?, ?, ?, ?)").arg(Columns), fields(session));
    tx.commit();
    return session.sessionId;
}

// SessionID is among the updated columns, so the row can be renumbered; originalId, bound last,
// picks the row to change.
void updateSession(db::Database& database, qint64 originalId, const Session& session, bool onlyActive) {
    db::Transaction tx(database);
    if (onlyActive)
        markAllInactive(database);
    QVariantList params = fields(session);
    params << originalId;
    database.execute(QStringLiteral("UPDATE Session SET SessionID = ?, SessionName = ?, StartDate = ?, EndDate = ?, "
                                    "Active = ? WHERE SessionID = ?"),
                     params);
    tx.commit();
}

// A single statement with no transaction of its own.
void deleteSession(db::Database& database, qint64 sessionId) {
    database.execute(QStringLiteral("DELETE FROM Session WHERE SessionID = ?"), {sessionId});
}

}
