#pragma once

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

namespace db {
class Database;
}

// The school's sessions (school years), without a screen.
namespace schooloffice {

struct Session {
    qint64 sessionId = 0;
    QString sessionName;
    QDate startDate;   // invalid: no date stored
    QDate endDate;
    QString active;    // "Y" marks the active session
};

// Sessions whose name begins with `prefix` (every session for an empty one).
QVector<Session> listSessions(db::Database& database, const QString& prefix);
std::optional<Session> findSession(db::Database& database, qint64 sessionId);
bool sessionNameExists(db::Database& database, const QString& name);
// Stores a new session under the next key, taken in the same transaction, and
// returns that key; with `onlyActive` every other session is marked "N" in it too.
qint64 addSession(db::Database& database, Session session, bool onlyActive);
// Rewrites the session `originalId` with these fields, the same way.
void updateSession(db::Database& database, qint64 originalId, const Session& session, bool onlyActive);
void deleteSession(db::Database& database, qint64 sessionId);

}
