/*
 * Stores SMS templates as rows of the Category table: CategoryName holds the message type, OM1 the
 * text, ON1 the default mark and ON2 the send mark. Both list queries share one column list, and
 * rowTemplate reads it by position. saveTemplate runs the add or change and makeDefault in one
 * transaction. Both queries sort a type's rows by the default mark descending, then by id.
 */
#include "sms/TemplateStore.h"

#include "platform/db/Database.h"
#include "platform/system/AppError.h"

#include <QSqlQuery>

namespace sms {
namespace {

// Reads the five columns in the order Columns names them. A null OM1 stays a null QString, so
// callers can tell a null text from an empty one. Any ON1 or ON2 value but 1, null included, reads
// as false.
SmsTemplate rowTemplate(const QSqlQuery& q) {
    SmsTemplate t;
    t.id = q.value(0).toLongLong();
    t.type = q.value(1).toString();
    t.text = q.value(2).isNull() ? QString() : q.value(2).toString();
    t.isDefault = q.value(3).toLongLong() == 1;
    t.active = q.value(4).toLongLong() == 1;
    return t;
}

// The trailing space lets a WHERE clause be appended directly.
const char* Columns = "SELECT CategoryID, CategoryName, OM1, ON1, ON2 FROM Category ";

}

const QStringList& messageTypes() {
    static const QStringList types{QString::fromLatin1(NewMemberEntry),    QString::fromLatin1(ListOfMembers),
                                   QString::fromLatin1(BookIssue),         QString::fromLatin1(BookReceive),
                                   QString::fromLatin1(BookIssueRegister), QString::fromLatin1(BookReceiveRegister),
                                   QString::fromLatin1(PendingBooksList)};
    return types;
}

qint64 nextTemplateId(db::Database& database) { return database.nextKey(QStringLiteral("Category"), QStringLiteral("CategoryID")); }

void addTemplate(db::Database& database, qint64 id, const QString& type, const QString& text) {
    database.execute(QStringLiteral("INSERT INTO Category (CategoryID, CategoryName, OM1) VALUES (?, ?, ?)"), {id, type, text});
}

void changeTemplate(db::Database& database, qint64 id, const QString& type, const QString& text) {
    database.execute(QStringLiteral("UPDATE Category SET CategoryName = ?, OM1 = ? WHERE CategoryID = ?"), {type, text, id});
}

void makeDefault(db::Database& database, qint64 id, const QString& type) {
    db::Transaction tx(database);
    // Clearing comes first so that the mark set next is the only one left. If `id` is not a row of
    // `type`, the type ends with no default.
    database.execute(QStringLiteral("UPDATE Category SET ON1 = 0 WHERE CategoryName = ?"), {type});
    database.execute(QStringLiteral("UPDATE Category SET ON1 = 1 WHERE CategoryID = ?"), {id});
    tx.commit();
}

void setSendMark(db::Database& database, qint64 id, bool active) {
    database.execute(QStringLiteral("UPDATE Category SET ON2 = ? WHERE CategoryID = ?"), {active ? 1 : 0, id});
}

void deleteTemplate(db::Database& database, qint64 id) {
    database.execute(QStringLiteral("DELETE FROM Category WHERE CategoryID = ?"), {id});
}

qint64 saveTemplate(db::Database& database, qint64 id, const QString& type, const QString& text, bool setDefault) {
    db::Transaction tx(database);
    // Id 0 means a new template, which takes the next free key.
    if (id == 0) {
        id = nextTemplateId(database);
        addTemplate(database, id, type, text);
    } else {
        changeTemplate(database, id, type, text);
        // A template deleted meanwhile (in another window) is not "updated".
        if (database.scalar(QStringLiteral("SELECT changes()")).toLongLong() == 0)
            throw err::noCurrentRecord();
    }
    // Runs after the add, so a new template already has its id when it is marked.
    if (setDefault)
        makeDefault(database, id, type);
    tx.commit();
    return id;
}

// Rows come back in the order the query sorts them.
QList<SmsTemplate> templatesOfType(db::Database& database, const QString& type) {
    QSqlQuery q = database.query(QString::fromLatin1(Columns) +
                                     QStringLiteral("WHERE CategoryName = ? ORDER BY ON1 DESC, CategoryID"),
                                 {type});
    QList<SmsTemplate> list;
    while (q.next())
        list << rowTemplate(q);
    return list;
}

std::optional<SmsTemplate> automaticTemplate(db::Database& database, const QString& type) {
    QSqlQuery q = database.query(
        QString::fromLatin1(Columns) +
            QStringLiteral("WHERE ON2 = 1 AND CategoryName = ? ORDER BY ON1 DESC, CategoryID LIMIT 1"),
        {type});
    // LIMIT 1 keeps only the first row of that ordering.
    if (!q.next())
        return std::nullopt;
    return rowTemplate(q);
}

}
