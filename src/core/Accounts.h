#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace core {

// The position with full rights over accounts (exact text).
inline const QString SuperUserPosition = QStringLiteral("SUPER USER");

// One account of table Users, without its password.
struct UserAccount {
    qint64 userId = 0;
    QString userName;
    QString fullName;
    QString position;
};

// The positions offered to the logged-in user: every Position name, and
// "SUPER USER" last for a super user.
QStringList positionChoices(db::Database& db, const QString& currentPosition);

// The largest UserID plus 1, or 1 for an empty table.
qint64 nextUserId(db::Database& db);

// The account of that user name (letter case not counted).
std::optional<UserAccount> findUser(db::Database& db, const QString& userName);
std::optional<UserAccount> findUser(db::Database& db, qint64 userId);
// True when an account other than `exceptUserId` carries that name (case not counted).
bool userNameTaken(db::Database& db, const QString& userName, qint64 exceptUserId);

// A super user may open every account; anyone else only the accounts of the
// same position (letter case counted).
bool mayOpenAccount(const QString& currentPosition, const QString& accountPosition);
// Only a super user may give an account the position "SUPER USER".
bool mayGivePosition(const QString& currentPosition, const QString& position);

// Adds an account with its password hashed and returns the UserID it got: the
// proposed one while it is free, else the next one, taken inside the insert.
// A name in use throws AppError 3022.
qint64 addUser(db::Database& db, const UserAccount& account, const QString& password);
// Rewrites an account by its UserID; an empty `newPassword` keeps the stored one.
// Moving the last "SUPER USER" account to another position throws LastSuperUser.
void updateUser(db::Database& db, const UserAccount& account, const QString& newPassword);
// Deleting the last "SUPER USER" account throws LastSuperUser.
void deleteUser(db::Database& db, qint64 userId);

// The system always keeps one account that can manage the others.
inline constexpr qint64 LastSuperUser = 3200;
inline const QString LastSuperUserDeleted = QStringLiteral("The last SUPER USER account cannot be deleted.");
inline const QString LastSuperUserMoved = QStringLiteral("The last SUPER USER account cannot be moved to another position.");
// True when `userId` is the only account of position "SUPER USER".
bool isLastSuperUser(db::Database& db, qint64 userId);

// The account whose name and password match (name case not counted, password exact).
std::optional<UserAccount> checkLogin(db::Database& db, const QString& userName, const QString& password);

}
