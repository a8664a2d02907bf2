#pragma once

#include "platform/db/Database.h"

#include <QDateTime>
#include <QString>

namespace core {

// The number the next login gets: the largest LoginNo plus 1, or 1.
qint64 nextLoginNo(db::Database& db);

// How a login's day and time are shown and kept: "March 05, 2026", "09:05:07 AM".
QString loginDateText(const QDateTime& when);
QString loginTimeText(const QDateTime& when);

struct LoginEntry {
    qint64 loginNo = 0;
    qint64 userId = 0;
    QString time;
    QString date;
};
// Appends the Login row of a successful login and returns its number: the one
// shown, or the next free one when another desk took it meanwhile.
qint64 recordLogin(db::Database& db, const LoginEntry& entry);

}
