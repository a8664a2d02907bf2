#include "core/LoginRecord.h"

#include <QLocale>

namespace core {

qint64 nextLoginNo(const db::DatabasePtr& db) {
    return db->nextKey(QStringLiteral("Login"), QStringLiteral("LoginNo"));
}

// Month names and AM/PM stay English whatever the machine's language, as the
// rows written so far are.
QString loginDateText(const QDateTime& when) {
    return QLocale(QLocale::English).toString(when.date(), QStringLiteral("MMMM dd, yyyy"));
}

QString loginTimeText(const QDateTime& when) {
    return QLocale(QLocale::English).toString(when.time(), QStringLiteral("hh:mm:ss AP"));
}

void recordLogin(const db::DatabasePtr& db, const LoginEntry& entry) {
    db->execute(QStringLiteral("INSERT INTO Login (LoginNo, UserID, LoginTime, Date) VALUES (?, ?, ?, ?)"),
                {entry.loginNo, entry.userId, entry.time, entry.date});
}

}
