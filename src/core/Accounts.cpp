/*
 * Keeps user accounts in the Users table. It reads an account by name or by number, proposes new
 * numbers, applies the position rules for super users, and adds, updates or deletes rows. Each
 * write opens a transaction, rechecks its rule inside it and commits only at the end, throwing
 * AppError when the rule fails. Passwords are stored as hashes, and login checks the password
 * against the stored one.
 */
#include "core/Accounts.h"

#include "core/PasswordHash.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/system/AppError.h"

namespace core {
namespace {

// Shared column list for both lookups; readAccount appends each caller's WHERE clause.
const QString AccountColumns = QStringLiteral("SELECT UserID, UserName, UserFullName, UserPosition FROM Users ");

std::optional<UserAccount> readAccount(db::Database& db, const QString& where, const QVariant& key) {
    db::Recordset rs(db, AccountColumns + where, {key});
    // No matching row gives nullopt; otherwise the current row is read into the account.
    if (rs.isEmpty())
        return std::nullopt;
    return UserAccount{rs.integer(QStringLiteral("UserID")), rs.text(QStringLiteral("UserName")),
                       rs.text(QStringLiteral("UserFullName")), rs.text(QStringLiteral("UserPosition"))};
}

}

QStringList positionChoices(db::Database& db, const QString& currentPosition) {
    QStringList names;
    db::Recordset rs(db,
                     QStringLiteral("SELECT PositionName FROM Position ORDER BY rowid"));
    for (; !rs.EOF_(); rs.MoveNext())
        names << rs.text(QStringLiteral("PositionName"));
    // The super user position is offered only to a user who already holds it, so no other user can
    // pick it.
    if (currentPosition == SuperUserPosition)
        names << SuperUserPosition;
    return names;
}

qint64 nextUserId(db::Database& db) {
    return db.nextKey(QStringLiteral("Users"), QStringLiteral("UserID"));
}

std::optional<UserAccount> findUser(db::Database& db, const QString& userName) {
    // When several rows carry the same name, the one with the lowest rowid is taken.
    return readAccount(db, QStringLiteral("WHERE UserName = ? ORDER BY rowid LIMIT 1"), userName);
}

std::optional<UserAccount> findUser(db::Database& db, qint64 userId) {
    return readAccount(db, QStringLiteral("WHERE UserID = ?"), userId);
}

bool userNameTaken(db::Database& db, const QString& userName, qint64 exceptUserId) {
    // exceptUserId leaves the account being edited out of the check. addUser passes 0, which
    // matches no row that addUser writes, because numbers of 0 or below are replaced there.
    return !db.scalar(QStringLiteral("SELECT 1 FROM Users WHERE UserName = ? AND UserID <> ? LIMIT 1"),
                      {userName, exceptUserId})
                .isNull();
}

bool mayOpenAccount(const QString& currentPosition, const QString& accountPosition) {
    return currentPosition == SuperUserPosition || accountPosition == currentPosition;
}

bool mayGivePosition(const QString& currentPosition, const QString& position) {
    return position != SuperUserPosition || currentPosition == SuperUserPosition;
}

qint64 addUser(db::Database& db, const UserAccount& account, const QString& password) {
    // The hash is computed before the transaction opens, so the transaction is not held open while
    // it is made.
    const QString hash = hashPassword(password);
    // The number and the name are checked where the row is written: another
    // desk may have added an account since this one was proposed.
    db::Transaction tx(db);
    if (userNameTaken(db, account.userName, 0))
        throw AppError(err::DuplicateKey, QStringLiteral("The user name is already in use."));
    qint64 userId = account.userId;
    // A proposed number that is 0 or below, or already stored, is replaced by the next key. For
    // example, if 7 was proposed and another desk has since saved 7, the row gets the next free
    // key.
    if (userId <= 0 || !db.scalar(QStringLiteral("SELECT 1 FROM Users WHERE UserID = ?"), {userId}).isNull())
        userId = nextUserId(db);
    db.execute(QStringLiteral("INSERT INTO Users (UserID, UserName, UserFullName, UserPosition, Password) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {userId, account.userName, account.fullName, account.position, hash});
    tx.commit();
    return userId;
}

bool isLastSuperUser(db::Database& db, qint64 userId) {
    // True only when no other account holds the super user position and this one does. With super
    // users 1 and 2, asking about 1 counts 1 other, so the result is false.
    return db.scalar(QStringLiteral("SELECT count(*) FROM Users WHERE UserPosition = ? AND UserID <> ?"),
                     {SuperUserPosition, userId})
                   .toLongLong() == 0 &&
           !db.scalar(QStringLiteral("SELECT 1 FROM Users WHERE UserPosition = ? AND UserID = ?"), {SuperUserPosition, userId})
                .isNull();
}

void updateUser(db::Database& db, const UserAccount& account, const QString& newPassword) {
    db::Transaction tx(db);
    // Moving the last super user to any other position is refused before anything is written.
    if (account.position != SuperUserPosition && isLastSuperUser(db, account.userId))
        throw AppError(LastSuperUser, LastSuperUserMoved);
    // An empty new password leaves the stored hash unchanged.
    if (newPassword.isEmpty()) {
        db.execute(QStringLiteral("UPDATE Users SET UserName = ?, UserFullName = ?, UserPosition = ? WHERE UserID = ?"),
                   {account.userName, account.fullName, account.position, account.userId});
    } else {
        db.execute(QStringLiteral("UPDATE Users SET UserName = ?, UserFullName = ?, UserPosition = ?, Password = ? "
                                  "WHERE UserID = ?"),
                   {account.userName, account.fullName, account.position, hashPassword(newPassword), account.userId});
    }
    tx.commit();
}

void deleteUser(db::Database& db, qint64 userId) {
    db::Transaction tx(db);
    if (isLastSuperUser(db, userId))
        throw AppError(LastSuperUser, LastSuperUserDeleted);
    db.execute(QStringLiteral("DELETE FROM Users WHERE UserID = ?"), {userId});
    tx.commit();
}

std::optional<UserAccount> checkLogin(db::Database& db, const QString& userName, const QString& password) {
    auto account = findUser(db, userName);
    if (!account) {
        // An unknown name still spends the time of a password check, so it answers about as slowly
        // as a wrong password does.
        spendVerifyTime(password);
        return std::nullopt;
    }
    if (!verifyUserPassword(db, account->userId, password))
        return std::nullopt;
    return account;
}

}
