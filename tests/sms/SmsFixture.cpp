/*
 * Fixture and helpers that write SMS settings and templates straight into the main database.
 * setGateway fills Options' OM1, OT9 and OT10, and addTemplate inserts a Category row under the
 * next free key. logRows reads SMS.mdb's Printing1 back as strings.
 */
#include "SmsFixture.h"

#include "core/Databases.h"
#include "platform/db/Database.h"
#include "platform/net/HttpGet.h"

#include <QSqlQuery>

void SmsTest::SetUp() {
    ProgramFolderTest::SetUp();
    net::setTimeoutsForTesting(2000, 4000);
}

void SmsTest::TearDown() {
    net::setTimeoutsForTesting(0, 0);
    ProgramFolderTest::TearDown();
}

void setGateway(const QVariant& part1, const QVariant& part2, const QVariant& part3) {
    // There is no WHERE clause, so every Options row is updated; with no row, nothing is stored.
    core::mainDb().execute(QStringLiteral("UPDATE Options SET OM1 = ?, OT9 = ?, OT10 = ?"), {part1, part2, part3});
}

void SmsTest::useLoopback() { setGateway(gateway.base() + QStringLiteral("/send?user=lib&to="), QStringLiteral("&msg=")); }

QList<QStringList> SmsTest::logRows() {
    auto log = db::Database::open(file(QStringLiteral("SMS.mdb")), core::mainDatabasePassword());
    // Rows come back in rowid order, and each of the six columns is read as a string.
    QSqlQuery q = log->query(QStringLiteral("SELECT m1, M2, m3, M4, FromDate, ToDate FROM Printing1 ORDER BY rowid"));
    QList<QStringList> rows;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < 6; ++i)
            row << q.value(i).toString();
        rows << row;
    }
    return rows;
}

qint64 addTemplate(const QString& type, const QString& text, QVariant isDefault, QVariant active) {
    auto& db = core::mainDb();
    // nextKey supplies the CategoryID, which is also returned to the caller.
    const qint64 id = db.nextKey(QStringLiteral("Category"), QStringLiteral("CategoryID"));
    db.execute(QStringLiteral("INSERT INTO Category (CategoryID, CategoryName, OM1, ON1, ON2) VALUES (?, ?, ?, ?, ?)"),
               {id, type, text, isDefault, active});
    return id;
}
