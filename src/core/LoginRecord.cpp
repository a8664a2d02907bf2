#include "core/LoginRecord.h"

#include <QLocale>

#include <algorithm>

namespace core {

qint64 nextLoginNo(db::Database& db) {
    return db.nextKey(QStringLiteral("Login"), QStringLiteral("LoginNo"));
}

// Month names and AM/PM stay English whatever the machine's language, as the
// rows written so far are.
QString loginDateText(const QDateTime& when) {
    return QLocale(QLocale::English).toString(when.date(), QStringLiteral("MMMM dd, yyyy"));
}

QString loginTimeText(const QDateTime& when) {
    return QLocale(QLocale::English).toString(when.time(), QStringLiteral("hh:mm:ss AP"));
}

qint64 recordLogin(db::Database& db, const LoginEntry& entry) {
    // Another desk may have logged in since the number was shown: the number
    // is taken again inside the insert.
    db::Transaction tx(db);
    const qint64 loginNo = std::max(entry.loginNo, nextLoginNo(db));
    db.execute(QStringLiteral("INSERT INTO Login (LoginNo, UserID, LoginTime, Date) VALUES (?, ?, ?, ?)"),
               {loginNo, entry.userId, entry.time, entry.date});
    tx.commit();
    return loginNo;
}

}
