#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace db {
class Database;
}

namespace sms {

// The seven message types, in the order the template screen lists them.
inline const char* NewMemberEntry = "New Member Entry";
inline const char* ListOfMembers = "List of Members";
inline const char* BookIssue = "Book Issue";
inline const char* BookReceive = "Book Receive";
inline const char* BookIssueRegister = "Book Issue Register";
inline const char* BookReceiveRegister = "Book Receive Register";
inline const char* PendingBooksList = "Pending Books List";
const QStringList& messageTypes();

// One row of `Category`. Null and 0 marks read alike, as unset.
struct SmsTemplate {
    qint64 id = 0;
    QString type;
    QString text;
    bool isDefault = false;   // ON1 = 1
    bool active = false;      // ON2 = 1
};

// The largest CategoryID plus one; 1 in an empty table.
qint64 nextTemplateId(db::Database& database);
void addTemplate(db::Database& database, qint64 id, const QString& type, const QString& text);
void changeTemplate(db::Database& database, qint64 id, const QString& type, const QString& text);
// Clears the default mark of the type and gives it to `id`, both or neither.
void makeDefault(db::Database& database, qint64 id, const QString& type);
void setSendMark(db::Database& database, qint64 id, bool active);
void deleteTemplate(db::Database& database, qint64 id);

// Adds (id 0) or changes a template and, when asked, makes it the default, in one
// transaction. Returns the template's id; a failure stores nothing.
qint64 saveTemplate(db::Database& database, qint64 id, const QString& type, const QString& text, bool setDefault);

// Every template of a type: the default first, then by id (the template screen
// and the send panels list them so).
QList<SmsTemplate> templatesOfType(db::Database& database, const QString& type);
// The template an automatic message uses: active ones only, the default first,
// then 0 before unset, ties by id. Nothing when no template of the type is active.
std::optional<SmsTemplate> automaticTemplate(db::Database& database, const QString& type);

}
